/*
 * Computes powers, exponentials, logarithms and the tangent, carrying intermediate results as an
 * unevaluated pair hi + lo so that rounding errors stay far below the last bit. The public
 * functions first divert arguments the fast route can't take, such as zero, NaN or subnormals.
 * pow, pow1062, exp10 and log10 then ask the dispatcher about fused multiply-adds and run the
 * matching instantiation of a shared template. A power is a logarithm, an exact product with the
 * exponent and an exponential; pow1062 reads tables of its own instead. The only data kept here
 * are constant tables.
 */
#include "dsp/FastMath.h"

#include "base/Compiler.h"
#include "base/SimdDispatch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// The bits taken from k in expParts and from the mantissa in logDouble both follow this number.
// The table contents, ln2NHi, ln2NLo and invLn2N have the 128 built into their values, so it can't
// be changed without recomputing them.
constexpr int tableBits = 7;
constexpr int tableSize = 1 << tableBits;

// memcpy, because reading a double through an integer pointer is undefined behaviour. The callers
// rely on the IEEE layout: sign in bit 63, eleven exponent bits biased by 1023, then 52 mantissa
// bits, so 1.0 reads as 0x3ff0000000000000.
inline uint64_t bitsOf(double x) noexcept
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Also used to build powers of two as (e + 1023) << 52: e = 3 gives 0x402 in the exponent field,
// which is 8.0. That needs e in -1022..1023, because a field of 0 reads as zero and 2047 as
// infinity.
inline double fromBits(uint64_t b) noexcept
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Exact product a*b = hi + lo: with a fused multiply-add where the processor has one, else by
// Dekker's splitting. Both give the same, exact, pair; nothing here rounds through a fused step.
template <bool Fma> inline void twoProduct(double a, double b, double& hi, double& lo) noexcept
{
    // The rounded product; the two branches differ only in how they recover what this rounding
    // dropped. The pair is exact while hi doesn't overflow and the dropped part is not so small
    // that it underflows.
    hi = a * b;
    if constexpr (Fma)
    {
        // The fused step forms a * b - hi with a single rounding, and that difference fits in a
        // double, so the rounding changes nothing.
        lo = std::fma(a, b, -hi);
    }
    else
    {
        // Multiplying by this and subtracting back keeps the upper half of the bits in ah and
        // leaves the rest in al, so the four partial products below fit a double exactly. For a =
        // 1 + 2^-40, ca rounds to 2^27 + 1 + 2^-13, which gives ah = 1 and al = 2^-40. The
        // multiplication overflows for factors beyond about 2^996.
        constexpr double splitter = 134217729.0; // 2^27 + 1
        const double ca = splitter * a;
        const double ah = ca - (ca - a);
        const double al = a - ah;
        const double cb = splitter * b;
        const double bh = cb - (cb - b);
        const double bl = b - bh;
        // The order is part of the method: ah * bh lies close to hi, so their difference is exact,
        // and the smaller products then join in falling size. Regrouping the sum would bring in a
        // rounding error.
        lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
    }
}

// A table value with the two halves Dekker's product splits it into, worked out when compiling:
// without fused multiply-adds, a product with a table value then splits only the other factor.
struct SplitValue
{
    // value equals high + low exactly, and each half is short enough for the product of two halves
    // to be exact. twoProductSplit relies on both properties, so entries should come from
    // splitValue.
    double value, high, low;
};

// The same steps as the run-time split in twoProduct<false>, so a precomputed pair of halves is
// bit for bit the one that split would give.
constexpr SplitValue splitValue(double b) noexcept
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const double cb = splitter * b;
    const double bh = cb - (cb - b);
    return {b, bh, b - bh};
}

// A function can't return a plain array, so this struct carries it. That lets splitTable build a
// whole table as a constant expression.
template <std::size_t N> struct SplitTable
{
    SplitValue entry[N];
};

// N is deduced from the source array and entry i belongs to values[i], so the split table is
// indexed exactly like the plain one.
template <std::size_t N> constexpr SplitTable<N> splitTable(const double (&values)[N]) noexcept
{
    SplitTable<N> t{};
    for (std::size_t i = 0; i < N; ++i)
        t.entry[i] = splitValue(values[i]);
    return t;
}

// twoProduct<false> with b's halves given, and with both factors' halves given: the same
// operations on the same values, so the same pair.
inline void twoProductSplit(double a, const SplitValue& b, double& hi, double& lo) noexcept
{
    constexpr double splitter = 134217729.0;
    hi = a * b.value;
    // Only a has to be split here. In pow1062Body that is the mantissa, the one factor not known
    // when compiling.
    const double ca = splitter * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    lo = ((ah * b.high - hi) + ah * b.low + al * b.high) + al * b.low;
}

// With both factors from tables no splitting is left, only products and sums. pow1062Body uses it
// for powTHi times powUHi.
inline void twoProductSplit(const SplitValue& a, const SplitValue& b, double& hi, double& lo) noexcept
{
    hi = a.value * b.value;
    lo = ((a.high * b.high - hi) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

// Exact sum a + b = s + e (Knuth).
inline void twoSum(double a, double b, double& s, double& e) noexcept
{
    s = a + b;
    // bb is the share of b that reached s and s - bb the share of a, so e collects what each of
    // them lost. Either argument may be the larger. With a = 1 and b = 2^-60, s is 1, bb is 0 and
    // e is 2^-60. By algebra e would always cancel to 0, so these lines must not be simplified or
    // built with floating-point reassociation.
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// Generated with 300-bit arithmetic: 2^(j/128) as hi + lo; 1/(1 + j/128) rounded to double; and
// -ln of that rounded value as hi + lo.
constexpr double expHi[tableSize] = {
    0x1.0000000000000p+0, 0x1.0163da9fb3335p+0, 0x1.02c9a3e778061p+0, 0x1.04315e86e7f85p+0,
    0x1.059b0d3158574p+0, 0x1.0706b29ddf6dep+0, 0x1.0874518759bc8p+0, 0x1.09e3ecac6f383p+0,
    0x1.0b5586cf9890fp+0, 0x1.0cc922b7247f7p+0, 0x1.0e3ec32d3d1a2p+0, 0x1.0fb66affed31bp+0,
    0x1.11301d0125b51p+0, 0x1.12abdc06c31ccp+0, 0x1.1429aaea92de0p+0, 0x1.15a98c8a58e51p+0,
    0x1.172b83c7d517bp+0, 0x1.18af9388c8deap+0, 0x1.1a35beb6fcb75p+0, 0x1.1bbe084045cd4p+0,
    0x1.1d4873168b9aap+0, 0x1.1ed5022fcd91dp+0, 0x1.2063b88628cd6p+0, 0x1.21f49917ddc96p+0,
    0x1.2387a6e756238p+0, 0x1.251ce4fb2a63fp+0, 0x1.26b4565e27cddp+0, 0x1.284dfe1f56381p+0,
    0x1.29e9df51fdee1p+0, 0x1.2b87fd0dad990p+0, 0x1.2d285a6e4030bp+0, 0x1.2ecafa93e2f56p+0,
    0x1.306fe0a31b715p+0, 0x1.32170fc4cd831p+0, 0x1.33c08b26416ffp+0, 0x1.356c55f929ff1p+0,
    0x1.371a7373aa9cbp+0, 0x1.38cae6d05d866p+0, 0x1.3a7db34e59ff7p+0, 0x1.3c32dc313a8e5p+0,
    0x1.3dea64c123422p+0, 0x1.3fa4504ac801cp+0, 0x1.4160a21f72e2ap+0, 0x1.431f5d950a897p+0,
    0x1.44e086061892dp+0, 0x1.46a41ed1d0057p+0, 0x1.486a2b5c13cd0p+0, 0x1.4a32af0d7d3dep+0,
    0x1.4bfdad5362a27p+0, 0x1.4dcb299fddd0dp+0, 0x1.4f9b2769d2ca7p+0, 0x1.516daa2cf6642p+0,
    0x1.5342b569d4f82p+0, 0x1.551a4ca5d920fp+0, 0x1.56f4736b527dap+0, 0x1.58d12d497c7fdp+0,
    0x1.5ab07dd485429p+0, 0x1.5c9268a5946b7p+0, 0x1.5e76f15ad2148p+0, 0x1.605e1b976dc09p+0,
    0x1.6247eb03a5585p+0, 0x1.6434634ccc320p+0, 0x1.6623882552225p+0, 0x1.68155d44ca973p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6c012750bdabfp+0, 0x1.6dfb23c651a2fp+0, 0x1.6ff7df9519484p+0,
    0x1.71f75e8ec5f74p+0, 0x1.73f9a48a58174p+0, 0x1.75feb564267c9p+0, 0x1.780694fde5d3fp+0,
    0x1.7a11473eb0187p+0, 0x1.7c1ed0130c132p+0, 0x1.7e2f336cf4e62p+0, 0x1.80427543e1a12p+0,
    0x1.82589994cce13p+0, 0x1.8471a4623c7adp+0, 0x1.868d99b4492edp+0, 0x1.88ac7d98a6699p+0,
    0x1.8ace5422aa0dbp+0, 0x1.8cf3216b5448cp+0, 0x1.8f1ae99157736p+0, 0x1.9145b0b91ffc6p+0,
    0x1.93737b0cdc5e5p+0, 0x1.95a44cbc8520fp+0, 0x1.97d829fde4e50p+0, 0x1.9a0f170ca07bap+0,
    0x1.9c49182a3f090p+0, 0x1.9e86319e32323p+0, 0x1.a0c667b5de565p+0, 0x1.a309bec4a2d33p+0,
    0x1.a5503b23e255dp+0, 0x1.a799e1330b358p+0, 0x1.a9e6b5579fdbfp+0, 0x1.ac36bbfd3f37ap+0,
    0x1.ae89f995ad3adp+0, 0x1.b0e07298db666p+0, 0x1.b33a2b84f15fbp+0, 0x1.b59728de5593ap+0,
    0x1.b7f76f2fb5e47p+0, 0x1.ba5b030a1064ap+0, 0x1.bcc1e904bc1d2p+0, 0x1.bf2c25bd71e09p+0,
    0x1.c199bdd85529cp+0, 0x1.c40ab5fffd07ap+0, 0x1.c67f12e57d14bp+0, 0x1.c8f6d9406e7b5p+0,
    0x1.cb720dcef9069p+0, 0x1.cdf0b555dc3fap+0, 0x1.d072d4a07897cp+0, 0x1.d2f87080d89f2p+0,
    0x1.d5818dcfba487p+0, 0x1.d80e316c98398p+0, 0x1.da9e603db3285p+0, 0x1.dd321f301b460p+0,
    0x1.dfc97337b9b5fp+0, 0x1.e264614f5a129p+0, 0x1.e502ee78b3ff6p+0, 0x1.e7a51fbc74c83p+0,
    0x1.ea4afa2a490dap+0, 0x1.ecf482d8e67f1p+0, 0x1.efa1bee615a27p+0, 0x1.f252b376bba97p+0,
    0x1.f50765b6e4540p+0, 0x1.f7bfdad9cbe14p+0, 0x1.fa7c1819e90d8p+0, 0x1.fd3c22b8f71f1p+0,
};
// What rounding to expHi dropped, less than half an ulp of it. Adding an entry straight to expHi
// would have no effect, so expParts first adds it to the small polynomial part.
constexpr double expLo[tableSize] = {
    0x0.0p+0,
    0x1.b61299ab8cdb7p-54,
    -0x1.19083535b085dp-56,
    -0x1.0a31c1977c96ep-54,
    0x1.d73e2a475b465p-55,
    -0x1.c91dfe2b13c27p-55,
    0x1.186be4bb284ffp-57,
    0x1.1487818316136p-54,
    0x1.8a62e4adc610bp-54,
    0x1.01edc16e24f71p-54,
    0x1.03a1727c57b53p-59,
    -0x1.b9bedc44ebd7bp-57,
    -0x1.6c51039449b3ap-54,
    -0x1.1b514b36ca5c7p-58,
    -0x1.32fbf9af1369ep-54,
    0x1.2406ab9eeab0ap-55,
    -0x1.19041b9d78a76p-55,
    -0x1.11023d1970f6cp-54,
    0x1.e5b4c7b4968e4p-55,
    -0x1.95386352ef607p-54,
    0x1.e016e00a2643cp-54,
    -0x1.1df98027bb78cp-54,
    0x1.dc775814a8495p-55,
    0x1.2a97e9494a5eep-55,
    0x1.9b07eb6c70573p-54,
    0x1.ac155bef4f4a4p-55,
    0x1.2bd339940e9d9p-55,
    -0x1.a4c3a8c3f0d7ep-54,
    0x1.612e8afad1255p-55,
    -0x1.10adcd6381aa4p-59,
    0x1.0024754db41d5p-54,
    0x1.1ca0f45d52383p-56,
    0x1.6f46ad23182e4p-55,
    0x1.a9ce78e18047cp-55,
    0x1.32721843659a6p-54,
    -0x1.b5cee5c4e4628p-55,
    -0x1.63aeabf42eae2p-54,
    -0x1.e958d3c9904bdp-54,
    -0x1.5e436d661f5e3p-56,
    -0x1.efff8375d29c3p-54,
    0x1.ada0911f09ebcp-55,
    -0x1.7d023f956f9f3p-54,
    -0x1.ef3691c309278p-58,
    -0x1.1c7dde35f7999p-55,
    0x1.89b7a04ef80d0p-59,
    0x1.c944bd1648a76p-54,
    0x1.3c1a3b69062f0p-56,
    0x1.9cb62f3d1be56p-54,
    0x1.d4397afec42e2p-56,
    0x1.8ecdbbc6a7833p-54,
    -0x1.4b309d25957e3p-54,
    -0x1.f768569bd93efp-55,
    -0x1.07abe1db13cadp-55,
    -0x1.d689cefede59bp-55,
    0x1.9bb2c011d93adp-54,
    0x1.295e15b9a1de8p-55,
    0x1.6324c054647adp-54,
    0x1.c4b1b816986a2p-60,
    0x1.ba6f93080e65ep-54,
    -0x1.3e2429b56de47p-54,
    -0x1.383c17e40b497p-54,
    -0x1.c483c759d8933p-55,
    -0x1.bb60987591c34p-54,
    0x1.038ae44f73e65p-57,
    -0x1.bdd3413b26456p-54,
    -0x1.2895667ff0b0dp-56,
    -0x1.bbe3a683c88abp-57,
    -0x1.83c0f25860ef6p-55,
    -0x1.16e4786887a99p-55,
    -0x1.0a8d96c65d53cp-54,
    -0x1.0245957316dd3p-54,
    0x1.866b80a02162dp-54,
    -0x1.41577ee04992fp-55,
    0x1.f124cd1164dd6p-54,
    0x1.05d02ba15797ep-56,
    -0x1.27c86626d972bp-54,
    -0x1.d4c1dd41532d8p-54,
    -0x1.8d684a341cdfbp-55,
    -0x1.fc6f89bd4f6bap-54,
    0x1.994c2f37cb53ap-54,
    0x1.6e9f156864b27p-54,
    -0x1.0d55e32e9e3aap-56,
    0x1.5cc13a2e3976cp-55,
    -0x1.dd6792e582524p-54,
    -0x1.75fc781b57ebcp-57,
    -0x1.64b7c96a5f039p-56,
    -0x1.d185b7c1b85d1p-54,
    -0x1.173bd91cee632p-54,
    0x1.c7c46b071f2bep-56,
    0x1.824ca78e64c6ep-56,
    -0x1.359495d1cd533p-54,
    0x1.6305c7ddc36abp-54,
    -0x1.d2f6edb8d41e1p-54,
    0x1.bcb7ecac563c7p-54,
    0x1.0fac90ef7fd31p-54,
    -0x1.f9234cae76cd0p-55,
    0x1.7a1cd345dcc81p-54,
    -0x1.bdef54c80e425p-54,
    -0x1.2805e3084d708p-57,
    -0x1.c71dfbbba6de3p-54,
    -0x1.5584f7e54ac3bp-56,
    -0x1.efcd30e54292ep-54,
    0x1.23dd07a2d9e84p-55,
    -0x1.efdca3f6b9c73p-54,
    0x1.11065895048ddp-55,
    0x1.b4537e083c60ap-54,
    0x1.2884dff483cadp-54,
    0x1.1acbc48805c44p-56,
    0x1.503cbd1e949dbp-56,
    -0x1.dd83b53829d72p-55,
    -0x1.cbc3743797a9cp-54,
    -0x1.d487b719d8578p-54,
    0x1.2ed02d75b3707p-55,
    -0x1.11ec18beddfe8p-54,
    0x1.c2300696db532p-54,
    0x1.2da5778f018c3p-54,
    -0x1.1a5cd4f184b5cp-54,
    -0x1.7b627817a1496p-54,
    0x1.39e8980a9cc8fp-55,
    0x1.2d522ca0c8de2p-54,
    -0x1.e9c23179c2893p-54,
    -0x1.c93f3b411ad8cp-54,
    0x1.dc7f486a4b6b0p-54,
    0x1.3a1a5bf0d8e43p-54,
    0x1.9d3e12dd8a18bp-54,
    -0x1.dbb12d006350ap-54,
    0x1.74853f3a5931ep-55,
    0x1.2eb74966579e7p-57,
};
// Multiplying a mantissa from interval j by invC[j] brings it close to 1, where a short series for
// the logarithm is enough. The reciprocal is rounded, but that costs no accuracy, as the next two
// tables hold the logarithm of the rounded value and not of 1 + j/128.
constexpr double invC[tableSize] = {
    0x1.0000000000000p+0, 0x1.fc07f01fc07f0p-1, 0x1.f81f81f81f820p-1, 0x1.f44659e4a4271p-1,
    0x1.f07c1f07c1f08p-1, 0x1.ecc07b301ecc0p-1, 0x1.e9131abf0b767p-1, 0x1.e573ac901e574p-1,
    0x1.e1e1e1e1e1e1ep-1, 0x1.de5d6e3f8868ap-1, 0x1.dae6076b981dbp-1, 0x1.d77b654b82c34p-1,
    0x1.d41d41d41d41dp-1, 0x1.d0cb58f6ec074p-1, 0x1.cd85689039b0bp-1, 0x1.ca4b3055ee191p-1,
    0x1.c71c71c71c71cp-1, 0x1.c3f8f01c3f8f0p-1, 0x1.c0e070381c0e0p-1, 0x1.bdd2b899406f7p-1,
    0x1.bacf914c1bad0p-1, 0x1.b7d6c3dda338bp-1, 0x1.b4e81b4e81b4fp-1, 0x1.b2036406c80d9p-1,
    0x1.af286bca1af28p-1, 0x1.ac5701ac5701bp-1, 0x1.a98ef606a63bep-1, 0x1.a6d01a6d01a6dp-1,
    0x1.a41a41a41a41ap-1, 0x1.a16d3f97a4b02p-1, 0x1.9ec8e951033d9p-1, 0x1.9c2d14ee4a102p-1,
    0x1.999999999999ap-1, 0x1.970e4f80cb872p-1, 0x1.948b0fcd6e9e0p-1, 0x1.920fb49d0e229p-1,
    0x1.8f9c18f9c18fap-1, 0x1.8d3018d3018d3p-1, 0x1.8acb90f6bf3aap-1, 0x1.886e5f0abb04ap-1,
    0x1.8618618618618p-1, 0x1.83c977ab2beddp-1, 0x1.8181818181818p-1, 0x1.7f405fd017f40p-1,
    0x1.7d05f417d05f4p-1, 0x1.7ad2208e0ecc3p-1, 0x1.78a4c8178a4c8p-1, 0x1.767dce434a9b1p-1,
    0x1.745d1745d1746p-1, 0x1.724287f46debcp-1, 0x1.702e05c0b8170p-1, 0x1.6e1f76b4337c7p-1,
    0x1.6c16c16c16c17p-1, 0x1.6a13cd1537290p-1, 0x1.6816816816817p-1, 0x1.661ec6a5122f9p-1,
    0x1.642c8590b2164p-1, 0x1.623fa77016240p-1, 0x1.6058160581606p-1, 0x1.5e75bb8d015e7p-1,
    0x1.5c9882b931057p-1, 0x1.5ac056b015ac0p-1, 0x1.58ed2308158edp-1, 0x1.571ed3c506b3ap-1,
    0x1.5555555555555p-1, 0x1.5390948f40febp-1, 0x1.51d07eae2f815p-1, 0x1.5015015015015p-1,
    0x1.4e5e0a72f0539p-1, 0x1.4cab88725af6ep-1, 0x1.4afd6a052bf5bp-1, 0x1.49539e3b2d067p-1,
    0x1.47ae147ae147bp-1, 0x1.460cbc7f5cf9ap-1, 0x1.446f86562d9fbp-1, 0x1.42d6625d51f87p-1,
    0x1.4141414141414p-1, 0x1.3fb013fb013fbp-1, 0x1.3e22cbce4a902p-1, 0x1.3c995a47babe7p-1,
    0x1.3b13b13b13b14p-1, 0x1.3991c2c187f63p-1, 0x1.3813813813814p-1, 0x1.3698df3de0748p-1,
    0x1.3521cfb2b78c1p-1, 0x1.33ae45b57bcb2p-1, 0x1.323e34a2b10bfp-1, 0x1.30d190130d190p-1,
    0x1.2f684bda12f68p-1, 0x1.2e025c04b8097p-1, 0x1.2c9fb4d812ca0p-1, 0x1.2b404ad012b40p-1,
    0x1.29e4129e4129ep-1, 0x1.288b01288b013p-1, 0x1.27350b8812735p-1, 0x1.25e22708092f1p-1,
    0x1.2492492492492p-1, 0x1.23456789abcdfp-1, 0x1.21fb78121fb78p-1, 0x1.20b470c67c0d9p-1,
    0x1.1f7047dc11f70p-1, 0x1.1e2ef3b3fb874p-1, 0x1.1cf06ada2811dp-1, 0x1.1bb4a4046ed29p-1,
    0x1.1a7b9611a7b96p-1, 0x1.19453808ca29cp-1, 0x1.1811811811812p-1, 0x1.16e0689427379p-1,
    0x1.15b1e5f75270dp-1, 0x1.1485f0e0acd3bp-1, 0x1.135c81135c811p-1, 0x1.12358e75d3033p-1,
    0x1.1111111111111p-1, 0x1.0fef010fef011p-1, 0x1.0ecf56be69c90p-1, 0x1.0db20a88f4696p-1,
    0x1.0c9714fbcda3bp-1, 0x1.0b7e6ec259dc8p-1, 0x1.0a6810a6810a7p-1, 0x1.0953f39010954p-1,
    0x1.0842108421084p-1, 0x1.073260a47f7c6p-1, 0x1.0624dd2f1a9fcp-1, 0x1.05197f7d73404p-1,
    0x1.0410410410410p-1, 0x1.03091b51f5e1ap-1, 0x1.0204081020408p-1, 0x1.0101010101010p-1,
};
// Entry j is added back after the reduction: ln m = ln(m * invC[j]) - ln(invC[j]), and the table
// already holds the negated term. Entry 64, for mantissas from 1.5 on, is about 0.405465, which is
// ln 1.5.
constexpr double logHi[tableSize] = {
    0x0.0p+0,
    0x1.fe02a6b106799p-8,
    0x1.fc0a8b0fc03c4p-7,
    0x1.7b91b07d5b126p-6,
    0x1.f829b0e7832f8p-6,
    0x1.39e87b9febd68p-5,
    0x1.77458f632dcffp-5,
    0x1.b42dd711971b9p-5,
    0x1.f0a30c01162a8p-5,
    0x1.16536eea37ae3p-4,
    0x1.341d7961bd1d0p-4,
    0x1.51b073f06183cp-4,
    0x1.6f0d28ae56b4ep-4,
    0x1.8c345d6319b23p-4,
    0x1.a926d3a4ad562p-4,
    0x1.c5e548f5bc743p-4,
    0x1.e27076e2af2eap-4,
    0x1.fec9131dbeabcp-4,
    0x1.0d77e7cd08e5bp-3,
    0x1.1b72ad52f67a2p-3,
    0x1.29552f81ff521p-3,
    0x1.371fc201e8f75p-3,
    0x1.44d2b6ccb7d1cp-3,
    0x1.526e5e3a1b438p-3,
    0x1.5ff3070a793d6p-3,
    0x1.6d60fe719d21bp-3,
    0x1.7ab890210d907p-3,
    0x1.87fa06520c911p-3,
    0x1.9525a9cf456b6p-3,
    0x1.a23bc1fe2b561p-3,
    0x1.af3c94e80bff3p-3,
    0x1.bc286742d8cd4p-3,
    0x1.c8ff7c79a9a20p-3,
    0x1.d5c216b4fbb94p-3,
    0x1.e27076e2af2e8p-3,
    0x1.ef0adcbdc5935p-3,
    0x1.fb9186d5e3e29p-3,
    0x1.0402594b4d041p-2,
    0x1.0a324e27390e2p-2,
    0x1.1058bf9ae4ad4p-2,
    0x1.1675cababa60fp-2,
    0x1.1c898c16999fbp-2,
    0x1.22941fbcf7966p-2,
    0x1.2895a13de86a4p-2,
    0x1.2e8e2bae11d31p-2,
    0x1.347dd9a987d56p-2,
    0x1.3a64c556945eap-2,
    0x1.404308686a7e4p-2,
    0x1.4618bc21c5ec2p-2,
    0x1.4be5f957778a1p-2,
    0x1.51aad872df82ep-2,
    0x1.5767717455a6cp-2,
    0x1.5d1bdbf5809cap-2,
    0x1.62c82f2b9c796p-2,
    0x1.686c81e9b14adp-2,
    0x1.6e08eaa2ba1e4p-2,
    0x1.739d7f6bbd007p-2,
    0x1.792a55fdd47a1p-2,
    0x1.7eaf83b82afc2p-2,
    0x1.842d1da1e8b18p-2,
    0x1.89a3386c1425bp-2,
    0x1.8f11e873662c8p-2,
    0x1.947941c2116fbp-2,
    0x1.99d958117e08ap-2,
    0x1.9f323ecbf984dp-2,
    0x1.a484090e5bb09p-2,
    0x1.a9cec9a9a084ap-2,
    0x1.af1293247786bp-2,
    0x1.b44f77bcc8f64p-2,
    0x1.b9858969310fdp-2,
    0x1.beb4d9da71b7ap-2,
    0x1.c3dd7a7cdad4dp-2,
    0x1.c8ff7c79a9a21p-2,
    0x1.ce1af0b85f3ecp-2,
    0x1.d32fe7e00ebd5p-2,
    0x1.d83e7258a2f3ep-2,
    0x1.dd46a04c1c4a1p-2,
    0x1.e24881a7c6c26p-2,
    0x1.e744261d68789p-2,
    0x1.ec399d2468cc1p-2,
    0x1.f128f5faf06ecp-2,
    0x1.f6123fa7028adp-2,
    0x1.faf588f78f31dp-2,
    0x1.ffd2e0857f497p-2,
    0x1.02552a5a5d0ffp-1,
    0x1.04bdf9da926d2p-1,
    0x1.0723e5c1cdf41p-1,
    0x1.0986f4f573521p-1,
    0x1.0be72e4252a83p-1,
    0x1.0e44985d1cc8cp-1,
    0x1.109f39e2d4c96p-1,
    0x1.12f719593efbdp-1,
    0x1.154c3d2f4d5eap-1,
    0x1.179eabbd899a0p-1,
    0x1.19ee6b467c96fp-1,
    0x1.1c3b81f713c25p-1,
    0x1.1e85f5e7040d1p-1,
    0x1.20cdcd192ab6ep-1,
    0x1.23130d7bebf43p-1,
    0x1.2555bce98f7cap-1,
    0x1.2795e1289b11bp-1,
    0x1.29d37fec2b08bp-1,
    0x1.2c0e9ed448e8cp-1,
    0x1.2e47436e40268p-1,
    0x1.307d7334f10bep-1,
    0x1.32b1339121d71p-1,
    0x1.34e289d9ce1d2p-1,
    0x1.37117b54747b6p-1,
    0x1.393e0d3562a1ap-1,
    0x1.3b68449fffc23p-1,
    0x1.3d9026a7156fbp-1,
    0x1.3fb5b84d16f43p-1,
    0x1.41d8fe84672afp-1,
    0x1.43f9fe2f9ce67p-1,
    0x1.4618bc21c5ec2p-1,
    0x1.48353d1ea88dfp-1,
    0x1.4a4f85db03ebbp-1,
    0x1.4c679afccee39p-1,
    0x1.4e7d811b75bb0p-1,
    0x1.50913cc01686bp-1,
    0x1.52a2d265bc5abp-1,
    0x1.54b2467999498p-1,
    0x1.56bf9d5b3f399p-1,
    0x1.58cadb5cd7989p-1,
    0x1.5ad404c359f2dp-1,
    0x1.5cdb1dc6c1765p-1,
    0x1.5ee02a9241676p-1,
    0x1.60e32f44788d9p-1,
};
// The low halves of logHi. logDouble adds them together with the other small terms, so they have
// to match logHi entry by entry. Entry 0 is zero in both tables because ln 1 is exactly 0.
constexpr double logLo[tableSize] = {
    0x0.0p+0,
    -0x1.e44b7e3711e7fp-67,
    -0x1.83092c5964281p-62,
    -0x1.6d80ab38e9430p-62,
    0x1.33e3f04f1ef25p-60,
    -0x1.5bfa937f551b7p-59,
    0x1.8d3ca87b92968p-63,
    0x1.0a34531f67db5p-59,
    0x1.85f325c5bbacdp-59,
    0x1.2189705cf74cap-58,
    -0x1.3599f227becbbp-58,
    -0x1.5b61c65e5741ap-58,
    -0x1.20db323097324p-59,
    -0x1.294d2f5668495p-58,
    -0x1.d7a16eab1e2adp-59,
    0x1.2eb0bf7c0b0d9p-59,
    -0x1.61578001e015ap-60,
    -0x1.5746b9981b36cp-58,
    0x1.9a5dc5e9030adp-57,
    -0x1.fbe7ee5c69946p-57,
    0x1.301771c407dc0p-57,
    0x1.e6cb62af18a02p-62,
    0x1.7d3d950f87e23p-59,
    -0x1.546ff8a470d3ap-57,
    -0x1.bc60efafc6f6cp-58,
    0x1.d551d97132e87p-57,
    -0x1.1072534a57e7dp-57,
    -0x1.9f7fdbfa08d9ap-57,
    -0x1.26fb3e2b1d1dap-57,
    0x1.24dc46c1ea664p-57,
    0x1.a3398064df33ep-57,
    0x1.cfce744870f57p-58,
    -0x1.4f689f8434011p-57,
    -0x1.a37794d03657dp-58,
    -0x1.61578001e015ep-59,
    0x1.e8637950dc20dp-57,
    0x1.355519b0de535p-57,
    -0x1.08ec217a5022dp-57,
    0x1.bdcfde8061c03p-56,
    0x1.3f415699663ecp-63,
    0x1.ce63eab883727p-61,
    0x1.9f1a39d500e3cp-56,
    -0x1.dbd7ac258a2bdp-58,
    0x1.7ad24c13f040fp-56,
    -0x1.1e99b72bd7bf2p-57,
    -0x1.16ea62c048cfbp-56,
    0x1.cbcd735d03424p-60,
    -0x1.f79f6c1059cdbp-57,
    -0x1.7a42642661c62p-61,
    -0x1.4b366b609027ap-58,
    -0x1.d8db0a7cc1543p-56,
    -0x1.fb2a49af933e8p-57,
    -0x1.7dc9c7c23801fp-56,
    -0x1.090a0dd59fe35p-58,
    0x1.710af840538e3p-56,
    -0x1.bfb1b39ca3a0fp-56,
    0x1.ce24c53fad3f0p-58,
    0x1.f057691fe9ed7p-56,
    -0x1.698b43096b576p-59,
    0x1.54ec519784677p-56,
    0x1.2d38c40881e0bp-57,
    0x1.f85da755a61a3p-56,
    0x1.1266e8a3e8838p-57,
    -0x1.315b444ee1f38p-56,
    -0x1.a92e513217f58p-59,
    0x1.fff29adc3ad3bp-56,
    -0x1.ab7b00ad0dabcp-58,
    0x1.533844a15dc28p-58,
    -0x1.a0892a8b38eedp-61,
    -0x1.f3827583b8877p-57,
    0x1.be1874deaef08p-56,
    0x1.7d9e0a5bd4d37p-57,
    0x1.3097607bcbfeep-56,
    -0x1.6416a1aa97b31p-57,
    0x1.4ef6465f5f46ep-57,
    0x1.c515ba2ec9444p-58,
    -0x1.19d95b62e2476p-62,
    0x1.05ec7a2caa523p-57,
    0x1.cdf68dbcf2ed3p-56,
    -0x1.94623581958cfp-59,
    -0x1.328df13bb38c2p-56,
    0x1.5456c3cb6cd06p-58,
    0x1.cd7d9f2754362p-57,
    -0x1.4d05f9366f27fp-59,
    0x1.e9c695d7ee800p-57,
    0x1.8fe60804593bfp-56,
    -0x1.6a1a71dbba44ep-59,
    -0x1.37012b5805e02p-56,
    0x1.b4c4bdd99efffp-56,
    -0x1.c546885a5a707p-59,
    0x1.f78fb26c2de46p-55,
    -0x1.67f6e731c1795p-56,
    0x1.98f33a3965e29p-57,
    -0x1.c73e320bf059fp-58,
    -0x1.fa3422887e218p-57,
    -0x1.0b583899021d1p-56,
    -0x1.084e99683070ep-55,
    -0x1.aabf0bc229014p-55,
    -0x1.748725e374d6ep-55,
    0x1.9810eb6b440f4p-55,
    0x1.ade0fcf6e5a1dp-55,
    0x1.01735b2e9733fp-55,
    -0x1.8a158f3917586p-55,
    0x1.0950861a4886bp-55,
    0x1.fdac850fab36dp-56,
    0x1.d02ab5b3d916bp-56,
    0x1.775c96c42e729p-56,
    -0x1.808bf6deec882p-55,
    -0x1.38eef67f2483ap-55,
    0x1.c63b7b06164dap-55,
    0x1.0084c7a15a4f5p-58,
    0x1.0a74ea82e55dfp-56,
    -0x1.ee6d0cf42e7fap-55,
    0x1.e1c9ee6d83b86p-55,
    0x1.e85bd9bd99e3ap-56,
    -0x1.40a85d133f80bp-55,
    -0x1.d76102e1644f2p-55,
    -0x1.e971322ce7900p-57,
    -0x1.5d3d9ea6e9ea8p-55,
    0x1.9e59d2d85ab62p-56,
    0x1.73be4578ad97bp-56,
    0x1.f4550a2d0f60cp-55,
    0x1.11c6217363fcbp-57,
    0x1.624bc9764c22cp-55,
    0x1.eca6aa97c08e7p-55,
    0x1.47b71e2eb8419p-56,
    -0x1.bca7da80b6f7ep-55,
    -0x1.58376a5f4b135p-57,
};

// ln 2 with a short high part, so that k * ln2Hi is exact for |k| < 2^11.
constexpr double ln2Hi = 0x1.62e42fefa3800p-1;
// The part of ln 2 that ln2Hi leaves out. ln2Hi has 42 significant bits, which leaves eleven for
// the factor; binary exponents of normal doubles (-1022 to 1023) and the 64 used for shifting both
// fit.
constexpr double ln2Lo = 0x1.ef35793c76730p-45;
// ln2 / 128 likewise, exact times |k| < 2^18.
constexpr double ln2NHi = 0x1.62e42fefc0000p-8;
// Negative because ln2NHi was rounded upwards. The bound on k is kept in expParts: |hi| < 700
// gives |k| of at most about 129,300, below 2^17.
constexpr double ln2NLo = -0x1.c610ca86c3899p-44;
// Used only to choose k, so its own rounding error does no more than move r by a hair when hi lies
// halfway between two steps.
constexpr double invLn2N = 0x1.71547652b82fep+7; // 128 / ln 2
// ln 10 and its reciprocal as pairs: exp10 multiplies by the first, log10 by the second. An
// absolute error in an exponent becomes a relative error of the result, so with exponents in the
// hundreds a single double would not be precise enough.
constexpr double ln10Hi = 0x1.26bb1bbb55516p+1;
constexpr double ln10Lo = -0x1.f48ad494ea3e9p-53;
constexpr double invLn10Hi = 0x1.bcb7b1526e50ep-2;
constexpr double invLn10Lo = 0x1.95355baaafad3p-57;

// e^(hi + lo) = (rh + rl) * 2^e for |hi| < 700, before the last rounding: rh is a table value,
// rl the small rest.
inline void expParts(double hi, double lo, double& rh, double& rl, int64_t& e) noexcept
{
    // 1.5 * 2^52. Doubles of that size are spaced exactly 1 apart, so adding this rounds hi *
    // invLn2N to the nearest integer, and subtracting it again gives that integer as a double. The
    // extra half keeps the sum in the same binade for negative k too.
    constexpr double shifter = 0x1.8p52;
    const double kShifted = hi * invLn2N + shifter;
    const double k = kShifted - shifter;
    // The mantissa field of kShifted holds 2^51 + k, so masking it out and subtracting 2^51 gives
    // k as an integer, with its sign. For hi = 1 the product is 184.665, which makes k = 185.
    const int64_t ki = (int64_t) (bitsOf(kShifted) & 0xfffffffffffffULL) - (int64_t) 0x8000000000000LL;
    // The remainder after k steps of ln 2 / 128, at most about 0.0027 in size. k * ln2NHi is
    // exact, so the large parts cancel without loss; the low parts are brought in separately. For
    // hi = 1 and k = 185, r is about -0.001814.
    const double r = (hi - k * ln2NHi) + (lo - k * ln2NLo);
    const double r2 = r * r;
    // e^r - 1 by its series up to r^5/120. The first omitted term, r^6/720, is about 5e-19 at the
    // largest r, well below the last bit of a result near 1. The leading 1 is left out so that p
    // keeps its small digits.
    const double p = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));
    // k = 128 * e + j with j in 0..127. The mask and the arithmetic shift both round towards minus
    // infinity, so negative k works as well: -185 gives j = 71 and e = -2, and 185 gives j = 57
    // and e = 1.
    const int j = (int) (ki & (tableSize - 1));
    e = ki >> tableBits;
    rh = expHi[j];
    // rh * e^r = rh + rh * p, and expLo joins the small part. The two are returned unadded so that
    // a caller can combine them with something else before the rounding, as expm1 does with its
    // -1.
    rl = rh * p + expLo[j];
}

// e^(hi + lo) for |hi| < 700.
inline double expDouble(double hi, double lo) noexcept
{
    double rh, rl;
    int64_t e;
    expParts(hi, lo, rh, rl, e);
    // rh + rl is the one significant rounding; the factor is a power of two and leaves the bits
    // alone. With |hi| < 700, e stays within about -1010..1010, so the exponent field is that of a
    // normal double. e^1 becomes 1.36161 * 0.99819 * 2 = 2.71828.
    return (rh + rl) * fromBits((uint64_t) (e + 1023) << 52);
}

// e^(hi + lo) for any hi: past the table's range the power of two is applied in two steps (so a
// result near overflow or in the subnormal range is still formed by plain arithmetic).
inline double expAnywhere(double hi, double lo) noexcept
{
    // False for NaN as well, so NaN falls through to the next test. The tests that follow look at
    // hi alone and return before lo is read, which matters when hi has overflowed to infinity and
    // lo is no longer a number.
    if (std::abs(hi) < 700.0)
        return expDouble(hi, lo);
    if (hi != hi)
        return hi;
    // Just above the logarithm of the largest double, about 709.783. Arguments between the two go
    // on and reach infinity through the last multiplication.
    if (hi > 709.8)
        return std::numeric_limits<double>::infinity();
    // Half the smallest subnormal, 2^-1075, is about e^-745.13, so anything below this bound
    // rounds to zero.
    if (hi < -745.2)
        return 0.0;
    // e^(hi + lo) = e^(hi -+ 64 ln 2 + lo) * 2^(+-64); 64 ln2Hi is exact, and its difference is
    // carried in the low part.
    const double shift = hi > 0.0 ? 64.0 : -64.0;
    double sh, se;
    // Moves the argument 64 ln 2, about 44.36, towards zero: 705 becomes about 660.64. Without
    // this, e could leave the range in which expDouble can build 2^e. Even -745.2 only becomes
    // about -700.8, where e is -1012 and the scale factor is still a normal number.
    twoSum(hi, -shift * ln2Hi, sh, se);
    // The multiplication by 2^64 or 2^-64 undoes the shift. It comes last because only here may
    // the value overflow or turn subnormal, and the hardware then rounds it correctly into that
    // range.
    return expDouble(sh, (lo + se) - shift * ln2Lo) * (hi > 0.0 ? 0x1p64 : 0x1p-64);
}

// ln x = hi + lo for finite x > 0 that is not subnormal.
template <bool Fma> inline void logDouble(double x, double& hi, double& lo) noexcept
{
    const uint64_t b = bitsOf(x);
    // Reads the exponent field directly, so x has to be positive (the sign bit would land in e)
    // and normal (a subnormal has field 0 and no implied leading 1). Callers sort out other
    // arguments first.
    const int e = (int) (b >> 52) - 1023;
    // The top seven mantissa bits, that is, the interval of width 1/128 in which m lies. For x =
    // 10 = 1.25 * 2^3, e is 3 and j is 32.
    const int j = (int) ((b >> (52 - tableBits)) & (tableSize - 1));
    // Keeps the mantissa bits and sets the exponent field to that of 1.0, which gives m in [1, 2)
    // with x = m * 2^e.
    const double m = fromBits((b & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
    double ph, pl;
    // The product has to be exact because the 1 is subtracted next and everything below it counts.
    // For x = 10, 1.25 times the rounded 0.8 gives ph = 1 and pl = 2^-54; dropping pl would lose
    // the whole difference from 1.
    twoProduct<Fma>(m, invC[j], ph, pl);
    const double rh = ph - 1.0; // exact: ph lies in [1, 1 + 1/128)
    const double r2 = rh * rh;
    const double r4 = r2 * r2;
    // The series of ln(1 + rh) from the second term on, divided by rh^2: -1/2 + rh/3 - rh^2/4 and
    // so on down to -rh^6/8. With rh below 1/128 the first omitted term, rh^9/9, is around 2^-66.
    // The grouping in pairs lets the processor work on several parts at once; changing it may
    // change the last bit of results.
    const double poly = ((-0.5 + rh * (1.0 / 3.0)) + r2 * (-0.25 + rh * 0.2)) +
                        r4 * ((-1.0 / 6.0 + rh * (1.0 / 7.0)) + r2 * (-0.125));
    // ln(1 + rh + pl) is close to ln(1 + rh) + pl - rh * pl. The correction -rh * pl goes in here,
    // while pl itself is added in the last line.
    const double tail = r2 * poly - rh * pl;
    double s1, e1, s2, e2;
    // Just below 1 the large terms nearly cancel: for x = 0.999, e is -1 and j is 127, so about
    // -0.69315 meets 0.68923. e * ln2Hi is exact and twoSum keeps its rounding error, so the small
    // difference comes out with full precision.
    twoSum(e * ln2Hi, logHi[j], s1, e1);
    twoSum(s1, rh, s2, e2);
    // Left unnormalised: the caller only multiplies and sums, and the high part is ready early.
    hi = s2;
    // Gathers the leftovers: the errors of both sums, the low parts of the constants, and the
    // series. rh went into the high part through twoSum because it can be as large as the result
    // itself.
    lo = (e1 + e2) + (e * ln2Lo + logLo[j]) + (pl + tail);
}

// e^(y ln x) from ln x = lh + ll.
template <bool Fma> inline double powFromLog(double lh, double ll, double y) noexcept
{
    double zh, zl;
    // The exact product matters because the exponential turns an absolute error in zh into a
    // relative error of the power. At zh near 690 half an ulp is 2^-44, which would spoil about
    // nine bits of the result.
    twoProduct<Fma>(y, lh, zh, zl);
    // y * ll is small enough for a plain product; its rounding error lies far below the last bit.
    zl += y * ll;
    return expAnywhere(zh, zl);
}

// The whole power for a positive, normal x. It runs the same two steps that powBase and the pow
// taking a PowBase run separately, so both routes do the same arithmetic.
template <bool Fma> inline double powBody(double x, double y) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    return powFromLog<Fma>(lh, ll, y);
}

// The Fma template argument is fixed in a pair of ordinary functions, a fused and a plain one. The
// public functions choose between them at run time; the fused one may only be reached where the
// processor has the instruction.
WUMP_FMA_FUNCTION double powFma(double x, double y) noexcept
{
    return powBody<true>(x, y);
}

double powPlain(double x, double y) noexcept
{
    return powBody<false>(x, y);
}

// The second half of a power, for a logarithm already worked out by logPairFma or logPairPlain.
WUMP_FMA_FUNCTION double powFromLogFma(double lh, double ll, double y) noexcept
{
    return powFromLog<true>(lh, ll, y);
}

double powFromLogPlain(double lh, double ll, double y) noexcept
{
    return powFromLog<false>(lh, ll, y);
}

// The first half of a power: x has to be positive and normal, as for logDouble, and powBase checks
// that before calling.
WUMP_FMA_FUNCTION void logPairFma(double x, double& hi, double& lo) noexcept
{
    logDouble<true>(x, hi, lo);
}

void logPairPlain(double x, double& hi, double& lo) noexcept
{
    logDouble<false>(x, hi, lo);
}

// x^1.062 as x * x^b with b = 1.062 - 1 (exact): x = 2^e * m, m = (1 + r) / powInvC[j] with j the
// top eight bits of the mantissa, so x^b = 2^(b*e) * powInvC[j]^-b * (1 + r)^b. Both powers come
// from tables (hi + lo, from 300-bit arithmetic), and (1 + r)^b - 1 for |r| <= 2^-9 is a short
// series in double. The only serial work after the table loads is r, the series and two
// multiply-adds, which is what the sidechain waits for every sub-step.
constexpr double powInvC[256] = {
    0x1.ff007fc01ff00p-1, 0x1.fd04794a10e6ap-1, 0x1.fb0c610d5e939p-1, 0x1.f9182b6813bafp-1,
    0x1.f727cce5f530ap-1, 0x1.f53b3a3fa204ep-1, 0x1.f3526859b8cecp-1, 0x1.f16d4c4401f17p-1,
    0x1.ef8bdb389ebadp-1, 0x1.edae0a9b3d3a5p-1, 0x1.ebd3cff850b0cp-1, 0x1.e9fd21044e799p-1,
    0x1.e829f39aef509p-1, 0x1.e65a3dbe74d6bp-1, 0x1.e48df596f3394p-1, 0x1.e2c511719ee16p-1,
    0x1.e0ff87c01e100p-1, 0x1.df3d4f17de4dbp-1, 0x1.dd7e5e316d94cp-1, 0x1.dbc2abe7d71d4p-1,
    0x1.da0a2f3803b41p-1, 0x1.d854df401d855p-1, 0x1.d6a2b33ef7448p-1, 0x1.d4f3a293769cap-1,
    0x1.d347a4bc01d34p-1, 0x1.d19eb155f08a4p-1, 0x1.cff8c01cff8c0p-1, 0x1.ce55c8eac7900p-1,
    0x1.ccb5c3b636e3ap-1, 0x1.cb18a8930de60p-1, 0x1.c97e6fb15e44dp-1, 0x1.c7e7115d0ce95p-1,
    0x1.c65285fd56843p-1, 0x1.c4c0c61456a8ep-1, 0x1.c331ca3e91679p-1, 0x1.c1a58b327f576p-1,
    0x1.c01c01c01c01cp-1, 0x1.be9526d0769fap-1, 0x1.bd10f365451b6p-1, 0x1.bb8f609879493p-1,
    0x1.ba10679bd8488p-1, 0x1.b89401b89401cp-1, 0x1.b71a284ee6b34p-1, 0x1.b5a2d4d5b081fp-1,
    0x1.b42e00da17007p-1, 0x1.b2bba5ff26a23p-1, 0x1.b14bbdfd760e6p-1, 0x1.afde42a2cb482p-1,
    0x1.ae732dd1c2a09p-1, 0x1.ad0a798177693p-1, 0x1.aba41fbd2e5b1p-1, 0x1.aa401aa401aa4p-1,
    0x1.a8de64688ebabp-1, 0x1.a77ef750a56dap-1, 0x1.a621cdb4f8fdfp-1, 0x1.a4c6e200d2637p-1,
    0x1.a36e2eb1c432dp-1, 0x1.a217ae575ff2fp-1, 0x1.a0c35b92ecdf1p-1, 0x1.9f713117200d0p-1,
    0x1.9e2129a7d5f0ap-1, 0x1.9cd34019cd340p-1, 0x1.9b876f5262dd1p-1, 0x1.9a3db2474fb98p-1,
    0x1.98f603fe670a0p-1, 0x1.97b05f8d56652p-1, 0x1.966cc01966cc0p-1, 0x1.952b20d73ee97p-1,
    0x1.93eb7d0aa6759p-1, 0x1.92add0064ab74p-1, 0x1.9172152b841ddp-1, 0x1.903847ea1cec1p-1,
    0x1.8f0063c018f00p-1, 0x1.8dca64397e408p-1, 0x1.8c9644f01efbcp-1, 0x1.8b64018b64019p-1,
    0x1.8a3395c018a34p-1, 0x1.8904fd503744bp-1, 0x1.87d8340ab6e97p-1, 0x1.86ad35cb59a84p-1,
    0x1.8583fe7a7c018p-1, 0x1.845c8a0ce5129p-1, 0x1.8336d48397a24p-1, 0x1.8212d9eba4018p-1,
    0x1.80f0965dfabcbp-1, 0x1.7fd005ff40180p-1, 0x1.7eb124ffa053bp-1, 0x1.7d93ef9aa4b46p-1,
    0x1.7c7862170949fp-1, 0x1.7b5e78c693733p-1, 0x1.7a463005e918cp-1, 0x1.792f843c689c3p-1,
    0x1.781a71dc01782p-1, 0x1.7706f5610d8d0p-1, 0x1.75f50b522b17cp-1, 0x1.74e4b040174e5p-1,
    0x1.73d5e0c5899f7p-1, 0x1.72c899870f91fp-1, 0x1.71bcd732e940ap-1, 0x1.70b29680e66fap-1,
    0x1.6fa9d43244380p-1, 0x1.6ea28d118b474p-1, 0x1.6d9cbdf26eaefp-1, 0x1.6c9863b1ab429p-1,
    0x1.6b957b34e7803p-1, 0x1.6a94016a94017p-1, 0x1.6993f349cc726p-1, 0x1.68954dd2390bap-1,
    0x1.67980e0bf08c7p-1, 0x1.669c31075ab40p-1, 0x1.65a1b3dd13357p-1, 0x1.64a893adcd25fp-1,
    0x1.63b0cda236e1cp-1, 0x1.62ba5eeade65ep-1, 0x1.61c544c0161c5p-1, 0x1.60d17c61da198p-1,
    0x1.5fdf0317b5c6fp-1, 0x1.5eedd630a9fb3p-1, 0x1.5dfdf303137b6p-1, 0x1.5d0f56ec91e57p-1,
    0x1.5c21ff51ef005p-1, 0x1.5b35e99f06714p-1, 0x1.5a4b1346add2bp-1, 0x1.596179c29d2cep-1,
    0x1.58791a9357ccep-1, 0x1.5791f34015792p-1, 0x1.56ac0156ac015p-1, 0x1.55c7426b79286p-1,
    0x1.54e3b4194ce66p-1, 0x1.5401540154015p-1, 0x1.53201fcb02fb1p-1, 0x1.5240152401524p-1,
    0x1.516131c015161p-1, 0x1.508373590ec9cp-1, 0x1.4fa6d7aeb597cp-1, 0x1.4ecb5c86b3d24p-1,
    0x1.4df0ffac83c01p-1, 0x1.4d17bef15cb4ep-1, 0x1.4c3f982c20723p-1, 0x1.4b68893948d1cp-1,
    0x1.4a928ffad5b5cp-1, 0x1.49bdaa583b401p-1, 0x1.48e9d63e504d1p-1, 0x1.4817119f3d325p-1,
    0x1.47455a726abf2p-1, 0x1.4674aeb4717e9p-1, 0x1.45a50c670938fp-1, 0x1.44d67190f8b43p-1,
    0x1.4408dc3e05b22p-1, 0x1.433c4a7ee52b4p-1, 0x1.4270ba692bc4dp-1, 0x1.41a62a173e821p-1,
    0x1.40dc97a843ae8p-1, 0x1.4014014014014p-1, 0x1.3f4c65072bf74p-1, 0x1.3e85c12a9d651p-1,
    0x1.3dc013dc013dcp-1, 0x1.3cfb5b51698ebp-1, 0x1.3c3795c553afbp-1, 0x1.3b74c1769aa5cp-1,
    0x1.3ab2dca869b81p-1, 0x1.39f1e5a22f36ep-1, 0x1.3931daaf8f721p-1, 0x1.3872ba2057e04p-1,
    0x1.37b4824872744p-1, 0x1.36f7317fd9212p-1, 0x1.363ac622898b1p-1, 0x1.357f3e9078e5bp-1,
    0x1.34c4992d87fd9p-1, 0x1.340ad461776d3p-1, 0x1.3351ee97dbfc6p-1, 0x1.3299e6401329ap-1,
    0x1.31e2b9cd37dc2p-1, 0x1.312c67b6173eep-1, 0x1.3076ee7525c2cp-1, 0x1.2fc24c8874486p-1,
    0x1.2f0e8071a5703p-1, 0x1.2e5b88b5e3104p-1, 0x1.2da963ddd3cfbp-1, 0x1.2cf8107590e67p-1,
    0x1.2c478d0c9c013p-1, 0x1.2b97d835d548ep-1, 0x1.2ae8f087718d0p-1, 0x1.2a3ad49af0907p-1,
    0x1.298d830d13780p-1, 0x1.28e0fa7dd35a3p-1, 0x1.2835399057efdp-1, 0x1.278a3eeaee650p-1,
    0x1.26e009370049cp-1, 0x1.263697210aa18p-1, 0x1.258de75895121p-1, 0x1.24e5f89029305p-1,
    0x1.243ec97d49eaep-1, 0x1.239858d86b11fp-1, 0x1.22f2a55ce8fc5p-1, 0x1.224dadc900489p-1,
    0x1.21a970ddc5ba7p-1, 0x1.2105ed5f1e336p-1, 0x1.20632213b6c6dp-1, 0x1.1fc10dc4fce8bp-1,
    0x1.1f1faf3f16b64p-1, 0x1.1e7f0550db594p-1, 0x1.1ddf0ecbcb841p-1, 0x1.1d3fca840a074p-1,
    0x1.1ca13750547fep-1, 0x1.1c035409fc1dfp-1, 0x1.1b661f8cde833p-1, 0x1.1ac998b75eb90p-1,
    0x1.1a2dbe6a5e3e4p-1, 0x1.19928f89362b7p-1, 0x1.18f80af9b06dcp-1, 0x1.185e2fa401186p-1,
    0x1.17c4fc72bfcb9p-1, 0x1.172c7052e1316p-1, 0x1.16948a33b08fap-1, 0x1.15fd4906c96f1p-1,
    0x1.1566abc011567p-1, 0x1.14d0b155b19aep-1, 0x1.143b58c01143bp-1, 0x1.13a6a0f9cf01ep-1,
    0x1.131288ffbb3b6p-1, 0x1.127f0fd0d2295p-1, 0x1.11ec346e36092p-1, 0x1.1159f5db29606p-1,
    0x1.10c8531d0952ep-1, 0x1.10374b3b480aap-1, 0x1.0fa6dd3f67322p-1, 0x1.0f170834f27fap-1,
    0x1.0e87cb297a51ep-1, 0x1.0df9252c8e5e6p-1, 0x1.0d6b154fb86f9p-1, 0x1.0cdd9aa677344p-1,
    0x1.0c50b446391f3p-1, 0x1.0bc4614657569p-1, 0x1.0b38a0c010b39p-1, 0x1.0aad71ce84d16p-1,
    0x1.0a22d38eaf2bfp-1, 0x1.0998c51f624d5p-1, 0x1.090f45a1430aap-1, 0x1.08865436c3cf7p-1,
    0x1.07fdf0041ff7cp-1, 0x1.0776182f57386p-1, 0x1.06eecbe029155p-1, 0x1.06680a4010668p-1,
    0x1.05e1d27a3ee9cp-1, 0x1.055c23bb98e2ap-1, 0x1.04d6fd32b0c7bp-1, 0x1.04525e0fc2fcbp-1,
    0x1.03ce4584b19a0p-1, 0x1.034ab2c50040dp-1, 0x1.02c7a505cffbfp-1, 0x1.02451b7ddb2d2p-1,
    0x1.01c315657186bp-1, 0x1.014191f674111p-1, 0x1.00c0906c513cfp-1, 0x1.0040100401004p-1,
};
// powInvC[j]^-0.062, the factor that undoes the reduction of the mantissa. powInvC holds
// reciprocals of interval midpoints (entry 0 is 512/513), which is why r falls on both sides of 0
// and stays half as large as with interval starts. Entry 0 here is (513/512)^0.062, about
// 1.000121.
constexpr double powUHi[256] = {
    0x1.0007edc1e1dd9p+0, 0x1.0017be2985ca3p+0, 0x1.00277fd8bbe1cp+0, 0x1.003732ebb7a82p+0,
    0x1.0046d77e5b09ap+0, 0x1.00566dac3796ep+0, 0x1.0065f5908fb97p+0, 0x1.00756f4657e3cp+0,
    0x1.0084dae837ba9p+0, 0x1.009438908b395p+0, 0x1.00a3885963d0dp+0, 0x1.00b2ca5c8980ep+0,
    0x1.00c1feb37bec8p+0, 0x1.00d1257773692p+0, 0x1.00e03ec16208ep+0, 0x1.00ef4aa9f49ffp+0,
    0x1.00fe494993c57p+0, 0x1.010d3ab864cf1p+0, 0x1.011c1f0e4ac91p+0, 0x1.012af662e768cp+0,
    0x1.0139c0cd9bfbap+0, 0x1.01487e658a519p+0, 0x1.01572f4195a30p+0, 0x1.0165d37863738p+0,
    0x1.01746b205c6f8p+0, 0x1.0182f64fad470p+0, 0x1.0191751c4783dp+0, 0x1.019fe79be25c4p+0,
    0x1.01ae4de3fb825p+0, 0x1.01bca809d7ef4p+0, 0x1.01caf62284ab4p+0, 0x1.01d93842d7924p+0,
    0x1.01e76e7f7014ep+0, 0x1.01f598ecb7f66p+0, 0x1.0203b79ee4075p+0, 0x1.0211caa9f4dcep+0,
    0x1.021fd221b7855p+0, 0x1.022dce19c6394p+0, 0x1.023bbea5890a1p+0, 0x1.0249a3d8368d1p+0,
    0x1.02577dc4d4846p+0, 0x1.02654c7e38847p+0, 0x1.0273101708972p+0, 0x1.0280c8a1bbdc1p+0,
    0x1.028e76309b262p+0, 0x1.029c18d5c196ep+0, 0x1.02a9b0a31d36bp+0, 0x1.02b73daa6f8b3p+0,
    0x1.02c4bffd4e2aap+0, 0x1.02d237ad234d4p+0, 0x1.02dfa4cb2e5c1p+0, 0x1.02ed0768847dap+0,
    0x1.02fa5f9611201p+0, 0x1.0307ad649681bp+0, 0x1.0314f0e4ae365p+0, 0x1.03222a26c9abcp+0,
    0x1.032f593b32ab0p+0, 0x1.033c7e320bd86p+0, 0x1.0349991b5130ep+0, 0x1.0356aa06d8860p+0,
    0x1.0363b10451f7cp+0, 0x1.0370ae23486c3p+0, 0x1.037da17322059p+0, 0x1.038a8b032096bp+0,
    0x1.03976ae262151p+0, 0x1.03a4411fe109dp+0, 0x1.03b10dca75005p+0, 0x1.03bdd0f0d2f3bp+0,
    0x1.03ca8aa18dba3p+0, 0x1.03d73aeb166f1p+0, 0x1.03e3e1dbbcdb2p+0, 0x1.03f07f81afdb4p+0,
    0x1.03fd13eafdc5bp+0, 0x1.04099f2594cdcp+0, 0x1.0416213f4365ep+0, 0x1.04229a45b8a09p+0,
    0x1.042f0a46848f7p+0, 0x1.043b714f18a13p+0, 0x1.0447cf6cc7fe2p+0, 0x1.045424acc7e33p+0,
    0x1.0460711c2ffbdp+0, 0x1.046cb4c7faba6p+0, 0x1.0478efbd05af5p+0, 0x1.0485220811defp+0,
    0x1.04914bb5c4167p+0, 0x1.049d6cd2a53eep+0, 0x1.04a9856b22afbp+0, 0x1.04b5958b8e7f9p+0,
    0x1.04c19d401fd48p+0, 0x1.04cd9c94f3325p+0, 0x1.04d993960ac87p+0, 0x1.04e5824f4ebe6p+0,
    0x1.04f168cc8d7efp+0, 0x1.04fd47197c02ep+0, 0x1.05091d41b61a1p+0, 0x1.0514eb50beb39p+0,
    0x1.0520b15200255p+0, 0x1.052c6f50cc721p+0, 0x1.053825585d8e9p+0, 0x1.0543d373d5a65p+0,
    0x1.054f79ae3f5e7p+0, 0x1.055b18128e189p+0, 0x1.0566aeab9e33ep+0, 0x1.05723d84354e4p+0,
    0x1.057dc4a702838p+0, 0x1.0589441e9eac8p+0, 0x1.0594bbf58c9d5p+0, 0x1.05a02c363961ep+0,
    0x1.05ab94eafc7aep+0, 0x1.05b6f61e1818fp+0, 0x1.05c24fd9b9575p+0, 0x1.05cda227f8761p+0,
    0x1.05d8ed12d912ep+0, 0x1.05e430a44a61cp+0, 0x1.05ef6ce627645p+0, 0x1.05faa1e237210p+0,
    0x1.0605cfa22cd90p+0, 0x1.0610f62fa83dcp+0, 0x1.061c159435a5dp+0, 0x1.06272dd94e409p+0,
    0x1.06323f085849fp+0, 0x1.063d492aa73cfp+0, 0x1.06484c497c059p+0, 0x1.0653486e05326p+0,
    0x1.065e3da15f252p+0, 0x1.06692bec9442cp+0, 0x1.067413589d230p+0, 0x1.067ef3ee60bf5p+0,
    0x1.0689cdb6b4a0ep+0, 0x1.0694a0ba5d0e8p+0, 0x1.069f6d020d39ap+0, 0x1.06aa3296676adp+0,
    0x1.06b4f17ffd2dbp+0, 0x1.06bfa9c74f7c5p+0, 0x1.06ca5b74ceea0p+0, 0x1.06d50690dbcdcp+0,
    0x1.06dfab23c66bdp+0, 0x1.06ea4935cf1f0p+0, 0x1.06f4e0cf26817p+0, 0x1.06ff71f7ed94cp+0,
    0x1.0709fcb835e9dp+0, 0x1.0714811801c7cp+0, 0x1.071eff1f4452fp+0, 0x1.072976d5e1b33p+0,
    0x1.0733e843af396p+0, 0x1.073e53707384dp+0, 0x1.0748b863e6a85p+0, 0x1.07531725b24e3p+0,
    0x1.075d6fbd71dc9p+0, 0x1.0767c232b298bp+0, 0x1.07720e8cf3ca2p+0, 0x1.077c54d3a6dd6p+0,
    0x1.0786950e2f861p+0, 0x1.0790cf43e3e0dp+0, 0x1.079b037c0c94bp+0, 0x1.07a531bde4f44p+0,
    0x1.07af5a109b1e0p+0, 0x1.07b97c7b501cbp+0, 0x1.07c3990518076p+0, 0x1.07cdafb4fa209p+0,
    0x1.07d7c091f0f57p+0, 0x1.07e1cba2ea7cbp+0, 0x1.07ebd0eec834dp+0, 0x1.07f5d07c5f41ep+0,
    0x1.07ffca52788bap+0, 0x1.0809be77d0da6p+0, 0x1.0813acf318f44p+0, 0x1.081d95caf5b9bp+0,
    0x1.0827790600419p+0, 0x1.083156aac5f59p+0, 0x1.083b2ebfc8ad8p+0, 0x1.0845014b7eca9p+0,
    0x1.084ece545352cp+0, 0x1.085895e0a60b0p+0, 0x1.086257f6cb920p+0, 0x1.086c149d0d7a3p+0,
    0x1.0875cbd9aa635p+0, 0x1.087f7db2d6143p+0, 0x1.08892a2eb993bp+0, 0x1.0892d1537341ep+0,
    0x1.089c732716f08p+0, 0x1.08a60fafadfb5p+0, 0x1.08afa6f337603p+0, 0x1.08b938f7a7d71p+0,
    0x1.08c2c5c2e9e94p+0, 0x1.08cc4d5ade08dp+0, 0x1.08d5cfc55aa7cp+0, 0x1.08df4d082c4e6p+0,
    0x1.08e8c52915b24p+0, 0x1.08f2382dcfcc2p+0, 0x1.08fba61c09ee1p+0, 0x1.09050ef969d96p+0,
    0x1.090e72cb8bd3cp+0, 0x1.0917d19802bcep+0, 0x1.09212b6458238p+0, 0x1.092a80360c5a0p+0,
    0x1.0933d012968b4p+0, 0x1.093d1aff64cedp+0, 0x1.09466101dc3d4p+0, 0x1.094fa21f5903fp+0,
    0x1.0958de5d2e78cp+0, 0x1.096215c0a72dbp+0, 0x1.096b484f05044p+0, 0x1.0974760d81402p+0,
    0x1.097d9f014c9a8p+0, 0x1.0986c32f8f54bp+0, 0x1.098fe29d694a5p+0, 0x1.0998fd4ff203cp+0,
    0x1.09a2134c38c88p+0, 0x1.09ab249744b0ap+0, 0x1.09b4313614b6cp+0, 0x1.09bd392d9fc96p+0,
    0x1.09c63c82d4dc9p+0, 0x1.09cf3b3a9afaap+0, 0x1.09d83559d1557p+0, 0x1.09e12ae54f573p+0,
    0x1.09ea1be1e4b2dp+0, 0x1.09f308545974ap+0, 0x1.09fbf0416e129p+0, 0x1.0a04d3addb7c3p+0,
    0x1.0a0db29e532abp+0, 0x1.0a168d177f30cp+0, 0x1.0a1f631e024a1p+0, 0x1.0a2834b677ea9p+0,
    0x1.0a3101e5744e4p+0, 0x1.0a39caaf8487ep+0, 0x1.0a428f192e8ffp+0, 0x1.0a4b4f26f153dp+0,
    0x1.0a540add44c43p+0, 0x1.0a5cc24099e38p+0, 0x1.0a6575555ad4bp+0, 0x1.0a6e241feae8fp+0,
    0x1.0a76cea4a6ae2p+0, 0x1.0a7f74e7e3fcbp+0, 0x1.0a8816edf2056p+0, 0x1.0a90b4bb195eep+0,
    0x1.0a994e539c137p+0, 0x1.0aa1e3bbb5ae3p+0, 0x1.0aaa74f79b487p+0, 0x1.0ab3020b7b96ep+0,
    0x1.0abb8afb7ef65p+0, 0x1.0ac40fcbc778ep+0, 0x1.0acc908070f29p+0, 0x1.0ad50d1d9105cp+0,
    0x1.0add85a7372ffp+0, 0x1.0ae5fa216cd61p+0, 0x1.0aee6a9035507p+0, 0x1.0af6d6f78df74p+0,
    0x1.0aff3f5b6e2e8p+0, 0x1.0b07a3bfc771bp+0, 0x1.0b100428855fap+0, 0x1.0b1860998dc66p+0,
    0x1.0b20b916c0ae8p+0, 0x1.0b290da3f8669p+0, 0x1.0b315e45098e7p+0, 0x1.0b39aafdc322bp+0,
};
// The low halves of powUHi, entry by entry. They only enter through a product with powTHi in the
// correction term vl.
constexpr double powULo[256] = {
    0x1.b787f58f1357fp-54,  -0x1.69917f3b312ddp-54, 0x1.53eb80952858ep-54,  -0x1.6aebf58394502p-54,
    0x1.5ec61e95fff3bp-54,  -0x1.4d5ff2327f471p-55, 0x1.398f3e2cf71c3p-55,  -0x1.9c64178b0ee51p-58,
    -0x1.549066cce07d0p-55, -0x1.b6ecede39c16dp-54, -0x1.fccc03332aafap-56, 0x1.7b0854db1e3d1p-55,
    0x1.6e01591da8f84p-54,  0x1.9bd64e565907ep-55,  -0x1.3e800ca21e582p-55, 0x1.5b527c45b395cp-55,
    -0x1.a2153fca4782dp-54, 0x1.4e7ca2de59963p-54,  0x1.e5649c2eeca2bp-58,  0x1.e9070a8be8df6p-54,
    0x1.bb07a0fdddc8ap-54,  -0x1.8abc771b2a648p-54, -0x1.675164a533300p-57, -0x1.857ed73dcda99p-54,
    0x1.add4983054825p-55,  0x1.e38e40a31612ap-54,  0x1.61979524959f8p-57,  -0x1.1848f0d520b8cp-55,
    0x1.9163e2ae68f67p-54,  0x1.afa7c781f30edp-55,  0x1.f82b4e9701fc7p-54,  0x1.164b6528d882fp-54,
    -0x1.23afbd5beee3ap-61, 0x1.f569a3273e3b2p-58,  -0x1.294f2db7c210bp-54, -0x1.b7d683b99529fp-54,
    -0x1.c8feda33893b6p-55, 0x1.098c4d76e34fdp-54,  -0x1.0123979437350p-56, 0x1.37b2b9c01a942p-54,
    0x1.440d234821b6fp-54,  0x1.5dd685ea41d25p-54,  0x1.7b5574dcfea0ep-54,  -0x1.141faa12bba3ep-54,
    0x1.100f5ceec82a9p-56,  -0x1.a5ab4ada0660bp-54, -0x1.7a20a2bbf8e4fp-56, -0x1.25a38340c23c1p-57,
    0x1.4f49da4ffe8c8p-55,  -0x1.025cd786619f4p-56, 0x1.b6393792febc7p-55,  -0x1.27dac4f675226p-54,
    0x1.98725fe3b5dd9p-54,  -0x1.fd071a94bbeaep-54, 0x1.01718369aa927p-60,  -0x1.74c708c29af94p-54,
    0x1.49f4de01edff0p-58,  -0x1.98720bca9c0eap-55, -0x1.ed652af3f4257p-54, 0x1.3e7ff97c86efdp-54,
    0x1.3047da815dc2ep-54,  -0x1.552f199a5ad6cp-55, -0x1.80ed366865944p-57, -0x1.b056ffe5031cfp-54,
    -0x1.2fba0d78b199dp-55, -0x1.7bd047ad416fep-54, 0x1.1b66ab6f0ae7fp-57,  0x1.58c11f8e8bd43p-56,
    -0x1.d11961205bbecp-54, -0x1.c13018877d741p-55, -0x1.49701cab2d893p-54, -0x1.1cf144cf1225cp-54,
    -0x1.c41b6696b4fcfp-57, -0x1.6b22119e6220ap-55, 0x1.5b74ebd433362p-54,  0x1.363a132b926bdp-54,
    -0x1.46d147c5b908fp-59, 0x1.0a8127a220297p-58,  -0x1.c970322c815cep-56, 0x1.10749ad65cfc8p-55,
    0x1.f7e6fcbb8408cp-54,  0x1.ad350be1f8c38p-54,  -0x1.b4c481bc1dc91p-55, 0x1.9005e5330ce41p-54,
    0x1.c693e8ebeda71p-56,  -0x1.d0507de9eebfep-57, -0x1.a2f7bc91e7a18p-54, -0x1.ce648dc6064bfp-55,
    -0x1.88b200752c515p-54, -0x1.ebb00528c29cfp-59, 0x1.5d922b997f7bcp-54,  -0x1.b921d7c6e5e74p-56,
    0x1.6351be825fe03p-56,  0x1.5054a9a844a1fp-54,  -0x1.54e97c3c943aap-54, 0x1.10d018fde23a8p-54,
    0x1.80fb291a2a6c1p-54,  -0x1.e4e41db29a098p-54, -0x1.f9df73de33f94p-57, -0x1.be9c2f17e027cp-54,
    0x1.e11ea9b4cc295p-57,  -0x1.b3ff3ef05ddfep-54, 0x1.db2e3945c4c85p-55,  -0x1.1df0b224c450ep-55,
    -0x1.f3930758e4c46p-55, 0x1.ee275394e19b7p-54,  -0x1.4c96ae8a5563ep-55, 0x1.fbe2364703f3dp-55,
    0x1.88f3f6bf94c96p-54,  -0x1.17bf06bfdac05p-56, 0x1.26af485df7a14p-54,  0x1.5a2e323b67a50p-56,
    0x1.bf14274c0b88bp-54,  0x1.d5ae77e4ddb3fp-57,  0x1.896188c12f848p-54,  0x1.50a1dcc1ef503p-54,
    0x1.ca1884316c496p-55,  0x1.fd92b86e022cep-54,  -0x1.8518e4a14dcd7p-54, -0x1.a58ad2ee74d33p-54,
    -0x1.c40a0fa9a105cp-55, -0x1.e25ad8c073a02p-54, -0x1.e307884bd1c94p-56, 0x1.7076ee18cb21ap-55,
    -0x1.46dcd718d4de5p-55, -0x1.a4e2c730acd12p-55, 0x1.2764c8be9fd89p-55,  -0x1.586c115314c50p-55,
    -0x1.04cbc658dc135p-56, 0x1.f193c346407e3p-55,  0x1.a75a750b84f57p-54,  0x1.9b00bf5f7b23bp-54,
    0x1.98b157fdc9394p-56,  -0x1.1db54ab65b0c8p-54, -0x1.f197518b1c9a3p-59, -0x1.41f14ff21a8e8p-55,
    -0x1.51fab38ea2e92p-54, -0x1.1ad2faaf361fdp-54, 0x1.d450d34134dc4p-57,  0x1.6d7528b57a987p-54,
    -0x1.df6021cae3538p-55, -0x1.9c627ff0dd47ap-55, 0x1.0337e6439936ep-54,  0x1.7f85d8a722127p-57,
    -0x1.0ccbd5b346d0fp-54, 0x1.1863f6a6f2070p-54,  -0x1.193c5b10c9753p-54, -0x1.20d99cb9b27b0p-54,
    -0x1.9079b268d69c7p-54, -0x1.2e74a7cb39334p-54, -0x1.463781f16f452p-55, -0x1.65e6b4cd21b12p-54,
    -0x1.b25615ff69d90p-54, -0x1.6fa431d7a94f7p-55, 0x1.bf81ae3786e3dp-54,  0x1.ae0f00b564ebap-55,
    -0x1.ed44bd1dbccf9p-55, 0x1.43d711ca17fc6p-54,  0x1.5aeb45e7fa9bdp-57,  -0x1.6e9ff5b362b8dp-54,
    -0x1.1b52167dbf1f1p-57, 0x1.2d826edd0579fp-54,  -0x1.e597ee7e2cd1ap-54, -0x1.0861edeb33081p-56,
    -0x1.7a86c8c4e85a7p-55, 0x1.337de09299ac2p-55,  0x1.2d37b86a8a861p-54,  -0x1.beefb91d01b94p-54,
    0x1.93ae065be0b84p-56,  0x1.93c34ab62df7dp-55,  -0x1.d255386850a34p-54, 0x1.1bf68590e99dep-55,
    -0x1.b6cf6dd7a5c56p-54, -0x1.0a5770ecaf5eap-54, 0x1.712eed918391bp-54,  0x1.d13a812444921p-57,
    -0x1.1331a7c6d6ab9p-56, -0x1.d295c1bb28cdap-54, -0x1.6d0c045215339p-56, 0x1.fe3004362bde8p-55,
    0x1.73fa5d3e456fcp-56,  -0x1.d16981e6b9453p-56, 0x1.424b280db9e03p-54,  0x1.2b25fb4565fc2p-55,
    -0x1.b3cd181285803p-56, 0x1.58b99299541fdp-54,  -0x1.bc9ea409d4855p-55, 0x1.bed606ae10191p-56,
    -0x1.87c33e791a715p-56, -0x1.5bf2bdc0178f5p-55, 0x1.ea41a2a315dbap-54,  -0x1.96e5def08c3d8p-55,
    -0x1.f2c131537abd9p-54, -0x1.ad8f82ab66365p-56, -0x1.e8fa4be013fe1p-54, -0x1.7cf6810e971b4p-54,
    -0x1.dcf0deecca8b9p-54, -0x1.f75f2ecf9f5f0p-57, 0x1.162d1ab638fc7p-57,  -0x1.919bd04f20a3ap-54,
    -0x1.46bd55ed20166p-54, 0x1.383477ba32275p-54,  -0x1.f14255c929508p-54, -0x1.55acad9b11c0ep-54,
    0x1.f25519f24145dp-54,  0x1.9416790d660d5p-56,  -0x1.fd3776bf17574p-54, 0x1.b642fbedc2fefp-54,
    0x1.9661823b57b90p-54,  0x1.5db0a20f805c5p-54,  -0x1.2ad0465fc975ep-55, 0x1.baea6cd910573p-54,
    -0x1.5257d8ef56b68p-56, -0x1.6dd9d7fac4f54p-56, 0x1.86089fa650652p-54,  0x1.10bf850f901c5p-55,
    0x1.817e509784ecdp-55,  0x1.d2caf40ca9065p-54,  0x1.d28a8328e7c84p-55,  0x1.75be4eee8c089p-59,
    0x1.99e84fb75f7e9p-54,  0x1.d521bcd127abfp-54,  -0x1.ff3e2e634eaadp-54, 0x1.cad121964b1edp-55,
    0x1.3c62c004169d3p-54,  -0x1.e803cb07cbfbap-55, 0x1.c69e30d073a48p-55,  0x1.a51183652b138p-54,
    -0x1.322316acf5964p-57, 0x1.aa0c4550a0a93p-54,  -0x1.3bee74a35ab17p-54, -0x1.c69f02ab63e43p-54,
    -0x1.7817e12f33f62p-58, 0x1.62b4693bdeb07p-54,  0x1.05a62577555dbp-54,  0x1.ed38f6cc1345dp-55,
    -0x1.0bca3760ee67cp-61, -0x1.6e8488cab398bp-59, 0x1.4daf7a26d03f7p-54,  -0x1.169898bb880bbp-55,
    0x1.117d46eed3462p-55,  0x1.79915298303e6p-55,  -0x1.d82bb9b972517p-54, -0x1.2faeedbd7f885p-54,
    0x1.07eda1509d0d0p-54,  -0x1.98664d32a0e38p-54, -0x1.fbb1d5d510994p-55, 0x1.eb1ce21bd350ep-54,
    0x1.278c3a627d47cp-54,  -0x1.95507ca3d046ap-54, 0x1.fd23e4cdd6f08p-56,  0x1.406aa7426520dp-54,
    0x1.1f521a0a87021p-56,  -0x1.7e97fa371f86dp-55, 0x1.652758468250dp-55,  -0x1.8602de0bc4ee1p-56,
};
// 2^(0.062 * (t - 128)) for t in 0..255, so the index is the binary exponent plus 128. Entry 128
// is exactly 1 and entry 129 is 2^0.062, about 1.04391.
constexpr double powTHi[256] = {
    0x1.0b9cb832eca86p-8, 0x1.175d11c741d08p-8, 0x1.23a1859550d7bp-8, 0x1.306fe0a31b6fcp-8,
    0x1.3dce312c75befp-8, 0x1.4bc2c9801532ep-8, 0x1.5a5442fccff66p-8, 0x1.6989813076e67p-8,
    0x1.7969b519c3c7ep-8, 0x1.89fc608ee6143p-8, 0x1.9b4959ca4a05bp-8, 0x1.ad58cf1f479e5p-8,
    0x1.c0334ad87a442p-8, 0x1.d3e1b7419540cp-8, 0x1.e86d62de9e014p-8, 0x1.fde004d28a6bdp-8,
    0x1.0a21e0bbac054p-7, 0x1.15d19794e4163p-7, 0x1.2204ada582c71p-7, 0x1.2ec0e7bd48ca8p-7,
    0x1.3c0c4b8578e40p-7, 0x1.49ed2259d8fc9p-7, 0x1.5869fc41b647cp-7, 0x1.6789b30a54575p-7,
    0x1.77536d843ec58p-7, 0x1.87cea2e5059ffp-7, 0x1.99031e4efdf3fp-7, 0x1.aaf90280b1d7cp-7,
    0x1.bdb8cdadbe102p-7, 0x1.d14b5d82ef082p-7, 0x1.e5b9f3578345dp-7, 0x1.fb0e388d8ede8p-7,
    0x1.08a92191c8db1p-6, 0x1.14484d3cb4ccep-6, 0x1.206a1e2570c7dp-6, 0x1.2d1450f11c867p-6,
    0x1.3a4ce2c28c1fbp-6, 0x1.481a140f4119bp-6, 0x1.56826b94393c8p-6, 0x1.658cb96bf904ap-6,
    0x1.75401a4747493p-6, 0x1.85a3faca2015ep-6, 0x1.96c01b0e75d4ap-6, 0x1.a89c924e69c61p-6,
    0x1.bb41d2b7b770cp-6, 0x1.ceb8ad6a2229ep-6, 0x1.e30a56a2c8316p-6, 0x1.f8406a165415cp-6,
    0x1.073277be0d9eep-5, 0x1.12c12fa627cc6p-5, 0x1.1ed1d3d9c14efp-5, 0x1.2b6a18dee87b8p-5,
    0x1.388ff35e14444p-5, 0x1.46499af31aff6p-5, 0x1.549d8d1dd1dc9p-5, 0x1.63929053b8ed7p-5,
    0x1.732fb73427472p-5, 0x1.837c63e07b110p-5, 0x1.94804b79e25f3p-5, 0x1.a64379c6637d7p-5,
    0x1.b8ce54fedddd2p-5, 0x1.cc29a1c7d03b4p-5, 0x1.e05e8756c4cb1p-5, 0x1.f57693c6594eap-5,
    0x1.05bde04d77897p-4, 0x1.113c3bbd12e21p-4, 0x1.1d3bcb8bae0bap-4, 0x1.29c23c2bc529dp-4,
    0x1.36d579d7727cbp-4, 0x1.447bb35d6887bp-4, 0x1.52bb5d0d68167p-4, 0x1.619b33c5940b8p-4,
    0x1.7122402214706p-4, 0x1.8157d9d08a77fp-4, 0x1.9243ab08e8126p-4, 0x1.a3edb42d4f620p-4,
    0x1.b65e4f92b0d3fp-4, 0x1.c99e3573f1e40p-4, 0x1.ddb680117ab02p-4, 0x1.f2b0afff1d7f9p-4,
    0x1.044b585130a5cp-3, 0x1.0fb96e71a79cap-3, 0x1.1ba80208fd6d0p-3, 0x1.281cb7818af73p-3,
    0x1.351d72b2fd3e2p-3, 0x1.42b059ab58933p-3, 0x1.50dbd7974b0edp-3, 0x1.5fa69fcb2e4bap-3,
    0x1.6f17b0ee27d16p-3, 0x1.7f365848e7bddp-3, 0x1.900a35399611ep-3, 0x1.a19b3cce909e8p-3,
    0x1.b3f1bd89ade76p-3, 0x1.c716634dcc7a2p-3, 0x1.db123b788a3acp-3, 0x1.efeeb92a1404fp-3,
    0x1.02dadcde89e7ep-2, 0x1.0e38c4b86d20bp-2, 0x1.1a167423fc315p-2, 0x1.2679878ecb75ap-2,
    0x1.3367da79f942ap-2, 0x1.40e78a3f3fb54p-2, 0x1.4efef8f52979cp-2, 0x1.5db4d073c791ap-2,
    0x1.6d10057b557bbp-2, 0x1.7d17dafe492dfp-2, 0x1.8dd3e5905d112p-2, 0x1.9f4c0efc33a92p-2,
    0x1.b1889a0146d69p-2, 0x1.c492263be7acap-2, 0x1.d871b43927b8cp-2, 0x1.ed30a9b8995ebp-2,
    0x1.016c6b0ef54c6p-1, 0x1.0cba3b8a3a05cp-1, 0x1.18871eb376fe7p-1, 0x1.24d8a906cab3ap-1,
    0x1.31b4adba928eap-1, 0x1.3f21418090eadp-1, 0x1.4d24bd660a000p-1, 0x1.5bc5c1d433c7bp-1,
    0x1.6b0b39b2643c6p-1, 0x1.7afc5dab79452p-1, 0x1.8ba0b798064acp-1, 0x1.9d00260ee4d51p-1,
    0x1.af22e01dd7b62p-1, 0x1.c211792c033d0p-1, 0x1.d5d4e50810b13p-1, 0x1.ea767c23e7fd5p-1,
    0x1.0000000000000p+0, 0x1.0b3dcfe42e3c6p+0, 0x1.16f9fe92b402cp+0, 0x1.233a18a17895dp+0,
    0x1.3003e907d57fap+0, 0x1.3d5d7bdbd65b4p+0, 0x1.4b4d212e43adfp+0, 0x1.59d97006d2f87p+0,
    0x1.69094981e55d5p+0, 0x1.78e3dc114e165p+0, 0x1.8970a6e1aa84bp+0, 0x1.9ab77d65e6f22p+0,
    0x1.acc08b0a9d257p+0, 0x1.bf9457130cc6ap+0, 0x1.d33bc8a181395p+0, 0x1.e7c02aed0d1ecp+0,
    0x1.fd2b31a6991ebp+0, 0x1.09c37ec7acfcap+1, 0x1.156f10a16c9fep+1, 0x1.219dd31b6a3a5p+1,
    0x1.2e5588f9a7e50p+1, 0x1.3b9c35c2aa235p+1, 0x1.49782097766e3p+1, 0x1.57efd72b8974ep+1,
    0x1.670a30de2c72bp+1, 0x1.76ce51f6a0bbep+1, 0x1.8743af04a9212p+1, 0x1.9872106709f8fp+1,
    0x1.aa6195f9aa92cp+1, 0x1.bd1abaed15953p+1, 0x1.d0a659c92958bp+1, 0x1.e50db09cddbb7p+1,
    0x1.fa5a655d1a3e5p+1, 0x1.084b453a56bd3p+2, 0x1.13e651c3c71dbp+2, 0x1.2003d535d3650p+2,
    0x1.2ca98a2cc222bp+2, 0x1.39dd6babaf2b1p+2, 0x1.47a5b7f0838e3p+2, 0x1.5608f367b804fp+2,
    0x1.650debc14733fp+2, 0x1.74bbbb2844d51p+2, 0x1.8519cb9e9f3c8p+2, 0x1.962fda7ea1c51p+2,
    0x1.a805fc23e08c7p+2, 0x1.baa49fbd48899p+2, 0x1.ce14934a227c1p+2, 0x1.e25f07c3eb826p+2,
    0x1.f78d9576fb594p+2, 0x1.06d5204603334p+3, 0x1.125fbee25066dp+3, 0x1.1e6c1bb67ff55p+3,
    0x1.2affe942a85d9p+3, 0x1.38211a128a04dp+3, 0x1.45d5e38d864dbp+3, 0x1.5424c0e634236p+3,
    0x1.6314762af5601p+3, 0x1.72ac1379000f1p+3, 0x1.82f2f8535ed74p+3, 0x1.93f0d71f7cdb9p+3,
    0x1.a5adb8c8e3205p+3, 0x1.b832008de00c8p+3, 0x1.cb866ff6e4f76p+3, 0x1.dfb42afa79e57p+3,
    0x1.f4c4bc4fbcabbp+3, 0x1.05610cf8bb5a5p+4, 0x1.10db54e9f5cd9p+4, 0x1.1cd6a367cd659p+4,
    0x1.2958a2e1a3b11p+4, 0x1.36673d77d9d73p+4, 0x1.44089fc7cc78cp+4, 0x1.52433bd740448p+4,
    0x1.611dcc20a0adfp+4, 0x1.709f56c181ba8p+4, 0x1.80cf30cce60cbp+4, 0x1.91b501c2db3f3p+4,
    0x1.a358c72f10488p+4, 0x1.b5c2d8701c0fdp+4, 0x1.c8fbeaa93d96dp+4, 0x1.dd0d14e07334dp+4,
    0x1.f1ffd44adb548p+4, 0x1.03ef0864b3853p+5, 0x1.0f5910cbfed9dp+5, 0x1.1b436918a452dp+5,
    0x1.27b3b3b4bb6efp+5, 0x1.34afd26131509p+5, 0x1.423de8fdcf0c2p+5, 0x1.506460708427ep+5,
    0x1.5f29e9ad54c74p+5, 0x1.6e9580e05a6cap+5, 0x1.7eae70bb56566p+5, 0x1.8f7c55e865512p+5,
    0x1.a10722a37665bp+5, 0x1.b357227c381dfp+5, 0x1.c674fe42433e1p+5, 0x1.da69c01d5dc9fp+5,
    0x1.ef3ed7d3c606bp+5, 0x1.027f0fa04576dp+6, 0x1.0dd8ef7e071fdp+6, 0x1.19b2699c720ebp+6,
    0x1.2611186bae688p+6, 0x1.32fad5590fa4dp+6, 0x1.4075bb932ae42p+6, 0x1.4e882aed0534ep+6,
    0x1.5d38cae1b74fap+6, 0x1.6c8e8db9f3ac8p+6, 0x1.7c90b3d4ebdb2p+6, 0x1.8d46cf1622bedp+6,
    0x1.9eb8c679cac70p+6, 0x1.b0eed9d161772p+6, 0x1.c3f1a5aa4c96dp+6, 0x1.d7ca27605141cp+6,
    0x1.ec81c15dd1ca7p+6, 0x1.01111fc5ea83dp+7, 0x1.0c5aedf9f81f6p+7, 0x1.1823a1cb22399p+7,
    0x1.2470cdbaec410p+7, 0x1.314842eed994bp+7, 0x1.3eb013f09975ap+7, 0x1.4cae978d1ee26p+7,
    0x1.5b4a6bd3fff65p+7, 0x1.6a8a793887abap+7, 0x1.7a75f5d5f4cb6p+7, 0x1.8b1468d8717cdp+7,
    0x1.9c6dae0c603f7p+7, 0x1.ae89f995ad3d2p+7, 0x1.c171dbd0e5cdap+7, 0x1.d52e455febc65p+7,
};
// The low halves of powTHi. Entry 128 is 0 because 2^0 needs no correction.
constexpr double powTLo[256] = {
    0x1.bc963b8ddd84ap-63,  0x1.dd190e4a7352ap-64,  0x1.45796cec14530p-63,
    -0x1.7eccd8a8cdb0bp-62, -0x1.de1799a19db3bp-62, 0x1.ad18821689af2p-62,
    0x1.68450ab2b14cap-62,  -0x1.89bb1175d7c75p-63, -0x1.8bdb187abf03ep-63,
    0x1.c194c5c0a33e6p-62,  0x1.bdc8ace1eb32ap-63,  -0x1.d59782b0c35b0p-62,
    -0x1.16cbb0462af87p-62, 0x1.59c349412992ep-62,  -0x1.61985c7080881p-64,
    0x1.7949255a1cbd9p-62,  -0x1.ef88f1729abffp-62, 0x1.6e50c1da360c9p-63,
    -0x1.312ccc8acd1b7p-64, -0x1.b89314d2835f7p-62, 0x1.ec8be30cb88fbp-61,
    -0x1.3cd2b57c46c12p-62, 0x1.131795abf5345p-62,  0x1.45a6450b2186cp-61,
    0x1.a8ba380e9f8b8p-62,  -0x1.223954990b5b2p-61, -0x1.9ab4bc06d1e91p-61,
    0x1.a33f4cba9b258p-61,  0x1.9aa0c6a65fed0p-62,  -0x1.dbccd087cf16ap-61,
    0x1.5da9b7a9cddecp-65,  0x1.cc911fe343a4bp-61,  -0x1.679b7af6817ebp-60,
    0x1.a8763b6f1e345p-61,  -0x1.99ee85690e725p-60, 0x1.b696d424861ccp-62,
    0x1.98607d2235bc5p-60,  -0x1.dc11bb7d5ec82p-60, 0x1.957546267cd9bp-60,
    0x1.c3dd0044551c1p-64,  0x1.1d09d7774185cp-60,  0x1.fbe8523ab5879p-60,
    0x1.76cdda477c62ep-62,  0x1.cb3382501c935p-65,  -0x1.ea4f2c07bd748p-62,
    -0x1.1de596ea13099p-61, -0x1.51dbd0f42640ap-61, -0x1.4833071e5c6f3p-60,
    -0x1.28830a156d790p-59, 0x1.1c3fa0469621dp-61,  -0x1.ee2df88d48cf9p-62,
    -0x1.7cece64db7940p-59, -0x1.b4797a8339bdfp-60, 0x1.75138ab4a88c0p-60,
    -0x1.ee8cf7fc0fa23p-59, -0x1.83eb2a97d1c38p-62, -0x1.8ad19c900244fp-61,
    -0x1.f3f30add28b68p-59, 0x1.62369583eb5acp-59,  0x1.859a4d0f4d86cp-60,
    -0x1.c329fdc7aeaf1p-60, 0x1.bae95bd998a8ep-59,  0x1.344a30d72dbc6p-59,
    0x1.b9b57dfc7332ap-59,  -0x1.17b01f239e4d0p-59, 0x1.8b29d8f6c9134p-65,
    -0x1.3161dc3606e1cp-59, 0x1.7c5b864650e34p-61,  -0x1.3c1eb88a8e4fbp-63,
    0x1.d74fffbf8f5edp-59,  0x1.3536fc4a19f81p-58,  -0x1.6da31c341d576p-58,
    0x1.32509e620f901p-59,  0x1.0fcdfdd27326cp-58,  -0x1.ee66f21e36780p-60,
    -0x1.b5fc5ce62a86dp-61, 0x1.801796a5aaabbp-58,  -0x1.0df148fca1605p-62,
    0x1.d636fb035bb24p-63,  -0x1.cfbad9ebc0142p-61, -0x1.f56d38ddf7971p-57,
    0x1.e18cbf411b1f1p-57,  -0x1.3c70e2f9aad5dp-57, 0x1.313eb39eb6326p-57,
    -0x1.3260f122c43f1p-57, -0x1.903b6251d87aep-59, -0x1.a954c319449b6p-58,
    -0x1.a8bfe90f60d05p-57, -0x1.f4d3725bda3bcp-57, -0x1.3544896bd0dd6p-57,
    -0x1.acb86206f337ap-61, 0x1.ed4456cc7c2f4p-57,  -0x1.9990d38db0971p-57,
    -0x1.ee62abe1ef688p-57, -0x1.277722155bd77p-59, 0x1.f949333fa6b3fp-63,
    -0x1.dd0a4b2aff375p-56, 0x1.7ceb090005b33p-63,  0x1.fc9070e42666ep-56,
    0x1.137efd75e3ebcp-56,  0x1.4a48402339f4ep-56,  0x1.db904bd9ce295p-58,
    0x1.2bdac48e372cep-56,  0x1.e0f919a2c665cp-56,  0x1.536756d8c3d73p-62,
    0x1.857d812dcfad3p-59,  0x1.da50deea52f27p-56,  0x1.660e458d39b41p-57,
    0x1.2eacc5fc9248ap-56,  0x1.4e40be1f86f1bp-56,  -0x1.f776dbadc5bbdp-57,
    0x1.2105668ead84ap-57,  0x1.5964209403fe8p-56,  -0x1.ce07932931bf3p-57,
    0x1.ec8e4ede5bd20p-58,  -0x1.95275913c1acfp-56, 0x1.473b88a7fd425p-55,
    0x1.701df02d62d8ep-55,  -0x1.69ac0469460f2p-55, 0x1.413fda77e72c9p-55,
    0x1.0fcb5c3e9ab51p-57,  -0x1.a06bccedeed9ep-56, 0x1.0d77884314aa8p-55,
    0x1.6a6c98c59ae84p-55,  -0x1.092778ad7846dp-56, 0x1.0cbf4e7278b86p-57,
    -0x1.32e99fa78b90bp-55, -0x1.741da8b86f3ebp-56, 0x0.0p+0,
    -0x1.63dcba650b247p-55, 0x1.5fd298cedc0c2p-56,  0x1.3cde887ee24fap-55,
    -0x1.581b307693794p-54, -0x1.8e47cfcb37377p-54, -0x1.937025aae618fp-55,
    0x1.c4ef5c7ad5215p-54,  0x1.8c21f7c952b17p-55,  -0x1.85f60b29ed1e0p-54,
    -0x1.f757f3236a484p-54, -0x1.60a75658b5fafp-54, -0x1.16d1f024d80dfp-56,
    -0x1.a95cf7e1f06dbp-54, 0x1.7a86e3d34f51ep-55,  0x1.6d90ebc7851e4p-54,
    -0x1.17626ff7ebd09p-54, -0x1.8292e04f56641p-54, -0x1.7fa66fc3f217ep-53,
    0x1.1ba4c415a175fp-55,  -0x1.f42b209ea8233p-53, 0x1.912adb4406c84p-53,
    -0x1.1d80f000121fbp-53, 0x1.53713ebb08db8p-53,  0x1.432bb3ddcacc1p-53,
    0x1.f15af07f85960p-54,  0x1.515a193c255ecp-54,  -0x1.a4960b15b896cp-54,
    -0x1.638aba257bc38p-53, 0x1.e473a658134d0p-54,  0x1.8cdadbf4254f5p-54,
    0x1.af9a2fd54df99p-56,  -0x1.896808344a533p-54, 0x1.c002fbc098ff4p-52,
    -0x1.138ec71739de7p-57, -0x1.7fc0e1a23508fp-52, 0x1.e1ef736d3a918p-53,
    0x1.4a63d8e4e355bp-55,  -0x1.5319000a30cc0p-52, 0x1.4c8b80ef8e933p-52,
    -0x1.441b2e654cd77p-53, 0x1.333a2432c2296p-53,  -0x1.4770b45775d41p-57,
    -0x1.b996cc5ebadc8p-52, -0x1.658328da55980p-52, 0x1.85142b5112665p-52,
    -0x1.f7456ba5d14e4p-55, 0x1.578670f626b7cp-53,  0x1.1deceaf6cfc45p-53,
    -0x1.851cb496e5cbep-53, 0x1.71ac109e9be47p-51,  0x1.60da04206bba2p-54,
    -0x1.89d64336a9536p-54, 0x1.3d2c7e55e5fbfp-51,  -0x1.0e456925eb593p-54,
    0x1.eab21c5a5f240p-52,  0x1.78067279fe9e0p-51,  0x1.6a27f0a9600dcp-54,
    -0x1.1767f7988f411p-51, -0x1.1b6c9041eef60p-53, 0x1.45c6243ed8b55p-52,
    -0x1.9593d72eb2b42p-52, 0x1.f37b95dbd4017p-51,  0x1.8d3ca9b9913a7p-51,
    -0x1.70e1626cc0782p-51, -0x1.ac804b950b873p-53, 0x1.16ef5aa48f0a7p-50,
    -0x1.888de0bbc88f0p-50, -0x1.4610c64fb75b8p-50, 0x1.8ca161df078b2p-50,
    0x1.fba93dfdbc054p-51,  -0x1.d4e23bcc19322p-52, 0x1.148ffbc6765e8p-54,
    0x1.1512d7d8f612ep-54,  0x1.a80b26a7a1162p-50,  -0x1.1449bd7012615p-53,
    0x1.1984d19607134p-50,  -0x1.a02351e0eef5dp-51, 0x1.a0cfad2599034p-53,
    0x1.779348f0d0bd2p-50,  -0x1.7100d81fdb275p-50, -0x1.eb0ae2198c3bfp-52,
    0x1.e9e0666674421p-50,  -0x1.6bee6c07276b7p-52, 0x1.24ef1d42cb617p-49,
    0x1.c8791d4244bdbp-49,  0x1.2bbcbaf41f292p-49,  -0x1.ea81f37fb0e90p-49,
    0x1.a2d7643d80925p-49,  0x1.6ac8c00be6a72p-49,  -0x1.2d4ee7f9b3d36p-49,
    -0x1.83bde9fcd5265p-49, 0x1.544381980e128p-51,  -0x1.6fdb7a3e50bb6p-49,
    -0x1.99ba5c24b0e94p-49, -0x1.d0c167daed48ep-54, -0x1.60d0f81f33bfep-50,
    0x1.bb8dbaba554fcp-48,  -0x1.38fba511e85ebp-48, -0x1.1c57bd52efd62p-48,
    0x1.56abba7bb2b44p-48,  -0x1.4d6f6944df1f8p-49, -0x1.e871f289c37ccp-48,
    0x1.2095551bb1ea5p-48,  0x1.d738fdd506fa5p-49,  -0x1.1fe412713cb78p-50,
    0x1.b4073e8409c2fp-50,  0x1.095a02bebab40p-51,  0x1.ce778eb44f308p-48,
    0x1.b126ba42d533dp-49,  -0x1.e99273d42edc9p-48, -0x1.11fe1bb090b47p-51,
    0x1.463d5b350ab6ep-48,  0x1.82021e56056b2p-47,  0x1.f7a578aaf0aa8p-47,
    0x1.bbfd9224c8497p-50,  0x1.aa0f21299a323p-50,  0x1.86daf4d95ddeep-50,
    0x1.c9f6370eeaa96p-48,  -0x1.8601250ccd636p-47, 0x1.aa15d5be31e11p-47,
    0x1.120fc070b8c09p-48,  0x1.39f928f8bb469p-51,  0x1.42193d4fcfcbfp-47,
    0x1.3d10919824f53p-47,  -0x1.f8f4a195f3d5fp-47, 0x1.9f780c2dd243ap-54,
    0x1.e8b544ffd31f8p-47,
};
// (1 + r)^b - 1 = sum c[n] r^n
constexpr double powC1 = 0x1.fbe76c8b43960p-5;
// The binomial coefficients of the exponent b = 0.062: powC1 is b itself, powC2 is b * (b - 1) /
// 2, about -0.029078, and each later one is the one before times (b - n) / (n + 1). After powC6
// the next term is of the order of 2^-70 for |r| <= 2^-9, so six are enough.
constexpr double powC2 = -0x1.dc69f8c21e1d9p-6;
constexpr double powC3 = 0x1.33c36f08a9fb9p-6;
constexpr double powC4 = -0x1.c41abd7a0a16ap-7;
constexpr double powC5 = 0x1.6413d4ecb6a3dp-7;
constexpr double powC6 = -0x1.250d3fe082db5p-7;

// Used only by the plain variant, which would otherwise split the table values again on each call.
// The three are worked out from the tables above, so a change there carries over by itself.
constexpr auto powInvCSplit = splitTable(powInvC);
constexpr auto powUHiSplit = splitTable(powUHi);
constexpr auto powTHiSplit = splitTable(powTHi);

// x has to be at least 2^-128 and below 2^128, since the exponent indexes a table of 256 entries
// without a check. Example for x = 3: e = 1, j = 128, t = 129 and r is about -0.0013; then 3 *
// 1.043912 * 1.02554 * 0.999919 gives about 3.21146.
template <bool Fma> inline double pow1062Body(double x) noexcept
{
    const uint64_t bits = bitsOf(x);
    const int e = (int) (bits >> 52) - 1023;
    // The top eight mantissa bits, one more than logDouble uses. The mask also removes the
    // exponent bits left above them after the shift.
    const int j = (int) ((bits >> 44) & 0xff);
    const double m = fromBits((bits & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
    double r;
    if constexpr (Fma)
    {
        // A single rounding of the exact m * powInvC[j] - 1. Rounding the product first would lose
        // the low bits of r, since the product is so close to 1.
        r = std::fma(m, powInvC[j], -1.0);
    }
    else
    {
        // m * powInvC[j] - 1 rounded once, as the fused form: ph - 1 is exact near 1.
        double ph, pl;
        twoProductSplit(m, powInvCSplit.entry[j], ph, pl);
        // The only rounding in this branch is the final addition of pl, which is why it matches
        // the fused result. Adding pl to ph before taking away the 1 would drop it.
        r = (ph - 1.0) + pl;
    }
    // Moves the exponent range -128..127 onto the indices 0..255 of powTHi and powTLo.
    const int t = e + 128;
    double vh, ve;
    if constexpr (Fma)
        twoProduct<true>(powTHi[t], powUHi[j], vh, ve);
    else
        twoProductSplit(powTHiSplit.entry[t], powUHiSplit.entry[j], vh, ve);
    // The low part of (powTHi + powTLo) * (powUHi + powULo). The product of the two low parts is
    // left out, being around 2^-106 of the whole. vh + vl is now x^0.062 apart from the factor (1
    // + r)^0.062.
    const double vl = ve + (powTHi[t] * powULo[j] + powTLo[t] * powUHi[j]);
    double wh, we;
    // Multiplying by x itself supplies the remaining whole power of x^1.062. For x within the
    // tables' range neither the product nor Dekker's splitting comes near overflow.
    twoProduct<Fma>(x, vh, wh, we);
    const double wl = we + x * vl;
    const double r2 = r * r;
    const double r3 = r2 * r;
    // (1 + r)^0.062 - 1, without the leading 1 so that its small digits survive. The terms are
    // paired to shorten the chain of operations that wait for each other.
    const double q = (powC1 * r + powC2 * r2) + r3 * ((powC3 + powC4 * r) + r2 * (powC5 + powC6 * r));
    // (wh + wl) * (1 + q) with the tiny wl * q left out. The small terms are summed first and wh
    // is added last, so the result sees essentially one rounding at full size.
    return wh + (wl + wh * q);
}

// Has the range limit of pow1062Body and, besides that, needs a processor with fused
// multiply-adds. Neither is checked here.
WUMP_FMA_FUNCTION double pow1062Fma(double x) noexcept
{
    return pow1062Body<true>(x);
}

double pow1062Plain(double x) noexcept
{
    return pow1062Body<false>(x);
}

// 10^x as e^(x ln 10). |x| has to be below 300, which keeps zh under about 690.8 and so inside the
// range of expDouble.
template <bool Fma> inline double exp10Body(double x) noexcept
{
    double zh, zl;
    // Exact for the reason given in powFromLog: the rounding error of an exponent in the hundreds
    // would show in the result. The line below adds the share of ln 10 that ln10Hi can't hold.
    twoProduct<Fma>(x, ln10Hi, zh, zl);
    zl += x * ln10Lo;
    return expDouble(zh, zl);
}

WUMP_FMA_FUNCTION double exp10Fma(double x) noexcept
{
    return exp10Body<true>(x);
}

double exp10Plain(double x) noexcept
{
    return exp10Body<false>(x);
}

// The natural logarithm as a pair, times 1 / ln 10 as a pair. x has to be positive and normal. For
// x = 1 the logarithm is zero in both parts, so the result is exactly 0.
template <bool Fma> inline double log10Body(double x) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    double ph, pl;
    twoProduct<Fma>(lh, invLn10Hi, ph, pl);
    // The cross terms of the two pairs; ll * invLn10Lo is too small to matter and is left out. ph
    // is added last so that the small terms are complete before the final rounding.
    return ph + (pl + (lh * invLn10Lo + ll * invLn10Hi));
}

WUMP_FMA_FUNCTION double log10Fma(double x) noexcept
{
    return log10Body<true>(x);
}

double log10Plain(double x) noexcept
{
    return log10Body<false>(x);
}

// Double-double arithmetic for the functions that are only computed when the sample rate changes:
// accurate far beyond a double, so their results are the correctly rounded ones but for the rarest
// arguments, and plain arithmetic throughout (Dekker's products, no fused steps).
struct DoubleDouble
{
    // The value is the unevaluated sum hi + lo. The operators below return pairs in which hi is
    // the sum rounded to a double and lo the remainder, which gives about twice the precision of a
    // double.
    double hi, lo;
};

// Moves into hi whatever of lo fits there and keeps the rest. This short form is exact only if hi
// is at least as large in size as lo, or lo is zero; twoSum has no such condition, but takes more
// operations.
inline DoubleDouble normalised(double hi, double lo) noexcept
{
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

// The high parts are added exactly, the low parts in ordinary arithmetic. The error is therefore
// relative to the operands and not to the sum, which matters when two nearly equal values are
// subtracted.
inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) noexcept
{
    double s, e;
    twoSum(a.hi, b.hi, s, e);
    return normalised(s, e + (a.lo + b.lo));
}

// The product of the high parts is exact and the two cross terms are rounded. a.lo * b.lo is left
// out, being about 2^-106 of the result.
inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) noexcept
{
    double p, e;
    twoProduct<false>(a.hi, b.hi, p, e);
    return normalised(p, e + (a.hi * b.lo + a.lo * b.hi));
}

// Division by a plain double, used for the small integer divisors of the series below, which a
// double holds exactly.
inline DoubleDouble operator/(DoubleDouble a, double b) noexcept
{
    const double q = a.hi / b;
    double p, e;
    twoProduct<false>(q, b, p, e);
    // a.hi - q * b without error: p is so close to a.hi that their difference is exact, and e
    // supplies what p lost. Dividing this remainder plus a.lo by b gives the digits that follow q.
    return normalised(q, (((a.hi - p) - e) + a.lo) / b);
}

// Long division with three quotient digits, each a double: q1 from the high parts, then q2 and q3
// from what is left after taking the previous digit times b away. One digit alone would give only
// double precision.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) noexcept
{
    const double q1 = a.hi / b.hi;
    const DoubleDouble r1 = a + DoubleDouble{-q1, 0.0} * b;
    const double q2 = r1.hi / b.hi;
    const DoubleDouble r2 = r1 + DoubleDouble{-q2, 0.0} * b;
    const double q3 = r2.hi / b.hi;
    // q3 is tiny beside q2, so the two already form a valid pair, and the addition normalises the
    // whole.
    return DoubleDouble{q1, 0.0} + DoubleDouble{q2, q3};
}

// sin r and cos r for |r| <= pi/4 by their series in nested form, to about 2^-100.
inline void sinCos(DoubleDouble r, DoubleDouble& sine, DoubleDouble& cosine) noexcept
{
    const DoubleDouble z = r * r;
    const DoubleDouble minusZ{-z.hi, -z.lo};
    DoubleDouble s{1.0, 0.0}, c{1.0, 0.0};
    // Works from the innermost bracket outwards: sin r = r (1 - z/(2*3) (1 - z/(4*5) (...))) and
    // cos r likewise with 1*2, 3*4 and so on. Starting at n = 14 takes the sine up to r^29/29!. At
    // |r| = pi/4 the first omitted terms are below 2^-117, so the pair arithmetic limits the
    // accuracy and not the length of the series.
    for (int n = 14; n >= 1; --n)
    {
        s = DoubleDouble{1.0, 0.0} + (minusZ * s) / (double) ((2 * n) * (2 * n + 1));
        c = DoubleDouble{1.0, 0.0} + (minusZ * c) / (double) ((2 * n - 1) * (2 * n));
    }
    // The factor r is applied last, so a tiny r keeps its full relative precision in the sine.
    sine = r * s;
    cosine = c;
}

// pi/2 in three pieces of 33, 33 and 53 bits (so that k times either of the first two is exact
// for |k| < 2^20).
constexpr double halfPi1 = 0x1.921fb544p+0;
// Continues where halfPi1 stops, and halfPi3 continues where this one stops. Subtracting k times
// the three pieces in turn keeps the digits that a single rounded pi/2 would lose when x lies
// close to a multiple of it.
constexpr double halfPi2 = 0x1.0b4611a6p-34;
constexpr double halfPi3 = 0x1.3198a2e037073p-69;
// Used only to pick k. If its rounding tips a near tie to the neighbouring integer, r ends up a
// hair beyond pi/4, which the series still handles.
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

// Asked again on every call, so nothing here caches the choice. It follows the dispatcher's active
// level.
inline bool useFusedProducts() noexcept
{
    return base::SimdDispatch::hasFusedMultiplyAdd(base::SimdDispatch::active());
}

// Written as two comparisons that must hold, so NaN gives false, as do zero, negatives, subnormals
// and infinity. This is exactly the condition logDouble needs.
inline bool normalPositive(double x) noexcept
{
    return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp1023;
}

// An integer is odd if its half is not an integer: 3 gives 1.5 against 1, while 4 gives 2 against
// 2. Negative values work as well, since -1.5 rounds down to -2. Infinity and NaN fail the first
// comparison.
inline bool isOddInteger(double y) noexcept
{
    // Beyond 2^53 every double is even.
    return std::abs(y) < 0x1p53 && std::floor(y) == y && std::floor(y * 0.5) != y * 0.5;
}

// ln x as a pair for a subnormal x > 0: ln(x 2^64) - 64 ln 2.
inline void subnormalLog(double x, double& hi, double& lo) noexcept
{
    double lh, ll;
    // Scaling by 2^64 is exact and makes even the smallest subnormal, 2^-1074, a normal 2^-1010.
    // The plain product is used without asking the dispatcher, as this route is rare.
    logDouble<false>(x * 0x1p64, lh, ll);
    double s, e;
    // Takes the 64 ln 2 off again. The product with ln2Hi is exact and twoSum keeps its error, so
    // the pair is as precise as one straight from logDouble.
    twoSum(lh, -64.0 * ln2Hi, s, e);
    hi = s;
    lo = (e + ll) - 64.0 * ln2Lo;
}

// The cases of pow that the fast path leaves out, by the rules of C's pow.
double powSpecial(double x, double y) noexcept
{
    // Has to come before the NaN test: x^0 and 1^y are 1 even if the other argument is NaN.
    if (y == 0.0 || x == 1.0)
        return 1.0;
    // The sum of two values of which at least one is NaN is NaN, so this passes it on.
    if (x != x || y != y)
        return x + y;
    const double ax = std::abs(x);
    // From here on neither argument is NaN. An infinite y has to be settled before the logarithm,
    // where ln 1 = 0 times infinity would give NaN. The inner test catches x = -1, as x = 1 has
    // already returned.
    if (std::isinf(y))
    {
        if (ax == 1.0)
            return 1.0;
        // The magnitude shrinks to 0 if a base below 1 meets +infinity or a base above 1 meets
        // -infinity: 0.5^inf and 2^-inf give 0, while 2^inf and 0.5^-inf give infinity.
        return (ax < 1.0) == (y > 0.0) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // signbit and not x < 0, so that -0 counts as negative: pow(-0, 3) is -0 and pow(-0, -1) is
    // -infinity. For an even integer exponent the sign disappears.
    const bool negate = std::signbit(x) && isOddInteger(y);
    if (x < 0.0 && std::floor(y) != y)
        return std::numeric_limits<double>::quiet_NaN();
    double magnitude;
    // Zero and infinity have no finite logarithm, so they are answered directly; y is neither 0
    // nor infinite by now. The sign is put back at the end.
    if (ax == 0.0)
        magnitude = y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    else if (std::isinf(ax))
        magnitude = y > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
    else
    {
        double lh, ll;
        // What is left is a finite base that is negative or subnormal, since pow sends positive
        // normal ones down the fast path. The steps are those of powBody, on the magnitude and
        // with the subnormal case added.
        if (ax < 0x1p-1022)
            subnormalLog(ax, lh, ll);
        else
            logDouble<false>(ax, lh, ll);
        double zh, zl;
        twoProduct<false>(y, lh, zh, zl);
        magnitude = expAnywhere(zh, zl + y * ll);
    }
    return negate ? -magnitude : magnitude;
}
} // namespace

// The general power. The test for a finite y is needed as well as the one on x, because an
// infinite or NaN exponent would spoil the exact product in powFromLog.
double FastMath::pow(double x, double y) noexcept
{
    if (!normalPositive(x) || !std::isfinite(y))
        return powSpecial(x, y);
    return useFusedProducts() ? powFma(x, y) : powPlain(x, y);
}

// Does the costly half of a power once, so that several exponents can be applied to the same base.
// x is kept as well, because the special cases need the original value and not its logarithm.
FastMath::PowBase FastMath::powBase(double x) noexcept
{
    PowBase b;
    b.x = x;
    b.normal = normalPositive(x);
    // For any other x the logarithm fields are not written here, so a reader has to check normal
    // before using them, as the pow below does.
    if (b.normal)
    {
        if (useFusedProducts())
            logPairFma(x, b.logHigh, b.logLow);
        else
            logPairPlain(x, b.logHigh, b.logLow);
    }
    return b;
}

// The same result as pow(base.x, y), but only the product and the exponential remain to be done.
// It needs a PowBase filled by powBase.
double FastMath::pow(const PowBase& base, double y) noexcept
{
    if (!base.normal || !std::isfinite(y))
        return powSpecial(base.x, y);
    return useFusedProducts() ? powFromLogFma(base.logHigh, base.logLow, y)
                              : powFromLogPlain(base.logHigh, base.logLow, y);
}

// A dedicated route for this one exponent: it has no separate logarithm and exponential, only
// table reads and a short series. pow1062Covers guards the table index, so its limits and the
// table size belong together.
double FastMath::pow1062(double x) noexcept
{
    // The tables cover 2^-128 <= x < 2^128; the rest (and 0, negatives, NaN) takes the general path.
    if (!pow1062Covers(x))
        return FastMath::pow(x, 1.062);
    return useFusedProducts() ? pow1062Fma(x) : pow1062Plain(x);
}

double FastMath::exp10(double x) noexcept
{
    // Written as a negation so that NaN takes this branch too. Beyond 300 the exponent may leave
    // the range of expDouble, so expAnywhere does the rest: x = 310 gives zh of about 713.8 and so
    // infinity, and x = -320 gives about -736.8 and a subnormal.
    if (!(std::abs(x) < 300.0))
    {
        double zh, zl;
        twoProduct<false>(x, ln10Hi, zh, zl);
        return expAnywhere(zh, zl + x * ln10Lo);
    }
    return useFusedProducts() ? exp10Fma(x) : exp10Plain(x);
}

double FastMath::log10(double x) noexcept
{
    // Sorts out NaN and negatives, then both zeros, then infinity. -0 is not below 0, so it passes
    // the first test and gives -infinity like +0.
    if (!normalPositive(x))
    {
        if (x != x || x < 0.0)
            return std::numeric_limits<double>::quiet_NaN();
        if (x == 0.0)
            return -std::numeric_limits<double>::infinity();
        if (std::isinf(x))
            return x;
        // Only positive subnormals get this far. Their logarithm comes from the scaled route, and
        // the conversion below repeats that of log10Body.
        double lh, ll;
        subnormalLog(x, lh, ll);
        double ph, pl;
        twoProduct<false>(lh, invLn10Hi, ph, pl);
        return ph + (pl + (lh * invLn10Lo + ll * invLn10Hi));
    }
    return useFusedProducts() ? log10Fma(x) : log10Plain(x);
}

// Calls the fused variant directly, with no look at the dispatcher and no range check. The caller
// has to make sure that the processor has fused multiply-adds and that x lies within the tables,
// as pow1062 does.
double FastMath::pow1062Fused(double x) noexcept
{
    return pow1062Fma(x);
}

double FastMath::pow1062Unfused(double x) noexcept
{
    return pow1062Plain(x);
}

// The same direct access for exp10: |x| has to be below 300, as there is no fallback to
// expAnywhere here.
double FastMath::exp10Fused(double x) noexcept
{
    return exp10Fma(x);
}

double FastMath::exp10Unfused(double x) noexcept
{
    return exp10Plain(x);
}

// The same for log10, where x has to be positive and normal.
double FastMath::log10Fused(double x) noexcept
{
    return log10Fma(x);
}

double FastMath::log10Unfused(double x) noexcept
{
    return log10Plain(x);
}

// x is taken as an exact value, so the low part is 0. Overflow, underflow and NaN are dealt with
// in expAnywhere.
double FastMath::exp(double x) noexcept
{
    return expAnywhere(x, 0.0);
}

double FastMath::expm1(double x) noexcept
{
    if (x == 0.0 || x != x)
        return x + x; // keeps -0, and NaN
    if (x < -40.0)
        return -1.0; // e^x is then below half an ulp of 1
    // From here up the -1 is far below the last bit of e^x, so e^x itself is the answer. The limit
    // is also that of expParts, which is used further down.
    if (!(x < 700.0))
        return expAnywhere(x, 0.0);
    if (std::abs(x) < 0.35)
    {
        // Small arguments, where e^x - 1 cancels: the series x (1 + x/2 (1 + x/3 (...))) in
        // double-double, to terms far below the last bit.
        DoubleDouble s{1.0, 0.0};
        // From the innermost factor 1 + x/22 out to 1 + x/2. At |x| = 0.35 the first omitted term
        // is x^22/23!, about 4e-33 relative to the leading 1.
        for (int n = 22; n >= 2; --n)
            s = DoubleDouble{1.0, 0.0} + (DoubleDouble{x, 0.0} * s) / (double) n;
        const DoubleDouble r = DoubleDouble{x, 0.0} * s;
        return r.hi + r.lo;
    }
    // (rh - 1) exactly as a pair, plus the rest, all scaled by the power of two: one rounding.
    double rh, rl;
    int64_t e;
    // Stops short of the sum rh + rl, because e^x rounded to a double before the 1 is subtracted
    // would already have lost low bits of the difference.
    expParts(x, 0.0, rh, rl, e);
    const double scale = fromBits((uint64_t) (e + 1023) << 52);
    double s, err;
    // For x = 0.5, rh is 2^(92/128), about 1.645755, and s becomes 0.645755; adding the rest of
    // about 0.002966 gives 0.648721. rh * scale is exact, and err holds what s can't when the two
    // terms differ greatly in size.
    twoSum(rh * scale, -1.0, s, err);
    return s + (err + rl * scale);
}

double FastMath::tan(double x) noexcept
{
    if (!std::isfinite(x))
        return x - x; // NaN for infinities
    if (std::abs(x) < 0x1p-27)
        return x; // x^3/3 is below half an ulp of x
    // With k = 0 the argument is used as it is, so up to pi/4 there is no reduction and no error
    // from one.
    DoubleDouble r{x, 0.0};
    double k = 0.0;
    if (std::abs(x) > 0.7853981633974483)
    {
        // The nearest multiple of pi/2, by the 1.5 * 2^52 rounding trick; exact for |k| < 2^20,
        // and still the same bits everywhere (if less accurate) beyond.
        k = (x * twoOverPi + 0x1.8p52) - 0x1.8p52;
        // For x = 2, k is 1 and t is about 0.4292. k * halfPi1 is exact and close to x, so the
        // subtraction itself loses nothing.
        const double t = x - k * halfPi1;
        double s, e;
        // Here the error has to be kept: if x is very close to a multiple of pi/2, t almost
        // vanishes and the second piece decides the leading digits of r.
        twoSum(t, -k * halfPi2, s, e);
        r = normalised(s, e - k * halfPi3);
    }
    DoubleDouble sine, cosine;
    sinCos(r, sine, cosine);
    // k is a whole number, so its half is whole only for even k. Working on the double avoids
    // converting a k that might not fit an integer type.
    const bool odd = std::floor(k * 0.5) != k * 0.5;
    // tan(r + k pi/2) is tan r for even k and -cos r / sin r for odd k. For x = 2 that is -1 /
    // tan(0.4292), about -2.185. For the double nearest pi/2, r is about -6.12e-17 and the result
    // about 1.633e16.
    const DoubleDouble q = odd ? DoubleDouble{-cosine.hi, -cosine.lo} / sine : sine / cosine;
    return q.hi + q.lo;
}

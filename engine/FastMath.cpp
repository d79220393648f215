/*
 * Computes powers, powers of ten and decimal logarithms in double precision, working through
 * natural logarithms carried as a high and a low double. A logarithm splits its argument into a
 * binary exponent, one of 128 table steps and a small remainder; the exponential reverses that
 * split. Each public function first tests its arguments and hands what the fast formulas do not
 * cover to the standard library. The rest goes to one of two builds of the same template, with
 * fused multiply-add or without, chosen by a flag set from the processor at start-up. The error
 * terms need strict double arithmetic: a compiler allowed to reassociate sums would reduce them to
 * zero.
 */
#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Seven bits give 128 steps per factor of two. The tables, the ln 2 / 128 constants and the
// polynomial lengths all depend on this number, so it cannot be changed alone.
constexpr int tableBits = 7;
constexpr int tableSize = 1 << tableBits;

// Copies the bytes because reading a double through an integer pointer would break the aliasing
// rules; compilers turn the copy into a register move.
inline uint64_t bitsOf(double x) noexcept
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Inverse of bitsOf, used to build a double from its fields: 1024 shifted left by 52 is an
// exponent field of 1024 with an empty mantissa, which reads as 2.0.
inline double fromBits(uint64_t b) noexcept
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Exact product a*b = hi + lo: with a fused multiply-add where the processor has one, else by
// Dekker's splitting. Both give the same, exact, pair.
template <bool Fma> inline void twoProduct(double a, double b, double& hi, double& lo) noexcept
{
    hi = a * b;
    if constexpr (Fma)
    {
        // The fused operation rounds only once, after subtracting the rounded product, so what
        // remains is exactly the rounding error of hi.
        lo = __builtin_fma(a, b, -hi);
    }
    else
    {
        constexpr double splitter = 134217729.0; // 2^27 + 1
        // Multiplying by 2^27 + 1 and subtracting back leaves the upper half of the bits of a in
        // ah and the rest in al. The halves are short enough for their cross products to fit a
        // double without rounding. The brackets must stay as they are: simplified algebraically,
        // ah would just be a.
        const double ca = splitter * a;
        const double ah = ca - (ca - a);
        const double al = a - ah;
        const double cb = splitter * b;
        const double bh = cb - (cb - b);
        const double bl = b - bh;
        // The largest partial product meets -hi first, where the two nearly cancel, and the
        // smaller ones follow in falling order. In another order the intermediate sums could round
        // and lo would no longer be the exact error.
        lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
    }
}

// Exact sum a + b = s + e (Knuth).
inline void twoSum(double a, double b, double& s, double& e) noexcept
{
    // Here bb is the part of b that reached s, so the next line collects what each operand lost.
    // With a = 1 and b = 2^-60, s is 1, bb is 0 and e is 2^-60. It works whichever operand is
    // larger, which logDouble needs: its exponent term is zero for x in [1, 2) and otherwise
    // mostly outweighs the table term.
    s = a + b;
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
// The part of 2^(j/128) that expHi[j] rounds away, at the same index. Entry 0 is zero because 2^0
// is exact.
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
// Multiplying a mantissa by the entry for its step brings it close to 1: for step 1 the factor is
// 128/129, about 0.99225. The two tables that follow belong to these rounded values and not to the
// ideal fractions, so changing an entry here means recomputing its logarithm too.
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
// Step 1 holds about 0.00778, the logarithm of 129/128, and the last step about 0.6892, just under
// ln 2. logDouble adds the entry to undo its multiplication by invC[j].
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
// Low parts of logHi at the same index. They join the small terms at the end of logDouble, since
// added straight to the high part they would be rounded away.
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
// The rest of ln 2. Binary exponents of normal doubles run from -1022 to 1023, well within the
// range for which the high product is exact.
constexpr double ln2Lo = 0x1.ef35793c76730p-45;
// ln2 / 128 likewise, exact times |k| < 2^18.
constexpr double ln2NHi = 0x1.62e42fefc0000p-8;
// Negative because the shortened high part was rounded up. The limit on k is kept by expDouble's
// own: below 700 in size, hi gives a k of at most about 129266, and 2^18 is 262144.
constexpr double ln2NLo = -0x1.c610ca86c3899p-44;
constexpr double invLn2N = 0x1.71547652b82fep+7; // 128 / ln 2
// ln 10 as a high and a low part; exp10Body uses both so that the product with x keeps more bits
// than one double holds.
constexpr double ln10Hi = 0x1.26bb1bbb55516p+1;
constexpr double ln10Lo = -0x1.f48ad494ea3e9p-53;
// 1 / ln 10, about 0.4343, split the same way; log10Body multiplies by it to turn a natural
// logarithm into a decimal one.
constexpr double invLn10Hi = 0x1.bcb7b1526e50ep-2;
constexpr double invLn10Lo = 0x1.95355baaafad3p-57;

// e^(hi + lo) for |hi| < 700.
inline double expDouble(double hi, double lo) noexcept
{
    // 1.5 * 2^52. Doubles of this size are whole numbers apart, so adding it rounds the other
    // operand to an integer and leaves that integer in the low mantissa bits. The extra half keeps
    // negative values in the same binade.
    constexpr double shifter = 0x1.8p52;
    const double kShifted = hi * invLn2N + shifter;
    const double k = kShifted - shifter;
    // The mantissa field now holds k + 2^51, so subtracting 2^51 gives k with its sign, without a
    // separate conversion from double.
    const int64_t ki = (int64_t) (bitsOf(kShifted) & 0xfffffffffffffULL) - (int64_t) 0x8000000000000LL;
    // What is left after removing k steps of ln 2 / 128, at most about 0.0027 in size. The high
    // parts are subtracted first, where they cancel; lo and the low constant then restore the bits
    // below.
    const double r = (hi - k * ln2NHi) + (lo - k * ln2NLo);
    const double r2 = r * r;
    // e^r - 1 as the series up to r^5 / 120. Leaving out the 1 keeps the small value's own
    // precision until it is joined to the table value.
    const double p = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));
    // Splits k into 128 * e + j with j from 0 to 127. For hi = 1, k is 185, so e = 1 and j = 57: 2
    // * 2^(57/128) is about 2.7232, and e^r with r near -0.0018 brings it to 2.71828. For hi = -1,
    // k is -185, the mask gives 71 and the shift rounds down to -2, which again adds up to -185.
    const int j = (int) (ki & (tableSize - 1));
    const int64_t e = ki >> tableBits;
    const double t = expHi[j];
    // t * (1 + p) plus the table's low part, with the small terms summed before they meet t so
    // that only the last addition rounds at full size.
    const double v = t + (t * p + expLo[j]);
    // Scales by 2^e through the exponent field. With |hi| under 700, e stays between -1010 and
    // 1009, so the field stays between 13 and 2032 and the factor is an ordinary normal number.
    return v * fromBits((uint64_t) (e + 1023) << 52);
}

// ln x = hi + lo for finite x > 0 that is not subnormal.
template <bool Fma> inline void logDouble(double x, double& hi, double& lo) noexcept
{
    // Takes x apart as 2^e * m with m in [1, 2), j being the top seven mantissa bits. For x =
    // 10.1, e is 3, m is 1.2625 and j is 33; m * invC[33] is about 1.003727, and 3 ln 2 + 0.229374
    // + 0.003720 gives 2.31254. The sign bit must be clear, as it would land in e, and a subnormal
    // has no implied leading 1, so m would be wrong.
    const uint64_t b = bitsOf(x);
    const int e = (int) (b >> 52) - 1023;
    const int j = (int) ((b >> (52 - tableBits)) & (tableSize - 1));
    const double m = fromBits((b & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
    double ph, pl;
    twoProduct<Fma>(m, invC[j], ph, pl);
    const double rh = ph - 1.0; // exact: ph lies in [1, 1 + 1/128)
    const double r2 = rh * rh;
    const double r4 = r2 * r2;
    // The series of ln(1 + rh) from the square term to the eighth power, divided by rh^2. The
    // linear term is left out because rh goes into the high sum directly.
    const double poly = ((-0.5 + rh * (1.0 / 3.0)) + r2 * (-0.25 + rh * 0.2)) +
                        r4 * ((-1.0 / 6.0 + rh * (1.0 / 7.0)) + r2 * (-0.125));
    // The second term corrects for pl, the rounding error of the reduced mantissa: it changes the
    // logarithm by pl / (1 + rh), close to pl - rh * pl. The plain pl is added to lo below.
    const double tail = r2 * poly - rh * pl;
    double s1, e1, s2, e2;
    // The exponent term and the table value are added first, then rh, and both rounding errors are
    // kept. For x just below 1, e is -1 and the sums nearly cancel, so those errors become a real
    // share of the result.
    twoSum(e * ln2Hi, logHi[j], s1, e1);
    twoSum(s1, rh, s2, e2);
    // Left unnormalised: the caller only multiplies and sums, and the high part is ready early.
    hi = s2;
    lo = (e1 + e2) + (e * ln2Lo + logLo[j]) + (pl + tail);
}

template <bool Fma> inline double powBody(double x, double y) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    double zh, zl;
    twoProduct<Fma>(y, lh, zh, zl);
    zl += y * ll;
    // Outside this range the scaling in expDouble would leave the normal exponents, so overflow
    // and results near or below the smallest normal number go to the library. Written as a negated
    // comparison so that a NaN goes there too.
    if (!(std::abs(zh) < 700.0))
        return std::pow(x, y);
    return expDouble(zh, zl);
}

// The attribute allows fused multiply-add instructions in this function only, while the rest of
// the file is built for the base processor. It may be called only where cpuHasFma said yes;
// elsewhere the instruction would be illegal.
__attribute__((target("fma"))) double powFma(double x, double y) noexcept
{
    return powBody<true>(x, y);
}

double powPlain(double x, double y) noexcept
{
    return powBody<false>(x, y);
}

// 10^x as e^(x ln 10). No logarithm has to be computed, so the two constants take the place of
// logDouble's pair. There is no range test here: the caller must keep |x| small enough for
// expDouble.
template <bool Fma> inline double exp10Body(double x) noexcept
{
    double zh, zl;
    twoProduct<Fma>(x, ln10Hi, zh, zl);
    zl += x * ln10Lo;
    return expDouble(zh, zl);
}

__attribute__((target("fma"))) double exp10Fma(double x) noexcept
{
    return exp10Body<true>(x);
}

double exp10Plain(double x) noexcept
{
    return exp10Body<false>(x);
}

// Multiplies the two-part logarithm by the two-part 1 / ln 10. The product of the two low parts is
// dropped, as it lies far below the last bit of the result.
template <bool Fma> inline double log10Body(double x) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    double ph, pl;
    twoProduct<Fma>(lh, invLn10Hi, ph, pl);
    // The corrections are gathered before the high product is added, so the final addition is the
    // one rounding that matters.
    return ph + (pl + (lh * invLn10Lo + ll * invLn10Hi));
}

__attribute__((target("fma"))) double log10Fma(double x) noexcept
{
    return log10Body<true>(x);
}

double log10Plain(double x) noexcept
{
    return log10Body<false>(x);
}

bool cpuHasFma() noexcept
{
    // This runs during static initialisation, possibly before the runtime has filled in the
    // processor data that the query reads, so it is filled in first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}

// Must stay above useFma, since variables in one file are initialised from top to bottom. Until
// that happens both are zero, so a call from another file's static initialiser takes the plain
// path.
const bool hasFma = cpuHasFma();
// Shared by all callers and not synchronised.
bool useFma = hasFma;

// True from the smallest normal double to the largest finite one. Zero, negatives, subnormals,
// infinity and NaN all fail, which is what logDouble's splitting of the bits requires.
inline bool normalPositive(double x) noexcept
{
    return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp1023;
}
} // namespace

// A negative or zero base and an infinite or NaN argument take the library's rules, for instance
// -8 for (-2)^3. Only the arguments are tested here; the size of the result is tested in powBody,
// once the logarithm is known.
double FastMath::pow(double x, double y) noexcept
{
    if (!normalPositive(x) || !std::isfinite(y))
        return std::pow(x, y);
    return useFma ? powFma(x, y) : powPlain(x, y);
}

double FastMath::exp10(double x) noexcept
{
    // 300 * ln 10 is about 690.8, which keeps expDouble under its limit of 700. The negated form
    // sends NaN to the library along with large values.
    if (!(std::abs(x) < 300.0))
        return std::pow(10.0, x);
    return useFma ? exp10Fma(x) : exp10Plain(x);
}

// Zero, negative and subnormal arguments, infinity and NaN get the library's answer; the remaining
// ones need no further test, because the logarithm of a normal number cannot overflow.
double FastMath::log10(double x) noexcept
{
    if (!normalPositive(x))
        return std::log10(x);
    return useFma ? log10Fma(x) : log10Plain(x);
}

// Turning it on has no effect on a processor without the instruction, so the fused functions are
// never reached there. Turning it off selects the split multiplication for the whole process;
// change it only while no other thread is calculating.
void FastMath::setFmaEnabled(bool enabled) noexcept
{
    useFma = enabled && hasFma;
}

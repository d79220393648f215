#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int tableBits = 7;
constexpr int tableSize = 1 << tableBits;

inline uint64_t bitsOf(double x) noexcept
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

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
        lo = __builtin_fma(a, b, -hi);
    }
    else
    {
        constexpr double splitter = 134217729.0; // 2^27 + 1
        const double ca = splitter * a;
        const double ah = ca - (ca - a);
        const double al = a - ah;
        const double cb = splitter * b;
        const double bh = cb - (cb - b);
        const double bl = b - bh;
        lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
    }
}

// Exact sum a + b = s + e (Knuth).
inline void twoSum(double a, double b, double& s, double& e) noexcept
{
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

struct Tables
{
    // 2^(j/128) as hi + lo.
    double expHi[tableSize], expLo[tableSize];
    // 1/(1 + j/128) rounded, and -ln of that rounded value as hi + lo.
    double invC[tableSize], logHi[tableSize], logLo[tableSize];

    Tables()
    {
        for (int j = 0; j < tableSize; ++j)
        {
            const long double e = std::exp2((long double) j / tableSize);
            expHi[j] = (double) e;
            expLo[j] = (double) (e - (long double) expHi[j]);
            invC[j] = 1.0 / (1.0 + (double) j / tableSize);
            const long double l = -std::log((long double) invC[j]);
            logHi[j] = (double) l;
            logLo[j] = (double) (l - (long double) logHi[j]);
        }
    }
};

const Tables tables;

// ln 2 with a short high part, so that k * ln2Hi is exact for |k| < 2^11.
constexpr double ln2Hi = 0x1.62e42fefa3800p-1;
constexpr double ln2Lo = 0x1.ef35793c76730p-45;
// ln2 / 128 likewise, exact times |k| < 2^18.
constexpr double ln2NHi = 0x1.62e42fefc0000p-8;
constexpr double ln2NLo = -0x1.c610ca86c3899p-44;
constexpr double invLn2N = 0x1.71547652b82fep+7; // 128 / ln 2
constexpr double ln10Hi = 0x1.26bb1bbb55516p+1;
constexpr double ln10Lo = -0x1.f48ad494ea3e9p-53;
constexpr double invLn10Hi = 0x1.bcb7b1526e50ep-2;
constexpr double invLn10Lo = 0x1.95355baaafad3p-57;

// e^(hi + lo) for |hi| < 700.
inline double expDouble(double hi, double lo) noexcept
{
    constexpr double shifter = 0x1.8p52;
    const double kShifted = hi * invLn2N + shifter;
    const double k = kShifted - shifter;
    const int64_t ki = (int64_t) (bitsOf(kShifted) & 0xfffffffffffffULL) - (int64_t) 0x8000000000000LL;
    const double r = (hi - k * ln2NHi) + (lo - k * ln2NLo);
    const double r2 = r * r;
    const double p = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));
    const int j = (int) (ki & (tableSize - 1));
    const int64_t e = ki >> tableBits;
    const double t = tables.expHi[j];
    const double v = t + (t * p + tables.expLo[j]);
    return v * fromBits((uint64_t) (e + 1023) << 52);
}

// ln x = hi + lo for finite x > 0 that is not subnormal.
template <bool Fma> inline void logDouble(double x, double& hi, double& lo) noexcept
{
    const uint64_t b = bitsOf(x);
    const int e = (int) (b >> 52) - 1023;
    const int j = (int) ((b >> (52 - tableBits)) & (tableSize - 1));
    const double m = fromBits((b & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
    double ph, pl;
    twoProduct<Fma>(m, tables.invC[j], ph, pl);
    const double rh = ph - 1.0; // exact: ph lies in [1, 1 + 1/128)
    const double r2 = rh * rh;
    const double r4 = r2 * r2;
    const double poly = ((-0.5 + rh * (1.0 / 3.0)) + r2 * (-0.25 + rh * 0.2)) +
                        r4 * ((-1.0 / 6.0 + rh * (1.0 / 7.0)) + r2 * (-0.125));
    const double tail = r2 * poly - rh * pl;
    double s1, e1, s2, e2;
    twoSum(e * ln2Hi, tables.logHi[j], s1, e1);
    twoSum(s1, rh, s2, e2);
    // Left unnormalised: the caller only multiplies and sums, and the high part is ready early.
    hi = s2;
    lo = (e1 + e2) + (e * ln2Lo + tables.logLo[j]) + (pl + tail);
}

template <bool Fma> inline double powBody(double x, double y) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    double zh, zl;
    twoProduct<Fma>(y, lh, zh, zl);
    zl += y * ll;
    if (!(std::abs(zh) < 700.0))
        return std::pow(x, y);
    return expDouble(zh, zl);
}

__attribute__((target("fma"))) double powFma(double x, double y) noexcept
{
    return powBody<true>(x, y);
}

double powPlain(double x, double y) noexcept
{
    return powBody<false>(x, y);
}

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

template <bool Fma> inline double log10Body(double x) noexcept
{
    double lh, ll;
    logDouble<Fma>(x, lh, ll);
    double ph, pl;
    twoProduct<Fma>(lh, invLn10Hi, ph, pl);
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
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}

const bool hasFma = cpuHasFma();
bool useFma = hasFma;

inline bool normalPositive(double x) noexcept
{
    return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp1023;
}
} // namespace

double FastMath::pow(double x, double y) noexcept
{
    if (!normalPositive(x) || !std::isfinite(y))
        return std::pow(x, y);
    return useFma ? powFma(x, y) : powPlain(x, y);
}

double FastMath::exp10(double x) noexcept
{
    if (!(std::abs(x) < 300.0))
        return std::pow(10.0, x);
    return useFma ? exp10Fma(x) : exp10Plain(x);
}

double FastMath::log10(double x) noexcept
{
    if (!normalPositive(x))
        return std::log10(x);
    return useFma ? log10Fma(x) : log10Plain(x);
}

void FastMath::setFmaEnabled(bool enabled) noexcept
{
    useFma = enabled && hasFma;
}

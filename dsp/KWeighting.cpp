/*
 * Derives both K-weighting stages' coefficients for one sample rate, then duplicates them so that
 * the one-channel and two-channel paths of process filter alike. Filter state is left untouched;
 * reset clears that separately.
 */
#include "dsp/KWeighting.h"

#include "dsp/FastMath.h"

using fetcircuit::pi;

void KWeighting::prepare(double sampleRate) noexcept
{
    {
        const double K = FastMath::tan(pi * 1681.974450955533 / sampleRate);
        const double Q = 0.7071752369554196;
        const double Vh = FastMath::pow(10.0, 0.19999219269866736);
        const double Vb = FastMath::pow(Vh, 0.4996667741545416);
        const double a0 = 1.0 + K / Q + K * K;
        stage1[0] = (Vh + Vb * K / Q + K * K) / a0;
        stage1[1] = 2.0 * (K * K - Vh) / a0;
        stage1[2] = (Vh - Vb * K / Q + K * K) / a0;
        stage1[3] = 2.0 * (K * K - 1.0) / a0;
        stage1[4] = (1.0 - K / Q + K * K) / a0;
    }
    {
        const double K = FastMath::tan(pi * 38.13547087602444 / sampleRate);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        // The numerator stays undivided by a0. Its terms sum to zero (1 - 2 + 1), so a constant
        // input settles to no output.
        stage2[0] = 1.0;
        stage2[1] = -2.0;
        stage2[2] = 1.0;
        stage2[3] = 2.0 * (K * K - 1.0) / a0;
        stage2[4] = (1.0 - K / Q + K * K) / a0;
    }
    for (int i = 0; i < 5; ++i)
    {
        stage1Lanes[i] = {{stage1[i], stage1[i]}};
        stage2Lanes[i] = {{stage2[i], stage2[i]}};
    }
}

#pragma once

#include "dsp/FetCompressor.h"
#include "dsp/KnobSettings.h"
#include "tests/dsp/SoundProbes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace soundprobe
{
// A mono compressor with the knob left at its default and the circuit values given; the drive is
// set so that an input sample of `probe` arrives at the FET stage as fetLevel.
class CompressorRig
{
public:
    CompressorRig(double sampleRate, double sidechainOhms, double attackOhms, double releaseOhms,
                  double fetLevel = 1.0)
        : fs(sampleRate), drive(fetLevel / probe)
    {
        compressor.prepare(fs, 1);
        KnobSettings s;
        s.sidechainOhms = sidechainOhms;
        s.attackOhms = attackOhms;
        s.releaseOhms = releaseOhms;
        s.driveDb = 20.0 * std::log10(drive);
        s.inputGainDb = 0.0;
        s.outputTrimDb = FetCompressor::levelTable(35.0, -24.0);
        compressor.applySettings(s);
    }

    // A rig whose sidechain never moves: the threshold of a 1 GOhm sidechain amplifier is far above
    // anything the tests feed, so the path is the oversampled FET stage at rest.
    static CompressorRig open(double sampleRate, double fetLevel = 1.0)
    {
        return CompressorRig(sampleRate, 1e9, 220.0, 27000.0, fetLevel);
    }

    void run(std::vector<float>& x)
    {
        for (std::size_t pos = 0; pos < x.size(); pos += 4096)
        {
            float* p = x.data() + pos;
            compressor.process(&p, 1, (int) std::min<std::size_t>(4096, x.size() - pos));
        }
    }

    // One sample; returns the output.
    float step(double x)
    {
        float v = (float) x;
        float* p = &v;
        compressor.process(&p, 1, 1);
        return v;
    }

    // The gain reduction of the last sample when it was processed alone.
    double grDb() const { return compressor.getBlockMaxGrDb(); }
    double sidechainVolts() const { return sidechainVoltsForGr(grDb()); }

    // The output gain while nothing has been measured: the level table's at the default knob and
    // level.
    static double restingOutputGain()
    {
        return std::pow(10.0, FetCompressor::levelTable(35.0, -24.0) / 20.0);
    }

    // Small-signal gain from input to output with the FET at rest.
    double pathGain() const { return drive * restingOutputGain(); }

    double fs;
    double drive;
    FetCompressor compressor;
};

} // namespace soundprobe

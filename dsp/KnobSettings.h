#pragma once

// The six circuit values that one knob position sets.
struct KnobSettings
{
    double sidechainOhms = 0.0;
    double attackOhms = 0.0;
    double releaseOhms = 0.0;
    double driveDb = 0.0;
    double inputGainDb = 0.0;
    double outputTrimDb = 0.0;
};

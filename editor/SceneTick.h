#pragma once

// What every actor of the scene is told about one tick: its time, whether audio is playing, the knob and
// the gain reduction shown.
struct SceneTick
{
    float dt = 0.0f;
    double clock = 0.0;      // seconds since the scene began
    bool parity = false;     // flips every tick: small moves wait for the ticks that may repaint them
    bool newAudio = false;   // a processor block arrived since the last tick
    bool active = false;     // blocks keep arriving and a band was loud within the last half second
    double activeTime = 0.0; // seconds of active ticks
    double sinceLoud = 0.0;  // seconds since a band was last above -60 dB
    float knob = 0.0f;       // the raw parameter value, 0..100
    float grShown = 0.0f;    // the gain reduction shown, dB
    float grBefore = 0.0f;   // the same before this tick
};

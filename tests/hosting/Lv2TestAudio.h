#pragma once

#include "tests/hosting/Lv2Host.h"

#include <string>
#include <vector>

// Audio for the LV2 tests, and what the processor itself makes of it.
namespace lv2test
{
constexpr double sampleRate = 48000.0;

// A drum-room-like part: decaying noise hits on a beat with a low body, at a given peak level.
Audio drumPart(int channels, double seconds, float peakDb, unsigned seed);

// WumpProcessor called directly by the reference helper on the same input, in blocks of 512, in
// one of its modes; with learn, it also leaves the state it saved in stateOut when given.
Audio reference(const Audio& input, float knob, const char* mode, const Audio* learn = nullptr,
                std::vector<char>* stateOut = nullptr);

// A temporary folder of its own, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    std::string file(const std::string& name) const { return path + "/" + name; }
    const std::string path;
};

// Runs a program and waits for it; its exit code, or -1.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

bool writeFile(const std::string& file, const std::vector<char>& bytes);
std::vector<char> readFile(const std::string& file);

float maxDifference(const Audio& a, const Audio& b);
Audio delayed(const Audio& input, int samples);
} // namespace lv2test

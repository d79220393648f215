#pragma once

// Placeholder until the compressor lands.
class FetCompressor
{
public:
    void prepare(double sampleRate, int channels);
};

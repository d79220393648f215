#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The bundled demo: about 20 s of a drum kit heard through a pair of room microphones (kick, snare,
// three toms, hi-hat, a crash), played with dynamics and fills, synthesised from fixed seeds so that
// every run gives the same samples.
class DemoDrums
{
public:
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double tempoBpm = 96.0;
    static constexpr int bars = 8;
    static constexpr double seconds = bars * 4 * 60.0 / tempoBpm; // 20 s

    static juce::AudioBuffer<float> render(double sampleRate = defaultSampleRate);

    enum class Piece
    {
        kick,
        snare,
        highTom,
        midTom,
        floorTom,
        closedHat,
        openHat,
        crash
    };

    struct Hit
    {
        double beat = 0.0; // from the start, in beats
        Piece piece = Piece::kick;
        double velocity = 1.0; // 0..1
    };

private:
    // A fixed-seed xorshift generator: the same numbers on every machine and every run.
    struct Noise
    {
        uint64_t s = 0x9e3779b97f4a7c15ull;
        explicit Noise(uint64_t seed) : s(seed ^ 0x9e3779b97f4a7c15ull) {}
        double next() noexcept; // -1..1
    };

    // An RBJ biquad in transposed direct form II, double precision.
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        static Biquad highPass(double f, double q, double fs);
        static Biquad lowPass(double f, double q, double fs);
        static Biquad bandPass(double f, double q, double fs);
        double process(double x) noexcept;
    };

    static std::vector<Hit> score();
    static void synthesise(const Hit& hit, double fs, Noise& noise, std::vector<double>& dry, int start);
    static void addRoom(const std::vector<double>& send, double fs, juce::AudioBuffer<float>& out);
};

/*
 * Synthesises a short drum part in stereo, without samples, at the sample rate asked for. score
 * lists the hits in beats; render shifts each one slightly in time and level, and synthesise adds
 * it to a mono track for its piece. The tracks are then panned into a direct signal and summed
 * into one send, from which addRoom makes the reflections and tail; the sum is softly clipped and
 * scaled to its final peak. Both noise generators start from fixed seeds and are drawn from in hit
 * order, so changing the score or the number of draws changes the sound of later hits.
 */
#include "tools/render/DemoDrums.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Timing and level draw from one generator and the sounds from another. The number of sound draws
// grows with the sample rate, so a shared generator would play the part differently at each rate.
constexpr uint64_t humanSeed = 20240611;
constexpr uint64_t soundSeed = 7771;

// Where each piece sits between the two room microphones (-1 left, +1 right), as heard from the
// front of the kit, and how much of it reaches the room.
struct Placement
{
    double pan;
    double gain;
    // Multiplied by gain in render: the snare sends 0.85 * 0.65 = 0.5525 of its track to the room.
    double roomSend;
};

Placement placementOf(DemoDrums::Piece p)
{
    using P = DemoDrums::Piece;
    switch (p)
    {
    case P::kick:
        return {0.0, 1.0, 0.55};
    case P::snare:
        return {0.15, 0.85, 0.65};
    case P::highTom:
        return {0.25, 0.7, 0.75};
    case P::midTom:
        return {-0.1, 0.75, 0.75};
    case P::floorTom:
        return {-0.55, 0.8, 0.7};
    case P::closedHat:
        return {0.55, 0.6, 0.4};
    case P::openHat:
        return {0.55, 0.5, 0.5};
    case P::crash:
        return {-0.65, 0.42, 0.8};
    }
    return {0.0, 1.0, 0.5};
}

// The longest time in seconds that a hit is computed for. It goes with the decay times in
// synthesise: the closed hat's 0.045 s decay has fallen to about 0.0013 after its 0.3 s. A longer
// decay there needs a longer time here, or the hit is cut off while still sounding.
double lengthOf(DemoDrums::Piece p)
{
    using P = DemoDrums::Piece;
    switch (p)
    {
    case P::kick:
        return 0.9;
    case P::snare:
        return 0.7;
    case P::highTom:
    case P::midTom:
        return 1.2;
    case P::floorTom:
        return 1.6;
    case P::closedHat:
        return 0.3;
    case P::openHat:
        return 1.1;
    case P::crash:
        return 3.2;
    }
    return 1.0;
}

// render uses this as the track number and casts track numbers back to pieces, so the enumerators
// have to run from 0 to 7.
int pieceIndex(DemoDrums::Piece p)
{
    return (int) p;
}
} // namespace

// A xorshift generator giving values from -1 up to, but not including, 1. A state of zero would
// stay zero for good, so the seed has to be nonzero.
double DemoDrums::Noise::next() noexcept
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // The top 53 bits are as many as a double holds exactly; 0 maps to -1 and the largest value to
    // just under 1.
    return (double) (s >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// A second-order high-pass with gain 0 at zero frequency and 1 at half the sample rate. As in the
// two designs below, the coefficients are divided by a0 so that process needs no division. f has
// to stay below fs / 2: beyond it sin(w) turns negative, a2 exceeds 1 and the filter's output
// grows without limit. The highest corner used is the hats' 15000 Hz, which calls for a rate above
// 30000 Hz.
DemoDrums::Biquad DemoDrums::Biquad::highPass(double f, double q, double fs)
{
    const double w = 2.0 * pi * f / fs, c = std::cos(w), a = std::sin(w) / (2.0 * q), a0 = 1.0 + a;
    Biquad b;
    b.b0 = (1.0 + c) / 2.0 / a0;
    b.b1 = -(1.0 + c) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - a) / a0;
    return b;
}

DemoDrums::Biquad DemoDrums::Biquad::lowPass(double f, double q, double fs)
{
    const double w = 2.0 * pi * f / fs, c = std::cos(w), a = std::sin(w) / (2.0 * q), a0 = 1.0 + a;
    Biquad b;
    b.b0 = (1.0 - c) / 2.0 / a0;
    b.b1 = (1.0 - c) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - a) / a0;
    return b;
}

// Scaled to gain 1 at f itself, so q changes the width of the band and not its peak.
DemoDrums::Biquad DemoDrums::Biquad::bandPass(double f, double q, double fs)
{
    const double w = 2.0 * pi * f / fs, c = std::cos(w), a = std::sin(w) / (2.0 * q), a0 = 1.0 + a;
    Biquad b;
    b.b0 = a / a0;
    b.b1 = 0.0;
    b.b2 = -a / a0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - a) / a0;
    return b;
}

// Transposed direct form II, with z1 and z2 carrying the state between samples. z1 has to be
// updated first because it needs the previous z2. The state belongs to one signal, so each hit
// makes its own filters.
double DemoDrums::Biquad::process(double x) noexcept
{
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

// Builds the part bar by bar, with beats counted from the start of the piece at four to a bar:
// beat 3.25 of bar index 3 is 15.25. Hits are added piece by piece and put in time order at the
// end.
std::vector<DemoDrums::Hit> DemoDrums::score()
{
    using P = Piece;
    std::vector<Hit> hits;
    auto add = [&](int bar, double beat, P piece, double velocity) {
        hits.push_back({bar * 4.0 + beat, piece, velocity});
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        // Dynamics over the part: a steady start, a pulled-back sixth bar, a build in the seventh.
        const double level = bar == 5 ? 0.62 : bar == 6 ? 0.8 : bar >= 4 ? 0.95 : 0.85;
        const bool last = bar == bars - 1;
        // In these bars the last beat belongs to the fill, so the snare on beat 3.0 and the last
        // two hat eighths are left out.
        const bool fillBar = bar == 3 || bar == 6;

        if (bar == 0 || bar == 4 || last)
            add(bar, 0.0, P::crash, bar == 4 ? 1.0 : 0.9);

        if (last)
        {
            // The ending: one big hit, a short answer from the toms, a final hit left to ring out.
            add(bar, 0.0, P::kick, 1.0);
            add(bar, 0.0, P::floorTom, 0.8);
            add(bar, 1.5, P::highTom, 0.7);
            add(bar, 1.75, P::midTom, 0.75);
            add(bar, 2.0, P::floorTom, 0.85);
            add(bar, 2.0, P::kick, 0.8);
            add(bar, 2.5, P::snare, 0.95);
            add(bar, 2.5, P::crash, 1.0);
            add(bar, 2.5, P::kick, 1.0);
            continue;
        }

        // Kick: one and three, with pushes on the "and" of two (and of four in the louder half).
        add(bar, 0.0, P::kick, level);
        add(bar, 2.0, P::kick, level * 0.92);
        if (bar % 2 == 1)
            add(bar, 1.5, P::kick, level * 0.7);
        if (bar >= 4 && !fillBar)
            add(bar, 3.5, P::kick, level * 0.75);
        add(bar, 2.75, P::kick, level * 0.55);

        // Snare: the backbeat with ghost notes.
        add(bar, 1.0, P::snare, level);
        if (!fillBar)
            add(bar, 3.0, P::snare, level);
        // synthesise squares the velocity, so ghost notes end up far quieter than these factors
        // suggest: 0.85 * 0.22 = 0.187 plays at an amplitude of about 0.035.
        add(bar, 1.75, P::snare, level * 0.22);
        add(bar, 2.25, P::snare, level * 0.18);
        if (!fillBar)
            add(bar, 3.75, P::snare, level * 0.25);

        // Hi-hat: eighths, accented on the beat, opened on the "and" of four in the louder half.
        const int eighths = fillBar ? 6 : 8;
        for (int e = 0; e < eighths; ++e)
        {
            // Eighth 7 is beat 3.5. Fill bars stop at eighth 5, so bar index 6 gets no open hat.
            const bool open = bar >= 4 && e == 7;
            const double accent = e % 2 == 0 ? 1.0 : 0.75;
            add(bar, e * 0.5, open ? P::openHat : P::closedHat, level * accent * (bar == 5 ? 0.7 : 1.0));
        }

        if (bar == 3)
        {
            // A tom fill over the last beat.
            add(bar, 3.0, P::highTom, 0.75);
            add(bar, 3.25, P::highTom, 0.65);
            add(bar, 3.5, P::midTom, 0.8);
            add(bar, 3.75, P::floorTom, 0.9);
        }
        if (bar == 6)
        {
            // A snare build into toms over the last two beats.
            for (int s = 0; s < 4; ++s)
                add(bar, 3.0 + 0.125 * s, P::snare, 0.35 + 0.12 * s);
            // The snares above fall on 3.0, 3.125, 3.25 and 3.375 with velocities 0.35, 0.47, 0.59
            // and 0.71; the toms carry on at the same spacing from 3.5.
            add(bar, 3.5, P::highTom, 0.85);
            add(bar, 3.625, P::midTom, 0.9);
            add(bar, 3.75, P::floorTom, 0.95);
            add(bar, 3.875, P::floorTom, 1.0);
        }
    }
    // Hits on the same beat keep the order they were added in. That order decides which noise
    // values each one gets, so an unstable sort could change the sound from one standard library
    // to another.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.beat < b.beat; });
    return hits;
}

// Adds one hit to its piece's track from sample start on. Adding, not overwriting, lets an earlier
// hit of the same piece ring on beneath. start must not be negative, which render sees to; a hit
// running past the end of the track is cut there, and one starting beyond it adds nothing and
// draws no noise.
void DemoDrums::synthesise(const Hit& hit, double fs, Noise& noise, std::vector<double>& dry, int start)
{
    const int length = std::min((int) (lengthOf(hit.piece) * fs), (int) dry.size() - start);
    if (length <= 0)
        return;
    // Louder hits are brighter and a little higher, as a harder stroke is.
    const double v = hit.velocity;
    // Half the velocity gives a quarter of the amplitude, about 12 dB less.
    const double amp = v * v;
    double phase = 0.0, phase2 = 0.0;
    std::array<double, 6> metal{};

    switch (hit.piece)
    {
    case Piece::kick:
    {
        auto click = Biquad::highPass(1800.0, 0.7, fs);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / fs;
            // At full velocity the pitch falls from 157 Hz towards 47 Hz, with a time constant of
            // 40 ms.
            const double f = 47.0 + (70.0 + 40.0 * v) * std::exp(-t / 0.04);
            // The phase is summed step by step because the frequency changes; sin(2 * pi * f * t)
            // with a moving f would give the wrong pitch.
            phase += 2.0 * pi * f / fs;
            // The last factor starts at zero and rises within a few milliseconds, so the body
            // comes in without a jump.
            const double body = std::sin(phase) * std::exp(-t / 0.32) * (1.0 - std::exp(-t / 0.0008));
            const double beater = click.process(noise.next()) * std::exp(-t / 0.004) * (0.5 + 0.6 * v);
            dry[(size_t) (start + i)] += amp * (0.95 * body + 0.45 * beater);
        }
        break;
    }
    case Piece::snare:
    {
        auto wires = Biquad::bandPass(4200.0, 0.6, fs);
        auto wiresLow = Biquad::highPass(900.0, 0.7, fs);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / fs;
            // Starts at 182 * 1.12, about 204 Hz, and settles at 182 Hz; the second partial stays
            // at 331 Hz.
            phase += 2.0 * pi * (182.0 * (1.0 + 0.12 * std::exp(-t / 0.015))) / fs;
            phase2 += 2.0 * pi * 331.0 / fs;
            const double body =
                0.6 * std::sin(phase) * std::exp(-t / 0.07) + 0.3 * std::sin(phase2) * std::exp(-t / 0.045);
            // Drawn once per sample and used for both the wires and the crack.
            const double n = noise.next();
            const double snares = wiresLow.process(wires.process(n)) * std::exp(-t / (0.09 + 0.06 * v));
            const double crack = n * std::exp(-t / 0.003);
            dry[(size_t) (start + i)] += amp * (body + 1.5 * snares + 0.35 * crack);
        }
        break;
    }
    case Piece::highTom:
    case Piece::midTom:
    case Piece::floorTom:
    {
        const double f0 = hit.piece == Piece::highTom ? 196.0 : hit.piece == Piece::midTom ? 142.0 : 92.0;
        const double decay = hit.piece == Piece::floorTom ? 0.55 : 0.4;
        auto stick = Biquad::bandPass(2500.0, 0.8, fs);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / fs;
            const double f = f0 * (1.0 + (0.18 + 0.1 * v) * std::exp(-t / 0.06));
            phase += 2.0 * pi * f / fs;
            // The upper partial follows the same pitch drop and dies away in 0.3 of the time:
            // 0.165 s on the floor tom against 0.55 s.
            phase2 += 2.0 * pi * f * 1.59 / fs;
            const double body = std::sin(phase) * std::exp(-t / decay) +
                                0.25 * std::sin(phase2) * std::exp(-t / (0.3 * decay));
            const double attack = stick.process(noise.next()) * std::exp(-t / 0.006);
            // The fade-in covers the body only, so the stick is heard at once.
            dry[(size_t) (start + i)] += amp * (0.9 * body * (1.0 - std::exp(-t / 0.001)) + 0.6 * attack);
        }
        break;
    }
    case Piece::closedHat:
    case Piece::openHat:
    case Piece::crash:
    {
        // Six detuned square waves make the metal; filtered noise makes the wash.
        static constexpr std::array<double, 6> ratios{{205.3, 304.4, 369.6, 522.7, 540.0, 800.0}};
        const bool crash = hit.piece == Piece::crash;
        // The table above holds frequencies in Hz before this factor: its first entry sounds at
        // about 351 Hz in the hats and 281 Hz in the crash.
        const double scale = crash ? 1.37 : 1.71;
        const double decay = hit.piece == Piece::closedHat ? 0.045 : crash ? 1.35 : 0.42;
        // Thin high-passed metal needs more amplitude than a drum to sit at its level in the room.
        const double level = crash ? 2.0 : 2.5;
        auto hp = Biquad::highPass(crash ? 2600.0 : 6500.0, 0.7, fs);
        // A second pass through the same corner doubles the slope to 24 dB per octave, which keeps
        // the low square waves out of the cymbals.
        auto hp2 = Biquad::highPass(crash ? 2600.0 : 6500.0, 0.7, fs);
        auto shimmer = Biquad::bandPass(crash ? 5200.0 : 9500.0, 0.9, fs);
        auto air = Biquad::lowPass(crash ? 12000.0 : 15000.0, 0.7, fs);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / fs;
            double sq = 0.0;
            for (size_t k = 0; k < metal.size(); ++k)
            {
                metal[k] += ratios[k] * scale / fs;
                // The phase counts cycles and is wrapped to 0..1; the first half of each cycle
                // gives +1, the second -1.
                metal[k] -= std::floor(metal[k]);
                sq += metal[k] < 0.5 ? 1.0 : -1.0;
            }
            const double n = noise.next();
            // The crash adds a quick burst to a long tail, with weights that sum to 1, and takes
            // about 2 ms to rise; the hats start at full level.
            const double env = crash ? (0.55 * std::exp(-t / 0.08) + 0.45 * std::exp(-t / decay)) *
                                           (1.0 - std::exp(-t / 0.002))
                                     : std::exp(-t / decay);
            const double tone = hp2.process(hp.process(0.12 * sq + (crash ? 0.9 : 0.7) * n));
            const double s = air.process(tone + 0.6 * shimmer.process(n));
            dry[(size_t) (start + i)] += level * amp * env * s;
        }
        break;
    }
    }
}

// Adds the room's sound to whatever out holds. out needs two channels, and send at least as many
// samples as out. Each channel runs its own set of delay lines over the same mono send, so the two
// sides differ only in their delay times.
void DemoDrums::addRoom(const std::vector<double>& send, double fs, juce::AudioBuffer<float>& out)
{
    // A room of a few metres: early reflections off the walls and floor, then a damped comb-and-allpass
    // tail with a slightly different set of delays for each microphone.
    const double scale = fs / 44100.0;
    // Delays in samples at 44100 Hz, scaled to the actual rate so that the room keeps its size:
    // 1116 becomes 1214 at 48000 Hz.
    static constexpr std::array<int, 8> combTuning{{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}};
    static constexpr std::array<int, 4> allpassTuning{{556, 441, 341, 225}};
    static constexpr int stereoSpread = 23;
    static constexpr std::array<double, 6> earlyMs{{6.1, 9.7, 13.3, 17.9, 23.4, 29.8}};
    static constexpr std::array<double, 6> earlyGain{{0.55, 0.45, 0.38, 0.3, 0.24, 0.18}};
    // The part of each comb's output that goes round again. It has to stay below 1 for the tail to
    // die away.
    const double feedback = 0.78;
    const double damping = 0.45;
    const int preDelay = (int) std::lround(0.004 * fs);
    const int n = out.getNumSamples();

    for (int ch = 0; ch < 2; ++ch)
    {
        struct Comb
        {
            std::vector<double> buf;
            size_t pos = 0;
            double store = 0.0;
        };
        std::array<Comb, 8> combs;
        std::array<std::vector<double>, 4> allpasses;
        std::array<size_t, 4> apPos{};
        for (size_t k = 0; k < combs.size(); ++k)
            combs[k].buf.assign((size_t) ((combTuning[k] + ch * stereoSpread) * scale), 0.0);
        for (size_t k = 0; k < allpasses.size(); ++k)
            allpasses[k].assign((size_t) ((allpassTuning[k] + ch * stereoSpread) * scale), 0.0);

        float* dst = out.getWritePointer(ch);
        for (int i = 0; i < n; ++i)
        {
            double early = 0.0;
            for (size_t k = 0; k < earlyMs.size(); ++k)
            {
                // Reflections alternate between the sides; each microphone hears its own side first.
                const double ms = earlyMs[k] * (((k + (size_t) ch) % 2 == 0) ? 1.0 : 1.13);
                // Channel 0 gets the first reflection after 6.1 ms and channel 1 after 6.893 ms;
                // for the second it is the other way round. A negative j lies before the start of
                // the signal and adds nothing.
                const int j = i - (int) std::lround(ms * 0.001 * fs);
                if (j >= 0)
                    early += earlyGain[k] * send[(size_t) j];
            }
            const int d = i - preDelay;
            // Makes up for the gain of the combs: at low frequencies each one builds up to 1 / (1
            // - 0.78), about 4.55, so the eight together reach about 36, and 0.03 brings that back
            // to about 1.09.
            const double in = d >= 0 ? send[(size_t) d] * 0.03 : 0.0;
            double tail = 0.0;
            for (auto& c : combs)
            {
                const double y = c.buf[c.pos];
                // A one-pole low-pass inside the loop: high frequencies lose more on each trip
                // round, so the tail grows duller as it fades.
                c.store = y * (1.0 - damping) + c.store * damping;
                c.buf[c.pos] = in + c.store * feedback;
                c.pos = (c.pos + 1) % c.buf.size();
                tail += y;
            }
            // The combs run side by side on the same input, but these stages run in series, each
            // taking the tail left by the one before. The buffer is written first because the next
            // line overwrites tail, its input.
            for (size_t k = 0; k < allpasses.size(); ++k)
            {
                auto& b = allpasses[k];
                const double y = b[apPos[k]];
                b[apPos[k]] = tail + y * 0.5;
                tail = y - tail;
                apPos[k] = (apPos[k] + 1) % b.size();
            }
            dst[i] += (float) (0.3 * early + 0.9 * tail);
        }
    }
}

juce::AudioBuffer<float> DemoDrums::render(double fs)
{
    const int length = (int) std::lround(seconds * fs);
    const auto hits = score();
    const double beatSeconds = 60.0 / tempoBpm;

    // One dry track per piece, so that each can be placed in the room.
    constexpr int pieces = 8;
    std::vector<std::vector<double>> dry(pieces, std::vector<double>((size_t) length, 0.0));
    Noise human(humanSeed), sound(soundSeed);
    for (const auto& hit : hits)
    {
        // A drummer, not a sequencer: a few milliseconds early or late, a little louder or softer.
        const double late = 0.004 * human.next();
        Hit played = hit;
        // Drawn after the timing; swapping the two draws would change the whole performance. The
        // result lies within 8 percent of the written velocity and is held to 0.05..1.
        played.velocity = juce::jlimit(0.05, 1.0, hit.velocity * (1.0 + 0.08 * human.next()));
        // The timing shift reaches up to 4 ms either way, so a hit on beat 0 could land before the
        // buffer; it is moved to sample 0 instead.
        const int start = std::max(0, (int) std::lround((hit.beat * beatSeconds + late) * fs));
        synthesise(played, fs, sound, dry[(size_t) pieceIndex(hit.piece)], start);
    }

    juce::AudioBuffer<float> out(2, length);
    // A new AudioBuffer's samples are not set to zero, and the loops below add to them.
    out.clear();
    std::vector<double> send((size_t) length, 0.0);
    for (int p = 0; p < pieces; ++p)
    {
        const auto place = placementOf((Piece) p);
        // Constant-power panning: pan -1..1 becomes an angle from 0 to a quarter turn, and the
        // squares of cosine and sine sum to 1. A centred piece gets about 0.707 on each side.
        const double angle = (place.pan + 1.0) * pi / 4.0;
        const double gains[2] = {std::cos(angle) * place.gain, std::sin(angle) * place.gain};
        // The far microphone hears a piece up to a millisecond later.
        const int delays[2] = {place.pan > 0.0 ? (int) std::lround(place.pan * 0.0009 * fs) : 0,
                               place.pan < 0.0 ? (int) std::lround(-place.pan * 0.0009 * fs) : 0};
        const auto& track = dry[(size_t) p];
        for (int ch = 0; ch < 2; ++ch)
        {
            float* dst = out.getWritePointer(ch);
            // Starting at the delay keeps the track index from going negative. At 48000 Hz the
            // hats, panned 0.55 to the right, reach the left channel 24 samples late.
            for (int i = delays[ch]; i < length; ++i)
                dst[i] += (float) (0.55 * gains[ch] * track[(size_t) (i - delays[ch])]);
        }
        for (int i = 0; i < length; ++i)
            send[(size_t) i] += place.roomSend * place.gain * track[(size_t) i];
    }
    // The direct sound is set aside so that addRoom writes into an empty buffer, then added back
    // on top.
    juce::AudioBuffer<float> direct(out);
    out.clear();
    addRoom(send, fs, out);
    for (int ch = 0; ch < 2; ++ch)
        out.addFrom(ch, 0, direct, ch, 0, length);

    // The microphones' preamps round the peaks off a little, then the part is set to peak at -1 dBFS.
    constexpr double drive = 0.8;
    // One peak over both channels gives one gain for both, which keeps the stereo balance.
    // Bringing it to 1 first means the curve below bends the loudest sample by the same amount
    // whatever the level of the mix. Silence is left alone to avoid dividing by zero.
    const float before = out.getMagnitude(0, 0, length);
    if (before > 0.0f)
        out.applyGain(1.0f / before);
    double peak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        float* d = out.getWritePointer(ch);
        for (int i = 0; i < length; ++i)
        {
            d[i] = (float) std::tanh(drive * d[i]);
            peak = std::max(peak, (double) std::abs(d[i]));
        }
    }
    // The loudest sample leaves the curve at tanh(0.8), about 0.664, and the target of -1 dBFS is
    // about 0.891, so the gain comes to about 1.34.
    if (peak > 0.0)
        out.applyGain((float) (std::pow(10.0, -1.0 / 20.0) / peak));
    return out;
}

#pragma once

// What the plug-in, its state, the host descriptions, the editor, the tools and the DSP agree on
// about the one knob and the delay. JUCE-free, so that every layer can take them from here.
namespace WumpFacts
{
// The host parameter; its id and version are stored in every saved project and must never change.
inline constexpr const char* parameterId = "wump";
inline constexpr int parameterVersion = 1;
inline constexpr const char* parameterName = "Wump";
inline constexpr double knobMin = 0.0;
inline constexpr double knobMax = 100.0;
inline constexpr double knobInterval = 0.1;
inline constexpr double knobDefault = 35.0;

// The oversampler's and DC blocker's delay, reported to the host as latency.
inline constexpr int latencySamples = 6;
// The bypass path delays by the same amount: one slot more than the latency, so the slot written
// last is never the one read.
inline constexpr int bypassLength = latencySamples + 1;
} // namespace WumpFacts

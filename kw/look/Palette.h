#pragma once

#include <juce_core/juce_core.h>

// The library's colours, shared by the look-and-feel, the editor frame and the
// controls. Use as juce::Colour (kw::palette::ink).
namespace kw::palette
{
constexpr juce::uint32 background = 0xff1f1d1b;
constexpr juce::uint32 surface = 0xff2a2724;
constexpr juce::uint32 edge = 0xff4a453f;
constexpr juce::uint32 ink = 0xfff2e9dc;
constexpr juce::uint32 dimInk = 0xff9a918a;
constexpr juce::uint32 accent = 0xffff7a3d;
constexpr juce::uint32 accentDeep = 0xff8a4a2a;
constexpr juce::uint32 green = 0xff7ed07e;
constexpr juce::uint32 amber = 0xffffc857;
} // namespace kw::palette

#pragma once

// The knob's range and default as the tools' help texts name them, "0..100 (default 35)", from the
// facts the tools use: a help text that falls behind a changed fact fails its test.

#include "dsp/WumpFacts.h"

#include <locale>
#include <sstream>
#include <string>

namespace wumptest
{
inline std::string knobHelpText()
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << WumpFacts::knobMin << ".." << WumpFacts::knobMax << " (default " << WumpFacts::knobDefault << ")";
    return s.str();
}
} // namespace wumptest

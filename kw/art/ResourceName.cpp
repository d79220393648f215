/*
 * Works from the end of the name: the last underscore cuts off the extension, then a trailing
 * density mark is taken off what is left.
 */
#include "kw/art/ResourceName.h"

namespace kw
{
namespace
{
bool isDensityDigit(juce::juce_wchar c)
{
    return c >= '1' && c <= '3';
}
} // namespace

bool parseResourceName(const juce::String& resourceName, juce::String& stem, int& density,
                       juce::String& extension)
{
    const int underscore = resourceName.lastIndexOfChar('_');
    if (underscore <= 0)
        return false;

    extension = resourceName.substring(underscore + 1).toLowerCase();
    auto base = resourceName.substring(0, underscore);
    density = 1;

    // An underscore before the mark goes with it: knob_2x gives stem knob and density 2, while
    // room01x gives stem room0 and density 1.
    const int length = base.length();
    if (length >= 3 && base[length - 3] == '_' && isDensityDigit(base[length - 2]) && base[length - 1] == 'x')
    {
        density = (int) (base[length - 2] - '0');
        base = base.substring(0, length - 3);
    }
    else if (length > 2 && isDensityDigit(base[length - 2]) && base[length - 1] == 'x')
    {
        density = (int) (base[length - 2] - '0');
        base = base.substring(0, length - 2);
    }

    // A name such as _2x_png leaves an empty stem and fails.
    stem = base;
    return stem.isNotEmpty();
}

} // namespace kw

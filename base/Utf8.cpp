/*
 * Walks the bytes once from the front, one whole sequence per turn, and gives up at the first byte
 * that cannot belong to well-formed UTF-8.
 */
#include "base/Utf8.h"

namespace base
{
bool isWellFormedUtf8(const char* text, std::size_t numBytes) noexcept
{
    if (text == nullptr)
        return numBytes == 0;

    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < numBytes)
    {
        const unsigned char lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int trailing = 0;
        unsigned int lowest = 0, highest = 0xbf; // allowed range of the first continuation byte
        // Leads 0xc0 and 0xc1 could only start overlong forms, so they fall through to the final
        // else, as do stray continuation bytes.
        if (lead >= 0xc2 && lead <= 0xdf)
            trailing = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            trailing = 2;
            if (lead == 0xe0)
                lowest = 0xa0; // overlong
            if (lead == 0xed)
                highest = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            trailing = 3;
            if (lead == 0xf0)
                lowest = 0x90; // overlong
            if (lead == 0xf4)
                highest = 0x8f; // above U+10FFFF
        }
        else
            return false;

        // The subtraction cannot wrap, as i < numBytes here. With lead 0xe2 and two bytes left, 2
        // <= 2 rejects the cut-off sequence before anything is read past the end.
        if (numBytes - i <= (std::size_t) trailing)
            return false;

        for (int k = 1; k <= trailing; ++k)
        {
            const unsigned char c = s[i + (std::size_t) k];
            // Only the first continuation byte has a narrowed range: e0 9f fails because 0x9f is
            // below 0xa0.
            const unsigned int lo = k == 1 && lowest != 0 ? lowest : 0x80;
            const unsigned int hi = k == 1 ? highest : 0xbf;
            if (c < lo || c > hi)
                return false;
        }
        i += (std::size_t) trailing + 1;
    }
    return true;
}
} // namespace base

#pragma once

// The tools' command lines: a walk over the arguments in which an option takes the argument after it
// as its value, whatever that looks like, and the numbers in them read strictly. Without JUCE, so that
// the engine-only builds' tool reads its line the same way.

#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools
{
class CommandLine
{
public:
    // The arguments after the program's name.
    explicit CommandLine(std::vector<std::string> arguments) : args(std::move(arguments)) {}
    CommandLine(int argc, const char* const* argv)
    {
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i]);
    }

    // Moves on to the next argument not taken as a value; false once there is none.
    bool next() noexcept
    {
        if (following >= args.size())
            return false;
        current = following++;
        return true;
    }
    // The argument moved to, which stays the option's own name once its value is taken.
    const std::string& argument() const noexcept { return args[current]; }
    bool is(std::string_view name) const noexcept { return argument() == name; }
    bool is(std::string_view shortName, std::string_view longName) const noexcept
    {
        return is(shortName) || is(longName);
    }
    bool looksLikeOption() const noexcept { return !argument().empty() && argument()[0] == '-'; }

    // Whether another argument follows, and taking it as the value of this one; false when none does.
    bool hasValue() const noexcept { return following < args.size(); }
    bool takeValue(std::string& value)
    {
        if (!hasValue())
            return false;
        value = args[following++];
        return true;
    }

private:
    std::vector<std::string> args;
    std::size_t current = 0, following = 0;
};

// White space of the C locale (space, tab, line feed, vertical tab, form feed, return) off both ends.
inline std::string trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// A finite number in the C locale that takes up the whole text after any leading white space: "1e3",
// "35.5" and " 7" pass; "35x", "7 ", "nan", "inf" and "" do not.
inline bool readNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// The same for a whole number of at most a billion either way ("1e3" passes; "2.5" does not).
inline bool readWholeNumber(const std::string& text, int& value)
{
    double number = 0.0;
    if (!readNumber(text, number) || number != std::floor(number) || std::abs(number) > 1.0e9)
        return false;
    value = (int) number;
    return true;
}
} // namespace tools

/*
 * Fits a message into at most two lines and paints it centred in the component's height. A new
 * text, new names or a new width leads to update(), which asks the static layout() for lines and a
 * horizontal scale and stores them; paint() only draws what is stored. layout() tries ever harsher
 * steps, each tested by wrap(), whose empty result means that the step did not fit.
 */
#include "standalone/StatusLine.h"

#include "kw/look/Fonts.h"
#include "kw/look/Palette.h"

namespace
{
const juce::String ellipsis(juce::CharPointer_UTF8("\xe2\x80\xa6"));
const juce::String separator(juce::CharPointer_UTF8("\xc2\xb7"));

// Words joined greedily into lines no wider than the width; empty when a word alone is too wide or
// the words need more lines than there are. A separator stays at the end of the line before it.
juce::StringArray wrap(const juce::StringArray& words, const juce::Font& font, float width)
{
    juce::StringArray lines;
    juce::String line;
    for (const auto& word : words)
    {
        const auto longer = line.isEmpty() ? word : line + " " + word;
        // A separator is let onto the line even when it overflows, so it does not open the next
        // one; the check after the loop then turns down a line this made too wide.
        if (font.getStringWidthFloat(longer) <= width || (word == separator && line.isNotEmpty()))
        {
            line = longer;
            continue;
        }
        if (line.isNotEmpty())
            lines.add(line);
        // The finished line is already counted here, so with two lines stored the word would open
        // a third.
        if (lines.size() >= StatusLine::maxLines || font.getStringWidthFloat(word) > width)
            return {};
        line = word;
    }
    if (line.isNotEmpty())
        lines.add(line);
    for (const auto& l : lines)
        if (font.getStringWidthFloat(l) > width)
            return {};
    return lines.size() <= StatusLine::maxLines ? lines : juce::StringArray();
}

juce::StringArray wordsOf(juce::String text, const juce::StringArray& names, int nameLength)
{
    if (nameLength > 0)
        for (const auto& name : names)
            if (name.isNotEmpty())
                text = text.replace(name, StatusLine::shorten(name, nameLength));
    juce::StringArray words;
    words.addTokens(text, " ", "");
    words.removeEmptyStrings();
    return words;
}
} // namespace

StatusLine::StatusLine()
{
    setInterceptsMouseClicks(true, false);
    colour = juce::Colour(kw::palette::ink);
}

juce::Font StatusLine::font()
{
    return kw::plainFont(13.0f);
}

juce::String StatusLine::shorten(const juce::String& name, int length)
{
    if (name.length() <= length)
        return name;
    const auto extension = name.fromLastOccurrenceOf(".", true, false);
    const int keep = std::max(2, length - 1);
    // An extension of up to six characters, dot included, is kept with the two characters before
    // it where there is room; otherwise the tail is a third of what is kept. Cutting
    // recording-final.wav to 8 gives keep 7, tail 6 and "r…al.wav".
    const int tail =
        extension.length() <= 6 ? std::min(keep - 1, std::max(extension.length() + 2, keep / 3)) : keep / 3;
    return name.substring(0, keep - tail) + ellipsis + name.substring(name.length() - tail);
}

StatusLine::Layout StatusLine::layout(const juce::String& text, const juce::StringArray& names,
                                      const juce::Font& font, float width)
{
    if (auto lines = wrap(wordsOf(text, names, 0), font, width); !lines.isEmpty())
        return {lines, 1.0f};

    int longest = 0;
    for (const auto& name : names)
        longest = std::max(longest, name.length());
    // The longest names that fit: shorter ones never need more room.
    constexpr int shortest = 8;
    juce::StringArray best;
    // Binary search over the name length, from 8 to one below the longest name, since a cut at the
    // longest length would change nothing. With no name longer than 8 the loop does not run.
    for (int lo = shortest, hi = longest - 1; lo <= hi;)
    {
        const int length = (lo + hi) / 2;
        if (auto lines = wrap(wordsOf(text, names, length), font, width); !lines.isEmpty())
        {
            best = std::move(lines);
            lo = length + 1;
        }
        else
            hi = length - 1;
    }
    if (!best.isEmpty())
        return {best, 1.0f};

    const auto words = wordsOf(text, names, shortest);
    for (float scale = 0.95f; scale > 0.5f; scale -= 0.05f)
        if (auto lines = wrap(words, font.withHorizontalScale(scale), width); !lines.isEmpty())
            return {lines, scale};
    return {juce::StringArray(text), 0.5f};
}

void StatusLine::show(const juce::String& newText, const juce::StringArray& newNames, juce::Colour newColour,
                      const juce::String& detail)
{
    const auto tip = detail.isNotEmpty() && detail != newText ? newText + "\n" + detail : newText;
    if (tip != getTooltip())
        setTooltip(tip);
    if (newColour != colour)
    {
        colour = newColour;
        repaint();
    }
    // A change of colour alone has asked for its repaint above and needs no new layout.
    if (newText == text && newNames == names)
        return;
    text = newText;
    names = newNames;
    update();
}

void StatusLine::resized()
{
    update();
}

void StatusLine::update()
{
    auto fitted = layout(text, names, font(), (float) getWidth());
    if (fitted.lines != lines || fitted.scale != scale)
    {
        lines = std::move(fitted.lines);
        scale = fitted.scale;
        repaint();
    }
}

void StatusLine::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.setFont(font().withHorizontalScale(scale));
    // In a height of 30, one line starts at 7 and two start at 0.
    const int top = (getHeight() - lines.size() * lineHeight) / 2;
    for (int i = 0; i < lines.size(); ++i)
        g.drawText(lines[i], 0, top + i * lineHeight, getWidth(), lineHeight,
                   juce::Justification::centredLeft, false);
}

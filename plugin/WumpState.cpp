#include "plugin/WumpState.h"

#include "base/Utf8.h"
#include "dsp/WumpFacts.h"

#include <cmath>
#include <cstdint>

namespace
{
const char* const partLevelAttribute = "partLevelDb";
const char* const partSecondsAttribute = "partSeconds";
// The level a state names seconds for but no level.
constexpr double unnamedPartLevelDb = -24.0;
} // namespace

bool WumpState::isSafeToParse(const void* data, int sizeInBytes) noexcept
{
    // The framework reads nothing from eight bytes or fewer.
    if (data == nullptr || sizeInBytes <= 8)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto declared = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8) |
                          ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24);
    const auto textBytes = std::min((std::size_t) declared, (std::size_t) sizeInBytes - 8);
    const auto* text = static_cast<const char*>(data) + 8;
    // The framework's parser recurses once per nesting level (a deep document overflows the
    // stack) and building the tree costs the square of the depth. Our state holds two elements,
    // so a document that opens more than a thousand is not parsed at all. End tags, comments and
    // the declaration open none: the state written back from an accepted one is accepted again.
    constexpr int maxElements = 1000;
    int elements = 0;
    for (std::size_t i = 0; i < textBytes; ++i)
    {
        const char after = i + 1 < textBytes ? text[i + 1] : ' ';
        if (text[i] == '<' && after != '/' && after != '?' && after != '!' && ++elements > maxElements)
            return false;
    }
    // The framework's strings read and write past their ends on malformed UTF-8, so the wrapped
    // text must be well formed before it is handed to the parser.
    if (!base::isWellFormedUtf8(text, textBytes))
        return false;
    // The framework's parser can loop for ever on a processing instruction inside an element.
    // Our states carry only the XML declaration at the very start, so nothing else may open one.
    std::size_t first = 0;
    while (first < textBytes &&
           (text[first] == ' ' || text[first] == '\t' || text[first] == '\r' || text[first] == '\n'))
        ++first;
    for (std::size_t i = 0; i + 1 < textBytes && text[i] != 0; ++i)
        if (text[i] == '<' && text[i + 1] == '?' && i != first)
            return false;
    return true;
}

bool WumpState::holdsUsableKnob(const juce::XmlElement& root)
{
    // The parser accepts some truncated documents (cut right after the root's name, say) as an
    // element without the knob, which would reset it to the default: such a state is not used.
    // The tree applies every element that names the knob, the last one winning, so each of them
    // must be usable: a second copy holding "nan" would otherwise reach the audio thread.
    bool hasKnob = false;
    for (const auto* child : root.getChildIterator())
    {
        // An attribute named twice is read here from its first copy but taken by the tree from its
        // last: the knob checked and the knob applied could differ.
        for (int i = 0; i < child->getNumAttributes(); ++i)
            for (int j = i + 1; j < child->getNumAttributes(); ++j)
                if (child->getAttributeName(i) == child->getAttributeName(j))
                    return false;
        if (child->getStringAttribute("id") != WumpFacts::parameterId)
            continue;
        if (!child->hasTagName("PARAM") || !child->hasAttribute("value") ||
            !std::isfinite(child->getDoubleAttribute("value")))
            return false;
        hasKnob = true;
    }
    return hasKnob;
}

bool WumpState::read(const void* data, int sizeInBytes, WumpState& state)
{
    if (!isSafeToParse(data, sizeInBytes))
        return false;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(treeType) || !holdsUsableKnob(*xml))
        return false;

    WumpState result;
    const double seconds = xml->getDoubleAttribute(partSecondsAttribute, 0.0);
    if (seconds > 0.0)
    {
        result.partLevelDb = xml->getDoubleAttribute(partLevelAttribute, unnamedPartLevelDb);
        result.partSeconds = seconds;
    }
    // A document may name an attribute twice; the parameter tree must carry neither copy.
    while (xml->hasAttribute(partLevelAttribute) || xml->hasAttribute(partSecondsAttribute))
    {
        xml->removeAttribute(partLevelAttribute);
        xml->removeAttribute(partSecondsAttribute);
    }
    result.parameters = juce::ValueTree::fromXml(*xml);
    state = std::move(result);
    return true;
}

void WumpState::write(juce::MemoryBlock& dest) const
{
    const auto xml = parameters.createXml();
    if (xml == nullptr)
        return;
    if (hasPartLevel())
    {
        xml->setAttribute(partLevelAttribute, partLevelDb);
        xml->setAttribute(partSecondsAttribute, partSeconds);
    }
    juce::AudioProcessor::copyXmlToBinary(*xml, dest);
}

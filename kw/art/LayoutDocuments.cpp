/*
 * Keeps parsed JSON layout documents and answers typed questions about them. addDocument checks
 * the bytes and the text before parsing and silently drops a document that fails. The typed
 * getters all go through find, which takes a dotted path and lets a later document override an
 * earlier one value by value. Each getter then converts what it found, and those that take a
 * fallback return it when the value is missing or has an unusable form.
 */
#include "kw/art/LayoutDocuments.h"

#include "base/Utf8.h"

#include <cmath>
#include <limits>

namespace kw
{
namespace
{
// Nesting deeper than any layout needs; the framework's parser recurses once per level.
constexpr int maxNesting = 256;

// The framework's parser recurses without limit and cannot take an empty member
// name, so such documents are turned away before it sees them.
bool parserCanTake(const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool lastStringWasEmpty = false;
    bool afterString = false;
    int stringLength = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            // A character after a backslash cannot end the string, so an escaped quote is passed
            // over.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
            {
                inString = false;
                afterString = true;
                lastStringWasEmpty = stringLength == 0;
                continue;
            }
            ++stringLength;
            continue;
        }

        if (c == '"')
        {
            inString = true;
            stringLength = 0;
            afterString = false;
            continue;
        }

        if (juce::CharacterFunctions::isWhitespace(c))
            continue;

        // A colon right after an empty string, spaces aside, makes that string a member name. {"":
        // 1} is refused, while {"a": ""} passes because a brace follows the empty string.
        if (c == ':' && afterString && lastStringWasEmpty)
            return false;

        afterString = false;

        if (c == '{' || c == '[')
        {
            // Exactly 256 open levels still pass; the 257th is refused.
            if (++depth > maxNesting)
                return false;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }
    return true;
}

// A member of an object by name, compared as text: member names come from the
// caller and may be anything, including empty.
const juce::var* member(const juce::var& object, const juce::String& name)
{
    auto* dynamicObject = object.getDynamicObject();
    if (dynamicObject == nullptr)
        return nullptr;

    for (auto& property : dynamicObject->getProperties())
        if (property.name.toString() == name)
            return &property.value;

    return nullptr;
}

bool isNumberLike(const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool() || v.isString();
}

// The framework's conversion, saturated to int's range (a cast of an
// out-of-range double is undefined). NaN gives 0.
int toInt(const juce::var& v)
{
    // Int and bool cannot leave int's range, so they skip the detour through double.
    if (v.isInt() || v.isBool())
        return (int) v;

    if (!isNumberLike(v))
        return (int) v;

    const double d = (double) v;
    // Only NaN differs from itself.
    if (!(d == d))
        return 0;
    if (d >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    // Truncates towards zero: 800.7 gives 800. Larger values such as 3000000000 were caught above
    // and give int's maximum.
    return (int) d;
}

// Elements after the fourth are accepted, and rect ignores them.
bool isRectArray(const juce::var& v)
{
    return v.isArray() && v.size() >= 4;
}
} // namespace

void LayoutDocuments::addDocument(const char* utf8, int numBytes)
{
    if (utf8 == nullptr || numBytes <= 0)
        return;

    int length = 0;
    // The text ends at the first zero byte, if there is one, and whatever follows it is not read.
    while (length < numBytes && utf8[length] != 0)
        ++length;

    if (length == 0 || !base::isWellFormedUtf8(utf8, (std::size_t) length))
        return;

    const auto text = juce::String::fromUTF8(utf8, length);
    if (!parserCanTake(text))
        return;

    juce::var parsed;
    if (juce::JSON::parse(text, parsed).failed() || !parsed.isObject())
        return;

    // The last document added is the first one find asks, so the order of calls sets the priority.
    documents.push_back(parsed);
}

juce::var LayoutDocuments::find(const juce::String& path) const
{
    juce::StringArray names;
    // Splits at each dot and keeps empty parts: "layout.knob" gives two names and "a..b" three,
    // the middle one empty.
    for (int start = 0;;)
    {
        const int dot = path.indexOfChar(start, '.');
        if (dot < 0)
        {
            names.add(path.substring(start));
            break;
        }
        names.add(path.substring(start, dot));
        start = dot + 1;
    }

    // The whole path is tried in one document before the next. If the later document has
    // frames.knob 64 and the earlier one frames.knob 32 and frames.lamp 2, then frames.knob gives
    // 64 and frames.lamp still gives 2.
    for (auto doc = documents.rbegin(); doc != documents.rend(); ++doc)
    {
        const juce::var* current = &*doc;
        for (auto& name : names)
        {
            current = member(*current, name);
            if (current == nullptr)
                break;
        }

        // A void value, which is how the parser stores null, counts as missing, so an earlier
        // document can still answer.
        if (current != nullptr && !current->isVoid())
            return *current;
    }
    return {};
}

juce::Rectangle<float> LayoutDocuments::rect(const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto v = find("layout." + name);
    if (!isRectArray(v))
        return fallback;

    float values[4];
    for (int i = 0; i < 4; ++i)
    {
        values[i] = (float) v[i];
        // One infinite or NaN element rejects the whole rectangle, so a caller never gets a mix of
        // document and fallback values.
        if (!std::isfinite(values[i]))
            return fallback;
    }
    return {values[0], values[1], values[2], values[3]};
}

bool LayoutDocuments::hasRect(const juce::String& name) const
{
    // Tests the shape only, not the numbers as rect does.
    return isRectArray(find("layout." + name));
}

int LayoutDocuments::frames(const juce::String& kind, int fallback) const
{
    const auto v = find("frames." + kind);
    if (v.isVoid())
        return fallback;
    // At least 1, so that the result can serve as a divisor or a frame count: a document's 0 or -3
    // gives 1.
    return juce::jmax(1, toInt(v));
}

juce::String LayoutDocuments::glyphOrder(const juce::String& fallback) const
{
    // A plain number is accepted and read as its digits. The result may be an empty string, which
    // drawGlyphText checks for.
    const auto v = find("glyphs.order");
    if (v.isVoid() || v.isObject() || v.isArray())
        return fallback;
    return v.toString();
}

std::pair<float, float> LayoutDocuments::knobRange(std::pair<float, float> fallback) const
{
    const auto startDegrees = find("knob.startDegrees");
    const auto endDegrees = find("knob.endDegrees");
    // Both ends must be present, since one end from the document and one from the fallback might
    // not fit together.
    if (startDegrees.isVoid() || endDegrees.isVoid())
        return fallback;

    constexpr float radiansPerDegree = 0.017453292f;
    const float start = (float) startDegrees * radiansPerDegree;
    const float end = (float) endDegrees * radiansPerDegree;
    // An infinite or undefined sweep has no sound meaning for a knob.
    if (!std::isfinite(start) || !std::isfinite(end))
        return fallback;
    // The end never lies before the start: -135 and 135 degrees give about -2.356 and 2.356, while
    // 90 and 45 give a sweep of zero at 90 degrees.
    return {start, juce::jmax(end, start)};
}

std::pair<int, int> LayoutDocuments::designSize(std::pair<int, int> fallback) const
{
    const auto width = find("design.width");
    const auto height = find("design.height");
    // Width and height are taken together or not at all, so the proportions come from one source.
    if (width.isVoid() || height.isVoid())
        return fallback;
    return {toInt(width), toInt(height)};
}

} // namespace kw

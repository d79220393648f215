// Hostile state data: whatever a project file holds reaches setStateInformation. Every blob must
// leave the processor either untouched or with the whole valid part applied, and a later valid
// state must still restore exactly.

#include "plugin/WumpProcessor.h"
#include "base/Utf8.h"
#include "tests/state/WrappedXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace
{
using statetest::wrap;

constexpr double sampleRate = 48000.0;
constexpr int probeSamples = 32;

// What a restore can change: the knob and the learned part level.
struct Snapshot
{
    float knob = 0.0f;
    double partLevelDb = 0.0, partSeconds = 0.0, inputGainDb = 0.0;
};

// The knob as the audio thread reads it.
float rawKnob(WumpProcessor& p)
{
    return p.apvts.getRawParameterValue("wump")->load();
}

// Runs one silent block (which installs a waiting level but teaches the learner nothing) and
// reads what the processor now holds. Checks the invariants every state must keep.
Snapshot take(WumpProcessor& p)
{
    juce::AudioBuffer<float> block(2, probeSamples);
    block.clear();
    juce::MidiBuffer midi;
    p.processBlock(block, midi);

    Snapshot s;
    s.knob = rawKnob(p);
    s.partLevelDb = p.getCompressor().getPartLevelDb();
    s.partSeconds = p.getCompressor().getPartSeconds();
    s.inputGainDb = p.getCompressor().getInputGainDb();

    EXPECT_TRUE(std::isfinite(s.knob) && s.knob >= 0.0f && s.knob <= 100.0f) << s.knob;
    EXPECT_NEAR(s.knob * 10.0f, std::round(s.knob * 10.0f), 1e-3f) << "knob off its 0.1 grid: " << s.knob;
    EXPECT_TRUE(std::isfinite(s.partLevelDb) && std::isfinite(s.inputGainDb));
    EXPECT_GE(s.partSeconds, 0.0);
    EXPECT_LE(s.partSeconds, 10.0);
    EXPECT_FALSE(p.apvts.state.hasProperty("partLevelDb")) << "the parameter tree carries the level";
    EXPECT_FALSE(p.apvts.state.hasProperty("partSeconds")) << "the parameter tree carries the seconds";
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < probeSamples; ++i)
            EXPECT_TRUE(std::isfinite(block.getSample(c, i)));
    return s;
}

juce::String stateXml(const juce::String& knobText, const juce::String& extraAttributes = {})
{
    return "<STATE" + extraAttributes + "><PARAM id=\"wump\" value=\"" + knobText + "\"/></STATE>";
}

juce::String attribute(const char* name, const juce::String& value)
{
    return juce::String(" ") + name + "=\"" + value + "\"";
}

// A state that a well-behaved host hands back, with its expected outcome.
struct ValidState
{
    float knob;
    double levelDb, seconds;

    juce::MemoryBlock blob() const
    {
        return wrap(stateXml(juce::String(knob), attribute("partLevelDb", juce::String(levelDb, 6)) +
                                                     attribute("partSeconds", juce::String(seconds, 6))));
    }
};

void expectRestored(const Snapshot& s, const ValidState& v)
{
    EXPECT_FLOAT_EQ(s.knob, v.knob);
    EXPECT_NEAR(s.partLevelDb, juce::jlimit(-80.0, 6.0, v.levelDb), 1e-9);
    EXPECT_NEAR(s.partSeconds, std::min(10.0, v.seconds), 1e-9);
}

bool same(const Snapshot& a, const Snapshot& b)
{
    return a.knob == b.knob && a.partLevelDb == b.partLevelDb && a.partSeconds == b.partSeconds &&
           a.inputGainDb == b.inputGainDb;
}

// The outcome the rules give for a blob, worked out from the framework's own parsing.
struct Outcome
{
    bool accepted = false;  // a wrapped element named "STATE"
    bool mustApply = false; // ... whose knob element carries a plain number
    bool installsLevel = false;
    double levelDb = 0.0, seconds = 0.0;
    std::vector<double> knobValues; // the values of every "wump" parameter element
    bool knobTouched = false;       // some "wump" parameter element is present
    bool allKnobValuesClean = true;
};

bool isPlainNumber(const juce::String& text)
{
    const auto t = text.trim();
    return t.isNotEmpty() && t.containsOnly("0123456789.-+eE") && t.containsAnyOf("0123456789") &&
           std::isfinite(t.getDoubleValue());
}

Outcome expectedFor(const void* data, int size)
{
    Outcome o;
    if (data == nullptr || size <= 0)
        return o;
    // Wrapped text that is not well-formed UTF-8 is refused before it is parsed.
    if (size > 8)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        const auto declared = (uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) |
                              ((uint32_t) bytes[7] << 24);
        const auto* text = static_cast<const char*>(data) + 8;
        const auto textBytes = std::min((size_t) declared, (size_t) size - 8);
        if (!base::isWellFormedUtf8(text, textBytes))
            return o;
        // ... and so is one with a processing instruction anywhere but at its very start.
        size_t lead = 0;
        while (lead < textBytes && std::strchr(" \t\r\n", text[lead]) != nullptr && text[lead] != 0)
            ++lead;
        for (size_t i = 0; i + 1 < textBytes && text[i] != 0; ++i)
            if (text[i] == '<' && text[i + 1] == '?' && i != lead)
                return o;
    }
    auto xml = juce::AudioProcessor::getXmlFromBinary(data, size);
    if (xml == nullptr || !xml->hasTagName("STATE"))
        return o;
    // An element below the root that names an attribute twice is refused whole.
    for (auto* child : xml->getChildIterator())
        for (int i = 0; i < child->getNumAttributes(); ++i)
            for (int j = i + 1; j < child->getNumAttributes(); ++j)
                if (child->getAttributeName(i) == child->getAttributeName(j))
                    return o;
    o.accepted = true;
    const double s = xml->getDoubleAttribute("partSeconds", 0.0);
    const double level = xml->getDoubleAttribute("partLevelDb", -24.0);
    if (s > 0.0 && std::isfinite(level))
    {
        o.installsLevel = true;
        o.levelDb = juce::jlimit(-80.0, 6.0, level);
        o.seconds = std::min(10.0, s);
    }
    if (auto* first = xml->getChildByAttribute("id", "wump"))
        o.mustApply = first->hasTagName("PARAM") && isPlainNumber(first->getStringAttribute("value"));
    for (auto* child : xml->getChildIterator())
    {
        if (!child->hasTagName("PARAM") || child->getStringAttribute("id") != "wump")
            continue;
        o.knobTouched = true;
        const auto text = child->getStringAttribute("value");
        const bool clean = isPlainNumber(text);
        if (clean)
            o.knobValues.push_back(text.getDoubleValue());
        o.allKnobValuesClean = o.allKnobValuesClean && clean;
    }
    return o;
}

// Rejected data changes nothing. Accepted data applies as a whole: the learned level exactly as the
// rules give it, the knob to a value the data holds. Data without a usable knob may be refused.
void checkOutcome(const Snapshot& before, const Snapshot& after, const Outcome& o)
{
    const bool nothing = same(before, after);
    if (!o.accepted)
    {
        EXPECT_TRUE(nothing) << "rejected data changed the processor";
        return;
    }
    if (!o.mustApply && nothing)
        return;
    if (o.installsLevel)
    {
        EXPECT_EQ(after.partLevelDb, o.levelDb);
        EXPECT_EQ(after.partSeconds, o.seconds);
    }
    else
    {
        EXPECT_EQ(after.partLevelDb, before.partLevelDb);
        EXPECT_EQ(after.partSeconds, before.partSeconds);
    }
    if (!o.knobTouched)
    {
        EXPECT_EQ(after.knob, before.knob);
    }
    else if (o.allKnobValuesClean)
    {
        bool matches = false;
        for (auto v : o.knobValues)
        {
            // Within one step of the value: the framework snaps in float arithmetic.
            matches = matches || std::abs(after.knob - juce::jlimit(0.0f, 100.0f, (float) v)) < 0.1001f;
        }
        EXPECT_TRUE(matches) << "knob " << after.knob;
    }
}

class StateFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails(sampleRate, 512);
        processor.prepareToPlay(sampleRate, 512);
        restore(start.blob());
        expectRestored(take(processor), start);
    }

    void restore(const juce::MemoryBlock& b)
    {
        processor.setStateInformation(b.getData(), (int) b.getSize());
    }

    // Feeds one blob, checks what happened, then proves a valid state still lands exactly.
    void feed(const void* data, int size, const juce::String& what, std::mt19937& rng)
    {
        SCOPED_TRACE(what.substring(0, 300).toStdString());
        const auto before = take(processor);
        const auto expected = expectedFor(data, size);
        processor.setStateInformation(data, size);
        const auto after = take(processor);
        checkOutcome(before, after, expected);

        std::uniform_int_distribution<int> level(-100000, 20000), seconds(10, 14000), knob(0, 1000);
        const ValidState next{(float) knob(rng) / 10.0f, level(rng) / 1000.0, seconds(rng) / 1000.0};
        restore(next.blob());
        expectRestored(take(processor), next);
        if (HasFailure())
            stopped = true;
    }

    WumpProcessor processor;
    const ValidState start{50.0f, -20.0, 4.0};
    bool stopped = false;
};

const char* const hostileNumbers[] = {"nan",   "NaN",    "inf",  "-inf",  "1e400",  "-1e400", "",    " ",
                                      "abc",   "35abc",  "0x20", "--5",   "1e-400", "-5",     "150", "100.05",
                                      "99.95", "  42  ", "4,5",  "1e308", "-0",     "+7",     "3.",  ".5"};

juce::String pick(std::mt19937& rng, const char* const* list, size_t count)
{
    return list[std::uniform_int_distribution<size_t>(0, count - 1)(rng)];
}

juce::String hostileNumber(std::mt19937& rng)
{
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
        return juce::String(std::uniform_real_distribution<double>(-200.0, 200.0)(rng), 3);
    return pick(rng, hostileNumbers, std::size(hostileNumbers));
}

// Builds one hostile blob of the given kind.
juce::MemoryBlock hostileBlob(int kind, std::mt19937& rng, const juce::MemoryBlock& realState,
                              juce::String& what)
{
    auto byte = [&rng] { return (char) std::uniform_int_distribution<int>(0, 255)(rng); };
    auto count = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    switch (kind)
    {
    case 0: // random bytes
    {
        what = "random bytes";
        juce::MemoryBlock b((size_t) count(0, 300));
        for (size_t i = 0; i < b.getSize(); ++i)
            b[i] = byte();
        return b;
    }
    case 1: // the right header around random bytes
    {
        what = "wrapped random bytes";
        juce::MemoryBlock payload((size_t) count(0, 200));
        for (size_t i = 0; i < payload.getSize(); ++i)
            payload[i] = byte();
        auto b = wrap({});
        b.setSize(8);
        b.append(payload.getData(), payload.getSize());
        const auto length = (uint32_t) payload.getSize();
        std::memcpy(static_cast<char*>(b.getData()) + 4, &length, 4);
        return b;
    }
    case 2: // a real state cut short
    {
        what = "truncated real state";
        juce::MemoryBlock b(realState);
        b.setSize((size_t) count(0, (int) realState.getSize() - 1));
        return b;
    }
    case 3: // a real state with a few bytes flipped
    {
        what = "mutated real state";
        juce::MemoryBlock b(realState);
        for (int n = count(1, 6); --n >= 0;)
            b[(size_t) count(0, (int) b.getSize() - 1)] = byte();
        return b;
    }
    case 4: // another root
    {
        static const char* const roots[] = {"PARAMS", "state", "STATEX", "Wump", "PARAM", "STATE2"};
        const auto root = pick(rng, roots, std::size(roots));
        what = root;
        return wrap("<" + root + attribute("partLevelDb", "-30") + attribute("partSeconds", "5") +
                    "><PARAM id=\"wump\" value=\"" + juce::String(count(0, 100)) + "\"/></" + root + ">");
    }
    case 5: // hostile knob value
    {
        what = "knob " + hostileNumber(rng);
        return wrap(stateXml(what.fromFirstOccurrenceOf(" ", false, false)));
    }
    case 6: // hostile learned-level attributes, either or both
    {
        juce::String attrs;
        if (count(0, 3) > 0)
            attrs << attribute("partLevelDb", hostileNumber(rng));
        if (count(0, 3) > 0)
            attrs << attribute("partSeconds", count(0, 1) ? hostileNumber(rng) : juce::String(count(1, 12)));
        what = "attributes" + attrs;
        return wrap(stateXml(juce::String(count(0, 1000) / 10.0), attrs));
    }
    case 7: // duplicated elements and attributes
    {
        const juce::String a(count(0, 1000) / 10.0), b(count(0, 1000) / 10.0);
        static const char* const forms[] = {
            "<STATE><PARAM id=\"wump\" value=\"%A\"/><PARAM id=\"wump\" value=\"%B\"/></STATE>",
            "<STATE partSeconds=\"3\" partSeconds=\"7\" partLevelDb=\"-30\"><PARAM id=\"wump\" "
            "value=\"%A\"/></STATE>",
            "<STATE partLevelDb=\"-30\" partLevelDb=\"-50\" partSeconds=\"4\"><PARAM id=\"wump\" "
            "value=\"%A\"/></STATE>",
            "<STATE partLevelDb=\"-30\" partSeconds=\"4\" partLevelDb=\"nan\" partSeconds=\"0\"/>",
            "<STATE><PARAM id=\"wump\" value=\"%A\" value=\"%B\"/></STATE>",
            "<STATE><STATE partSeconds=\"5\" partLevelDb=\"-40\"><PARAM id=\"wump\" "
            "value=\"%A\"/></STATE></STATE>",
            "<STATE><PARAM value=\"%A\"/><PARAM id=\"other\" value=\"%B\"/></STATE>",
            "<STATE><PARAM id=\"wump\"/></STATE>",
            "<STATE><PARAM id=\"wump\" value=\"%A\"/><PARAM id=\"wump\" value=\"nan\"/></STATE>",
            "<STATE><PARAM id=\"wump\" value=\"%A\"/><PARAM id=\"wump\" value=\"-inf\"/></STATE>",
            "<STATE><PARAM id=\"wump\" value=\"%A\"/><PARAM id=\"wump\" value=\"abc\"/></STATE>",
            "<STATE><OTHER id=\"wump\" value=\"%A\"/><PARAM id=\"wump\" value=\"%B\"/></STATE>",
            "<STATE/>",
            "<STATE partSeconds=\"5\"><PARAM id=\"wump\" value=\"%A\"/></STATE>",
        };
        what = juce::String(pick(rng, forms, std::size(forms))).replace("%A", a).replace("%B", b);
        return wrap(what);
    }
    case 8: // a header that lies about the length
    {
        what = "lying length";
        static const int64_t lengths[] = {0, 1, 7, 0x7fffffff, 0xffffffff, 0x80000000, 100000};
        auto text = stateXml("42", attribute("partLevelDb", "-30") + attribute("partSeconds", "5"));
        return wrap(text, lengths[std::uniform_int_distribution<size_t>(0, std::size(lengths) - 1)(rng)]);
    }
    default: // the XML text itself mutated
    {
        auto text = stateXml(juce::String(count(0, 1000) / 10.0),
                             attribute("partLevelDb", "-31.5") + attribute("partSeconds", "6.25"));
        static const char alphabet[] = "<>/=\" STATEPARMidvlu0123456789.-e&;!?";
        for (int n = count(1, 4); --n >= 0;)
        {
            const int at = count(0, text.length() - 1);
            const auto ch =
                juce::String::charToString((juce::juce_wchar) alphabet[count(0, (int) sizeof(alphabet) - 2)]);
            switch (count(0, 2))
            {
            case 0:
                text = text.replaceSection(at, 1, {});
                break;
            case 1:
                text = text.replaceSection(at, 0, ch);
                break;
            default:
                text = text.replaceSection(at, 1, ch);
                break;
            }
        }
        what = text;
        return wrap(text);
    }
    }
}
} // namespace

TEST_F(StateFuzz, EmptyAndNullDataChangeNothing)
{
    std::mt19937 rng(1);
    const char nothing = 0;
    feed(nullptr, 0, "null", rng);
    feed(nullptr, 64, "null with a size", rng);
    feed(&nothing, 0, "empty", rng);
    feed(&nothing, -5, "negative size", rng);
    feed(&nothing, 1, "one zero byte", rng);
}

TEST_F(StateFuzz, ThousandsOfHostileBlobs)
{
    std::mt19937 rng(0x5747u);
    juce::MemoryBlock realState;
    restore(ValidState{37.5f, -27.25, 6.5}.blob());
    take(processor);
    processor.getStateInformation(realState);
    ASSERT_GT(realState.getSize(), 8u);

    constexpr int kinds = 10;
    for (int i = 0; i < 6000 && !stopped; ++i)
    {
        juce::String what;
        const auto blob = hostileBlob(i % kinds, rng, realState, what);
        feed(blob.getData(), (int) blob.getSize(), juce::String(i) + ": " + what, rng);
    }
}

// The framework's parser recurses once per nesting level: a deep enough document would overflow
// the stack, and building the tree from it costs the square of its depth.
TEST_F(StateFuzz, DeepAndWideDocumentsAreRefusedWhole)
{
    struct Case
    {
        const char* name;
        int depth, width;
    };
    std::mt19937 rng(3);
    for (const auto c : {Case{"deep", 200000, 0}, Case{"fairly deep", 20000, 0}, Case{"wide", 0, 200000}})
    {
        juce::MemoryOutputStream text;
        text << "<STATE partLevelDb=\"-30\" partSeconds=\"5\"><PARAM id=\"wump\" value=\"12.5\"/>";
        for (int i = 0; i < c.depth; ++i)
            text << "<a>";
        for (int i = 0; i < c.depth; ++i)
            text << "</a>";
        for (int i = 0; i < c.width; ++i)
            text << "<b/>";
        text << "</STATE>";
        const auto blob = wrap(text.toString());

        const auto before = take(processor);
        processor.setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_TRUE(same(before, take(processor))) << c.name;
        feed(nullptr, 0, c.name, rng); // and a valid state still restores afterwards
    }
}

// Text the framework's strings cannot hold safely, and attributes named twice (read here from
// their first copy, taken by the tree from their last), are refused whole.
TEST_F(StateFuzz, MalformedTextAndRepeatedAttributesAreRefusedWhole)
{
    using statetest::wrapBytes;
    const std::string knob = "<PARAM id=\"wump\" value=\"12.5\"/>";
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
    } cases[] = {
        {"stray bytes", wrapBytes("<STATE partSeconds=\"5\">" + knob + "\xff\xff</STATE>")},
        {"overlong form", wrapBytes("<STATE note=\"\xc0\xaf\">" + knob + "</STATE>")},
        {"above U+10FFFF", wrapBytes("<STATE note=\"\xf4\x90\x80\x80\">" + knob + "</STATE>")},
        {"surrogate", wrapBytes("<STATE note=\"\xed\xa0\x80\">" + knob + "</STATE>")},
        {"truncated sequence", wrapBytes("<STATE>" + knob + "</STATE>\xe2\x82")},
        {"knob value twice", wrap("<STATE><PARAM id=\"wump\" value=\"0.0\" value=\"1.0\"/></STATE>")},
        {"id twice", wrap("<STATE><PARAM id=\"other\" id=\"wump\" value=\"nan\"/></STATE>")},
        // The framework's parser never returns from this one.
        {"processing instruction in the content", wrap("<STATE>text<?pi?>  more</STATE>")},
    };

    std::mt19937 rng(11);
    for (const auto& c : cases)
    {
        restore(ValidState{63.0f, -31.5, 4.0}.blob());
        const auto before = take(processor);
        processor.setStateInformation(c.blob.getData(), (int) c.blob.getSize());
        EXPECT_TRUE(same(before, take(processor))) << c.name;

        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
        ASSERT_NE(xml, nullptr) << c.name;
        EXPECT_FLOAT_EQ((float) xml->getChildByName("PARAM")->getDoubleAttribute("value"), before.knob)
            << c.name;
        feed(nullptr, 0, c.name, rng); // and a valid state still restores afterwards
    }
}

// Saving after any restore must write only what the processor really holds.
TEST_F(StateFuzz, SavedStateCarriesNoStaleLevel)
{
    WumpProcessor fresh;
    fresh.prepareToPlay(sampleRate, 512);
    const auto blob =
        wrap("<STATE partSeconds=\"3\" partSeconds=\"7\" partLevelDb=\"-30\" partLevelDb=\"-50\">"
             "<PARAM id=\"wump\" value=\"20\"/></STATE>");
    fresh.setStateInformation(blob.getData(), (int) blob.getSize());

    // Nothing processed yet, so nothing learned: the saved state must hold the knob alone.
    juce::MemoryBlock saved;
    fresh.getStateInformation(saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_FALSE(xml->hasAttribute("partSeconds"));
    EXPECT_FALSE(xml->hasAttribute("partLevelDb"));
    EXPECT_FALSE(fresh.apvts.state.hasProperty("partSeconds"));
    EXPECT_FALSE(fresh.apvts.state.hasProperty("partLevelDb"));
}

// Restores arrive on the message thread while the audio thread runs: each installed level must be
// one whole restored pair, never the level of one restore with the seconds of another.
TEST(StateRestoreWhileProcessing, InstallsWholePairsOnly)
{
    WumpProcessor p;
    p.prepareToPlay(sampleRate, 64);
    const ValidState states[] = {{20.0f, -30.0, 2.0}, {80.0f, -50.0, 8.0}};
    const juce::MemoryBlock blobs[] = {states[0].blob(), states[1].blob()};

    std::atomic<bool> running{true};
    std::atomic<int> torn{0}, installs{0};
    const double initialLevel = p.getCompressor().getPartLevelDb();
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, 16);
            juce::MidiBuffer midi;
            double lastLevel = initialLevel;
            while (running.load())
            {
                block.clear();
                p.processBlock(block, midi);
                const double level = p.getCompressor().getPartLevelDb();
                const double seconds = p.getCompressor().getPartSeconds();
                if (level == lastLevel)
                    continue;
                lastLevel = level;
                installs.fetch_add(1);
                const bool whole = (level == -30.0 && seconds == 2.0) || (level == -50.0 && seconds == 8.0);
                if (!whole)
                    torn.fetch_add(1);
            }
        });
    for (int i = 0; i < 20000; ++i)
        p.setStateInformation(blobs[i % 2].getData(), (int) blobs[i % 2].getSize());
    running.store(false);
    audio.join();

    EXPECT_GT(installs.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

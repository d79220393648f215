/*
 * Has HostDescription::describe turn a processor into the data a host registers, and compares that
 * data with values written out by hand, so that a changed id, name or flag shows up here. Two
 * small subclasses override one method each to reach cases the real processor does not offer:
 * repeated names and every stem format. The last test takes the ids from the same description and
 * looks for them in the page table's XML. Each test builds its own processor, so the tests share
 * no state and can run in any order.
 */
#include "plugin/WumpProcessor.h"
#include "host/HostDescription.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Spelled out here rather than through the class under test.
constexpr uint32_t code(char a, char b, char c, char d)
{
    // The inner casts to uint8_t stop a negative char from filling the higher bytes with ones when
    // it is widened. code('j', 'c', 'b', 'b') gives 0x6a636262.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint8_t(d);
}

// The inverse of code(): 0x57756d70 becomes "Wump". The page table holds its ids as text, so
// numbers are turned into text before they are compared.
juce::String codeText(uint32_t value)
{
    juce::String s;
    // The shift takes the values 24, 16, 8 and 0 and ends the loop at -8, so it has to be signed.
    for (int shift = 24; shift >= 0; shift -= 8)
        s << juce::String::charToString((juce::juce_wchar)((value >> shift) & 0xff));
    return s;
}

// Offers the plug-in's own name again and "Wmp" twice, so both kinds of duplicate are there to be
// dropped.
struct Named : WumpProcessor
{
    juce::StringArray getAlternateDisplayNames() const override { return {"Wump", "Wmp", "W", "Wmp"}; }
};

// A processor that would take any layout with as many outputs as inputs, to see every stem format.
struct Surround : WumpProcessor
{
    bool isBusesLayoutSupported(const BusesLayout& l) const override
    {
        // Two disabled sets compare equal, so without this first condition a layout with no
        // channels at all would pass as supported.
        return !l.getMainOutputChannelSet().isDisabled() &&
               l.getMainInputChannelSet() == l.getMainOutputChannelSet();
    }
};
} // namespace

TEST(HostDescription, RegistersTheIdentityOfTheBuild)
{
    WumpProcessor processor;
    const auto d = HostDescription::describe(processor);

    EXPECT_EQ(d.names, juce::StringArray("Wump"));
    EXPECT_EQ(d.category, 2u); // Dynamics
    EXPECT_EQ(d.pageTableFile, "WumpPageTables.xml");
    EXPECT_EQ(d.numMeters, 0);
    EXPECT_EQ(d.manufacturerName, "Mallow Audio");
    EXPECT_EQ(
        d.packageNames,
        juce::StringArray("A room-mic and overheads compressor on one knob: a 1970s British FET compressor, "
                          "modded.",
                          "Wump"));
    // The same number in both notations: 0x103 is 1 * 256 + 3 = 259.
    EXPECT_EQ(d.packageVersion, 0x103u);
    EXPECT_EQ(d.packageVersion, 259u);

    // The effect identifier is the maker's web domain reversed, then the product in lower case.
    const auto host = juce::URL(JucePlugin_ManufacturerWebsite).getDomain();
    juce::StringArray parts;
    parts.addTokens(host, ".", {});
    juce::StringArray reversed;
    // The decrement sits in the condition, so three parts are visited as 2, 1, 0. A host of
    // "example.com" becomes "com.example", and the identifier "com.example.wump".
    for (int i = parts.size(); --i >= 0;)
        reversed.add(parts[i]);
    EXPECT_EQ(d.effectIdentifier, reversed.joinIntoString(".") + ".wump");
    // Reads as "if the host ends with example.com, the identifier starts with com.example."; for
    // another host the second half is true and the line checks nothing.
    EXPECT_TRUE(d.effectIdentifier.startsWith("com.example.") || !host.endsWith("example.com"));
}

TEST(HostDescription, AlternateNamesFollowThePluginNameWithoutDuplicates)
{
    Named processor;
    // StringArray compares in order, so this also requires that the first of two equal names is
    // the one kept.
    EXPECT_EQ(HostDescription::describe(processor).names, juce::StringArray("Wump", "Wmp", "W"));
}

TEST(HostDescription, FourCharacterCodesPutTheFirstCharacterInTheTopByte)
{
    EXPECT_EQ(HostDescription::fourCharCode("Malo"), 0x4d616c6fu);
    EXPECT_EQ(HostDescription::fourCharCode("Wump"), 0x57756d70u);
    // A short code fills from the top byte and leaves zeros below: 'a' is 0x61, 'b' is 0x62, and
    // the two low bytes stay 0.
    EXPECT_EQ(HostDescription::fourCharCode("ab"), 0x61620000u);
    EXPECT_EQ(HostDescription::fourCharCode(""), 0u);
}

TEST(HostDescription, ListsExactlyMonoAndStereoEachWithItsOwnIds)
{
    WumpProcessor processor;
    // A copy taken before the call, to show that describing a processor leaves it in the layout it
    // had.
    const auto layoutBefore = processor.getBusesLayout();
    const auto d = HostDescription::describe(processor);
    EXPECT_TRUE(processor.getBusesLayout() == layoutBefore);

    // Fatal on purpose, since the next lines index both entries.
    ASSERT_EQ(d.components.size(), 2u);
    const auto& mono = d.components[0];
    const auto& stereo = d.components[1];
    EXPECT_STREQ(mono.input.name, "Mono");
    EXPECT_STREQ(mono.output.name, "Mono");
    EXPECT_EQ(mono.input.channels, juce::AudioChannelSet::mono());
    EXPECT_STREQ(stereo.input.name, "Stereo");
    EXPECT_STREQ(stereo.output.name, "Stereo");
    EXPECT_EQ(stereo.output.channels, juce::AudioChannelSet::stereo());

    // JUCE's default ids: 'jcaa' / 'jyaa' plus one byte per direction for the format's index.
    EXPECT_EQ(uint32_t(mono.nativeId), code('j', 'c', 'b', 'b'));
    // Mono ends in 'b', one past 'a', and stereo in 'c', two past. The letter is doubled because
    // input and output have the same format.
    EXPECT_EQ(uint32_t(mono.audioSuiteId), code('j', 'y', 'b', 'b'));
    EXPECT_EQ(uint32_t(stereo.nativeId), code('j', 'c', 'c', 'c'));
    EXPECT_EQ(uint32_t(stereo.audioSuiteId), code('j', 'y', 'c', 'c'));
    const std::set<int32_t> ids{mono.nativeId, mono.audioSuiteId, stereo.nativeId, stereo.audioSuiteId};
    // A set drops repeats, so a size of 4 means that no two of the four ids are equal.
    EXPECT_EQ(ids.size(), 4u);

    for (const auto& c : d.components)
    {
        SCOPED_TRACE(c.input.name);
        EXPECT_TRUE(c.audioIn && c.audioOut && c.bufferLength);
        EXPECT_EQ(c.manufacturerId, code('M', 'a', 'l', 'o'));
        EXPECT_EQ(c.productId, code('W', 'u', 'm', 'p'));
        EXPECT_TRUE(c.canBypass);
        EXPECT_TRUE(c.clientEditor);
        EXPECT_TRUE(c.offersAudioSuite);
        EXPECT_TRUE(c.multiMono);
        EXPECT_TRUE(c.observesTransport);
        EXPECT_TRUE(c.midiNodes.isEmpty());
        EXPECT_EQ(c.numMeters, 0);
        EXPECT_FALSE(c.sideChainInput);
        EXPECT_TRUE(c.auxOutputStems.isEmpty());
    }

    // No MIDI node is registered because the processor has no use for MIDI.
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
}

TEST(HostDescription, EveryStemFormatIsADistinctChannelSetWithItsOwnId)
{
    const auto& formats = HostDescription::stemFormats();
    ASSERT_EQ(formats.size(), 18u);

    Surround processor;
    const auto d = HostDescription::describe(processor);
    // Surround accepts every format, so there is one component per format in the same order; the
    // loop relies on that when it uses one index for both lists.
    ASSERT_EQ(d.components.size(), formats.size());

    std::set<int32_t> ids;
    for (size_t i = 0; i < formats.size(); ++i)
    {
        SCOPED_TRACE(formats[i].name);
        EXPECT_FALSE(formats[i].channels.isDisabled());
        EXPECT_EQ(d.components[i].input.channels, formats[i].channels);
        ids.insert(d.components[i].nativeId);
        ids.insert(d.components[i].audioSuiteId);
    }
    // Each format contributes two ids, so 18 formats must leave 36 different ones.
    EXPECT_EQ(ids.size(), 2 * formats.size());
    // Entries 9 and 11 are both seven-channel sets, so a check of channel counts would miss them
    // being swapped.
    EXPECT_EQ(formats[9].channels, juce::AudioChannelSet::create7point0SDDS());
    EXPECT_EQ(formats[11].channels, juce::AudioChannelSet::create7point0());
    EXPECT_EQ(formats[17].channels.size(), 16);
}

// The page table must name the configurations and the parameter the plug-in actually registers,
// or the host ignores it.
TEST(HostDescription, PageTableMatchesTheRegistration)
{
    const juce::File file(WUMP_PAGE_TABLE_PATH);
    EXPECT_EQ(file.getFileName(), JucePlugin_AAXPageTableFile);
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PageTables"));

    WumpProcessor processor;
    const auto d = HostDescription::describe(processor);

    juce::StringArray describedIds, listedIds;
    for (const auto& c : d.components)
        describedIds.add(codeText(uint32_t(c.nativeId)));

    auto* layouts = xml->getChildByName("PageTableLayouts");
    ASSERT_NE(layouts, nullptr);
    for (auto* plugin : layouts->getChildWithTagNameIterator("Plugin"))
    {
        EXPECT_EQ(plugin->getStringAttribute("manufacturer"), codeText(d.components[0].manufacturerId));
        EXPECT_EQ(plugin->getStringAttribute("product"), codeText(d.components[0].productId));
        listedIds.add(plugin->getStringAttribute("plugInID"));
        EXPECT_EQ(plugin->getChildElementAllSubText("Layout", {}), "Wump");
    }
    // The comparison includes order and length: an entry that is missing, extra or out of place in
    // the table fails.
    EXPECT_EQ(listedIds, describedIds);

    juce::StringArray pageIds;
    int pages = 0;
    auto* layout = xml->getChildByName("Layouts")->getChildByName("PageTableLayout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getChildElementAllSubText("Desc", {}), "Wump");
    for (auto* table : layout->getChildWithTagNameIterator("PageTable"))
        for (auto* page : table->getChildWithTagNameIterator("Page"))
        {
            ++pages;
            for (auto* id : page->getChildWithTagNameIterator("ID"))
                pageIds.add(id->getAllSubText().trim());
        }
    // Counted over all tables together, so a second table with a page of its own fails as well.
    EXPECT_EQ(pages, 1);

    juce::StringArray parameterIds;
    // A parameter without a string id casts to null and is left out of the comparison.
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
            parameterIds.add(withId->paramID);
    EXPECT_EQ(pageIds, parameterIds);
}

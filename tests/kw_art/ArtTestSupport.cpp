/*
 * Supplies the fake resource tables, test images and pixel comparisons the art tests rest on. A
 * table owns its entries and registers each under the address of its name, because the lookup is a
 * plain function that gets only a name and has to find the table through a registry shared by the
 * process. One mutex guards that registry, so lookups may come from several threads, while filling
 * a table is left to one thread. The image helpers are independent of the tables, apart from the
 * PNG encoding used to fill them.
 */
#include "tests/kw_art/ArtTestSupport.h"

#include <map>
#include <mutex>

namespace kwart
{
struct ArtTable::Entry
{
    std::string name;
    juce::MemoryBlock bytes;
    // False for a resource that is listed by name but whose lookup returns null.
    bool present = true;
    ArtTable* owner = nullptr;
};

namespace
{
struct Registry
{
    std::mutex lock;
    // Keyed by address, not by text, so two entries of the same name, in one table or in two, stay
    // distinct.
    std::map<const char*, ArtTable::Entry*> byName;
    std::map<const ArtTable*, int> lookups;
};

Registry& registry()
{
    // First used inside an ArtTable constructor, so it is complete before any static table is and
    // is destroyed after them; their destructors can still reach it.
    static Registry r;
    return r;
}
} // namespace

ArtTable::ArtTable()
{
    std::lock_guard<std::mutex> hold(registry().lock);
    registry().lookups[this] = 0;
}

ArtTable::~ArtTable()
{
    std::lock_guard<std::mutex> hold(registry().lock);
    // Done before the entries are destroyed, while the name addresses are still valid as keys.
    for (auto& e : entries)
        registry().byName.erase(e->name.c_str());
    registry().lookups.erase(this);
}

// Registers a resource and lists it after those already there. The entry sits on the heap, so the
// address of its name holds while the vector grows; the name must not change afterwards. The list
// of names is rebuilt and may move, so source() has to be called again after an addition.
ArtTable& ArtTable::add(const std::string& resourceName, const juce::MemoryBlock& bytes)
{
    auto entry = std::make_unique<Entry>();
    entry->name = resourceName;
    // JUCE copies an empty block with memcpy from null, which is undefined.
    if (bytes.getSize() > 0)
        entry->bytes = bytes;
    entry->owner = this;
    {
        std::lock_guard<std::mutex> hold(registry().lock);
        registry().byName[entry->name.c_str()] = entry.get();
    }
    entries.push_back(std::move(entry));
    names.clear();
    for (auto& e : entries)
        names.push_back(e->name.c_str());
    return *this;
}

ArtTable& ArtTable::png(const std::string& resourceName, const juce::Image& image)
{
    return add(resourceName, pngBytes(image));
}

ArtTable& ArtTable::text(const std::string& resourceName, const std::string& bytes)
{
    return add(resourceName, juce::MemoryBlock(bytes.data(), bytes.size()));
}

ArtTable& ArtTable::missing(const std::string& resourceName)
{
    add(resourceName, {});
    // Relies on add() having put the new entry last.
    entries.back()->present = false;
    return *this;
}

namespace
{
const char* lookupResource(const char* name, int& numBytes);
}

// Refreshes and returns the table's one source object. It points into the list of names, so it is
// good until the next addition or the end of the table.
const kw::ArtSource& ArtTable::source()
{
    artSource.names = names.data();
    artSource.count = (int) names.size();
    artSource.getResource = lookupResource;
    return artSource;
}

int ArtTable::lookups() const
{
    std::lock_guard<std::mutex> hold(registry().lock);
    return registry().lookups[this];
}

namespace
{
const char* lookupResource(const char* name, int& numBytes)
{
    // Set first, so the paths that return null report a size of zero too.
    numBytes = 0;
    std::lock_guard<std::mutex> hold(registry().lock);
    const auto found = registry().byName.find(name);
    if (found == registry().byName.end())
        return nullptr;

    auto* entry = found->second;
    // Counted before the presence check, so asking for a missing resource counts as well; an
    // unregistered name does not.
    ++registry().lookups[entry->owner];
    if (!entry->present)
        return nullptr;

    numBytes = (int) entry->bytes.getSize();
    // Points into the entry itself, so the bytes last as long as the table and not just while the
    // lock is held.
    return static_cast<const char*>(entry->bytes.getData());
}
} // namespace

juce::MemoryBlock pngBytes(const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    juce::PNGImageFormat().writeImageToStream(image, out);
    // Trims the block to what was written; the stream reserves more than it uses, and the block is
    // returned while the stream still exists.
    out.flush();
    return block;
}

juce::Image solid(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// Frames side by side from the left, with any extra columns left white at the right: three frames
// of 33 and one extra column make a width of 100.
juce::Image strip(int frameWidth, int height, const std::vector<juce::Colour>& colours, int extraColumns)
{
    const int width = frameWidth * (int) colours.size() + extraColumns;
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), juce::Colours::white);
    for (size_t i = 0; i < colours.size(); ++i)
        image.clear({(int) i * frameWidth, 0, frameWidth, height}, colours[i]);
    return image;
}

juce::Image canvas(int width, int height, juce::Colour background)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), background);
    return image;
}

// The largest difference in any one channel, alpha included: opaque red against opaque blue is
// 255, not the sum of 510.
int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha()));
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return distance(a, b) <= tolerance;
}

bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// An image without pixels passes for any colour.
bool allPixels(const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != colour)
                return false;
    return true;
}

// The smallest rectangle around the pixels that differ from the background by more than 40 in some
// channel, so faint softened edges are left out. Ink from 25 to 74 on both axes gives (25, 25, 50,
// 50); no ink gives an empty rectangle.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Colour background)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (distance(image.getPixelAt(x, y), background) > 40)
            {
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                bounds = any ? bounds.getUnion(pixel) : pixel;
                any = true;
            }
    return bounds;
}
} // namespace kwart

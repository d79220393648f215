/*
 * Builds the common frame of a plug-in editor and keeps its geometry, art scale and painting in
 * agreement. The constructor fills the art set and lends its address to the look-and-feel and the
 * badge; initialiseSize() then picks a first size, and the size change runs resized(). That
 * updates the art scale, places the badge and hands the content area to the subclass through
 * layoutFace(). Layout and painting both start from faceArea(), the centred rectangle with the
 * design's proportions, so controls line up with the panel or header drawn beneath them. The about
 * panel is built on first use and then kept.
 */
#include "kw/editor/EditorBase.h"

#include "kw/art/ArtLayer.h"
#include "kw/art/ArtStore.h"
#include "kw/art/Rounding.h"
#include "kw/editor/FrameworkDisplay.h"
#include "kw/editor/XErrorFilter.h"
#include "kw/look/Fonts.h"
#include "kw/look/Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kw
{
namespace
{
juce::Colour colour(juce::uint32 argb)
{
    return juce::Colour(argb);
}

// v × k to the nearest integer, halves to even.
int scaled(double v, float k)
{
    return roundHalfEven(v * static_cast<double>(k));
}

// A source without a store yields an empty set. The constructor calls this from its initialiser
// list, which works because cache is declared, and so initialised, before art.
ArtSet filledArt(ArtStoreCache& cache, const ArtSource& source)
{
    ArtSet set;

    if (auto* store = cache.storeFor(source))
        set.fill(*store);

    return set;
}

// The header of a face without panel art, and its padding, in design pixels.
constexpr double headerHeight = 30.0;
constexpr double headerPad = 12.0;
constexpr int maxEditorSide = 6000;
} // namespace

//==============================================================================
EditorBase::LogoBadge::LogoBadge() : juce::Button(JucePlugin_Manufacturer) {}

void EditorBase::LogoBadge::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (art == nullptr)
        return;

    auto* image = art->layer("logo");

    if (image == nullptr)
        return;

    auto r = getLocalBounds().toFloat();

    // Pressed: shrink by 4 % of the width on every side, so the badge keeps its shape.
    if (down)
        r = r.reduced(0.04f * r.getWidth());

    if (!r.isEmpty())
        image->draw(g, r, art->densityFor(g), juce::RectanglePlacement::stretchToFit);

    // The hover sheen is left out while pressed, when the shrunken badge is the feedback.
    if (highlighted && !down)
    {
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.fillEllipse(r);
    }

    if (hasKeyboardFocus(false))
    {
        g.setColour(colour(palette::accent));
        // The inset of 1 exceeds half the 1.5 stroke, so the focus ring stays within the badge.
        g.drawEllipse(r.reduced(1.0f), 1.5f);
    }
}

//==============================================================================
EditorBase::AboutPanel::AboutPanel(const juce::String& pluginName)
{
    setOpaque(true);
    setLookAndFeel(&lookAndFeel);

    title.setText(pluginName, juce::dontSendNotification);
    title.setFont(boldFont(26.0f));
    title.setColour(juce::Label::textColourId, colour(palette::ink));

    version.setText(juce::String("Version ") + JucePlugin_VersionString, juce::dontSendNotification);
    version.setFont(plainFont(13.0f));
    version.setColour(juce::Label::textColourId, colour(palette::dimInk));

    note.setText("Turn it up and the room hits back.", juce::dontSendNotification);
    note.setFont(plainFont(13.0f));
    note.setColour(juce::Label::textColourId, colour(palette::ink));

    for (auto* label : {&title, &version, &note})
    {
        label->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(*label);
    }

    const auto host = websiteHost();
    website.setButtonText(host);
    // The button shows just the host name; the title gives screen readers the action as well.
    website.setTitle("Open " + host);
    website.onClick = [] { websiteAddress().launchInDefaultBrowser(); };

    close.setButtonText("Close");
    // Hiding rather than deleting keeps the button alive during its own callback, and lets
    // showAbout() bring the same panel back.
    close.onClick = [this] { setVisible(false); };

    addAndMakeVisible(website);
    addAndMakeVisible(close);
}

EditorBase::AboutPanel::~AboutPanel()
{
    // The look-and-feel is a member and is destroyed before the Component base that refers to it,
    // so it is detached first.
    setLookAndFeel(nullptr);
}

juce::String EditorBase::AboutPanel::websiteHost()
{
    return juce::URL(JucePlugin_ManufacturerWebsite).getDomain();
}

juce::URL EditorBase::AboutPanel::websiteAddress()
{
    return juce::URL("https://" + websiteHost() + "/");
}

void EditorBase::AboutPanel::resized()
{
    const auto b = getLocalBounds();
    // The column is 300 wide, or leaves 12 at either side in a narrower panel. In 800 by 600 it
    // starts at x 250 and y 217.
    const int cw = std::min(300, b.getWidth() - 24);
    const int left = b.getX() + (b.getWidth() - cw) / 2;
    // 166 is the height of the whole stack: the last row starts at 138 and is 28 high. Changing a
    // row means changing this sum too.
    const int top = b.getY() + (b.getHeight() - 166) / 2;

    title.setBounds(left, top, cw, 38);
    version.setBounds(left, top + 38, cw, 28);
    note.setBounds(left, top + 66, cw, 28);
    website.setBounds(left, top + 106, cw, 28);
    close.setBounds(left, top + 138, cw, 28);
}

void EditorBase::AboutPanel::paint(juce::Graphics& g)
{
    // The panel is declared opaque, so it must cover its whole area itself.
    g.fillAll(colour(palette::background));
    g.setColour(colour(palette::accentDeep));
    g.fillRect(0, 0, getWidth(), std::min(3, getHeight()));
}

//==============================================================================
EditorBase::EditorBase(juce::AudioProcessor& processorToEdit, const ArtSource& source, int width, int height)
    : juce::AudioProcessorEditor(processorToEdit), cache(ArtStoreCache::shared()),
      art(filledArt(*cache, source)), designWidth(width), designHeight(height)
{
    // These pointers refer to a member of this editor, so they hold for as long as the editor
    // does.
    lookAndFeel.art = &art;
    setLookAndFeel(&lookAndFeel);
    logo.art = &art;

    logo.setTitle(JucePlugin_Manufacturer);
    logo.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    logo.onClick = [this] { showAbout(); };
    // Added hidden; resized() shows it once it has found a logo layer.
    addChildComponent(logo);

    setOpaque(true);
}

EditorBase::~EditorBase()
{
    // lookAndFeel is declared after the badge and the about panel and is therefore destroyed
    // before them, so the editor lets go of it here.
    setLookAndFeel(nullptr);
}

void EditorBase::visibilityChanged() {}

void EditorBase::parentHierarchyChanged()
{
    // On the desktop now, in a window of the host's: the framework's connection is open.
    if (getPeer() != nullptr)
        XErrorFilter::install(FrameworkDisplay::x11());
}

void EditorBase::timerCallback()
{
    stopTimer();
}

// Places nothing by default; resized() calls the override with the area left for controls.
void EditorBase::layoutFace(juce::Rectangle<int>) {}

//==============================================================================
double EditorBase::firstZoom(const std::vector<juce::Rectangle<int>>& userAreas, int width,
                             int height) noexcept
{
    // Guards the divisions below against a design without a size.
    if (width <= 0 || height <= 0)
        return 1.0;

    // Width and height are minimised separately and may come from different displays: 1920 by 1040
    // and 1280 by 1400 give 1280 by 1040. This also makes the order of the areas irrelevant.
    int smallestWidth = std::numeric_limits<int>::max();
    int smallestHeight = std::numeric_limits<int>::max();
    bool any = false;

    for (const auto& area : userAreas)
    {
        // Empty areas are skipped, since one of them would pull the minimum to zero.
        if (area.getWidth() > 0 && area.getHeight() > 0)
        {
            smallestWidth = std::min(smallestWidth, area.getWidth());
            smallestHeight = std::min(smallestHeight, area.getHeight());
            any = true;
        }
    }

    if (!any)
        return 1.5;

    // The face may take 70 % of the height and 90 % of the width, within 1 to 1.5. A design of 800
    // by 500 on 1920 by 1040 gives min(1.456, 2.16), so 1.456. The floor of 1 matches the smallest
    // size set in initialiseSize(), even when the display is too small for these shares.
    const double zoom = std::min(0.7 * smallestHeight / height, 0.9 * smallestWidth / width);
    return std::max(std::min(zoom, 1.5), 1.0);
}

void EditorBase::initialiseSize()
{
    setResizable(true, true);
    setResizeLimits(designWidth, designHeight, maxEditorSide, maxEditorSide);

    std::vector<juce::Rectangle<int>> userAreas;

    if (designWidth > 0 && designHeight > 0)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();

        // With no display at all (the headless LV2 manifest step) there is no
        // window system to ask where the pointer is.
        if (!displays.displays.isEmpty())
        {
            if (auto* primary = displays.getPrimaryDisplay())
                userAreas.push_back(primary->userArea);

            // This is often the primary display again; a duplicate does not change the minima in
            // firstZoom().
            if (auto* underMouse = displays.getDisplayForPoint(juce::Desktop::getMousePosition()))
                userAreas.push_back(underMouse->userArea);
        }
    }

    // Asking for the displays opened the framework's X connection, if there is one: filtered
    // before the first window is made on it.
    XErrorFilter::install(FrameworkDisplay::x11());

    const double zoom = firstZoom(userAreas, designWidth, designHeight);
    // Resizing calls resized(), and through it the subclass's layoutFace(), before this returns,
    // so the controls must already exist.
    setSize(roundHalfEven(designWidth * zoom), roundHalfEven(designHeight * zoom));
}

//==============================================================================
juce::Rectangle<int> EditorBase::faceArea() const
{
    const auto b = getLocalBounds();

    if (designWidth <= 0 || designHeight <= 0)
        return b;

    // The tighter direction decides the scale and the other gets margins: a design of 800 by 500
    // in a window of 1000 by 500 has scale 1 and starts at x 100.
    const double s = std::min(static_cast<double>(b.getWidth()) / designWidth,
                              static_cast<double>(b.getHeight()) / designHeight);
    const int w = roundHalfEven(s * designWidth);
    const int h = roundHalfEven(s * designHeight);
    return {b.getX() + b.getWidth() / 2 - w / 2, b.getY() + b.getHeight() / 2 - h / 2, w, h};
}

float EditorBase::faceScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Taken from the rounded face width, so that placed parts follow the face as it is drawn and
    // not the unrounded scale.
    return static_cast<float>(faceArea().getWidth()) / static_cast<float>(designWidth);
}

juce::Rectangle<int> EditorBase::faceRect(const juce::String& name, juce::Rectangle<float> fallback) const
{
    // Document rectangles are in design pixels relative to the face. With the face at x 100 and a
    // scale of 1.5, a rectangle at x 40 and 60 wide lands at 160 and is 90 wide.
    const auto a = faceArea();
    const float k = faceScale();
    const auto r = art.documents.rect(name, fallback);
    return {a.getX() + scaled(r.getX(), k), a.getY() + scaled(r.getY(), k), scaled(r.getWidth(), k),
            scaled(r.getHeight(), k)};
}

juce::Rectangle<int> EditorBase::contentArea() const
{
    // Panel art or a named rectangle decides the area. The fallback leaves 30 above and 12 on the
    // other sides.
    if (art.panel != nullptr || art.documents.hasRect("content"))
        return faceRect("content", {12.0f, 30.0f, static_cast<float>(designWidth - 24),
                                    static_cast<float>(designHeight - 42)});

    const auto a = faceArea();
    const float k = faceScale();
    const int header = scaled(headerHeight, k);
    const int pad = scaled(headerPad, k);
    // Below the drawn header, padded on all sides: a face of 800 by 500 at scale 1 gives x 12, y
    // 42, 776 by 446. The clamps keep a tiny face from producing negative sizes.
    return {a.getX() + pad, a.getY() + header + pad, std::max(0, a.getWidth() - 2 * pad),
            std::max(0, std::max(0, a.getHeight() - header) - 2 * pad)};
}

juce::Rectangle<int> EditorBase::logoArea() const
{
    // A logo rectangle counts only together with panel art; without a panel the badge belongs in
    // the drawn header.
    if (art.panel != nullptr && art.documents.hasRect("logo"))
        return faceRect("logo", {});

    // A 24-pixel badge inside the header, 12 design pixels from the right edge.
    const auto a = faceArea();
    const float k = faceScale();
    // The 36 is the badge's 24 plus the margin of 12, and a top of 3 centres it in the header's
    // 30.
    return {a.getX() + scaled(designWidth - 36, k), a.getY() + scaled(3.0, k), scaled(24.0, k),
            scaled(24.0, k)};
}

//==============================================================================
void EditorBase::resized()
{
    // Set before any layout, so that layoutFace() sees the art at its new scale.
    art.scale = faceScale();

    if (about != nullptr)
        about->setBounds(getLocalBounds());

    // The badge's visibility also matters to paint(), which ends the version text short of it.
    if (art.layer("logo") != nullptr)
    {
        logo.setBounds(logoArea());
        logo.setVisible(true);
    }
    else
    {
        logo.setVisible(false);
    }

    layoutFace(contentArea());
}

void EditorBase::paint(juce::Graphics& g)
{
    g.fillAll(colour(palette::background));

    const auto face = faceArea().toFloat();

    if (art.panel != nullptr)
    {
        const float d = art.densityFor(g);
        // The order is the layering: backdrop, panel over it, lettering on top.
        drawBackdrop(g);

        if (face.getWidth() > 0.0f && face.getHeight() > 0.0f)
        {
            art.panel->draw(g, face, d, juce::RectanglePlacement::stretchToFit);

            if (art.lettering != nullptr)
                art.lettering->draw(g, face, d, juce::RectanglePlacement::stretchToFit);
        }
        return;
    }

    const auto a = faceArea();
    const float k = faceScale();
    // Limited to the face's height, so the header cannot run below a very low face.
    const int header = std::max(0, std::min(a.getHeight(), scaled(headerHeight, k)));
    const int pad = scaled(headerPad, k);

    const juce::Rectangle<int> nameBox(a.getX() + pad, a.getY(), std::max(0, a.getWidth() - 2 * pad), header);
    g.setColour(colour(palette::ink));
    g.setFont(boldFont(16.0f * k));
    g.drawText(processor.getName(), nameBox, juce::Justification::centredLeft, true);

    auto versionBox = nameBox;

    // The version ends 6 design pixels left of the badge.
    if (logo.isVisible())
    {
        const int right = logo.getX() - scaled(6.0, k);
        // Moving the left edge along keeps the width at 0 or more when the badge sits far to the
        // left. Normally only the right edge moves: a badge at x 764 at scale 1 ends the box at
        // 758.
        const int left = std::min(versionBox.getX(), right);
        versionBox = {left, versionBox.getY(), right - left, versionBox.getHeight()};
    }

    g.setColour(colour(palette::dimInk));
    g.setFont(plainFont(12.0f * k));
    g.drawText(juce::String("v") + JucePlugin_VersionString, versionBox, juce::Justification::centredRight,
               true);

    g.setColour(colour(palette::edge));
    // The rule spans the version box, so it too stops short of a visible badge.
    g.drawHorizontalLine(a.getY() + header, static_cast<float>(versionBox.getX()),
                         static_cast<float>(versionBox.getRight()));
}

void EditorBase::drawBackdrop(juce::Graphics& g)
{
    auto* layer = art.layer("backdrop");

    if (layer == nullptr)
        return;

    const auto& image = layer->image(art.densityFor(g));

    if (!image.isValid())
        return;

    const auto bounds = getLocalBounds().toFloat();

    {
        // The scope restores the fill before the vignette is drawn.
        juce::Graphics::ScopedSaveState state(g);
        g.setTiledImageFill(image, 0, 0, 1.0f);
        g.fillRect(bounds);
    }

    const auto face = faceArea().toFloat();
    // Half diagonals, the distance from centre to corner, of the face (f) and of the window (g2).
    // In an empty window both are 0 and the test below returns before the division by g2.
    const float f = 0.5f * std::hypot(face.getWidth(), face.getHeight());
    const float g2 = 0.5f * std::hypot(bounds.getWidth(), bounds.getHeight());

    // The face nearly fills the window: no margins worth darkening.
    if (f * 1.02f >= g2)
        return;

    const auto centre = bounds.getCentre();
    juce::ColourGradient vignette(juce::Colours::transparentBlack, centre, juce::Colour(0x4d000000u),
                                  centre.translated(g2, 0.0f), true);
    // Keeps the gradient clear out to the circle through the face's corners and darkens only
    // beyond it. A face of 800 by 500 in a window of 1600 by 500 has half diagonals of about 472
    // and 838, which puts this stop at 0.56. The limits keep it strictly between the two end
    // colours.
    vignette.addColour(juce::jlimit(0.001, 0.999, static_cast<double>(f / g2)),
                       juce::Colours::transparentBlack);

    juce::Graphics::ScopedSaveState state(g);
    g.setGradientFill(vignette);
    g.fillRect(bounds);
}

//==============================================================================
int EditorBase::getControlParameterIndex(juce::Component& component)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return -1;

    // Walks up from the component the host asks about, so a child such as a knob's text box
    // reports the index of the nearest tagged ancestor. The walk ends at the editor, and an
    // untagged chain gives -1.
    for (auto* c = &component; c != nullptr && c != this; c = c->getParentComponent())
    {
        const auto& props = c->getProperties();

        if (props.contains("kwControlParameterIndex"))
            return static_cast<int>(props["kwControlParameterIndex"]);
    }

    return -1;
}

void EditorBase::showAbout()
{
    // Built on first use; later calls show the same panel again.
    if (about == nullptr)
    {
        about = std::make_unique<AboutPanel>(processor.getName());
        addChildComponent(*about);
    }

    about->setBounds(getLocalBounds());
    about->setVisible(true);
    // Raises it above the subclass's controls and takes the keyboard focus.
    about->toFront(true);
}
} // namespace kw

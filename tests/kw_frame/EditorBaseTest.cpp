/*
 * Checks the plug-in editor base class through a test editor: face geometry, first size and
 * limits, parameter lookup, the about panel, the logo badge, painting and the sharing of art. A
 * Face value picks a set of flat-coloured images and layout rectangles, built once and reused, and
 * Fixture makes a processor and an editor of a given size from it. Geometry tests compare
 * rectangles against a 560 x 420 design scaled to the window. Paint tests draw into a canvas of a
 * known colour and sample pixels, so the colour found names the layer that drew it.
 */
#include <gtest/gtest.h>

#include "kw/art/ArtStore.h"
#include "kw/art/Rounding.h"
#include "kw/look/Palette.h"
#include "tests/kw_frame/TestArt.h"
#include "tests/kw_frame/TestEditor.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using kwtest::ArtTable;
using kwtest::pal;
using kwtest::TestEditor;
using kwtest::TestProcessor;

// Each layer has a flat colour of its own, so that a pixel shows which image ended up on top.
const juce::Colour logoColour = juce::Colours::red;
const juce::Colour panelColour = juce::Colour(0xff20a040);
const juce::Colour letteringColour = juce::Colours::yellow;
const juce::Colour backdropColour = juce::Colour::fromRGB(0, 0, 200);

// At 56 x 42 the image is a tenth of the design size, so it stretches over the face without
// distortion. The clear part lets the panel below show through.
juce::Image lettering()
{
    // Top-left quarter opaque, the rest clear.
    juce::Image image(juce::Image::ARGB, 56, 42, true);
    image.clear({0, 0, 28, 21}, letteringColour);
    return image;
}

// Rectangles are x, y, width, height in design units. The "content" one spans the full 560 x 420,
// so after mapping it must equal the face area.
const char* const rects = R"({"layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]}})";

enum class Face
{
    bare,         // no art at all
    plain,        // a logo, no panel, no rectangles
    panel,        // panel, lettering, backdrop and logo, no rectangles
    panelRects,   // panel and logo with "content" and "logo" rectangles
    rectsNoPanel, // rectangles and a logo, no panel
};

// Builds the art for a face on first use and returns the same source afterwards. Editors made from
// the same face therefore share one source, which the lifetime test at the end relies on.
const kw::ArtSource& source(Face face)
{
    static std::map<Face, ArtTable*> tables;
    // Looking up a new face inserts a null pointer, and the reference lets the assignment below
    // fill that map entry directly.
    auto& table = tables[face];

    if (table == nullptr)
    {
        table = &ArtTable::create();
        switch (face)
        {
        case Face::bare:
            table->json("art_json", "{}");
            break;
        case Face::plain:
            table->png("logo1x_png", kwtest::solid(8, 8, logoColour));
            break;
        case Face::panel:
            table->png("panel1x_png", kwtest::solid(56, 42, panelColour))
                .png("lettering1x_png", lettering())
                .png("backdrop1x_png", kwtest::solid(8, 8, backdropColour))
                .png("logo1x_png", kwtest::solid(8, 8, logoColour));
            break;
        case Face::panelRects:
            table->png("panel1x_png", kwtest::solid(56, 42, panelColour))
                .png("logo1x_png", kwtest::solid(8, 8, logoColour))
                .json("art_json", rects);
            break;
        // The content rectangle is deliberately unlike the default one, so a test can tell that it
        // is used even without a panel, while the logo rectangle is not.
        case Face::rectsNoPanel:
            table->png("logo1x_png", kwtest::solid(8, 8, logoColour))
                .json("art_json",
                      R"({"layout": {"content": [20, 40, 100, 50], "logo": [510, 370, 44, 44]}})");
            break;
        }
    }
    return table->source();
}

// Member order matters: the editor is constructed from the processor, so the processor has to be
// declared first, which also makes it the last to be destroyed.
struct Fixture
{
    explicit Fixture(Face face, int w = 560, int h = 420) : editor(processor, source(face))
    {
        editor.setSize(w, h);
    }

    TestProcessor processor;
    TestEditor editor;
};

// Hot pink belongs to none of the layers, so a spot that the editor leaves unpainted fails its
// colour check.
juce::Image paintEditor(TestEditor& editor)
{
    auto image = kwtest::canvas(editor.getWidth(), editor.getHeight(), juce::Colours::hotpink);
    juce::Graphics g(image);
    editor.paint(g); // the frame alone, without the children
    return image;
}

// Right and bottom edges are exclusive, so an empty area counts 0. A tolerance of 0 demands the
// exact colour.
int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += kwtest::distance(image.getPixelAt(x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

// Comparing text instead of rectangles makes a failure print the coordinates.
std::string str(juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}
} // namespace

//==============================================================================
TEST(EditorBaseGeometry, FaceKeepsTheDesignAspectCentred)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> face;
    };
    // The tighter side sets the size. For 1000 x 500 the width is 500 * 560 / 420 = 666.7, so 667,
    // with 166.7 left on each side, so 167. For 1121 x 840 the half pixel left over on each side
    // goes down to 0.
    const Case cases[] = {
        {1000, 500, {167, 0, 667, 500}}, {560, 420, {0, 0, 560, 420}},   {560, 1000, {0, 290, 560, 420}},
        {841, 631, {0, 0, 841, 631}},    {1121, 840, {0, 0, 1120, 840}}, {0, 0, {0, 0, 0, 0}},
    };

    // One editor goes through all the sizes, so each case also checks that nothing is kept from
    // the size before. The last one shrinks it to nothing, where the scale has to be 0.
    Fixture f(Face::plain);
    for (const auto& c : cases)
    {
        f.editor.setSize(c.w, c.h);
        EXPECT_EQ(str(f.editor.faceArea()), str(c.face)) << c.w << " x " << c.h;
        // The scale comes from the rounded width: 667 / 560 = 1.1911, not 500 / 420 = 1.1905.
        EXPECT_FLOAT_EQ(f.editor.faceScale(), static_cast<float>(c.face.getWidth()) / 560.0f);
        EXPECT_FLOAT_EQ(f.editor.getArt().scale, f.editor.faceScale());
    }
}

TEST(EditorBaseGeometry, WideEditorMapsTheLogoRectangle)
{
    // The x position is 510 * 1.1911 = 607.4, plus the face's left edge 167 gives 774. The y
    // position is 370 * 1.1911 = 440.7, so 441, and the side of 44 becomes 52.4, so 52.
    Fixture f(Face::panelRects, 1000, 500);
    // k = 667 / 560; [510, 370, 44, 44] lands on (774, 441, 52, 52).
    EXPECT_EQ(str(f.editor.logoArea()), str({774, 441, 52, 52}));
    EXPECT_TRUE(f.editor.logo.isVisible());
    EXPECT_EQ(str(f.editor.logo.getBounds()), str({774, 441, 52, 52}));
    EXPECT_EQ(str(f.editor.contentArea()), str({167, 0, 667, 500}));
    EXPECT_EQ(str(f.editor.laidOut), str({167, 0, 667, 500}));
    // A name without a layout entry falls back to the rectangle passed in, mapped the same way: x
    // is 167 + 11.9 = 179 and the width is 35.7, so 36.
    EXPECT_EQ(str(f.editor.faceRect("nothing", {10.0f, 20.0f, 30.0f, 40.0f})), str({179, 24, 36, 48}));
}

TEST(EditorBaseGeometry, ContentAndLogoAreasWithAndWithoutPanelAndRectangles)
{
    struct Case
    {
        Face face;
        int w, h;
        juce::Rectangle<int> content, logo;
    };
    // Without a panel, a 30-high header and a padding of 12 are taken off: y is 30 + 12 = 42 and
    // the height 420 - 42 - 12 = 366. With a panel the content starts at 30 instead. The default
    // badge is 24 wide and sits at 560 - 12 - 24 = 524.
    const Case cases[] = {
        {Face::panel, 560, 420, {12, 30, 536, 378}, {524, 3, 24, 24}},
        {Face::plain, 560, 420, {12, 42, 536, 366}, {524, 3, 24, 24}},
        {Face::rectsNoPanel, 560, 420, {20, 40, 100, 50}, {524, 3, 24, 24}},
        {Face::panelRects, 560, 420, {0, 0, 560, 420}, {510, 370, 44, 44}},
        // k = 667 / 560: header [35.7] = 36, pad [14.3] = 14; the badge at [624.1] = 624, [3.6] = 4, [28.6]
        // = 29.
        {Face::plain, 1000, 500, {181, 50, 639, 436}, {791, 4, 29, 29}},
    };

    for (const auto& c : cases)
    {
        Fixture f(c.face, c.w, c.h);
        EXPECT_EQ(str(f.editor.contentArea()), str(c.content)) << static_cast<int>(c.face) << " at " << c.w;
        EXPECT_EQ(str(f.editor.laidOut), str(c.content)) << static_cast<int>(c.face) << " at " << c.w;
        EXPECT_EQ(str(f.editor.logoArea()), str(c.logo)) << static_cast<int>(c.face) << " at " << c.w;
    }
}

TEST(EditorBaseGeometry, LogoIsShownOnlyWhenThereIsLogoArt)
{
    Fixture withLogo(Face::plain);
    EXPECT_TRUE(withLogo.editor.logo.isVisible());
    EXPECT_EQ(str(withLogo.editor.logo.getBounds()), str({524, 3, 24, 24}));

    Fixture without(Face::bare);
    EXPECT_FALSE(without.editor.logo.isVisible());
    // The badge stays a child even when hidden, so code that walks the children finds it with or
    // without art.
    EXPECT_TRUE(without.editor.isParentOf(&without.editor.logo));
}

TEST(EditorBaseGeometry, LayoutFollowsEveryResize)
{
    Fixture f(Face::plain);
    // Construction and the first sizing may already have laid out the editor, so the count is
    // compared with this value and not with zero.
    const int before = f.editor.layouts;
    f.editor.setSize(840, 630);
    EXPECT_EQ(f.editor.layouts, before + 1);
    EXPECT_FLOAT_EQ(f.editor.getArt().scale, 1.5f);
    // At scale 1.5 the padding is 18 and the header 45, so the content starts at y 63 and is 840 -
    // 36 = 804 wide and 630 - 63 - 18 = 549 high.
    EXPECT_EQ(str(f.editor.laidOut), str({18, 63, 804, 549}));
}

//==============================================================================
TEST(EditorBaseSize, FirstZoomFromTheDisplaysUserAreas)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    struct Case
    {
        Areas areas;
        int w, h;
    };
    // The zoom stays between 1 and 1.5. A 1366 x 728 area gives about 1.213, roughly 70 percent of
    // its height over 420, hence 679 x 510. A 500 x 300 area would ask for less than the design
    // size and gets 1, while an empty list gets the upper limit.
    const Case cases[] = {
        {{{0, 0, 1920, 1040}}, 840, 630},
        {{{0, 0, 1366, 728}}, 679, 510},
        {{{0, 0, 500, 300}}, 560, 420},
        {{}, 840, 630},
        {{{0, 0, 0, 1040}, {0, 0, 1920, -5}}, 840, 630},        // none qualifies
        {{{0, 0, 1920, 1040}, {1920, 0, 1366, 728}}, 679, 510}, // the smaller of two
        {{{0, 0, 3000, 728}, {1920, 0, 1366, 3000}}, 679, 510}, // smallest of each side
        {{{0, 0, 0, 0}, {0, 0, 1366, 728}}, 679, 510},          // an empty one is skipped
    };

    for (const auto& c : cases)
    {
        const double zoom = kw::EditorBase::firstZoom(c.areas, 560, 420);
        EXPECT_EQ(kw::roundHalfEven(560 * zoom), c.w) << c.areas.size() << " areas";
        EXPECT_EQ(kw::roundHalfEven(420 * zoom), c.h) << c.areas.size() << " areas";
    }

    // A design side of zero or less yields a zoom of 1, which keeps it from being used as a
    // divisor.
    EXPECT_DOUBLE_EQ(kw::EditorBase::firstZoom({{0, 0, 1920, 1040}}, 0, 420), 1.0);
    EXPECT_DOUBLE_EQ(kw::EditorBase::firstZoom({}, 560, -1), 1.0);
}

TEST(EditorBaseSize, ResizableWithinTheDesignAndTheLimit)
{
    TestProcessor processor;
    TestEditor editor(processor, source(Face::plain));
    // The outcome depends on the display of the machine running the test, so the checks below
    // accept the whole range from zoom 1 to 1.5 instead of one size.
    editor.initialiseSize();

    EXPECT_TRUE(editor.isResizable());
    EXPECT_GE(editor.getWidth(), 560);
    EXPECT_LE(editor.getWidth(), 840);
    // Width and height are rounded separately, so the ratio can be off by up to a pixel.
    EXPECT_NEAR(editor.getWidth() * 420.0 / 560.0, editor.getHeight(), 1.0);

    auto* limits = editor.getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 560);
    EXPECT_EQ(limits->getMinimumHeight(), 420);
    EXPECT_EQ(limits->getMaximumWidth(), 6000);
    EXPECT_EQ(limits->getMaximumHeight(), 6000);

    editor.setBoundsConstrained({0, 0, 100, 100});
    EXPECT_EQ(editor.getWidth(), 560);
    EXPECT_EQ(editor.getHeight(), 420);
    // Each side is limited by itself, giving a square 6000 x 6000. The window is thus not tied to
    // the design's aspect; the face inside it is.
    editor.setBoundsConstrained({0, 0, 9000, 7000});
    EXPECT_EQ(editor.getWidth(), 6000);
    EXPECT_EQ(editor.getHeight(), 6000);
}

//==============================================================================
TEST(EditorBaseParameters, IndexWalksUpToTheEditorInsideAaxOnly)
{
    // JUCE hands this type to processors constructed afterwards, so it must be set before the
    // first one and put back before the second, or both would count as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    TestProcessor aax;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    TestProcessor vst3Like;

    for (auto* processor :
         {static_cast<juce::AudioProcessor*>(&aax), static_cast<juce::AudioProcessor*>(&vst3Like)})
    {
        const bool isAax = processor == &aax;
        TestEditor editor(*processor, source(Face::plain));
        // Were the search to include the editor, "other" and the editor itself would report 7
        // instead of -1.
        editor.getProperties().set("kwControlParameterIndex", 7); // the editor's own is never read

        juce::Component knob, other, orphan;
        juce::Label label;
        knob.getProperties().set("kwControlParameterIndex", 0);
        knob.addAndMakeVisible(label);
        editor.addAndMakeVisible(knob);
        editor.addAndMakeVisible(other);
        // This component has no parent, so the search has to accept its own value and cope with a
        // chain that does not lead to the editor.
        orphan.getProperties().set("kwControlParameterIndex", 3);

        // The label carries no index and takes 0 from the knob that contains it. Outside AAX the
        // same lookup gives -1.
        EXPECT_EQ(editor.getControlParameterIndex(label), isAax ? 0 : -1);
        EXPECT_EQ(editor.getControlParameterIndex(knob), isAax ? 0 : -1);
        EXPECT_EQ(editor.getControlParameterIndex(other), -1);
        EXPECT_EQ(editor.getControlParameterIndex(editor), -1);
        EXPECT_EQ(editor.getControlParameterIndex(orphan), isAax ? 3 : -1);
    }
}

//==============================================================================
TEST(EditorBaseAbout, LogoOpensOnePanelThatCloseHides)
{
    Fixture f(Face::plain);
    // The panel is made on demand, so nothing exists before the first click.
    EXPECT_EQ(f.editor.about, nullptr);

    ASSERT_TRUE(f.editor.logo.onClick != nullptr);
    f.editor.logo.onClick();
    ASSERT_NE(f.editor.about, nullptr);
    auto* panel = f.editor.about.get();
    // Recorded while the panel is open, so that a second click adding another child would show as
    // a changed count.
    const int children = f.editor.getNumChildComponents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(f.editor.isParentOf(panel));
    EXPECT_EQ(str(panel->getBounds()), str(f.editor.getLocalBounds()));

    f.editor.logo.onClick();
    EXPECT_EQ(f.editor.about.get(), panel);
    EXPECT_EQ(f.editor.getNumChildComponents(), children);

    // Closing hides the panel but keeps it as a child, so the same object can be shown again and
    // still follows the resize below while hidden.
    panel->close.onClick();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(f.editor.isParentOf(panel));

    f.editor.setSize(700, 525);
    EXPECT_EQ(str(panel->getBounds()), str({0, 0, 700, 525}));

    f.editor.showAbout();
    EXPECT_EQ(f.editor.about.get(), panel);
    EXPECT_TRUE(panel->isVisible());
    // In front of everything that is not always on top.
    auto* front = f.editor.getChildComponent(f.editor.getNumChildComponents() - 1);
    // JUCE keeps always-on-top children behind all others in the child list, which is the front on
    // screen, so the panel may be last or have just such a component after it.
    EXPECT_TRUE(front == panel || front->isAlwaysOnTop());
}

TEST(EditorBaseAbout, PanelTextsAndLayout)
{
    Fixture f(Face::plain);
    f.editor.showAbout();
    auto& panel = *f.editor.about;

    EXPECT_EQ(panel.title.getText(), "Tester");
    EXPECT_EQ(panel.version.getText(), juce::String("Version ") + JucePlugin_VersionString);
    EXPECT_TRUE(panel.version.getText().matchesWildcard("Version *.*.*", false));
    EXPECT_FALSE(panel.note.getText().isEmpty());
    EXPECT_EQ(panel.close.getButtonText(), "Close");

    // The button shows the bare host name. Its title and the address it stands for are checked
    // against that text, so changing one without the others fails here.
    const auto host = panel.website.getButtonText();
    EXPECT_FALSE(host.isEmpty());
    EXPECT_FALSE(host.containsAnyOf(":/"));
    EXPECT_EQ(panel.website.getTitle(), "Open " + host);
    EXPECT_EQ(kw::EditorBase::AboutPanel::websiteAddress().toString(false), "https://" + host + "/");

    // 560 × 420: a 300-wide column from x 130, its 166-high stack from y 127.
    EXPECT_EQ(str(panel.title.getBounds()), str({130, 127, 300, 38}));
    EXPECT_EQ(str(panel.version.getBounds()), str({130, 165, 300, 28}));
    EXPECT_EQ(str(panel.note.getBounds()), str({130, 193, 300, 28}));
    EXPECT_EQ(str(panel.website.getBounds()), str({130, 233, 300, 28}));
    EXPECT_EQ(str(panel.close.getBounds()), str({130, 265, 300, 28}));

    auto image = kwtest::canvas(560, 420, juce::Colours::hotpink);
    {
        juce::Graphics g(image);
        // Painting the whole component includes its children, which the checks on the title and
        // the close button need.
        panel.paintEntireComponent(g, true);
    }
    for (int y = 0; y < 3; ++y)
        EXPECT_COLOUR(image, 5, y, pal(kw::palette::accentDeep), 0);
    EXPECT_COLOUR(image, 5, 3, pal(kw::palette::background), 0);
    // The buttons are drawn in the library's vector form: a surface fill.
    EXPECT_COLOUR(image, 135, 279, pal(kw::palette::surface), 6);
    EXPECT_GT(countNear(image, panel.title.getBounds(), pal(kw::palette::ink), 40), 20);
}

//==============================================================================
namespace
{
// Sets the button state directly, so no mouse is needed, and paints on a canvas that is black by
// default. Black in the result therefore means the badge drew nothing there.
juce::Image paintBadge(kw::EditorBase::LogoBadge& badge, juce::Button::ButtonState state)
{
    badge.setState(state);
    auto image = kwtest::canvas(badge.getWidth(), badge.getHeight());
    juce::Graphics g(image);
    badge.paintEntireComponent(g, true);
    return image;
}
} // namespace

TEST(EditorBaseLogo, PressedBadgeShrinksByFourPercentOfItsWidth)
{
    Fixture f(Face::plain);
    auto& badge = f.editor.logo;
    // The sides differ on purpose: 4 percent of the width 50 is 2 pixels, while 4 percent of the
    // height 30 would be 1.2. The pressed logo should cover x 2 to 47 and y 2 to 27.
    badge.setBounds(0, 0, 50, 30);

    const auto pressed = paintBadge(badge, juce::Button::buttonDown);
    // 2 pixels on every side, the height's inset taken from the width too.
    EXPECT_COLOUR(pressed, 1, 15, juce::Colours::black, 0);
    EXPECT_COLOUR(pressed, 2, 15, logoColour, 4);
    EXPECT_COLOUR(pressed, 47, 15, logoColour, 4);
    EXPECT_COLOUR(pressed, 48, 15, juce::Colours::black, 0);
    EXPECT_COLOUR(pressed, 25, 1, juce::Colours::black, 0);
    EXPECT_COLOUR(pressed, 25, 2, logoColour, 4);
    EXPECT_COLOUR(pressed, 25, 27, logoColour, 4);
    EXPECT_COLOUR(pressed, 25, 28, juce::Colours::black, 0);

    const auto normal = paintBadge(badge, juce::Button::buttonNormal);
    // The square logo image fills the whole 50 x 30 badge, so it is stretched and not fitted with
    // bars.
    EXPECT_COLOUR(normal, 0, 0, logoColour, 4);
    EXPECT_COLOUR(normal, 49, 29, logoColour, 4);
    EXPECT_COLOUR(normal, 25, 15, logoColour, 0);

    // Hover lightens the badge's ellipse only.
    const auto hover = paintBadge(badge, juce::Button::buttonOver);
    // The corner lies outside the ellipse and keeps the plain logo colour, while the centre gets
    // white at 8 percent over it.
    EXPECT_COLOUR(hover, 0, 0, logoColour, 4);
    EXPECT_COLOUR(hover, 25, 15, logoColour.overlaidWith(juce::Colours::white.withAlpha(0.08f)), 2);
}

TEST(EditorBaseLogo, BadgeWithoutLogoArtDrawsNothing)
{
    Fixture f(Face::bare);
    f.editor.logo.setBounds(0, 0, 20, 20);
    const auto image = paintBadge(f.editor.logo, juce::Button::buttonNormal);
    // All 20 x 20 pixels must still have the canvas colour.
    EXPECT_EQ(countNear(image, image.getBounds(), juce::Colours::black, 0), 400);
}

//==============================================================================
TEST(EditorBasePaint, PlainHeaderNameVersionAndRule)
{
    for (Face face : {Face::plain, Face::bare})
    {
        Fixture f(face);
        const auto image = paintEditor(f.editor);
        const auto background = pal(kw::palette::background);
        const auto edge = pal(kw::palette::edge);
        // The rule ends 6 pixels left of a visible badge (x 524), at the padding otherwise.
        const int ruleEnd = face == Face::plain ? 518 : 548;

        EXPECT_COLOUR(image, 5, 200, background, 0);
        // The rule is one pixel high at y 30 and runs from the padding at x 12 up to, but not
        // including, its end. The checks just outside each edge pin down both its length and its
        // thickness.
        EXPECT_COLOUR(image, 12, 30, edge, 0);
        EXPECT_COLOUR(image, 300, 30, edge, 0);
        EXPECT_COLOUR(image, ruleEnd - 1, 30, edge, 0);
        EXPECT_COLOUR(image, ruleEnd, 30, background, 0);
        EXPECT_COLOUR(image, 11, 30, background, 0);
        EXPECT_COLOUR(image, 300, 31, background, 0);

        // "Tester" in ink at the left of the header, "v…" in dim ink ending at the box's right.
        EXPECT_GT(countNear(image, {12, 0, 120, 30}, pal(kw::palette::ink), 40), 20);
        // No full ink may appear in the right half, which shows that the version is drawn in the
        // dimmer colour and that the name does not stretch that far.
        EXPECT_EQ(countNear(image, {300, 0, 260, 30}, pal(kw::palette::ink), 40), 0);
        EXPECT_GT(countNear(image, {ruleEnd - 50, 0, 50, 30}, pal(kw::palette::dimInk), 30), 5);
        EXPECT_EQ(countNear(image, {ruleEnd, 0, 560 - ruleEnd, 30}, pal(kw::palette::dimInk), 30), 0);
        // From y 32 down each pixel has to be the exact background, so the header leaves no trace
        // in the content area.
        EXPECT_EQ(countNear(image, {0, 32, 560, 388}, background, 0), 560 * 388);
    }
}

TEST(EditorBasePaint, PanelPathDrawsBackdropPanelAndLettering)
{
    Fixture f(Face::panel, 1000, 500); // face (167, 0, 667, 500)
    const auto image = paintEditor(f.editor);

    // The lettering's top-left quarter ends at (500, 250).
    EXPECT_COLOUR(image, 600, 400, panelColour, 0);
    EXPECT_COLOUR(image, 170, 5, letteringColour, 0);
    // This point and the next lie 20 pixels on either side of the lettering's edge at (500, 250),
    // far enough away that smoothing from the scaling cannot blur the result.
    EXPECT_COLOUR(image, 480, 230, letteringColour, 0);
    EXPECT_COLOUR(image, 520, 270, panelColour, 0);
    // No header over a panel.
    EXPECT_COLOUR(image, 300, 30, letteringColour, 0);

    // The margins show the backdrop, clear near the face and darkened towards the corners.
    EXPECT_COLOUR(image, 150, 250, backdropColour, 0);
    EXPECT_COLOUR(image, 850, 250, backdropColour, 0);
    // Black at 0x4d out of 255 covers about 30 percent, which takes the backdrop's blue from 200
    // to about 140. The bounds leave 20 either way for the gradient.
    const int cornerBlue = image.getPixelAt(1, 1).getBlue();
    EXPECT_LT(cornerBlue, 160);
    EXPECT_GT(cornerBlue, 120); // about 0x4d black over the backdrop
    EXPECT_LT(image.getPixelAt(20, 20).getBlue(), image.getPixelAt(100, 100).getBlue());
}

TEST(EditorBasePaint, NoVignetteWhenTheFaceNearlyFillsTheWindow)
{
    // 570 × 420: face 560 × 420, half-diagonals 350 and 354.1, within 2 %.
    Fixture f(Face::panel, 570, 420);
    juce::Image image = kwtest::canvas(570, 420, juce::Colours::hotpink);
    {
        juce::Graphics g(image);
        // Called directly, so the panel does not cover the middle and the whole window can be
        // compared with the plain backdrop colour.
        f.editor.drawBackdrop(g);
    }
    EXPECT_EQ(countNear(image, image.getBounds(), backdropColour, 0), 570 * 420);

    // Without backdrop art nothing is drawn.
    Fixture bare(Face::plain, 570, 420);
    juce::Image untouched = kwtest::canvas(570, 420, juce::Colours::hotpink);
    {
        juce::Graphics g(untouched);
        // This face has a logo but no backdrop image, so the canvas must come through unchanged.
        bare.editor.drawBackdrop(g);
    }
    EXPECT_EQ(countNear(untouched, untouched.getBounds(), juce::Colours::hotpink, 0), 570 * 420);
}

//==============================================================================
TEST(EditorBaseLifetime, EditorsShareOneStoreAndTheLastOneReleasesTheCache)
{
    // A weak pointer observes the cache without keeping it alive, so whether it has expired
    // depends on the editors alone.
    std::weak_ptr<kw::ArtStoreCache> cache;
    {
        TestProcessor processor;
        auto first = std::make_unique<TestEditor>(processor, source(Face::panel));
        auto second = std::make_unique<TestEditor>(processor, source(Face::panel));
        // Both editors use the same source and must receive the same store object, not merely
        // equal art.
        EXPECT_EQ(first->getArt().store, second->getArt().store);
        EXPECT_NE(first->getArt().panel, nullptr);
        cache = first->cache;
        // Leaves the about panel open, so that the editor is also destroyed with that extra child
        // in place.
        first->showAbout();
        first.reset();
        // The second editor is still alive and has to hold the cache by itself; only its own
        // destruction below may release it.
        EXPECT_FALSE(cache.expired());
        second.reset();
    }
    EXPECT_TRUE(cache.expired());
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "kw/art/ArtSet.h"
#include "kw/art/ArtSource.h"
#include "kw/art/ArtStoreCache.h"
#include "kw/look/LookAndFeel.h"

#include <memory>
#include <vector>

namespace kw
{
// The frame every face stands on: the art, the look-and-feel, the face that
// keeps the design's aspect ratio, the header or panel, the logo badge with its
// about panel, and the first window size. Subclasses build their controls and
// place them in layoutFace().
class EditorBase : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // The maker's badge; opens the about panel.
    class LogoBadge : public juce::Button
    {
    public:
        LogoBadge();

        const ArtSet* art = nullptr;

    protected:
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LogoBadge)
    };

    // Name, version, a line about the plug-in, the maker's site and a way back.
    class AboutPanel : public juce::Component
    {
    public:
        explicit AboutPanel(const juce::String& pluginName);
        ~AboutPanel() override;

        void resized() override;
        void paint(juce::Graphics&) override;

        // The maker's site from the build's identity: the host name shown, and
        // the root page opened over https.
        static juce::String websiteHost();
        static juce::URL websiteAddress();

        // Declared first so that it outlives the children drawn with it.
        LookAndFeel lookAndFeel;
        juce::Label title, version, note;
        juce::TextButton website, close;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
    };

    EditorBase(juce::AudioProcessor&, const ArtSource&, int designWidth, int designHeight);
    ~EditorBase() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex(juce::Component&) override;

    // Size limits and first size; call at the end of the subclass's constructor.
    void initialiseSize();

    // The first window's zoom for the user areas of the displays considered
    // (the primary one and the one under the mouse), in any order.
    static double firstZoom(const std::vector<juce::Rectangle<int>>& userAreas, int designWidth,
                            int designHeight) noexcept;

    juce::Rectangle<int> faceArea() const;
    float faceScale() const;
    juce::Rectangle<int> faceRect(const juce::String& name, juce::Rectangle<float> fallback) const;
    juce::Rectangle<int> contentArea() const;
    juce::Rectangle<int> logoArea() const;

    void drawBackdrop(juce::Graphics&);
    void showAbout();

    const ArtSet& getArt() const noexcept { return art; }

protected:
    virtual void layoutFace(juce::Rectangle<int> contentArea);

    std::unique_ptr<AboutPanel> about;
    std::shared_ptr<ArtStoreCache> cache;
    ArtSet art;
    LogoBadge logo;
    LookAndFeel lookAndFeel;
    int designWidth, designHeight;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditorBase)
};
} // namespace kw

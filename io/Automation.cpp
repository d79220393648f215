/*
 * Reads a knob automation file and turns the lane parser's line number and reason into a
 * RenderFailure. load hands the text to parse, which needs no file.
 */
#include "io/Automation.h"

RenderFailure Automation::load(const juce::File& file, Automation& out)
{
    if (!file.existsAsFile())
        return RenderFailure::of(ExitCode::badOption,
                                 "--automation " + file.getFullPathName() + ": no such file");
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return RenderFailure::of(ExitCode::badOption,
                                 "--automation " + file.getFullPathName() + ": cannot read it");
    return parse(stream.readEntireStreamAsString(), file.getFileName(), out);
}

RenderFailure Automation::parse(const juce::String& text, const juce::String& name, Automation& out)
{
    int line = 0;
    std::string why;
    if (out.lane.parse(text.toStdString(), line, why))
        return RenderFailure::none();
    const juce::String where = line > 0 ? name + ":" + juce::String(line) : name;
    return RenderFailure::of(ExitCode::badOption, where + ": " + juce::String::fromUTF8(why.c_str()));
}

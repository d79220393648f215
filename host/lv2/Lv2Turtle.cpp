/*
 * Builds the two Turtle texts of the LV2 bundle from a live WumpProcessor and the constants in
 * Lv2Bundle, and writes them to disk. The manifest names the plug-ins, the editor and the presets
 * and sends the host on to the description, where plugin() writes the ports, groups and preset of
 * one channel layout at a time. The knob's name, range, default, unit and text format are read
 * from the parameter itself, so they follow it whenever the files are written again. Port indices
 * come from the same Lv2Bundle functions that Lv2Plugin::connect uses, which keeps the text and
 * the binary in step.
 */
#include "host/lv2/Lv2Turtle.h"

#include "host/lv2/Lv2Bundle.h"
#include "plugin/WumpProcessor.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
// Each prefix used in the description must be declared here, or the file does not parse. The
// manifest is a document of its own and declares the few it needs itself.
const char* const prefixes = "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

juce::String iri(const juce::String& uri)
{
    return "<" + uri + ">";
}

// The manifest announces the preset under this URI and the description defines it under the same
// one; a host joins the two by it, so both must come from here.
juce::String presetUri(const char* pluginUri)
{
    return juce::String(pluginUri) + "#default";
}

// A decimal that Turtle reads as one: 35 is written "35.0".
juce::String decimal(double value)
{
    // Exponent forms such as "1e-05" are left alone: Turtle reads them as doubles, and a ".0"
    // after the exponent would be a syntax error.
    auto text = juce::String(value);
    return text.containsAnyOf(".eE") ? text : text + ".0";
}

// Returns one bracketed port node without a separator, so the caller writes the " , " before it.
// The symbol and name go in unescaped and must hold no quotes or backslashes.
juce::String audioPort(uint32_t index, bool input, const char* symbol, const char* name,
                       const juce::String& group, const char* designation)
{
    juce::String s;
    s << "[\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
      << "        lv2:index " << (int) index << " ;\n"
      << "        lv2:symbol \"" << symbol << "\" ;\n"
      << "        lv2:name \"" << name << "\" ;\n"
      << "        pg:group " << iri(group) << " ;\n"
      << "        lv2:designation " << designation << " ;\n    ]";
    return s;
}
} // namespace

// The knob pointer leads into the processor's parameters, so the processor must outlive this
// object.
Lv2Turtle::Lv2Turtle(WumpProcessor& p, juce::String binaryFileName, juce::String licenseUri)
    : processor(p), knob(&p.parameters.wump), binary(std::move(binaryFileName)),
      license(std::move(licenseUri))
{
}

juce::String Lv2Turtle::quoted(const juce::String& text)
{
    // Backslashes go first. For a"b the result is a\"b; with the quotes replaced first, the
    // backslash just added would be doubled and the quote would end the string early.
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n") + "\"";
}

juce::String Lv2Turtle::manifest() const
{
    juce::String s = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                     "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                     "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    // The file name is a relative reference, resolved against the manifest's own place, so the
    // bundle can be installed in any directory.
    const juce::String seeAlso = juce::String("    rdfs:seeAlso <") + descriptionFileName + "> .\n\n";
    for (const char* uri : {Lv2Bundle::stereoUri, Lv2Bundle::monoUri})
        s << iri(uri) << "\n    a lv2:Plugin ;\n    lv2:binary <" << binary << "> ;\n" << seeAlso;
    s << iri(Lv2Bundle::uiUri) << "\n    a ui:X11UI ;\n    lv2:binary <" << binary << "> ;\n" << seeAlso;
    for (const char* uri : {Lv2Bundle::stereoUri, Lv2Bundle::monoUri})
        s << iri(presetUri(uri)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << iri(uri)
          << " ;\n    rdfs:label " << quoted(processor.getProgramName(0)) << " ;\n"
          << seeAlso;
    return s;
}

// Finds a printf format that reproduces the parameter's own text, by printing values across the
// range with each candidate and comparing. One mismatch rules a candidate out.
juce::String Lv2Turtle::renderFormat(const juce::RangedAudioParameter& parameter)
{
    // Each format beside the stream settings that print as it does in the C locale.
    struct Candidate
    {
        const char* format;
        bool fixed;
        int digits;
    };
    // The first match wins, so the order counts. Texts "12" and "12.5" both fit %g; if the
    // parameter writes "12.0", %g fails at that value and so does %.0f, and %.1f is taken.
    static constexpr Candidate candidates[] = {
        {"%g", false, 6}, {"%.0f", true, 0}, {"%.1f", true, 1}, {"%.2f", true, 2}, {"%.3f", true, 3}};

    // A range from 0 to 100 in steps of 0.5 gives 200 steps, hence 201 values compared, since the
    // loop takes in both ends. The lower limit of 1 keeps the division by the step count valid,
    // and the upper one bounds the work for very fine intervals.
    const auto& range = parameter.getNormalisableRange();
    // Every step of a stepped range; a continuous one at a thousand points.
    const int steps =
        range.interval > 0.0f
            ? juce::jlimit(1, 100000, juce::roundToInt((range.end - range.start) / range.interval))
            : 1000;
    const auto label = parameter.getLabel();
    for (const auto& c : candidates)
    {
        bool matches = true;
        for (int i = 0; i <= steps && matches; ++i)
        {
            // Snapping removes the rounding error of the interpolation, so the text is compared at
            // values the parameter can really take.
            const float value =
                range.snapToLegalValue(juce::jmap((float) i / (float) steps, range.start, range.end));
            std::ostringstream printed;
            // A stream starts with the global locale, which may print a decimal comma and spoil
            // the comparison.
            printed.imbue(std::locale::classic());
            if (c.fixed)
                printed << std::fixed;
            printed << std::setprecision(c.digits) << (double) value;
            matches = parameter.getText(parameter.convertTo0to1(value), 1024) == juce::String(printed.str());
        }
        if (matches)
            return juce::String(c.format) + (label.isEmpty() ? "" : " " + label);
    }
    // No candidate fits. The empty result makes knobPort() leave out units:render, rather than
    // have hosts show a text that differs from the plug-in's.
    return {};
}

// The symbol is the parameter's ID, and the editor's port notifications and the preset refer to
// the port by it. The step count written below counts values, not gaps: 0 to 100 in steps of 1
// gives 101.
juce::String Lv2Turtle::knobPort() const
{
    const auto& range = knob->getNormalisableRange();
    juce::String s;
    s << "[\n"
         "        a lv2:InputPort , lv2:ControlPort ;\n"
         "        lv2:index "
      << (int) Lv2Bundle::knob
      << " ;\n"
         "        lv2:symbol \""
      << knob->paramID
      << "\" ;\n"
         "        lv2:name "
      << quoted(knob->getName(1024))
      << " ;\n"
         "        lv2:default "
      << decimal(knob->convertFrom0to1(knob->getDefaultValue()))
      << " ;\n"
         "        lv2:minimum "
      << decimal(range.start)
      << " ;\n"
         "        lv2:maximum "
      << decimal(range.end);
    // The knob moves in steps of the range's interval (the framework reports a float parameter as
    // continuous whatever its interval).
    if (range.interval > 0.0f)
        s << " ;\n        pprop:rangeSteps "
          << juce::roundToInt((range.end - range.start) / range.interval) + 1;
    const auto render = renderFormat(*knob);
    if (knob->getLabel().isNotEmpty() || render.isNotEmpty())
    {
        // The unit node is opened only when there is a symbol or a format to put in it, and either
        // can stand alone.
        s << " ;\n        units:unit [\n            a units:Unit";
        if (knob->getLabel().isNotEmpty())
            s << " ;\n            units:symbol " << quoted(knob->getLabel());
        if (render.isNotEmpty())
            s << " ;\n            units:render " << quoted(render);
        s << " ;\n        ]";
    }
    s << " ;\n    ]";
    return s;
}

juce::String Lv2Turtle::plugin(const char* uri, int channels) const
{
    const juce::String base(uri);
    const auto input = base + "#input", output = base + "#output";
    // The code holds one byte per part: 0x010203 is written as minor version 2 and micro version
    // 3. The top byte is not written.
    const int version = JucePlugin_VersionCode;

    // A doap:Project as well: the maintainer and the licence are a project's properties.
    juce::String s;
    s << iri(uri) << "\n"
      << "    a lv2:Plugin , doap:Project , lv2:CompressorPlugin ;\n"
      << "    doap:name " << quoted(processor.getName() + (channels == 1 ? " Mono" : "")) << " ;\n"
      << "    rdfs:comment " << quoted(JucePlugin_Desc) << " ;\n"
      << "    doap:license " << iri(license) << " ;\n"
      << "    doap:maintainer [\n"
      << "        a foaf:Organization ;\n"
      << "        foaf:name " << quoted(JucePlugin_Manufacturer) << " ;\n"
      << "        foaf:homepage " << iri(JucePlugin_ManufacturerWebsite) << " ;\n"
      << "        foaf:mbox " << iri(juce::String("mailto:") + JucePlugin_ManufacturerEmail) << " ;\n"
      << "    ] ;\n"
      << "    lv2:minorVersion " << ((version >> 8) & 0xff) << " ;\n"
      << "    lv2:microVersion " << (version & 0xff) << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
      << "    lv2:extensionData state:interface ;\n"
      << "    opts:supportedOption bufsz:maxBlockLength ;\n"
      << "    ui:ui " << iri(Lv2Bundle::uiUri) << " ;\n"
      << "    pg:mainInput " << iri(input) << " ;\n"
      << "    pg:mainOutput " << iri(output) << " ;\n"
      << "    lv2:port " << knobPort() << " , [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << (int) Lv2Bundle::enabled << " ;\n"
      << "        lv2:symbol \"enabled\" ;\n"
      << "        lv2:name \"Enabled\" ;\n"
      << "        lv2:designation lv2:enabled ;\n"
      << "        lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
      << "        lv2:default 1 ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum 1 ;\n"
      << "    ] , [\n"
      << "        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << (int) Lv2Bundle::latency << " ;\n"
      << "        lv2:symbol \"latency\" ;\n"
      << "        lv2:name \"Latency\" ;\n"
      << "        lv2:designation lv2:latency ;\n"
      << "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , "
         "pprop:notOnGUI ;\n"
      << "        units:unit units:frame ;\n"
      << "    ]";

    // Indices continue after the control ports: mono has its input at 3 and its output at 4,
    // stereo its inputs at 3 and 4 and its outputs at 5 and 6. The channel count given to
    // audioOut() must be this layout's, since the outputs start after all inputs.
    if (channels == 1)
    {
        s << " , " << audioPort(Lv2Bundle::audioIn(0), true, "in", "In", input, "pg:center");
        s << " , " << audioPort(Lv2Bundle::audioOut(0, 1), false, "out", "Out", output, "pg:center");
    }
    else
    {
        s << " , " << audioPort(Lv2Bundle::audioIn(0), true, "in_l", "In L", input, "pg:left");
        s << " , " << audioPort(Lv2Bundle::audioIn(1), true, "in_r", "In R", input, "pg:right");
        s << " , " << audioPort(Lv2Bundle::audioOut(0, 2), false, "out_l", "Out L", output, "pg:left");
        s << " , " << audioPort(Lv2Bundle::audioOut(1, 2), false, "out_r", "Out R", output, "pg:right");
    }
    s << " .\n\n";

    const auto group = juce::String(channels == 1 ? "pg:MonoGroup" : "pg:StereoGroup");
    s << iri(input) << "\n    a " << group << " , pg:InputGroup ;\n    lv2:symbol \"input\" ;\n"
      << "    lv2:name \"Input\" .\n\n";
    // pg:source tells the host that this output group carries the processed signal of the input
    // group.
    s << iri(output) << "\n    a " << group << " , pg:OutputGroup ;\n    lv2:symbol \"output\" ;\n"
      << "    lv2:name \"Output\" ;\n    pg:source " << iri(input) << " .\n\n";

    // The preset sets the knob to the same default as the port's lv2:default. Its port is found by
    // symbol, so both must use the parameter's ID.
    s << iri(presetUri(uri)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << iri(uri)
      << " ;\n    rdfs:label " << quoted(processor.getProgramName(0))
      << " ;\n    lv2:port [\n        lv2:symbol \"" << knob->paramID << "\" ;\n        pset:value "
      << decimal(knob->convertFrom0to1(knob->getDefaultValue())) << " ;\n    ] .\n\n";
    return s;
}

juce::String Lv2Turtle::description() const
{
    juce::String s = prefixes;
    s << plugin(Lv2Bundle::stereoUri, 2) << plugin(Lv2Bundle::monoUri, 1);

    // The features listed here are those instantiateUi() looks up, with ui:parent required because
    // it refuses to open without one. Instance access is spelt out in full as it has no prefix
    // above. Notifications are asked for once per plug-in, since each names its plug-in by URI.
    s << iri(Lv2Bundle::uiUri) << "\n"
      << "    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
      << "    lv2:optionalFeature ui:resize , ui:touch , <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "    lv2:extensionData ui:idleInterface , ui:resize ;\n"
      << "    ui:portNotification [\n"
      << "        ui:plugin " << iri(Lv2Bundle::stereoUri) << " ;\n"
      << "        lv2:symbol \"" << knob->paramID << "\" ;\n"
      << "        ui:notifyType ui:floatProtocol ;\n"
      << "    ] , [\n"
      << "        ui:plugin " << iri(Lv2Bundle::monoUri) << " ;\n"
      << "        lv2:symbol \"" << knob->paramID << "\" ;\n"
      << "        ui:notifyType ui:floatProtocol ;\n"
      << "    ] .\n";
    return s;
}

bool Lv2Turtle::writeInto(const juce::File& bundle) const
{
    // A directory that already exists counts as success, so a bundle can be written over.
    if (!bundle.createDirectory())
        return false;
    // The text goes out as UTF-8 without a byte order mark and with plain "\n" line ends, the same
    // on every platform. If the manifest cannot be written, the description is not tried.
    return bundle.getChildFile("manifest.ttl").replaceWithText(manifest(), false, false, "\n") &&
           bundle.getChildFile(descriptionFileName).replaceWithText(description(), false, false, "\n");
}

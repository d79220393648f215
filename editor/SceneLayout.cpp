// The scene's layout keys, read into their rectangles, points and per-state values.

#include "editor/SceneLayout.h"

#include "editor/Castle.h"

#include <string>

namespace
{
// Where the dial's value shows when the layout does not say: on the floor right of the blower's box.
const juce::Rectangle<float> dialValueFallback(74.0f, 354.0f, 46.0f, 22.0f);
} // namespace

// Reads each key into its field once; the documents are not kept afterwards. Single numbers and
// points are stored as rectangles too, so a number is read from x (floorY from y) and a point from
// the top left corner.
SceneLayout::SceneLayout(const kw::LayoutDocuments& documents)
{
    auto rect = [&](const juce::String& key) { return documents.rect(key, {}); };
    auto point = [&](const char* key) { return rect(key).getPosition(); };

    room = rect("room");
    floorY = rect("floorY").getY();
    ripples = rect("ripples");
    kitCentre = point("kitCentre");
    // The order matters: lipOfState finds the entry by state - 3, and the names follow the knob
    // values of states 3 to 5 in Castle::stateValues.
    lips = {rect("lip50"), rect("lip75"), rect("lip100")};

    micL = rect("micL");
    micR = rect("micR");
    micShakeL = rect("micShakeL");
    micShakeR = rect("micShakeR");
    micFootL = point("micFootL");
    micFootR = point("micFootR");

    clown = rect("clown");
    kitArea = rect("kitArea");
    kickLeg = rect("kickLeg");
    hip = point("hip");
    legLift = point("legLift");
    body = rect("body");
    head = rect("head");
    headCentre = point("headCentre");
    blink = rect("blink");
    wince = rect("wince");
    sweat = rect("sweat");
    arms = rect("arms");
    kit = rect("kit");
    tomL = rect("tomL");
    tomR = rect("tomR");
    cymbalArea = rect("cymbalArea");
    kickBoom = rect("kickBoom");
    flash = rect("flash");

    hose = rect("hose");
    puff = rect("puff");
    lampLit = rect("lampLit");
    dial = rect("dial");
    dialNeedle = rect("dialNeedle");
    dialCentre = point("dialCentre");
    dialAngle = rect("dialAngle").getX();
    dialHit = rect("dialHit");
    // Unlike the other keys, this one falls back to a real place when it is missing.
    dialValue = documents.rect("dialValue", dialValueFallback);

    for (size_t i = 0; i < Castle::stateValues.size(); ++i)
    {
        // The keys end in the state's knob value, not its index: entry 3 reads micLean50,
        // micSink50 and blinkOK50.
        const auto value = std::to_string(Castle::stateValues[i]);
        micLean[i] = rect("micLean" + value).getX();
        micSink[i] = rect("micSink" + value).getX();
        // A missing key reads as 0, so the state does not allow blinking.
        blinkOK[i] = rect("blinkOK" + value).getX() > 0.5f;
        // Needs head to be read already. One shared head serves all six states; without it each
        // state looks up its own, such as head20.
        headOfState[i] = head.isEmpty() ? rect("head" + value) : head;
    }
}

juce::Rectangle<float> SceneLayout::lipOfState(int state) const
{
    // The range is checked before the subtraction, so states below 3 or above 5 give an empty
    // rectangle. State 4 gives lips[1], read from lip75.
    return state >= 3 && state <= 5 ? lips[(size_t) state - 3] : Rect();
}

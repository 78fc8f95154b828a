/*
 * Checks the parameter knob: how it binds to a processor parameter in both directions, how its
 * height is split into bands for dial, caption and stage mark, the fonts and colours of caption
 * and value text, the hover-and-drag state machine that swaps the caption for the value, and that
 * a host gesture opened by a drag is closed exactly once. PointedKnob replaces the pointer and
 * button queries so each step can set them directly. CountedKnob gives a sized cutoff knob whose
 * repaint requests go into a counter, which tests reset just before the action they measure.
 */
#include "RecordingContext.h"
#include "SyntheticMouse.h"
#include "TestTree.h"
#include "editor_native/Knob.h"
#include "editor_native/Palette.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// Stands in for the pointer, which JUCE's mouse sources would otherwise report.
struct PointedKnob : mvlt::Knob
{
    using mvlt::Knob::Knob;
    // Set by the test before each simulated event; the two overrides below return them in place of
    // the real pointer and mouse-button state.
    bool pointerOver = false, buttonHeld = false;
    bool isPointerOverKnob() const override { return pointerOver; }
    bool isButtonHeldOnSlider() const override { return buttonHeld; }
};

struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Counts gesture begins and ends separately so a test can check that each opened gesture is
    // closed once; value changes are ignored.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0;
};

// A left-button event on c at its origin, used wherever the handler under test takes an event.
juce::MouseEvent anyEvent (juce::Component& c) { return leftButtonEventOn (c, {}); }

// A shown cutoff knob whose repaint requests are counted.
struct CountedKnob : ::testing::Test
{
    void SetUp() override
    {
        knob.setSize (49, 66);
        // Hooked up before any step runs, so every repaint the knob asks for from here on adds to
        // repaints.
        countRepaints (knob, repaints);
    }
    MariveltAudioProcessor processor;
    // Declared after processor, so the parameter tree exists when the knob binds to it; members
    // are built in declaration order.
    PointedKnob knob { processor.parameters, "cutoff", "Cutoff", mvlt::Palette::filterSection, 0 };
    int repaints = 0;
};
} // namespace

TEST (Knob, BindsToItsParameterWithTheFaceRotaryRange)
{
    MariveltAudioProcessor processor;
    mvlt::Knob knob (processor.parameters, "cutoff", "Cutoff", mvlt::Palette::filterSection, 0);
    ASSERT_NE (knob.parameter, nullptr);
    EXPECT_EQ (knob.parameter, processor.parameters.getParameter ("cutoff"));
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // The slider works in a 0 to 10 range, so the checks below compare proportions of that length:
    // normalised 0 and 1 land on its two ends.
    EXPECT_EQ (knob.slider.getRange(), juce::Range<double> (0.0, 10.0));

    const auto rotary = knob.slider.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.7699115f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.796459f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), mvlt::Palette::filterSection);
    EXPECT_FALSE (knob.slider.getVelocityBasedMode());

    // Both ways: the host's value moves the dial, the dial writes the parameter.
    knob.parameter->setValueNotifyingHost (0.0f);
    EXPECT_DOUBLE_EQ (knob.slider.valueToProportionOfLength (knob.slider.getValue()), 0.0);
    knob.parameter->setValueNotifyingHost (1.0f);
    EXPECT_DOUBLE_EQ (knob.slider.valueToProportionOfLength (knob.slider.getValue()), 1.0);
    // A synchronous notification makes the attachment write the parameter before the next line
    // reads the raw value; slider 2.5 reads back as raw 2.5.
    knob.slider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("cutoff")->load(), 2.5f);
}

TEST (Knob, AnIdThatNamesNoParameterMovesWithoutEffectAndAlwaysShowsItsCaption)
{
    MariveltAudioProcessor processor;
    // A missing id leaves both parameter and attachment null, yet the knob must still take slider
    // moves and hover without touching any parameter.
    PointedKnob knob (processor.parameters, "noSuchId", "Ghost", mvlt::Palette::filterSection, 0);
    knob.setSize (49, 66);
    EXPECT_EQ (knob.parameter, nullptr);
    EXPECT_EQ (knob.attachment, nullptr);
    knob.slider.setValue (3.0);
    knob.mouseEnter (anyEvent (knob));
    EXPECT_TRUE (knob.showValue);
    const auto texts = textsPaintedBy (knob);
    ASSERT_FALSE (texts.empty());
    // With no parameter there is no value text, so even with showValue set the last painted text
    // is still the lower-cased caption.
    EXPECT_EQ (texts.back().text, "ghost");
}

TEST (Knob, BandsForCaptionAndStageMark)
{
    MariveltAudioProcessor processor;
    struct Case
    {
        int height, labelHeight, glyph;
        juce::Rectangle<int> slider;
    };
    // Height, caption height, glyph and expected slider bounds at width 49. The slider takes the
    // height less the caption, 66 - 14 = 52. A nonzero glyph reserves 13 px on top, leaving 39
    // from y 13. A too-short knob gives a zero-height slider, never a negative one, and at height
    // 20 the mark band is cut to the 6 px left above the caption.
    const Case cases[] = { { 66, 14, 0, { 0, 0, 49, 52 } },  { 66, 14, 2, { 0, 13, 49, 39 } },
                           { 66, 13, 0, { 0, 0, 49, 53 } },  { 10, 14, 0, { 0, 0, 49, 0 } },
                           { 20, 14, 7, { 0, 6, 49, 0 } } };
    for (const auto& c : cases)
    {
        // A fresh knob per case; labelHeight is set before setSize so the resize lays out with it.
        mvlt::Knob knob (processor.parameters, "fDec", "Decay", mvlt::Palette::envelopeSection, c.glyph);
        knob.labelHeight = c.labelHeight;
        knob.setSize (49, c.height);
        EXPECT_EQ (knob.slider.getBounds(), c.slider) << c.height << " " << c.labelHeight << " " << c.glyph;
    }
}

TEST (Knob, CaptionAndValueTextFontsAndColours)
{
    MariveltAudioProcessor processor;
    PointedKnob knob (processor.parameters, "fAtk", "Attack", mvlt::Palette::envelopeSection, 1);
    knob.labelHeight = 14;
    knob.setSize (49, 66);

    // The caption is the last text painted; its origin lies at or below y 52, inside the 14 px
    // caption band of a 66 px knob.
    auto texts = textsPaintedBy (knob);
    ASSERT_FALSE (texts.empty());
    EXPECT_EQ (texts.back().text, "attack");
    EXPECT_EQ (texts.back().colour, mvlt::Palette::textDim);
    EXPECT_FLOAT_EQ (texts.back().font.getHeight(), 11.5f);
    EXPECT_GE (texts.back().origin.y, 52.0f);

    // After hover, the same last text slot carries the parameter's value text with its spaces
    // stripped, in the brighter text colour and a half-point smaller font.
    knob.mouseEnter (anyEvent (knob));
    texts = textsPaintedBy (knob);
    ASSERT_FALSE (texts.empty());
    EXPECT_EQ (texts.back().text, knob.parameter->getCurrentValueAsText().removeCharacters (" "));
    EXPECT_EQ (texts.back().colour, mvlt::Palette::text);
    EXPECT_FLOAT_EQ (texts.back().font.getHeight(), 11.0f);

    // The stage mark sits centred in the top 13 px, in trace at 0.55.
    Recording r (49, 66);
    knob.paint (r.graphics);
    // The stage mark is the first shape painted, before the dial.
    const auto mark = r.context.shapes().front();
    EXPECT_EQ (mark.colour().getARGB(), 0x8cf4f8fbu);
    EXPECT_NEAR (mark.bounds.getCentreX(), 24.5f, 0.01f);
    EXPECT_NEAR (mark.bounds.getY(), 2.0f - 0.65f, 0.05f);
}

TEST (Knob, AnEmptyValueTextShowsTheSliderValueWithTwoDecimals)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // A parameter whose text function always returns an empty string, with default 5 in a 0 to 10
    // range.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "silent", 1 }, "Silent", juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f, juce::String(),
        juce::AudioProcessorParameter::genericParameter, [] (float, int) { return juce::String(); }));
    TestTree host (std::move (layout));
    PointedKnob knob (host.tree, "silent", "Silent", mvlt::Palette::voiceSection, 0);
    knob.setSize (49, 66);
    knob.mouseEnter (anyEvent (knob));
    // With no text from the parameter, the knob falls back to the slider value with two decimals.
    EXPECT_EQ (textsPaintedBy (knob).back().text, "5.00");
}

// The value read-out's state machine; every step names the event, where the pointer is, and what
// must hold after it.
TEST_F (CountedKnob, ValueTextShowsAndHidesOnPointerDragAndTimer)
{
    enum Event { enter, exit, dragStart, dragEnd, timer };
    struct Step
    {
        Event event;
        bool pointerOver, buttonHeld;
        bool shown;
        int repaints;
        bool timerRunning;
    };
    // Each row sets what the overrides report, fires one event, then checks showValue, the
    // repaints it caused and the linger timer. A drag that ends away from the knob starts a 700 ms
    // timer instead of hiding at once. Entering, or starting a new drag, while it runs stops it
    // and keeps the text shown without a repaint. A repaint happens only when showValue flips.
    const Step steps[] = {
        { enter, true, false, true, 1, false },      // hover shows
        { enter, true, false, true, 0, false },      // already shown: no repaint
        { exit, false, false, false, 1, false },     // leaving hides
        { dragStart, true, false, true, 1, false },  // a drag shows
        { exit, false, true, true, 0, false },       // leaving mid-drag changes nothing
        { dragEnd, false, false, true, 0, true },    // ended away: lingers 700 ms
        { timer, false, false, false, 1, false },    // then hides
        { dragStart, true, false, true, 1, false },
        { dragEnd, true, false, true, 0, false },    // ended over the knob: stays, no timer
        { exit, false, false, false, 1, false },
        { dragStart, true, false, true, 1, false },
        { dragEnd, false, false, true, 0, true },
        { enter, true, false, true, 0, false },      // back within 700 ms: the timer stops
        { dragEnd, false, false, true, 0, true },
        { dragStart, true, false, true, 0, false },  // a new drag stops it too
    };
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("step " + std::to_string (index++));
        knob.pointerOver = step.pointerOver;
        knob.buttonHeld = step.buttonHeld;
        // Reset so that each row counts only the repaints of its own event.
        repaints = 0;
        switch (step.event)
        {
            case enter: knob.mouseEnter (anyEvent (knob)); break;
            case exit: knob.mouseExit (anyEvent (knob)); break;
            // The drag callbacks are called directly with the knob's own slider, as a slider
            // listener would receive them.
            case dragStart: knob.sliderDragStarted (&knob.slider); break;
            case dragEnd: knob.sliderDragEnded (&knob.slider); break;
            case timer: knob.timerCallback(); break;
        }
        EXPECT_EQ (knob.showValue, step.shown);
        EXPECT_EQ (repaints, step.repaints);
        EXPECT_EQ (knob.isTimerRunning(), step.timerRunning);
        // The interval only means something while the timer runs.
        if (step.timerRunning)
        {
            EXPECT_EQ (knob.getTimerInterval(), 700);
        }
    }
}

TEST_F (CountedKnob, ValueChangesRepaintOnlyWhileTheValueTextShowsAndChanges)
{
    const auto changeTo = [&] (double value)
    {
        // dontSendNotification keeps the slider from calling its listener itself, so the explicit
        // call below is the only one counted.
        knob.slider.setValue (value, juce::dontSendNotification);
        repaints = 0;
        knob.sliderValueChanged (&knob.slider);
        return repaints;
    };
    // While the value text is hidden a change repaints nothing; once it is shown a new value
    // repaints once and the same value again does not.
    EXPECT_EQ (changeTo (3.0), 0);
    knob.mouseEnter (anyEvent (knob));
    EXPECT_EQ (changeTo (4.0), 1);
    EXPECT_EQ (changeTo (4.0), 0);
}

TEST (Knob, DestroyedMidDragClosesTheHostGesture)
{
    MariveltAudioProcessor processor;
    auto* cutoff = processor.parameters.getParameter ("cutoff");
    GestureLog log;
    cutoff->addListener (&log);
    {
        mvlt::Knob knob (processor.parameters, "cutoff", "Cutoff", mvlt::Palette::filterSection, 0);
        knob.setSize (49, 66);
        // A press on the slider opens the host gesture, and the knob then goes out of scope with
        // the button still down.
        knob.slider.mouseDown (leftButtonEventOn (knob.slider, { 20.0f, 20.0f }));
        EXPECT_EQ (log.begun, 1);
        EXPECT_EQ (log.ended, 0);
    }
    EXPECT_EQ (log.ended, 1);

    // A finished drag is closed once, by the drag's end.
    {
        mvlt::Knob knob (processor.parameters, "cutoff", "Cutoff", mvlt::Palette::filterSection, 0);
        knob.setSize (49, 66);
        const auto event = leftButtonEventOn (knob.slider, { 20.0f, 20.0f });
        knob.slider.mouseDown (event);
        knob.slider.mouseUp (event);
    }
    // The second knob was pressed, released and destroyed: begins and ends each rose by one, so
    // destruction added no second end.
    EXPECT_EQ (log.begun, 2);
    EXPECT_EQ (log.ended, 2);
    // Removed here because log is destroyed before processor, whose parameter would otherwise keep
    // a dangling listener.
    cutoff->removeListener (&log);
}

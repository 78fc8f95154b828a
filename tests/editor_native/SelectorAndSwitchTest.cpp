/*
 * Checks the Selector and Switch widgets against real parameters. A Selector fills its box from a
 * choice parameter's names with ids starting at one, follows the parameter in both directions,
 * stays empty for a float or an unknown id, and draws one dim lower-case caption above its box. A
 * Switch reads as on from half its range, writes exactly one or zero on each click, and still
 * toggles when it has no parameter.
 */
#include "RecordingContext.h"
#include "SyntheticMouse.h"
#include "TestTree.h"
#include "editor_native/Palette.h"
#include "editor_native/Selector.h"
#include "editor_native/Switch.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

TEST (Selector, HoldsTheChoicesFromIdOneAndFollowsTheParameterBothWays)
{
    MariveltAudioProcessor processor;
    mvlt::Selector selector (processor.parameters, "filtKbd", "Keyboard");
    ASSERT_EQ (selector.box.getNumItems(), 3);
    const char* choices[] = { "off", "half", "full" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (selector.box.getItemId (i), i + 1);
        EXPECT_EQ (selector.box.getItemText (i), choices[i]);
    }

    auto* parameter = processor.parameters.getParameter ("filtKbd");
    // Choice 0 selects id 1 and choice 2 selects id 3, so each id is one above its choice index.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
    EXPECT_EQ (selector.box.getSelectedId(), 1);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    EXPECT_EQ (selector.box.getSelectedId(), 3);
    // Picking the second item from the box's side writes choice 1 back to the raw parameter value.
    selector.box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("filtKbd")->load(), 1.0f);
    EXPECT_TRUE (selector.itemLabels.isEmpty());
}

TEST (Selector, AFloatParameterOrAnUnknownIdGivesAnEmptyBox)
{
    MariveltAudioProcessor processor;
    mvlt::Selector onFloat (processor.parameters, "cutoff", "Cutoff");
    EXPECT_EQ (onFloat.box.getNumItems(), 0);
    // An id the tree does not hold leaves the box with no items and the selector with no
    // attachment.
    mvlt::Selector unknown (processor.parameters, "noSuchId", "Ghost");
    EXPECT_EQ (unknown.box.getNumItems(), 0);
    EXPECT_EQ (unknown.attachment, nullptr);
}

TEST (Selector, CaptionAboveTheBoxIsLowerCaseAndCutOffNotShortened)
{
    MariveltAudioProcessor processor;
    mvlt::Selector selector (processor.parameters, "filtRev", "Revision Of The Filter");
    selector.setSize (60, 38);
    // At 60 by 38 the box takes the bottom 24 px, which leaves 14 px above it for the caption; the
    // origin check below relies on this.
    EXPECT_EQ (selector.box.getBounds(), juce::Rectangle<int> (0, 14, 60, 24));

    Recording r (60, 38);
    selector.paint (r.graphics);
    const auto texts = r.context.texts();
    ASSERT_EQ (texts.size(), 1u);
    // The single drawn run must be a leading part of the lower-cased title with its spaces gone,
    // and must carry no ellipsis, so a caption too long for 60 px is cut off rather than
    // shortened.
    EXPECT_TRUE (juce::String ("revisionofthefilter").startsWith (texts[0].text));
    EXPECT_FALSE (texts[0].text.contains (juce::String::charToString (0x2026))); // no ellipsis
    EXPECT_EQ (texts[0].colour, mvlt::Palette::textDim);
    EXPECT_FLOAT_EQ (texts[0].font.getHeight(), 11.0f);
    EXPECT_LT (texts[0].origin.y, 14.0f);
}

TEST (Switch, IsOnFromHalfAndAClickWritesExactlyOneOrZero)
{
    // A tree holding one float parameter ranging from 0 to 1, so normalised and plain values
    // coincide and the cases below can set the normalised value directly.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    TestTree host (std::move (layout));
    mvlt::Switch chip (host.tree, "amount", "Sync", mvlt::Palette::oscillatorSection);
    chip.setSize (60, 24);
    EXPECT_EQ (chip.getButtonText(), "Sync");
    EXPECT_EQ (chip.findColour (juce::TextButton::buttonOnColourId), mvlt::Palette::oscillatorSection);

    auto* parameter = host.tree.getParameter ("amount");
    const auto* value = host.tree.getRawParameterValue ("amount");
    struct Case
    {
        float plain;
        bool on;
        float afterClick;
    };
    // Each case gives the value set, whether the chip then shows as on, and what one click writes.
    // 0.49 stays off and a click writes 1, while 0.5 already counts as on and a click writes 0.
    const Case cases[] = { { 0.49f, false, 1.0f }, { 0.5f, true, 0.0f }, { 0.75f, true, 0.0f }, { 0.0f, false, 1.0f } };
    for (const auto& c : cases)
    {
        parameter->setValueNotifyingHost (c.plain);
        EXPECT_EQ (chip.getToggleState(), c.on) << c.plain;
        click (chip);
        EXPECT_EQ (value->load(), c.afterClick) << c.plain;
    }
}

TEST (Switch, AnUnknownIdTogglesWithoutEffect)
{
    MariveltAudioProcessor processor;
    mvlt::Switch chip (processor.parameters, "noSuchId", "Ghost", mvlt::Palette::voiceSection);
    chip.setSize (60, 24);
    click (chip);
    // With no attachment, the click still flips the button's own toggle state and changes nothing
    // else.
    EXPECT_TRUE (chip.getToggleState());
    EXPECT_EQ (chip.attachment, nullptr);
}

#include "editor_native/SelChoiceAttachment.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

TEST (SelChoiceAttachment, ItemKStandsForChoiceKInListsOfAnyLength)
{
    // The item a box shows for each choice: past the end of its list, the last item, as the effects clamp.
    for (int numItems : { 3, 5, 9 })
        for (int choice = 0; choice < 9; ++choice)
            EXPECT_EQ (SelChoiceAttachment::itemIdForChoice (choice, numItems), std::min (choice, numItems - 1) + 1);
    EXPECT_EQ (SelChoiceAttachment::itemIdForChoice (3, 0), 0);

    MariveltAudioProcessor processor;
    auto* sel = processor.parameters.getParameter ("mVibeSel");
    ASSERT_NE (sel, nullptr);
    const auto choice = [sel] { return juce::roundToInt (sel->convertFrom0to1 (sel->getValue())); };

    for (const auto& items : { juce::StringArray { "1 voice", "2 voices", "3 voices" },
                               juce::StringArray { "2", "4", "6", "8", "12" } })
    {
        SCOPED_TRACE (items.joinIntoString (","));
        sel->setValueNotifyingHost (sel->convertTo0to1 (1.0f));
        juce::ComboBox box;
        box.addItemList (items, 1);
        SelChoiceAttachment attachment (*sel, box);
        EXPECT_EQ (box.getSelectedId(), 2); // choice 1 shows as the second item

        for (int item = 1; item <= items.size(); ++item)
        {
            box.setSelectedId (item, juce::sendNotificationSync);
            EXPECT_EQ (choice(), item - 1);
        }

        sel->setValueNotifyingHost (sel->convertTo0to1 (7.0f)); // past the end of the list
        EXPECT_EQ (box.getSelectedId(), items.size());
        sel->setValueNotifyingHost (sel->convertTo0to1 (0.0f));
        EXPECT_EQ (box.getSelectedId(), 1);
    }
}

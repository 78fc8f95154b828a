/*
 * Keeps a combo box and a choice parameter in step by position. A parameter change selects item
 * choice + 1 without notifying the box, and a pick in the box writes its zero-based index back as
 * one complete gesture.
 */
#include "SelChoiceAttachment.h"

SelChoiceAttachment::SelChoiceAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox)
    : box (comboBox), attachment (parameter, [this] (float choice) { showChoice (choice); })
{
    sendInitialUpdate();
    box.addListener (this);
}

SelChoiceAttachment::~SelChoiceAttachment() { box.removeListener (this); }

void SelChoiceAttachment::sendInitialUpdate() { attachment.sendInitialUpdate(); }

int SelChoiceAttachment::itemIdForChoice (int choice, int numItems)
{
    // Clamps into the list, then adds 1: choice 7 in a three-item box gives jlimit (0, 2, 7) + 1 =
    // 3, and choice -1 gives 1.
    return numItems > 0 ? juce::jlimit (0, numItems - 1, choice) + 1 : 0;
}

void SelChoiceAttachment::showChoice (float choice)
{
    lastChoice = juce::roundToInt (choice);
    box.setSelectedId (itemIdForChoice (lastChoice, box.getNumItems()), juce::dontSendNotification);
}

void SelChoiceAttachment::comboBoxChanged (juce::ComboBox*)
{
    const int choice = box.getSelectedId() - 1;
    // Id 0 (no selection) gives -1, and picking the item of the choice already held writes
    // nothing.
    if (choice < 0 || choice == lastChoice)
        return;
    lastChoice = choice;
    attachment.setValueAsCompleteGesture (static_cast<float> (choice));
}

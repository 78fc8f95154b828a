#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Binds an effect module's "Sel" box to the module's nine-choice parameter by position: item k of the
// box stands for choice k, whatever number of items the module's variant lists. JUCE's combo box
// attachment scales by the item count instead, so a three-item list would write choice 4 for its second
// item. A choice past the end of the list shows the last item, which is what the effects clamp it to.
// Message thread only.
class SelChoiceAttachment : private juce::ComboBox::Listener
{
public:
    SelChoiceAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box);
    ~SelChoiceAttachment() override;

    // Selects the item of the parameter's current choice; call it after the box's items change.
    void sendInitialUpdate();

    // The item id showing a choice in a box of numItems items; 0 when the box is empty.
    static int itemIdForChoice (int choice, int numItems);

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void showChoice (float choice);

    juce::ComboBox& box;
    juce::ParameterAttachment attachment;
    int lastChoice = -1;
};

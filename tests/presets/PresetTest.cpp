/*
 * Checks the fixed list of preset parameter ids against the processor's layout. The list holds the
 * processor's ranged parameter ids in layout order, minus the two wheels, with an "On" id added
 * for each effect module. Those On ids name no parameter of the processor. The lookup by id is
 * exact.
 */
#include "presets/Preset.h"
#include "processor/ParameterLayout.h"
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>

TEST (PresetParameterIds, FollowTheLayoutWithoutWheelsAndAddAnOnSwitchPerModule)
{
    const auto& ids = getPresetParameterIds();
    ASSERT_EQ (ids.size(), 161u);
    // Each call returns the same stored list, not a new copy.
    EXPECT_EQ (&ids, &getPresetParameterIds());

    EXPECT_EQ (ids[59], "volume");
    EXPECT_EQ (ids[64], "fxRouting");
    EXPECT_EQ (ids[65], "mDriveOn");
    EXPECT_EQ (ids[76], "mDriveMix");
    EXPECT_EQ (ids[77], "mLofiOn");
    EXPECT_EQ (ids[160], "mSpaceMix");

    // Every layout parameter but the wheels, in layout order; the On ids name no parameter.
    TolvarinProcessor processor;
    juce::StringArray expected;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != "pitchWheel" && ranged->getParameterID() != "modWheel")
                expected.add (ranged->getParameterID());

    juce::StringArray withoutOn;
    for (const auto& id : ids)
    {
        // An On id is recognised as one starting with "m" and ending in "On". "relOn" is left out
        // because it is an ordinary layout parameter.
        if (id.endsWith ("On") && id.startsWith ("m") && id != "relOn")
        {
            EXPECT_EQ (processor.parameters.getParameter (id), nullptr) << id;
            continue;
        }
        withoutOn.add (id);
    }
    EXPECT_EQ (withoutOn, expected);

    juce::StringArray unique;
    for (const auto& id : ids)
        unique.addIfNotAlreadyThere (id);
    // Adding each id only once shrinks the count if any id repeats.
    EXPECT_EQ (unique.size(), 161);
}

TEST (PresetParameterIds, LookUpIsExactAndCaseSensitive)
{
    // The lookup returns an id's position in the list, and -1 for a case mismatch, a wheel id or
    // an empty string.
    EXPECT_EQ (findPresetParameterIndex ("mSpaceMix"), 160);
    EXPECT_EQ (findPresetParameterIndex ("oscAFreq"), 0);
    EXPECT_EQ (findPresetParameterIndex ("mspacemix"), -1);
    EXPECT_EQ (findPresetParameterIndex ("pitchWheel"), -1);
    EXPECT_EQ (findPresetParameterIndex (""), -1);
}

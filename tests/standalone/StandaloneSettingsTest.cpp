#include "../deliverables/SettingsFileCheck.h"
#include "../deliverables/StandaloneSettings.h"
#include "presets/PresetTestFiles.h"
#include <gtest/gtest.h>

// The settings are written in PropertiesFile's own layout (the device setup a child element, which the
// JACK rig and people read): JUCE's PropertiesFile, older versions of the program and the settings
// check must read them as they were set.
TEST (StandaloneSettings, WhatItWritesJuceReadsBackAndTheCheckPasses)
{
    TemporaryFolder temporary;
    const auto file = temporary.root.getChildFile (".config").getChildFile ("Tolvarin Marivelt Zaza.settings");
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "<\"odd\" & 'name'>");
    const juce::String lastStateFile = juce::String::fromUTF8 ("/home/someone/Caf\xC3\xA9 <1>.mariveltstate");
    {
        StandaloneSettings settings (file);
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("lastStateFile", lastStateFile);
        settings.setValue ("shouldMuteInput", true);
    } // written as it goes

    EXPECT_EQ (SettingsFileCheck::findFault (file), juce::String());
    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    const auto* setupValue = written->getChildByAttribute ("name", "audioSetup");
    ASSERT_NE (setupValue, nullptr);
    ASSERT_NE (setupValue->getChildByName ("DEVICESETUP"), nullptr);
    EXPECT_FALSE (setupValue->hasAttribute ("val"));
    juce::PropertiesFile::Options options;
    juce::PropertiesFile juceReads (file, options);
    ASSERT_TRUE (juceReads.isValidFile());
    EXPECT_EQ (juceReads.getValue ("lastStateFile"), lastStateFile);
    EXPECT_TRUE (juceReads.getBoolValue ("shouldMuteInput"));
    const auto readSetup = juceReads.getXmlValue ("audioSetup");
    ASSERT_NE (readSetup, nullptr);
    EXPECT_TRUE (readSetup->isEquivalentTo (&setup, false));

    // And it reads its own file, and JUCE's, alike.
    juceReads.setValue ("windowX", 40);
    ASSERT_TRUE (juceReads.save());
    const StandaloneSettings reread (file);
    EXPECT_EQ (reread.getValue ("lastStateFile"), lastStateFile);
    EXPECT_EQ (reread.getIntValue ("windowX"), 40);
}

/*
 * Checks a widget sampler component in three ways: every component in its tree resolves to the
 * sampler's own look-and-feel; once the showcase state dies away, its hand-driven timers stop
 * causing repaints; and its snapshot matches a stored reference PNG. Two helpers support the last
 * check: one finds reference images beside this source file and one measures the share of pixels
 * that differ.
 */
#include "RecordingContext.h"
#include "SamplerShowcase.h"
#include "Screenshots.h"
#include "WidgetSampler.h"
#include <gtest/gtest.h>

namespace
{
// Reference images are our own renders, reviewed by eye. MARIVELT_UPDATE_REFERENCE_IMAGES=1 writes
// fresh ones after a deliberate change of the look.
juce::File referenceImage (const char* name)
{
    // __FILE__ may be absolute or relative. When it is relative, it is resolved from two folders
    // above the folder that holds the test executable.
    const juce::File thisFile (juce::File::isAbsolutePath (__FILE__)
                                   ? juce::File (__FILE__)
                                   : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                         .getParentDirectory()
                                         .getParentDirectory()
                                         .getChildFile (__FILE__));
    // The image is looked up in a "reference" folder that sits in the same directory as this
    // source file.
    return thisFile.getSiblingFile ("reference").getChildFile (name);
}

// Share of pixels whose channels differ by more than a small tolerance.
double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes count as wholly different, so any change of size fails the 0.002
    // limit.
    if (a.getBounds() != b.getBounds())
        return 1.0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Only red, green and blue are compared; alpha plays no part.
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            // A pixel counts when its largest channel difference exceeds 12. For example,
            // (100,100,100) against (110,113,100) gives 13, so that pixel counts.
            differing += d > 12 ? 1 : 0;
        }
    // For the 1060×757 sampler there are 802,420 pixels, so a limit of 0.002 allows at most 1,604
    // differing pixels.
    return differing / (double) (a.getWidth() * a.getHeight());
}
} // namespace

TEST (WidgetSampler, EveryWidgetDrawsThroughTheEditorsLookAndFeel)
{
    MariveltAudioProcessor processor;
    mvlt::WidgetSampler sampler (processor);
    // The reference image depends on this exact size.
    ASSERT_EQ (sampler.getBounds(), juce::Rectangle<int> (0, 0, 1060, 757));
    auto& lookAndFeel = sampler.getLookAndFeel();
    ASSERT_NE (dynamic_cast<mvlt::MariveltLookAndFeel*> (&lookAndFeel), nullptr);

    // This is a std::function so that the lambda can call itself on each child.
    std::function<void (juce::Component&)> check = [&] (juce::Component& component)
    {
        // The pointers are compared, so each descendant must resolve to the very same
        // look-and-feel object.
        EXPECT_EQ (&component.getLookAndFeel(), &lookAndFeel);
        for (auto* child : component.getChildren())
            check (*child);
    };
    check (sampler);
}

TEST (WidgetSampler, AnIdleSamplerRepaintsNothing)
{
    MariveltAudioProcessor processor;
    mvlt::WidgetSampler sampler (processor);
    // The showcase sets the sampler moving first, so the idle check starts from a state that is
    // still animating.
    driveSamplerShowcase (processor, sampler);
    int repaints = 0;
    countRepaints (sampler, repaints);

    const auto tickEverything = [&] (int ticks)
    {
        // The count is reset for each batch, so each return covers only that batch of ticks.
        repaints = 0;
        for (int i = 0; i < ticks; ++i)
        {
            // The timers are called by hand, once each per tick, so no real time has to pass.
            sampler.outputMeter.timerCallback();
            sampler.ribbon.timerCallback();
            sampler.filterEnvelopeDisplay->timerCallback();
            sampler.ampEnvelopeDisplay->timerCallback();
        }
        return repaints;
    };

    // The played phrase and the chord die away, then nothing moves.
    processor.outputLevel = 0.0f;
    // Both words of the mask are cleared, so no key is held any more.
    processor.heldNoteMask[0] = 0;
    processor.heldNoteMask[1] = 0;
    // The decay must still repaint during the first 200 ticks. Any animation that never settles
    // then fails the next 100.
    EXPECT_GT (tickEverything (200), 0);
    EXPECT_EQ (tickEverything (100), 0);
}

TEST (WidgetSampler, RendersLikeItsReviewedReferenceImage)
{
    MariveltAudioProcessor processor;
    mvlt::WidgetSampler sampler (processor);
    driveSamplerShowcase (processor, sampler);
    const auto image = sampler.createComponentSnapshot (sampler.getLocalBounds());
    writeScreenshot (image, "native-widget-sampler.png");

    const auto reference = referenceImage ("widget-sampler.png");
    // The reference is written before the existence check, so the first run with the variable set
    // creates the file and passes.
    if (juce::SystemStats::getEnvironmentVariable ("MARIVELT_UPDATE_REFERENCE_IMAGES", {}) == "1")
        writePng (image, reference);
    ASSERT_TRUE (reference.existsAsFile()) << reference.getFullPathName();
    EXPECT_LT (shareOfDifferingPixels (image, juce::ImageFileFormat::loadFrom (reference)), 0.002);
}

/*
 * Hosts the face in the processor's editor and scales it to fit. The face keeps its design size,
 * which changes only when the advanced rows are toggled, and resized maps it into the editor with
 * one uniform scale from the top left. updateSizeLimits recomputes the limits and aspect ratio
 * from the face's size and the current display, then resizes the editor, so it must run after each
 * change of the face's size.
 */
#include "MariveltEditor.h"
#include "FaceGeometry.h"
#include "FaceWindowLimits.h"
#include "MariveltEditorFace.h"
#include "Palette.h"
#include "processor/MariveltAudioProcessor.h"

namespace
{
// The user area of the display the editor is on, else of the primary display; none without displays.
std::optional<juce::Rectangle<int>> displayUserArea (juce::Rectangle<int> screenBounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (screenBounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;
    return display->userArea;
}
} // namespace

MariveltEditor::MariveltEditor (MariveltAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), processorRef (processorToEdit)
{
    setLookAndFeel (&lookAndFeel);
    face = std::make_unique<Face> (processorRef);
    face->setSize (mvlt::faceWidth, mvlt::baseFaceHeight);
    addAndMakeVisible (*face);
    // Order matters: the face takes its new height first, so the relayout inside
    // setAdvancedVisible and the limits both see it.
    face->onAdvancedToggled = [this] (bool advanced)
    {
        face->setSize (mvlt::faceWidth, advanced ? mvlt::advancedFaceHeight : mvlt::baseFaceHeight);
        face->setAdvancedVisible (advanced);
        updateSizeLimits();
    };
    // setResizable comes before updateSizeLimits so that the editor has a constrainer to receive
    // the aspect ratio.
    setResizable (true, true);
    setSize (mvlt::faceWidth, mvlt::baseFaceHeight);
    updateSizeLimits();
}

MariveltEditor::~MariveltEditor() { setLookAndFeel (nullptr); }

void MariveltEditor::paint (juce::Graphics& g) { g.fillAll (mvlt::Palette::editorBackground); }

void MariveltEditor::resized()
{
    if (face == nullptr || face->getWidth() <= 0 || face->getHeight() <= 0)
        return;
    // The smaller ratio keeps the whole face visible: a 900 x 450 editor over a 1200 x 600 face
    // gives 0.75.
    const float scale = std::min (static_cast<float> (getHeight()) / static_cast<float> (face->getHeight()),
                                  static_cast<float> (getWidth()) / static_cast<float> (face->getWidth()));
    // An editor with no area yet keeps the last scale: a zero scale is a singular transform.
    if (! (scale > 0.0f))
        return;
    face->setTransform (juce::AffineTransform::scale (scale));
    face->setTopLeftPosition (0, 0);
}

void MariveltEditor::updateSizeLimits()
{
    if (face == nullptr)
        return;
    const auto limits = FaceWindowLimits::forFace (face->getLocalBounds(), displayUserArea (getScreenBounds()));
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (limits.aspect);
    const int width = limits.widthFor (getWidth(), face->getWidth());
    // The width stays within the new limits and the height follows the aspect ratio.
    setSize (width, limits.heightForWidth (width));
    // setSize calls resized only when the size changes, but the face may have changed size anyway,
    // so the scale is recomputed here.
    resized();
}

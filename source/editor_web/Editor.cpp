#include "Editor.h"
#include "HelperProcessChannel.h"
#include "PageArchive.h"
#include "PageResources.h"
#include "Snapshot.h"
#include "StateFiles.h"
#include "UserDataFolder.h"
#include "presets/PresetRatings.h"
#include "presets/UserPresetLibrary.h"
#include "processor/TolvarinProcessor.h"

namespace
{
constexpr const char* pitchWheelId = "pitchWheel";
} // namespace

Editor::Editor (TolvarinProcessor& processorToEdit)
    : Editor (processorToEdit, std::make_unique<HelperProcessChannel> (helperQueueLimit()))
{
}

Editor::Editor (TolvarinProcessor& processorToEdit, std::unique_ptr<WebViewChannel> pageChannel)
    : juce::AudioProcessorEditor (processorToEdit), processorRef (processorToEdit)
{
    const auto options = WebView::Options()
                             .withNativeIntegrationEnabled()
                             .withResourceProvider ([] (const juce::String& path) { return getResource (path); })
                             .withNativeFunction ("marivelt", [this] (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion)
                                                  { handleCommand (arguments, std::move (completion)); })
                             .withUserDataFolder (UserDataFolder::prepare().value_or (juce::File()));
    webView = std::make_unique<WebView> (options, std::move (pageChannel));
    webView->onPageEnded = [this] { letGoOfPage(); };
    webView->setWantsKeyboardFocus (false);
    addAndMakeVisible (*webView, -1);

    setOpaque (true);
    setResizable (true, true);

    std::optional<juce::Rectangle<int>> workArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        workArea = display->userArea;
    const auto limits = EditorSizeLimits::forWorkArea (workArea);
    setResizeLimits (EditorSizeLimits::minimumWidth, EditorSizeLimits::minimumHeight, limits.maximumWidth, limits.maximumHeight);
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (aspectRatio);
    setSize (limits.initialWidth, limits.initialHeight);

    webView->goToURL (WebView::getResourceProviderRoot() + startPage);
}

Editor::~Editor() { letGoOfPage(); }

// A page that is gone cannot let go of its keys, its wheel or its drags: that is done for it.
void Editor::letGoOfPage()
{
    processorRef.releaseEditorNotes();
    centrePitchWheelThePageLeftBent();
    for (const auto& id : openGestures)
        if (auto* parameter = processorRef.parameters.getParameter (id))
            parameter->endChangeGesture();
    openGestures.clear();
}

// The pitch wheel is spring-loaded: a hand that lets go of it centres it, and a page that goes has let
// go. A wheel that the host moved since is the host's, and the mod wheel stays where it was put.
void Editor::centrePitchWheelThePageLeftBent()
{
    if (const auto* wheel = processorRef.parameters.getParameter (pitchWheelId))
    {
        const auto centre = wheel->convertTo0to1 (0.0f);
        if (pitchWheelAsThePageLeftIt == wheel->getValue() && pitchWheelAsThePageLeftIt != centre)
            setParameter (pitchWheelId, centre);
    }
    pitchWheelAsThePageLeftIt.reset();
}

void Editor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void Editor::resized()
{
    if (webView != nullptr)
        webView->setBounds (getLocalBounds());
}

std::optional<WebView::Resource> Editor::getResource (const juce::String& path)
{
    return PageResources::find (PageArchive::data(), PageArchive::size(), path);
}

// An honest helper asks for each of the page's files about once and reads what it asked for: a few
// times the archive waiting for it is a helper that has stopped reading.
std::size_t Editor::helperQueueLimit() { return 4 * PageArchive::size(); }

juce::var Editor::buildSnapshot (bool withInit) const { return Snapshot::build (processorRef, withInit); }

namespace
{
bool isNumber (const juce::var& operand)
{
    return operand.isInt() || operand.isInt64() || operand.isDouble() || operand.isBool();
}

// The page's operands are outside input: only numbers count where a command takes a number (a NaN
// from the page arrives as null), and a number beyond int's range is clamped, never wrapped.
std::optional<int> integerOperand (const juce::var& operand)
{
    if (! isNumber (operand) || ! std::isfinite (static_cast<double> (operand)))
        return std::nullopt;
    if (operand.isInt64())
        return static_cast<int> (std::clamp<juce::int64> (operand, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return static_cast<int> (std::clamp<double> (operand, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<float> floatOperand (const juce::var& operand)
{
    const auto value = static_cast<float> (static_cast<double> (operand));
    if (! isNumber (operand) || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> midiDataOperand (const juce::var& operand)
{
    if (const auto value = integerOperand (operand))
        return juce::jlimit (0, 127, *value);
    return std::nullopt;
}

bool hasControlCharacter (const juce::String& text)
{
    for (const auto c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

juce::var savedReply (bool saved)
{
    auto reply = std::make_unique<juce::DynamicObject>();
    reply->setProperty ("saved", saved);
    return juce::var (reply.release());
}
} // namespace

void Editor::handleCommand (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion)
{
    const auto command = arguments.isEmpty() ? juce::String ("snapshot") : arguments[0].toString();
    const auto count = arguments.size();

    if (command == "preset" && count >= 2)
    {
        completion ({});
        if (const auto index = integerOperand (arguments[1]))
            juce::MessageManager::callAsync ([editor = SafePointer<Editor> (this), program = *index]
            {
                if (editor != nullptr)
                    editor->processorRef.applyPreset (program);
            });
        return;
    }

    if (command == "begin" && count >= 2)
    {
        changeGesture (arguments[1].toString(), true);
    }
    else if (command == "end" && count >= 2)
    {
        changeGesture (arguments[1].toString(), false);
    }
    else if (command == "set" && count >= 3)
    {
        if (const auto value = floatOperand (arguments[2]))
            setParameter (arguments[1].toString(), *value);
    }
    else if (command == "midi" && count >= 4)
    {
        const auto status = integerOperand (arguments[1]);
        const auto data1 = midiDataOperand (arguments[2]);
        const auto data2 = midiDataOperand (arguments[3]);
        if (status && data1 && data2)
            processorRef.pushEditorMidi (*status, *data1, *data2);
    }
    else if (command == "resize" && count >= 2)
    {
        if (const auto width = integerOperand (arguments[1]))
            juce::MessageManager::callAsync ([editor = SafePointer<Editor> (this), requested = *width]
            {
                if (editor != nullptr)
                    editor->resizeToWidth (requested);
            });
    }
    else if (command == "release")
    {
        processorRef.releaseEditorNotes();
    }
    else if (command == "rate" && count >= 2)
    {
        if (const auto value = integerOperand (arguments[1]))
            rate (*value, count >= 3 ? arguments[2].toString() : processorRef.getCurrentPresetName());
    }
    else if (command == "saveUser" && count >= 2)
    {
        auto& library = UserPresetLibrary::getInstance();
        const auto values = processorRef.capturePresetValues();
        const auto name = arguments[1].toString();
        completion (savedReply (! hasControlCharacter (name) && library.save (name, values)));
        return;
    }
    else if (command == "save" || command == "load")
    {
        openStateChooser (command == "save");
    }

    completion (buildSnapshot (command == "init"));
}

void Editor::changeGesture (const juce::String& id, bool begin)
{
    auto* parameter = processorRef.parameters.getParameter (id);
    if (parameter == nullptr)
        return;
    if (begin)
    {
        if (openGestures.insert (id).second)
            parameter->beginChangeGesture();
    }
    else if (openGestures.erase (id) > 0)
    {
        parameter->endChangeGesture();
    }
}

void Editor::setParameter (const juce::String& id, float value)
{
    auto* parameter = processorRef.parameters.getParameter (id);
    if (parameter == nullptr)
        return;
    // A value outside a drag the page bracketed reaches the host as a gesture of its own.
    const bool ownGesture = openGestures.count (id) == 0;
    if (ownGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    if (ownGesture)
        parameter->endChangeGesture();
    if (id == pitchWheelId)
        pitchWheelAsThePageLeftIt = parameter->getValue();
}

void Editor::rate (int value, const juce::String& name)
{
    // The page's star sends 1 to star and 0 to un-star, whatever it last learnt of the store: each
    // sets its rating, never toggles one another instance may have set since.
    const int rating = value > 0 ? 1 : value < 0 ? 2 : 0;
    PresetRatings::getInstance().setRating (name, rating);
}

void Editor::resizeToWidth (int width)
{
    const auto* limits = getConstrainer();
    const int minimum = limits != nullptr ? limits->getMinimumWidth() : EditorSizeLimits::minimumWidth;
    const int maximum = limits != nullptr ? limits->getMaximumWidth() : EditorSizeLimits::widthCap;
    const int w = juce::jlimit (minimum, maximum, width);
    setSize (w, static_cast<int> (std::lround (w / aspectRatio)));
}

void Editor::openStateChooser (bool isSave)
{
    // The new dialog is in place before the old one goes, and the old one's callback goes with it.
    auto previous = std::exchange (stateChooser, StateFiles::createChooser (isSave));
    previous.reset();
    stateChooser->launchAsync (StateFiles::chooserFlags (isSave), [editor = SafePointer<Editor> (this), isSave] (const juce::FileChooser& chooser)
    {
        if (editor != nullptr)
            editor->stateFileChosen (isSave, chooser.getResult());
    });
}

void Editor::stateFileChosen (bool isSave, const juce::File& file)
{
    if (file == juce::File())
        return;
    if (isSave)
    {
        // The page asked for the dialog and has had its answer: the outcome is told here.
        if (! StateFiles::save (processorRef, file))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, StateFiles::saveTitle,
                                                    StateFiles::saveFailedMessage (file));
    }
    else
        StateFiles::load (processorRef, file);
}

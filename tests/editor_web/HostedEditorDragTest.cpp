// The plug-in loaded as a host loads it, its web editor on screen in a host window, and face knobs
// dragged with real pointer input: what the host hears through its processor listener.
#include "editor_native/MessagePump.h"
#include "editor_native/Screenshots.h"
#include "editor_web/XErrorTrap.h"
#include "host/HostedPlugin.h"
#include <functional>
#include <mutex>
#include <optional>

namespace
{
struct HostEvent
{
    enum class Kind { begin, value, end } kind;
    int parameter;
    float value;
};

// What the host hears from the plug-in, in order.
class HostLog final : public juce::AudioProcessorListener
{
public:
    std::vector<HostEvent> events() const
    {
        const std::lock_guard lock (mutex);
        return log;
    }

    void clear()
    {
        const std::lock_guard lock (mutex);
        log.clear();
    }

    int count (HostEvent::Kind kind, int parameter) const
    {
        const auto heard = events();
        return static_cast<int> (std::count_if (heard.begin(), heard.end(), [&] (const auto& e) { return e.kind == kind && e.parameter == parameter; }));
    }

private:
    void add (HostEvent event)
    {
        const std::lock_guard lock (mutex);
        log.push_back (event);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add ({ HostEvent::Kind::value, index, value }); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ({ HostEvent::Kind::begin, index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ({ HostEvent::Kind::end, index, 0.0f }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    mutable std::mutex mutex;
    std::vector<HostEvent> log;
};

juce::uint32 now() { return juce::Time::getMillisecondCounter(); }

// Runs the message loop until the condition holds or the time is up; says whether it holds.
bool runUntil (const std::function<bool()>& condition, juce::uint32 milliseconds)
{
    const auto deadline = now() + milliseconds;
    while (! condition())
    {
        if (now() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }
    return true;
}

bool run (juce::StringArray command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    const auto output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (10000) && process.getExitCode() == 0)
        return true;
    process.kill();
    ADD_FAILURE() << command.joinIntoString (" ") << ": " << output;
    return false;
}

// Pointer input on the display, as a person's hand gives it.
bool xdotool (juce::StringArray arguments)
{
    arguments.insert (0, "xdotool");
    return run (arguments);
}

juce::StringArray moveTo (juce::Point<int> point)
{
    return { "mousemove", juce::String (point.x), juce::String (point.y) };
}

// The events for one parameter as a shape, a run of values counting once: "begin value end".
std::string shapeOf (const std::vector<HostEvent>& heard, int parameter)
{
    std::string shape, last;
    for (const auto& event : heard)
    {
        if (event.parameter != parameter)
            continue;
        const std::string word = event.kind == HostEvent::Kind::begin ? "begin" : event.kind == HostEvent::Kind::end ? "end" : "value";
        if (word != "value" || last != "value")
            shape += (shape.empty() ? "" : " ") + word;
        last = word;
    }
    return shape;
}

juce::String described (const std::vector<HostEvent>& heard)
{
    juce::String text;
    for (const auto& event : heard)
    {
        text << (event.kind == HostEvent::Kind::begin ? " begin " : event.kind == HostEvent::Kind::end ? " end " : " value ") << event.parameter;
        if (event.kind == HostEvent::Kind::value)
            text << "=" << event.value;
    }
    return text;
}

class HostedWebEditor : public ::testing::Test
{
protected:
    // The large Delay knob of the face (design 3), in its 2048 x 765 art plane. It drives the Delay
    // module's mix in every Delay variant.
    static constexpr juce::Point<int> delayKnob { 1692, 161 };
    // Another effect knob of the face, whose presses mark where the page has got to.
    static constexpr juce::Point<int> scanKnob { 1519, 161 };
    // Presses closer together than this make a double click, which the face answers by resetting the knob.
    static constexpr juce::uint32 doubleClickGuard = 1000;
    // A loaded machine can keep the page tens of seconds behind its input.
    static constexpr juce::uint32 patience = 60000;

    void SetUp() override
    {
        ASSERT_TRUE (hasDisplay()) << "the web editor needs a display; the test command runs the suite under Xvfb";
        // JUCE leaves X errors to the host application, and a host keeps them from ending the process
        // (Xlib's own handler exits): a focus request to a window being unmapped fails by nature.
        xErrorsStayNonFatal.emplace();

        instance = HostedPlugin::instantiate();
        ASSERT_NE (instance, nullptr);
        for (auto* parameter : HostedPlugin::ownParameters (*instance))
            if (parameter->getName (100) == "Delay Mix")
                delayMix = parameter;
        ASSERT_NE (delayMix, nullptr);
        instance->addListener (&host);

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("Hosted Marivelt Zaza", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        window->toFront (true);
    }

    void TearDown() override
    {
        if (buttonDown)
            xdotool ({ "mouseup", "1" });
        if (instance != nullptr)
            instance->removeListener (&host);
        window.reset();
        editor.reset();
        instance.reset();
        pumpMessages();
    }

    // Where a point of the art plane lies on the screen: the face spans the editor's width and stands
    // at its bottom.
    juce::Point<int> onScreen (juce::Point<int> art) const
    {
        const auto area = editor->getScreenBounds();
        const auto scale = area.getWidth() / 2048.0;
        return { area.getX() + juce::roundToInt (art.x * scale), area.getBottom() - juce::roundToInt ((765 - art.y) * scale) };
    }

    int delayIndex() const { return delayMix->getParameterIndex(); }

    void press (juce::Point<int> at, const char* button)
    {
        runUntil ([this] { return now() - lastPress >= doubleClickGuard; }, doubleClickGuard);
        auto arguments = moveTo (at);
        arguments.addArray ({ button, "1" });
        ASSERT_TRUE (xdotool (arguments));
        lastPress = now();
    }

    // Until the page's bridge runs, a press on the knob stays on the page; once it runs, the press
    // opens the knob's gesture and the release closes it.
    bool awaitBridge()
    {
        const auto deadline = now() + 60000;
        while (now() < deadline)
        {
            press (onScreen (delayKnob), "click");
            if (! runUntil ([this] { return host.count (HostEvent::Kind::end, delayIndex()) > 0; }, 1500))
                continue;
            press (onScreen (scanKnob), "click");
            const auto scanEnd = [this] {
                for (const auto& event : host.events())
                    if (event.kind == HostEvent::Kind::end && event.parameter != delayIndex())
                        return event.parameter;
                return -1;
            };
            if (! runUntil ([&] { return scanEnd() >= 0; }, patience))
                return false;
            scanIndex = scanEnd();
            host.clear();
            return true;
        }
        return false;
    }

    // The page takes its input in order: once a click on the Scan knob has ended its gesture, every
    // press before it has been answered. Returns what the host heard before that click.
    std::vector<HostEvent> catchUp()
    {
        press (onScreen (scanKnob), "click");
        EXPECT_TRUE (runUntil ([this] { return host.count (HostEvent::Kind::end, scanIndex) > 0; }, patience))
            << "the page never answered a click on the Scan knob";
        auto heard = host.events();
        const auto scanBegins = std::find_if (heard.begin(), heard.end(), [this] (const auto& e) { return e.kind == HostEvent::Kind::begin && e.parameter == scanIndex; });
        heard.erase (scanBegins, heard.end());
        return heard;
    }

    struct Drag
    {
        float before;                  // the parameter's value at the press
        std::vector<HostEvent> heard;  // from the press until the page had taken all of it
    };

    // Presses the knob, moves the pointer by each step in turn, each time until the host has a new
    // value, and lets go where the last step ends.
    //
    // The page ends its drags when its window loses focus. On a loaded display the embedding's focus
    // handshake can lag into a drag, even before its first move, and take the focus away for a moment;
    // the moves after that turn nothing. Such a drag must still be one gesture, and is made again.
    Drag drag (std::initializer_list<juce::Point<int>> steps, const char* screenshot = nullptr)
    {
        for (int attempt = 1;; ++attempt)
        {
            host.clear();
            const auto before = delayMix->getValue();
            auto at = onScreen (delayKnob);
            press (at, "mousedown");
            buttonDown = true;
            auto followed = true;
            for (const auto step : steps)
            {
                const auto heard = host.count (HostEvent::Kind::value, delayIndex());
                at += step;
                EXPECT_TRUE (xdotool (moveTo (at)));
                followed = runUntil ([&] { return host.count (HostEvent::Kind::value, delayIndex()) > heard; }, 10000);
                if (! followed)
                    break;
            }
            if (followed && screenshot != nullptr)
                takeScreenshot (screenshot);
            EXPECT_TRUE (xdotool ({ "mouseup", "1" }));
            buttonDown = false;
            EXPECT_TRUE (runUntil ([this] { return host.count (HostEvent::Kind::end, delayIndex()) > 0; }, patience))
                << "the release ended no gesture:" << described (host.events());
            auto heard = catchUp();
            if (followed)
                return { before, std::move (heard) };
            // Cut short before its first move took, it holds no value, but is still one gesture.
            const auto shape = shapeOf (heard, delayIndex());
            EXPECT_TRUE (shape == "begin value end" || shape == "begin end") << "a drag cut short:" << described (heard);
            if (attempt == 3)
            {
                ADD_FAILURE() << "three drags in a row stopped following the pointer (a move to " << at.toString() << " sent no value)";
                return { before, std::move (heard) };
            }
        }
    }

    // One gesture for the knob's parameter with the drag's values inside it, and none for any other.
    void expectOneGesture (const Drag& drag)
    {
        const auto& heard = drag.heard;
        EXPECT_EQ (shapeOf (heard, delayIndex()), "begin value end") << described (heard);
        for (const auto& event : heard)
            EXPECT_TRUE (event.parameter == delayIndex() || event.kind == HostEvent::Kind::value)
                << "a gesture on parameter " << event.parameter << ":" << described (heard);
    }

    float lastValue (const Drag& drag) const
    {
        for (auto event = drag.heard.rbegin(); event != drag.heard.rend(); ++event)
            if (event->parameter == delayIndex() && event->kind == HostEvent::Kind::value)
                return event->value;
        return -1.0f;
    }

    float highestValue (const Drag& drag) const
    {
        auto highest = -1.0f;
        for (const auto& event : drag.heard)
            if (event.parameter == delayIndex() && event.kind == HostEvent::Kind::value)
                highest = std::max (highest, event.value);
        return highest;
    }

    // The window as the screen shows it, helper's page included (the editor cannot draw another
    // process's window into an image).
    void takeScreenshot (const juce::String& name)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
        folder.createDirectory();
        const auto area = window->getScreenBounds();
        const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
        EXPECT_TRUE (run ({ "import", "-window", "root", "-crop", crop, "+repage", folder.getChildFile (name).getFullPathName() }));
    }

    std::optional<XErrorTrap> xErrorsStayNonFatal;
    HostLog host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorParameter* delayMix = nullptr;
    int scanIndex = -1;
    juce::uint32 lastPress = 0;
    bool buttonDown = false;
};
} // namespace

TEST_F (HostedWebEditor, EachFaceKnobDragReachesTheHostAsOneGesture)
{
    ASSERT_TRUE (awaitBridge()) << "within 60 s no press on the Delay knob reached the host as a gesture";

    const auto up = drag ({ { 0, -8 }, { 0, -8 }, { 0, -8 }, { 0, -8 }, { 0, -8 } }, "hosted-web-editor-drag.png");
    expectOneGesture (up);
    EXPECT_GT (lastValue (up), up.before) << "a drag upwards turns the knob up";
    EXPECT_FLOAT_EQ (delayMix->getValue(), lastValue (up));

    const auto down = drag ({ { 0, 8 }, { 0, 8 }, { 0, 8 } });
    expectOneGesture (down);
    EXPECT_LT (lastValue (down), down.before) << "a drag downwards turns the knob down";

    // The page keeps the pointer while it leaves the window: the release out there still ends the
    // gesture, once.
    const auto belowWindow = window->getScreenBounds().getBottom() + 60 - onScreen (delayKnob).y;
    const auto outside = drag ({ { 0, -8 }, { 0, belowWindow } });
    expectOneGesture (outside);
    EXPECT_LT (lastValue (outside), highestValue (outside)) << "the move out of the window reaches the host";
}

// Drives the real editor, the real helper program and a test page under a display:
//   1. the page calls the native function, shows the reply and reports what it shows;
//      a missing file fails as a load error; closing the editor ends its helper;
//   2. a second editor finds the first one's local storage, also what the first page stored as it
//      was left when its editor closed; killing its helper leaves the editor
//      alive, showing its background, until it is closed.
// Usage: RoundTripProbe <helper program> <test page folder> [<screenshot folder>]
// Prints one line per check and exits 0 when all pass.
#include "editor_web/Editor.h"
#include "editor_web/HelperProcessChannel.h"
#include "processor/TolvarinProcessor.h"
#include <csignal>
#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Passes everything between the web view and the helper, but sends the view to the test page,
// serves the test page itself, and notes the page's calls of the native function.
class RoundTripChannel final : public WebViewChannel
{
public:
    RoundTripChannel (std::unique_ptr<HelperProcessChannel> helperChannel, juce::File pageFolder)
        : helper (std::move (helperChannel)), testPages (std::move (pageFolder))
    {
        helper->onFrame = [this] (const ViewFrame& frame) { fromHelper (frame); };
        helper->onClosed = [this] { closed = true; if (onClosed) onClosed(); };
    }

    void open (const juce::File& userDataFolder) override { helper->open (userDataFolder); }

    void send (std::string wireBytes) override
    {
        ViewFrameDecoder decoder (ViewFrameLimits::toHelper);
        decoder.feed (wireBytes.data(), wireBytes.size());
        const auto frame = decoder.next();
        if (frame && frame->kind == ViewFrame::Kind::navigate)
            wireBytes = ViewFrameWriter (ViewFrame::Kind::navigate).bytes (WebView::getResourceProviderRoot().toStdString() + "roundtrip/roundtrip.html").finish();
        helper->send (std::move (wireBytes));
    }

    pid_t helperProcess() const { return helper->getProcessId(); }

    juce::Array<juce::var> shown; // arguments of the page's "shown" call, once it came
    bool closed = false;

private:
    void fromHelper (const ViewFrame& frame)
    {
        if (frame.kind == ViewFrame::Kind::resourceRequest)
        {
            ViewFrameReader reader (frame.payload);
            const auto id = reader.u32();
            const auto path = juce::String (std::string (reader.rest())).upToFirstOccurrenceOf ("?", false, false);
            if (id && path.startsWith ("/roundtrip/"))
            {
                const auto file = testPages.getChildFile (path.fromFirstOccurrenceOf ("/roundtrip/", false, false));
                juce::MemoryBlock bytes;
                if (file.existsAsFile() && file.loadFileAsData (bytes))
                    helper->send (ViewFrameWriter (ViewFrame::Kind::resourceFound).u32 (*id).u32 (9).bytes ("text/html").bytes (std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize())).finish());
                else
                    helper->send (ViewFrameWriter (ViewFrame::Kind::resourceMissing).u32 (*id).finish());
                return;
            }
        }
        if (frame.kind == ViewFrame::Kind::pageMessage)
        {
            const auto event = juce::JSON::parse (juce::String::fromUTF8 (frame.payload.data(), static_cast<int> (frame.payload.size())));
            if (const auto* params = event["payload"]["params"].getArray(); params != nullptr && params->size() == 5 && (*params)[0] == juce::var ("shown"))
                shown = *params;
        }
        if (onFrame)
            onFrame (frame);
    }

    std::unique_ptr<HelperProcessChannel> helper;
    juce::File testPages;
};

class Probe : private juce::Timer
{
public:
    Probe (juce::File helperProgram, juce::File pages, juce::File screenshots)
        : helperFile (std::move (helperProgram)), pageFolder (std::move (pages)), screenshotFolder (std::move (screenshots))
    {
        openEditor();
        startTimer (50);
    }

    int failures = 0;

private:
    void check (bool passed, const juce::String& what)
    {
        std::cout << (passed ? "PASS " : "FAIL ") << what << std::endl;
        failures += passed ? 0 : 1;
    }

    void openEditor()
    {
        auto channel = std::make_unique<RoundTripChannel> (std::make_unique<HelperProcessChannel> (Editor::helperQueueLimit(), helperFile), pageFolder);
        link = channel.get();
        editor = std::make_unique<Editor> (processor, std::move (channel));
        window = std::make_unique<juce::DocumentWindow> ("Marivelt round trip", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        phaseStart = juce::Time::getMillisecondCounter();
    }

    pid_t closeEditor()
    {
        const auto process = link->helperProcess();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        window.reset();
        editor.reset();
        std::cout << "figure: closing the editor took " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << " ms" << std::endl;
        return process;
    }

    void screenshot (const juce::String& name)
    {
        if (screenshotFolder == juce::File() || window == nullptr)
            return;
        screenshotFolder.createDirectory();
        juce::ChildProcess import;
        const auto target = screenshotFolder.getChildFile (name).getFullPathName();
        const auto area = editor->getScreenBounds();
        const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
        if (import.start (juce::StringArray { "import", "-window", "root", "-crop", crop, "+repage", target }))
            import.waitForProcessToFinish (10000);
        std::cout << "screenshot " << target << std::endl;
    }

    static bool processExists (pid_t process) { return process > 0 && (kill (process, 0) == 0 || errno != ESRCH); }

    bool roundTripChecked (const juce::String& expectedStorage)
    {
        if (link->shown.isEmpty())
            return false;
        std::cout << "figure: from opening the editor to the page's second answered call " << juce::Time::getMillisecondCounter() - phaseStart << " ms" << std::endl;
        const auto shownReply = juce::JSON::parse (link->shown[1].toString());
        check (static_cast<bool> (shownReply[1]) && shownReply[2] == juce::var ("User"), "the page shows the editor's replies: " + link->shown[1].toString());
        check (static_cast<bool> (link->shown[2]), "a name with quotes, a backslash, a line separator and a character beyond U+FFFF comes back exactly as sent");
        check (link->shown[3] == juce::var ("failed"), "a file missing from the archive fails to load (" + link->shown[3].toString() + ")");
        check (link->shown[4].toString() == expectedStorage, "local storage before this page: \"" + link->shown[4].toString() + "\", expected \"" + expectedStorage + "\"");
        return true;
    }

    void timerCallback() override
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - phaseStart;
        if (elapsed > 30000)
        {
            check (false, "phase " + juce::String (phase) + " finished within 30 s");
            finish();
            return;
        }

        switch (phase)
        {
            case 0:
                if (! roundTripChecked ("[null,null]"))
                    return;
                phase = 1;
                phaseStart = juce::Time::getMillisecondCounter();
                return;
            case 1:
                if (elapsed < 500)
                    return; // lets the window settle at its size for the picture
                screenshot ("round-trip.png");
                {
                    const auto process = closeEditor();
                    check (process > 0 && ! processExists (process), "closing the editor ends its helper");
                }
                openEditor();
                phase = 2;
                return;
            case 2:
                if (! roundTripChecked (R"(["stored","left"])"))
                    return;
                helperKilled = link->helperProcess();
                kill (helperKilled, SIGKILL);
                phase = 3;
                phaseStart = juce::Time::getMillisecondCounter();
                return;
            case 3:
                if (! link->closed)
                    return;
                if (elapsed < 500)
                    return; // the message loop keeps running meanwhile: this timer is proof
                check (editor->isShowing() && editor->getNumChildComponents() > 0, "the editor survives its helper's death");
                screenshot ("helper-gone.png");
                closeEditor();
                check (! processExists (helperKilled), "the dead helper was reaped");
                finish();
                return;
            default:
                return;
        }
    }

    void finish()
    {
        stopTimer();
        window.reset();
        editor.reset();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    TolvarinProcessor processor;
    juce::File helperFile, pageFolder, screenshotFolder;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    RoundTripChannel* link = nullptr;
    int phase = 0;
    pid_t helperKilled = 0;
    juce::uint32 phaseStart = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " <helper program> <test page folder> [<screenshot folder>]" << std::endl;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    int failures = 0;
    {
        Probe probe { juce::File (argv[1]), juce::File (argv[2]), argc > 3 ? juce::File (argv[3]) : juce::File() };
        juce::MessageManager::getInstance()->runDispatchLoop();
        failures = probe.failures;
    }
    std::cout << (failures == 0 ? "all checks passed" : "checks failed: " + std::to_string (failures)) << std::endl;
    return failures == 0 ? 0 : 1;
}

// Drives the real editor, the real helper program and a test page under a display:
//   1. the page calls the native function, shows the reply and reports what it shows;
//      a missing file fails as a load error; no socket of the program, the helper or WebKit's
//      processes listens or has a name; closing the editor ends its helper;
//   2. a second editor finds the first one's local storage, also what the first page stored as it
//      was left when its editor closed; its page's web process, killed ten times, comes back each
//      time with its calls reaching the program, while the helper lives on and holds no socket of
//      the page's; ten more editors open, reach the program and close,
//      leaving no descriptor and no process behind; killing the last one's helper starts another
//      for the editor, whose page reaches the program again.
// Usage: RoundTripProbe <helper program> <test page folder> [<screenshot folder>]
// Prints one line per check and exits 0 when all pass.
#include "editor_web/Editor.h"
#include "editor_web/HelperProcessChannel.h"
#include "processor/TolvarinProcessor.h"
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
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
        helper->onPageFrame = [this] (const ViewFrame& frame) { fromPage (frame); };
        helper->onClosed = [this] { closed = true; if (onClosed) onClosed(); };
        helper->onPageEnded = [this] { if (onPageEnded) onPageEnded(); };
        // The helper before has gone with its page: what shows from here is the new one's.
        helper->onRestarted = [this]
        {
            shown.clear();
            ++restarts;
            if (onRestarted)
                onRestarted();
        };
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

    void sendToPage (std::string wireBytes) override { helper->sendToPage (std::move (wireBytes)); }

    pid_t helperProcess() const { return helper->getProcessId(); }

    juce::Array<juce::var> shown; // arguments of the page's "shown" call, once it came
    int pageMessages = 0;
    int restarts = 0;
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
        if (onFrame)
            onFrame (frame);
    }

    void fromPage (const ViewFrame& frame)
    {
        if (frame.kind == ViewFrame::Kind::pageMessage)
        {
            ++pageMessages;
            const auto event = juce::JSON::parse (juce::String::fromUTF8 (frame.payload.data(), static_cast<int> (frame.payload.size())));
            if (const auto* params = event["payload"]["params"].getArray(); params != nullptr && params->size() == 6 && (*params)[0] == juce::var ("shown"))
                shown = *params;
        }
        if (onPageFrame)
            onPageFrame (frame);
    }

    std::unique_ptr<HelperProcessChannel> helper;
    juce::File testPages;
};

std::vector<std::string> entriesOf (const std::string& folder)
{
    std::vector<std::string> names;
    if (auto* directory = opendir (folder.c_str()))
    {
        while (auto* entry = readdir (directory))
            if (entry->d_name[0] != '.')
                names.emplace_back (entry->d_name);
        closedir (directory);
    }
    return names;
}

// A process gone, or a zombie that only its new parent has still to reap.
bool processEnded (pid_t process)
{
    std::ifstream stat ("/proc/" + std::to_string (process) + "/stat");
    std::string line;
    if (! std::getline (stat, line))
        return true;
    const auto fields = line.rfind (')');
    return fields != std::string::npos && line.compare (fields, 3, ") Z") == 0;
}

// The process and all its descendants.
std::vector<pid_t> processTree (pid_t root)
{
    std::vector<pid_t> tree { root };
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& task : entriesOf ("/proc/" + std::to_string (tree[i]) + "/task"))
        {
            std::ifstream children ("/proc/" + std::to_string (tree[i]) + "/task/" + task + "/children");
            for (pid_t child; children >> child;)
                tree.push_back (child);
        }
    return tree;
}

std::set<std::string> socketInodes (pid_t process)
{
    std::set<std::string> inodes;
    const auto folder = "/proc/" + std::to_string (process) + "/fd/";
    for (const auto& descriptor : entriesOf (folder))
    {
        char target[256] {};
        if (readlink ((folder + descriptor).c_str(), target, sizeof (target) - 1) > 0 && std::string_view (target).starts_with ("socket:["))
            inodes.insert (std::string (target + 8, std::strlen (target) - 9));
    }
    return inodes;
}

// WebKit's web process among the helper's children: the one that shows the page.
pid_t pageProcess (pid_t helper)
{
    for (const auto process : processTree (helper))
    {
        std::ifstream comm ("/proc/" + std::to_string (process) + "/comm");
        std::string name;
        if (std::getline (comm, name) && name.starts_with ("WebKitWebProces") && ! processEnded (process))
            return process;
    }
    return 0;
}

// Sockets of these processes that listen, or that have a name another process could connect to.
std::vector<std::string> reachableSockets (const std::vector<pid_t>& processes)
{
    std::set<std::string> inodes;
    for (const auto process : processes)
        inodes.merge (socketInodes (process));
    std::vector<std::string> reachable;
    std::ifstream table ("/proc/net/unix");
    std::string line;
    std::getline (table, line);
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, references, protocol, flags, type, state, inode, path;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
        const bool listening = (std::stoul (flags, nullptr, 16) & 0x10000) != 0;
        if (inodes.count (inode) != 0 && (listening || ! path.empty()))
            reachable.push_back (line);
    }
    for (const auto& inet : { "/proc/net/tcp", "/proc/net/tcp6" })
    {
        std::ifstream tcp (inet);
        std::getline (tcp, line);
        while (std::getline (tcp, line))
        {
            std::istringstream fields (line);
            std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
            if (inodes.count (inode) != 0 && state == "0A")
                reachable.push_back (line);
        }
    }
    return reachable;
}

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
        check (static_cast<bool> (link->shown[5]), "a result equal to the one before reaches the page as the value it parsed then");
        return true;
    }

    void timerCallback() override
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - phaseStart;
        if (elapsed > phaseLimitMs)
        {
            const auto limit = juce::String (phaseLimitMs / 1000) + " s";
            check (false, phase == 5 ? "the page came back within " + limit + " after its web process was killed (" + juce::String (crashes + 1) + " of " + juce::String (crashings) + ")"
                                     : "phase " + juce::String (phase) + " finished within " + limit);
            finish();
            return;
        }

        switch (phase)
        {
            case 0:
                if (! roundTripChecked ("[null,null]"))
                    return;
                {
                    std::vector<pid_t> processes { getpid() };
                    for (const auto process : processTree (link->helperProcess()))
                        processes.push_back (process);
                    const auto reachable = reachableSockets (processes);
                    check (processes.size() > 2 && reachable.empty(),
                           "no socket of the program, its helper or WebKit's " + juce::String (processes.size() - 2)
                               + " processes listens or has a name" + (reachable.empty() ? "" : ": " + reachable.front()));
                }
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
                descriptorsOpen = entriesOf ("/proc/self/fd").size();
                crashPage();
                phase = 5;
                return;
            case 5:
                // Each time, the page in the new web process runs its round trip again by itself.
                if (link->shown.isEmpty())
                {
                    if (link->closed || ! processExists (link->helperProcess()))
                    {
                        check (false, "the helper lives on after its page's web process was killed " + juce::String (crashes) + " times");
                        finish();
                    }
                    return;
                }
                if (++crashes < crashings)
                {
                    crashPage();
                    return;
                }
                check (sharedPageSockets == 0, "the helper held a socket of its page's web process " + juce::String (sharedPageSockets) + " of " + juce::String (crashings) + " times");
                check (! link->closed && processExists (link->helperProcess()) && link->shown[2],
                       "after its page's web process was killed " + juce::String (crashings) + " times, the helper lives on and each time the page came back and reached the program");
                screenshot ("page-crashed.png");
                reopen();
                phase = 4;
                return;
            case 4:
                if (link->pageMessages == 0 || ! std::all_of (closedProcesses.begin(), closedProcesses.end(), processEnded))
                    return;
                if (++reopened < reopenings)
                {
                    reopen();
                    return;
                }
                {
                    const auto descriptors = entriesOf ("/proc/self/fd").size();
                    check (descriptors == descriptorsOpen, "after " + juce::String (reopenings) + " editors opened, reached the program and closed, the program holds "
                               + juce::String (descriptors) + " descriptors, as before (" + juce::String (descriptorsOpen) + "), and their "
                               + juce::String (endedProcesses) + " helpers and WebKit processes ended");
                }
                helperKilled = link->helperProcess();
                kill (helperKilled, SIGKILL);
                phase = 3;
                phaseStart = juce::Time::getMillisecondCounter();
                return;
            case 3:
                if (link->closed)
                {
                    check (false, "the editor gave up after its helper was killed once");
                    finish();
                    return;
                }
                if (link->restarts == 0 || link->shown.isEmpty())
                    return;
                check (editor->isShowing() && link->restarts == 1 && processExists (link->helperProcess()),
                       "a new helper shows the editor's page after its helper was killed, and the page reaches the program");
                check (! processExists (helperKilled), "the dead helper was reaped");
                screenshot ("helper-restarted.png");
                closeEditor();
                finish();
                return;
            default:
                return;
        }
    }

    // Kills WebKit's web process that shows the page, once its calls reach the program, and notes whether
    // the helper holds a socket that the page's process holds too: the page's socket is the page's alone.
    void crashPage()
    {
        const auto helper = link->helperProcess();
        const auto page = pageProcess (helper);
        const auto helperSockets = socketInodes (helper);
        const auto pageSockets = socketInodes (page);
        if (std::any_of (pageSockets.begin(), pageSockets.end(), [&] (const std::string& inode) { return helperSockets.count (inode) != 0; }))
            ++sharedPageSockets;
        link->shown.clear();
        phaseStart = juce::Time::getMillisecondCounter();
        if (page > 0)
            kill (page, SIGKILL);
    }

    // Closes the editor and opens another; its helper and WebKit's processes must end.
    void reopen()
    {
        closedProcesses = processTree (link->helperProcess());
        endedProcesses += static_cast<int> (closedProcesses.size());
        closeEditor();
        openEditor();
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
    // Each step starts WebKit's processes again or loads the page: on a machine loaded to 35 on 8 cores an
    // editor took up to 25 s to open.
    static constexpr juce::uint32 phaseLimitMs = 120000;
    static constexpr int reopenings = 10;
    static constexpr int crashings = 10;
    int crashes = 0;
    int sharedPageSockets = 0;
    int reopened = 0;
    int endedProcesses = 0;
    std::size_t descriptorsOpen = 0;
    std::vector<pid_t> closedProcesses;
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

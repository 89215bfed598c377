/*
 * Drives a running program from outside, as a user at an X display would, and reads back what it
 * did. Input goes in as xdotool keys and clicks on mapped views; results come from the X window
 * tree, the view map, the program's log and the files on disk. Polling loops pause 100 ms between
 * looks and report a timeout as false, 0 or -1, so the calling test decides what a failure means;
 * expectTheTakeRecoveredOnReopen asserts by itself. killAtSaveEvent waits on inotify instead,
 * because its kill has to land inside a save. A killed program's windows are gone, so
 * startPastSplash must run again before any further step.
 */
#include "tests/app/x11/faultsupport.h"

#include "sequencer/app/project/pappversion.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace livetest {

namespace {

using FaultClock = std::chrono::steady_clock;

// Compared as a prefix, so "Marrick Live - Gig" counts as the main window too.
constexpr const char* kFaultMainTitle = "Marrick Live";
constexpr const char* kMessagePrefix = "project: ";

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The flush comes before the test of the stream, so a write error still waiting in the buffer
    // is reported. A file that could not be opened ends here as false as well.
    return bool(out.flush());
}

// Xlib's default error handler ends the process. A window can close between being listed and being
// queried, and that BadWindow error must not end the test.
int ignoreFaultXErrors(_XDisplay*, XErrorEvent*) {
    return 0;
}

// The viewable windows of the process below window (a few levels: window manager frames), whose
// title is not the main window's.
void collectOthers(const LiveDisplay& x, Window window, int depth, pid_t pid, std::vector<WindowId>& out) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.get(), window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        // A window that carries the pid is judged here and its children are not searched. One
        // without it may be a window manager's frame, so the search goes down into it: from the
        // root at depth 0 to calls at depth 3, which is four levels of windows below the root.
        if (cardinalOf(x.get(), child, "_NET_WM_PID") == long(pid)) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(x.get(), child, &attributes) && attributes.map_state == IsViewable &&
                x.titleOf(child).rfind(kFaultMainTitle, 0) != 0)
                out.push_back(child);
        } else if (depth < 3) {
            collectOthers(x, child, depth + 1, pid, out);
        }
    }
    // XQueryTree hands the list over to the caller, and gives null when the window has no
    // children.
    if (children) XFree(children);
}

// An unopened display gives an empty list, the same answer as a program with no other window.
std::vector<WindowId> otherWindows(const LiveDisplay& x, pid_t pid) {
    std::vector<WindowId> found;
    if (!x.isOpen()) return found;
    // X errors arrive late. This sync delivers those of earlier requests to the handler they
    // belong to; the second one, after the walk, draws in the walk's own errors before the
    // previous handler returns. The handler is shared by the whole process, so it has to be put
    // back.
    XSync(x.get(), False);
    auto previous = XSetErrorHandler(&ignoreFaultXErrors);
    collectOthers(x, DefaultRootWindow(x.get()), 0, pid, found);
    XSync(x.get(), False);
    XSetErrorHandler(previous);
    return found;
}

void pauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// xmllint prints the attributes one per line (" value=\"...\"").
std::vector<std::string> xmlAttributeValues(const std::string& file, const std::string& xpath) {
    std::vector<std::string> values;
    const ToolResult result = runToolWithin({"xmllint", "--xpath", xpath, file});
    // A file that xmllint cannot read and a path that matches nothing both end as an empty list.
    if (!result.ok()) return values;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // For ` value="Kick"` open is 6 and close is 12, so 4 characters are taken from position
        // 8. An empty value has its closing quote at open + 2 and is kept as an empty string,
        // which keeps list positions in step with the tracks. Entities such as &amp; stay as
        // printed.
        const size_t open = line.find("=\"");
        const size_t close = line.rfind('"');
        if (open == std::string::npos || close <= open + 1) continue;
        values.push_back(line.substr(open + 2, close - open - 2));
    }
    return values;
}

// A null application leaves the Version root out, which gives a project file without a version
// record; version and internalNumber are then unused.
bool writeChunkProjectFile(const std::string& nativePath, const char16* application, const char16* version,
                           int internalNumber) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    auto devices = SharedPtr<FAttributes>::adopt(new FAttributes);
    // Declared outside the block because the archive is given a bare pointer: the record has to
    // outlive the archive. The bytes are taken from the stream after the archive is gone.
    SharedPtr<PAppVersion> record;
    {
        FRootArchive archive(&stream);
        if (application) {
            record =
                SharedPtr<PAppVersion>::adopt(new PAppVersion(application, version, internalNumber, u""));
            archive.addRoot("Version", record.get());
        }
        archive.addRoot("Devices", devices.get());
        if (!archive.save(FRootArchive::kProjectType)) return false;
    }
    return writeBytes(nativePath, streamBytes(stream));
}

// The XML counterpart has Version as its single root and no branch that leaves it out, so a null
// application does not mean "no version" here.
bool writeXmlProjectFile(const std::string& nativePath, const char16* application, const char16* version,
                         int internalNumber) {
    FMemoryStream stream;
    auto record = SharedPtr<PAppVersion>::adopt(new PAppVersion(application, version, internalNumber, u""));
    {
        FXmlRootArchive archive(&stream, 1);
        archive.addRootReference("Version", record.get());
        if (!archive.write("TolvaneProject")) return false;
    }
    return writeBytes(nativePath, streamBytes(stream));
}

// Messages keep the log's order, repeats included. The prefix must begin the line, so the same
// words further along a line do not count.
std::vector<std::string> projectMessages(const std::string& log) {
    std::vector<std::string> messages;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kMessagePrefix, 0) != 0) continue;
        std::string text;
        for (size_t at = std::strlen(kMessagePrefix); at < line.size(); ++at) {
            // A message takes one log line, with its line breaks written as a backslash and an n.
            // The log text `project: a\nb` becomes "a", a line break and "b"; a backslash before
            // another character is kept.
            if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == 'n') {
                text += '\n';
                ++at;
            } else {
                text += line[at];
            }
        }
        messages.push_back(text);
    }
    return messages;
}

// The whole log is read again on each round, so a message written before the call is found too,
// and the earliest match wins. The look comes before the deadline test, so even a timeout of 0
// looks once.
bool waitForProjectMessage(const LiveProgram& program, const std::string& part, std::string* found,
                           int timeoutMs) {
    const auto deadline = FaultClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (const std::string& message : projectMessages(program.log())) {
            if (message.find(part) == std::string::npos) continue;
            if (found) *found = message;
            return true;
        }
        if (FaultClock::now() >= deadline) return false;
        pauseMs(100);
    }
}

// Takes whichever viewable window of the process is not titled like the main one, so an open
// record panel would be returned as well. Callers with such a panel open have to find the alert by
// its title.
WindowId waitForAlertWindow(const LiveDisplay& x, pid_t pid, int timeoutMs) {
    const auto deadline = FaultClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::vector<WindowId> found = otherWindows(x, pid);
        if (!found.empty()) return found.front();
        if (FaultClock::now() >= deadline) return 0;
        pauseMs(100);
    }
}

// A single look without waiting: an alert that is mapped a moment later is not seen.
bool noAlertWindow(const LiveDisplay& x, pid_t pid) {
    return otherWindows(x, pid).empty();
}

// Keys go to whatever window has the focus, so nothing is pressed when focusing failed.
bool answerWindow(WindowId window, const std::string& keys, std::string* error) {
    return focusWindow(window, error) && pressKeys(keys, error);
}

WindowId startPastSplash(LiveProgram& program, const LiveDisplay& x, const LiveOptions& options,
                         std::string* error, const std::string& projectTitle) {
    // Shift goes down before the program starts, so that it is already held when the start looks
    // at it.
    const ToolResult down = runToolWithin({"xdotool", "keydown", "shift"});
    if (!down.ok()) {
        if (error) *error = down.describe({"xdotool", "keydown", "shift"});
        return 0;
    }
    WindowId window = 0;
    if (program.start(options, error)) {
        // The splash window carries the main window's title too: Shift is held until the start
        // has ended, that is until the first idle step wrote the view map.
        MappedView main;
        const bool started = program.waitForView("RLMainWindow", main, kProjectStartTimeoutMs);
        const bool project = !projectTitle.empty();
        const std::string title = project ? projectTitle : std::string(kFaultMainTitle);
        // When the view map never came there is no second wait for a window, and the error below
        // tells the two cases apart.
        window = started ? x.waitForWindow(title, project, program.pid(), kProjectStartTimeoutMs) : 0;
        if (!window && error)
            *error = (started ? "no window \"" + title + "\" was mapped (" : "the start never ended (") +
                     program.endText() + ")";
    }
    // Reached after a failed start too: a Shift left down on the display would change the keys of
    // the steps that follow.
    runToolWithin({"xdotool", "keyup", "shift"});
    return window;
}

bool makeNewProject(const LiveProgram& program, const LiveDisplay& x, const std::string& folder,
                    std::string* error, size_t tracks, bool lowSpace) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!clickView(program, "newProject", error)) {
        // The names in the view map replace clickView's error, as they show which screen the
        // program was really on.
        std::string shown;
        for (const MappedView& view : program.viewMap()) shown += " " + view.name;
        return fail("no \"newProject\" button; the view map held:" + shown);
    }
    const WindowId selector = x.waitForWindow("Set Project Folder", false, program.pid());
    if (!selector) return fail("the folder selector window never showed");
    if (!focusWindow(selector, error)) return false;
    // The selector's field may already hold a path, and typing would add to it. The 300 presses
    // clear a path of up to that length in front of the cursor.
    const std::vector<std::string> clear{"xdotool", "key", "--repeat", "300", "--delay", "2", "BackSpace"};
    const ToolResult cleared = runToolWithin(clear);
    if (!cleared.ok()) return fail(cleared.describe(clear));
    const std::vector<std::string> type{"xdotool", "type", "--delay", "20", folder};
    const ToolResult typed = runToolWithin(type);
    if (!typed.ok()) return fail(typed.describe(type));
    if (!pressKeys("Return", error)) return false;
    if (lowSpace) {
        // With lowSpace the question is required: if no alert shows, the call fails rather than
        // going on.
        if (!x.waitForWindow("alert", false, program.pid(), kProjectStartTimeoutMs))
            return fail("the folder on the nearly full disk was taken without the question");
        if (!clickView(program, "alertButton1", error)) return false;
    }
    // The project is named after its folder: "/tmp/Gig" gives "/tmp/Gig/Gig.rlpr". The folder must
    // not end in a slash, or the name would be empty.
    const std::string name = folder.substr(folder.rfind('/') + 1);
    if (!waitForFile(folder + "/" + name + ".rlpr", kStartTimeoutMs, 1))
        return fail("the project file " + folder + "/" + name + ".rlpr was not written");
    if (!waitForViewCount(program, "TrackRow", tracks, kProjectStartTimeoutMs))
        return fail("the track view never showed " + std::to_string(tracks) + " tracks");
    // The first save has ended once its notification is gone.
    return waitForNoView(program, "Saving Project...", kProjectStartTimeoutMs) ||
           fail("the first save never ended");
}

// The count must match exactly: with 8 wanted, 9 rows keep it waiting just as 7 do.
bool waitForViewCount(const LiveProgram& program, const std::string& name, size_t count, int timeoutMs) {
    const auto deadline = FaultClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::vector<MappedView> views = program.viewMap();
        if (size_t(std::count_if(views.begin(), views.end(),
                                 [&](const MappedView& v) { return v.name == name; })) == count)
            return true;
        if (FaultClock::now() >= deadline) return false;
        pauseMs(100);
    }
}

// An empty view map passes, and so does a view that has not appeared yet, so call this once the
// view is known to have been shown or is already past.
bool waitForNoView(const LiveProgram& program, const std::string& name, int timeoutMs) {
    const auto deadline = FaultClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::vector<MappedView> views = program.viewMap();
        if (std::none_of(views.begin(), views.end(), [&](const MappedView& v) { return v.name == name; }))
            return true;
        if (FaultClock::now() >= deadline) return false;
        pauseMs(100);
    }
}

std::vector<std::string> trackNamesOf(const std::string& projectFile) {
    return xmlAttributeValues(
        projectFile, "//obj[@class='MAudioTrackEvent']/obj[@name='Node']/string[@name='Name']/@value");
}

int audioEventCountOf(const std::string& projectFile) {
    const ToolResult result =
        runToolWithin({"xmllint", "--xpath", "count(//obj[@class='MAudioEvent'])", projectFile});
    // -1 keeps a missing or half-written file apart from a project with 0 events.
    if (!result.ok()) return -1;
    return std::atoi(result.output.c_str());
}

// A file that cannot be opened reads as an empty string; the journal search below relies on this
// for folders without a journal.
std::string fileBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Track 1, take 2 gives "Audio/Track 001_02.wav". The widths are minimums, so larger numbers
// lengthen the name.
std::string takeFileOf(const std::string& projectFolder, int track, int take) {
    char name[64];
    std::snprintf(name, sizeof name, "Track %03d_%02d.wav", track, take);
    return projectFolder + "/Audio/" + name;
}

// The files are waited for in turn, each with its own timeout, so the limits add up: 8 tracks at
// 20000 ms for the others can take 140 s after the first.
bool waitForTakeFilesHolding(const std::string& projectFolder, int tracks, int take, long long bytes,
                             int firstTimeoutMs, int otherTimeoutMs) {
    for (int k = 1; k <= tracks; ++k)
        if (!waitForFile(takeFileOf(projectFolder, k, take), k == 1 ? firstTimeoutMs : otherTimeoutMs, bytes))
            return false;
    return true;
}

double waitForJournaledTakeOffset(const LiveProgram& program, const std::string& takeFile,
                                  bool afterFirstFrame) {
    // Rounds are counted, not time: reading the journals comes on top of the pauses, so the wait
    // can outlast the timeout.
    for (int i = 0; i < kProjectStartTimeoutMs / 100; ++i) {
        for (const std::string& maker : namesInFolder(program.stateHome())) {
            std::istringstream lines(
                fileBytes(program.stateHome() + "/" + maker + "/" + PluxTakeJournal::kJournalFileName));
            for (std::string line; std::getline(lines, line);) {
                // The tab makes the whole first field match, not just its beginning.
                if (line.rfind(takeFile + "\t", 0) != 0) continue;
                // The offset is the fifth field; the take's date and the time offset may follow.
                std::vector<std::string> fields;
                std::istringstream split(line);
                for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
                // A line still being written may lack fields; a later round reads it again.
                if (fields.size() < 5) continue;
                const double offset = std::atof(fields[4].c_str());
                // An offset of 0 is an answer when afterFirstFrame is false; otherwise the search
                // goes on until the journal names a place above 0.
                if (!afterFirstFrame || offset > 0.0) return offset;
            }
        }
        pauseMs(100);
    }
    return -1.0;
}

bool waitForAudioEventCount(const std::string& projectFile, int count) {
    for (int i = 0; i < kProjectStartTimeoutMs / 100; ++i) {
        // While the file cannot be parsed the count is -1, which simply leads to another try.
        if (audioEventCountOf(projectFile) == count) return true;
        pauseMs(100);
    }
    return false;
}

std::string killAtSaveEvent(LiveProgram& program, const std::string& folder, uint32_t mask,
                            bool ofProjectFile, const std::string& projectName, WindowId window,
                            const std::string& keys, int timeoutMs) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return "";
    // The watch is set before the keys are sent. Events queue up in the kernel from here on, so
    // even a very quick save is not missed.
    inotify_add_watch(watch, folder.c_str(), mask);
    // Typing runs on its own thread so that this one is already waiting when the save begins;
    // otherwise the kill would come after xdotool returned. Typing errors are dropped and show up
    // as an empty result after the timeout.
    std::thread typist([window, keys] {
        std::string error;
        focusWindow(window, &error);
        pressKeys(keys, &error);
    });
    std::string seen;
    // Each round counts as 10 ms even if poll returned at once with an event, so the timeout is
    // approximate: 60000 means 6000 rounds.
    for (int waited = 0; seen.empty() && waited < timeoutMs; waited += 10) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        // One read can return several events, each a header followed by len bytes of name padded
        // with zeros, so the step to the next one is the header plus len.
        for (char* at = buffer; n > 0 && at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            const bool isProject = name == projectName;
            // The kernel can also report events that were not asked for, hence the mask test. With
            // ofProjectFile false, "Gig.rlpr" itself is passed over and another name containing
            // ".rlpr" triggers the kill; with true it is the other way round.
            if ((event->mask & mask) && isProject == ofProjectFile && !name.empty() &&
                name.find(".rlpr") != std::string::npos) {
                // The signal goes out before anything else is done, to land as close to the event
                // as possible.
                program.signal(SIGKILL);
                seen = name;
                break;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    // A std::thread destroyed while still joinable ends the process, so it is joined on success
    // and timeout alike.
    typist.join();
    close(watch);
    return seen;
}

// Returns void because gtest's ASSERT macros need it; callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well. The caller's window is replaced, since the old one died with the killed
// program.
void expectTheTakeRecoveredOnReopen(LiveProgram& program, const LiveDisplay& x, const LiveOptions& options,
                                    int count, WindowId& window) {
    std::string error;
    window = startPastSplash(program, x, options, &error, "Marrick Live - Gig");
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    std::string shown;
    ASSERT_TRUE(waitForProjectMessage(program, "recordings of an interrupted take were recovered", &shown,
                                      kProjectStartTimeoutMs))
        << "the take was not put back; the program wrote:\n"
        << program.log();
    // The wait matched just the words after the number; this compares the whole text, so 7
    // recovered recordings out of 8 fail here.
    EXPECT_EQ(shown, std::to_string(count) + " recordings of an interrupted take were recovered");
    const WindowId alert = waitForAlertWindow(x, program.pid());
    ASSERT_NE(alert, 0u) << "the message was not shown in a window";
    ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;
    // count serves as the number of recordings and of track rows, so the project must have exactly
    // one recovered recording per track.
    EXPECT_TRUE(waitForViewCount(program, "TrackRow", size_t(count), kProjectStartTimeoutMs));
}

} // namespace livetest

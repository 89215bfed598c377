// The built program MarrickLive run as a child process the way a new user meets it, and the
// means to watch and drive it from outside:
// - LiveProgram: the child with private folders (home, XDG config, data, state, documents and
//   runtime folders in one temporary folder, removed at the end), on the dummy audio device
//   (HALYX_DUMMY; no JACK server is reachable) or on the JACK server named by
//   $JACK_DEFAULT_SERVER, with the desktop's view map (SEQ_TEST_VIEWMAP) written into that
//   folder. Standard output and error go to a log file there, so that a full pipe never stalls
//   the child.
// - LiveDisplay: a connection of its own to the X server that finds the program's windows by
//   title, tells whether one is mapped and drawn, and asks one to close as a window manager
//   would (WM_DELETE_WINDOW).
// - Outside tools started without a shell, each within a time-out: xdotool (keys, clicks at
//   view-map rectangles), xwd and ImageMagick's convert (screenshots into the artefacts folder).
// Every wait polls with a generous time-out and reports false when it ran out; nothing here
// judges how long anything took. No GoogleTest in here: the benchmark uses it too.
#pragma once

#include "tests/support/tempfolder.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace livetest {

// An X window's id (Xlib's Window), so that this header needs no Xlib and its macros.
using WindowId = unsigned long;

// Generous time-outs for a loaded two-core machine.
constexpr int kStartTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 30000;
constexpr int kToolTimeoutMs = 20000;

// One line of the desktop's view map.
struct MappedView {
    std::string name;
    std::string className;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int centerX() const { return left + width / 2; }
    int centerY() const { return top + height / 2; }
};

// The view map's lines; malformed lines are left out.
std::vector<MappedView> parseViewMap(const std::string& text);

// An outside program's end.
struct ToolResult {
    bool started = false;  // false when the program is not installed or could not start
    bool finished = false; // false when it was killed at the time-out
    int exitCode = -1;
    std::string output; // standard output and error together

    bool ok() const { return started && finished && exitCode == 0; }
    // What a failed run says: the command, and why.
    std::string describe(const std::vector<std::string>& argv) const;
};

// Runs argv[0] from $PATH without a shell, kills it when it is not done within timeoutMs.
ToolResult runToolWithin(const std::vector<std::string>& argv, int timeoutMs = kToolTimeoutMs);

// The folder screenshots are kept in (made when missing): <build>/test-artefacts/app.
std::string artefactsFolder();
// The pictures of another area, beside those of the app: <build>/test-artefacts/<area> (made when
// missing), e.g. "pool".
std::string artefactsFolder(const std::string& area);

struct LiveOptions {
    // The dummy device's shape: 8 inputs, 2 outputs, 48 kHz, the identity signal, 64 periods of
    // buffer. A loaded machine wakes even a realtime thread late now and then (5-17 ms seen), and
    // two periods of 5.3 ms then overflow: the device drops blocks, which the take rightly keeps
    // as silence. 64 periods give 0.34 s of slack; the cases judge the takes, not the machine's
    // timing.
    std::string dummy = "in=8,out=2,rate=48000,signal=identity,periods=64";
    // Run on the JACK server named by $JACK_DEFAULT_SERVER instead of the dummy device.
    bool jack = false;
    // The executable to run (an installed one); empty runs the built MarrickLive.
    std::string program;
    std::vector<std::string> arguments;
    // Further environment entries (over the fixture's own).
    std::map<std::string, std::string> environment;
};

class LiveProgram {
public:
    explicit LiveProgram(const char* prefix = "e2e-live");
    // Kills the child when it still runs.
    ~LiveProgram();
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    // False when the folders could not be made.
    bool ok() const { return folder.ok(); }

    // Starts the program (one child at a time); false with a reason when it could not start.
    bool start(const LiveOptions& options, std::string* error = nullptr);
    pid_t pid() const { return child; }
    // True while the child has not ended (reaps it when it has).
    bool running();
    // The exit code; -1 when a signal ended it; -2 when it did not end within timeoutMs.
    int waitForExit(int timeoutMs = kExitTimeoutMs);
    // How it ended, for messages: "exit 0", "signal 9", "running".
    std::string endText() const;
    void signal(int number);

    // The private folders (native paths).
    const std::string& root() const { return folder.native; }
    std::string configHome() const { return folder.nativeOf("config"); }
    std::string dataHome() const { return folder.nativeOf("data"); }
    std::string stateHome() const { return folder.nativeOf("state"); }
    std::string documents() const { return folder.nativeOf("documents"); }
    // The program's settings folder: <XDG_CONFIG_HOME>/Tolvane/Marrick Live 2_64.
    std::string settingsFolder() const;
    // A folder below the private one for a test's own files (made when missing).
    std::string workFolder(const std::string& relative) const;

    // The standard output and error written so far.
    std::string log() const;

    // The recent projects the program reads at start, written by the program's own writers into
    // the "Defaults" file (its other contents stay): paths are native and absolute, the most
    // recent first. False when it could not be written. Call before start().
    bool writeRecentProjects(const std::vector<std::string>& nativePaths) const;

    // The "Defaults" settings file the program's defaults pool reads at start, holding one
    // group with these integer entries, written by the program's own writers (the whole file:
    // a second call replaces the first). False when it could not be written. Call before start().
    bool writeDefaults(const char* group, const std::vector<std::pair<std::string, int>>& values) const;
    // The same with one group holding one path entry (a native, absolute path), as the program
    // keeps its last skin ("UApplication" / "LastSkinfile").
    bool writeDefaultsPath(const char* group, const char* key, const std::string& nativePath) const;
    // The path entry of that group as the "Defaults" file holds it now (the program writes the
    // file when it ends), native; "" when the file, the group or the entry is missing.
    std::string readDefaultsPath(const char* group, const char* key) const;

    // A program folder of the case's own below the private folder (relative names it), so that
    // a case may change the skin files the program reads: MarrickLive (a hard link to the built
    // program, or a copy where no link can be made) beside a copy of the staged "Skins". The
    // executable's path for LiveOptions::program, or "" with the reason in error.
    std::string makeProgramFolder(const std::string& relative, std::string* error = nullptr) const;

    // The view map as the program wrote it last (empty before its first idle step).
    std::vector<MappedView> viewMap() const;
    // Waits until the view map holds a view of that name.
    bool waitForView(const std::string& name, MappedView& view, int timeoutMs = kStartTimeoutMs) const;
    // The views of the map with that name (or, with byClass, that class), in map order.
    std::vector<MappedView> findViews(const std::string& name, bool byClass = false) const;
    // Waits until the map holds at least count views of that name (or class); false when it
    // did not within timeoutMs. found gets the views of the last look.
    bool waitForViews(const std::string& name, size_t count, std::vector<MappedView>& found,
                      bool byClass = false, int timeoutMs = kStartTimeoutMs) const;

private:
    TempFolder folder;
    pid_t child = -1;
    bool ended = false;
    int status = 0;
};

// Polls done until it answers true; false when it did not within timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kStartTimeoutMs);

// The 32-bit CARDINAL property of the window ("_NET_WM_PID", ...), or -1 when it has none.
long cardinalOf(_XDisplay* display, WindowId window, const char* property);

// Waits until the file exists (and, with minimumSize, holds at least that many bytes).
bool waitForFile(const std::string& nativePath, int timeoutMs = kStartTimeoutMs, long long minimumSize = 0);

// An X server of the test's own, so that a test may take it away under the program: Xvfb on the
// first free display of a range, with openbox on it (a user has a window manager). Once it runs,
// $DISPLAY names it (the program, LiveDisplay and the tools take it from there); the previous
// $DISPLAY comes back when it goes. Make it before the LiveDisplay and the program that use it.
class PrivateXServer {
public:
    // Tries the displays first..last in turn; ok() tells whether one runs, error why not (a
    // missing Xvfb or openbox is such a reason).
    PrivateXServer(int firstDisplay, int lastDisplay);
    // Ends the window manager and the server when they still run.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return server > 0; }
    const std::string& error() const { return why; }
    // ":140" and the like.
    const std::string& name() const { return displayName; }
    // Kills the server at once (SIGKILL), as a crashed or ended X session goes: every client's
    // connection breaks. Waits until it is gone.
    void kill();

private:
    pid_t server = -1;
    pid_t windowManager = -1;
    std::string displayName;
    std::string why;
    std::string previousDisplay;
    bool hadDisplay = false;
};

class LiveDisplay {
public:
    // Opens $DISPLAY; isOpen() is false without one (or when it cannot be opened). When the
    // server goes away the connection is marked lost instead of ending the test program.
    LiveDisplay();
    ~LiveDisplay();
    LiveDisplay(const LiveDisplay&) = delete;
    LiveDisplay& operator=(const LiveDisplay&) = delete;

    bool isOpen() const { return display != nullptr; }
    // Whether $DISPLAY names a display at all.
    bool isNamed() const { return named; }
    _XDisplay* get() const { return display; }

    // The top-level windows whose title is title (or starts with it, with prefix), mapped and
    // viewable; of the process pid only, when the window names its process (_NET_WM_PID).
    std::vector<WindowId> findWindows(const std::string& title, bool prefix = false, pid_t pid = 0) const;
    // Waits until one such window is mapped; 0 when none was within timeoutMs.
    WindowId waitForWindow(const std::string& title, bool prefix = false, pid_t pid = 0,
                           int timeoutMs = kStartTimeoutMs) const;
    // The screen's root window (for pictures of the whole screen).
    WindowId rootWindow() const;
    // The window's title (_NET_WM_NAME, else WM_NAME); "" when it has none or is gone.
    std::string titleOf(WindowId window) const;
    // Whether the window is still viewable.
    bool isViewable(WindowId window) const;
    // The window's place on the screen now (root coordinates); false when it is gone.
    bool screenRectOf(WindowId window, int& left, int& top, int& width, int& height) const;
    // Waits until the window's contents hold more than one colour: it has been drawn.
    bool waitUntilDrawn(WindowId window, int timeoutMs = kStartTimeoutMs) const;
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW); false when it does
    // not take that message.
    bool requestClose(WindowId window) const;

private:
    _XDisplay* display = nullptr;
    bool named = false;
};

// Driving the program with xdotool, each call within kToolTimeoutMs; false with the reason in
// error (a missing xdotool is such a reason).
// Gives the window the keyboard focus and waits until it has it.
bool focusWindow(WindowId window, std::string* error = nullptr);
// Types a key combination into the focused window ("ctrl+q", "ctrl+Return", "Escape").
bool pressKeys(const std::string& combination, std::string* error = nullptr);
// Presses the same key combination count times.
bool pressKeysRepeated(const std::string& combination, int count, std::string* error = nullptr);
// Holds a key down or lets it go ("shift": the program skips its splash wait while a modifier
// is held).
bool holdKey(const std::string& key, bool down, std::string* error = nullptr);
// Types text into the focused window as a user would, character by character.
bool typeText(const std::string& text, std::string* error = nullptr);
// Puts text into a one-line text field: clicks it, takes away what it held (End, then
// eraseCount times BackSpace), types text and commits it with Return.
bool replaceFieldText(const MappedView& field, const std::string& text, int eraseCount,
                      std::string* error = nullptr);
// Moves the pointer there (waiting until it arrived) and clicks the left button.
bool clickAt(int x, int y, std::string* error = nullptr);
// The same with two clicks in quick succession: a double click.
bool doubleClickAt(int x, int y, std::string* error = nullptr);
// Clicks the middle of a view of the view map; false when the map has no such view in time.
bool clickView(const LiveProgram& program, const std::string& name, std::string* error = nullptr,
               int timeoutMs = kStartTimeoutMs);
// The same for a view of a window just mapped: waits until the window has been drawn and the
// view map places the view inside the window where the server has it now. The map is written at
// the program's next idle step, so right after a window manager moved a new window the map can
// still hold its first place, and a click there misses it.
bool clickViewInWindow(const LiveProgram& program, const LiveDisplay& x, WindowId window,
                       const std::string& name, std::string* error = nullptr,
                       int timeoutMs = kStartTimeoutMs);

// What `xmllint --xpath` prints for the expression on the file; started false (with the
// reason in error) when xmllint is missing or the file is not well formed.
ToolResult xpathOf(const std::string& nativePath, const std::string& expression);

// The road's first steps as a new user takes them, shared by the end-to-end tests.
// Starts the program past its splash (Shift held while it starts) and waits until its main
// window "Marrick Live" shows the start-up view; the window, or 0 with the reason in error.
WindowId startPastSplashToStartupView(LiveProgram& program, const LiveDisplay& x,
                                      const LiveOptions& options = {}, std::string* error = nullptr);
// New Project with the start-up view's "newProject" button: the folder selector window gets the
// folder <work>/<name> typed (made first: the selector takes existing folders) and OK (Return).
// True once "<folder>/<name>.rlpr" exists and the main window is titled "Marrick Live - <name>";
// projectFile and mainWindow then name them. False with the reason in error.
bool newProjectThroughSelector(LiveProgram& program, const LiveDisplay& x, const std::string& name,
                               std::string& projectFile, WindowId& mainWindow, std::string* error = nullptr);

// Saves the window's picture as <artefacts>/<name>.png (xwd, then convert), or in folder when it
// is given; the path or "" with the reason in error.
std::string screenshot(WindowId window, const std::string& name, std::string* error = nullptr,
                       const std::string& folder = {});

} // namespace livetest

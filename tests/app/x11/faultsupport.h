// What the tests of faults as a user meets them share, over the program fixture (liveprogram.h):
// - files of other programs and versions written with the program's own archive writers;
// - the texts the program showed, read back from its diagnostic log: every project message (an
//   alert of the project reader or writer, the take recovery's message) is also one line
//   "project: <text>" there, a line break of the text written as the two characters "\n";
// - the alert window of the program (a top-level window of its process other than the main
//   window) found and answered with a key;
// - Shift held from before the start until the main window is mapped, which ends the splash
//   wait at once;
// - a project whose tracks and take count are read from the file the program wrote.
// No GoogleTest in here; every wait polls with a generous time-out.
#pragma once

#include "tests/app/x11/liveprogram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace livetest {

// A start that opens a project draws for a long while on a loaded machine before its first idle
// step: the fault tests wait that long for it.
constexpr int kProjectStartTimeoutMs = 180000;

// A chunk-form project file holding only a device record and, when application is not null,
// the version record (application, version text, internal number). False when it could not be
// written.
bool writeChunkProjectFile(const std::string& nativePath, const char16* application, const char16* version,
                           int internalNumber);
// An XML-form project file holding the version record only.
bool writeXmlProjectFile(const std::string& nativePath, const char16* application, const char16* version,
                         int internalNumber);

// The project messages of the program's log, in order, line breaks restored.
std::vector<std::string> projectMessages(const std::string& log);
// Waits until a project message contains part; the whole message through found.
bool waitForProjectMessage(const LiveProgram& program, const std::string& part, std::string* found = nullptr,
                           int timeoutMs = kStartTimeoutMs);

// Waits until a viewable top-level window of the process other than its main window ("Marrick
// Live") is mapped: the alert box (its title is empty). 0 when none was within timeoutMs.
WindowId waitForAlertWindow(const LiveDisplay& x, pid_t pid, int timeoutMs = kStartTimeoutMs);
// Whether the process has no window besides its main window.
bool noAlertWindow(const LiveDisplay& x, pid_t pid);
// Gives the window the focus and types the keys into it ("Return" presses the default button).
bool answerWindow(WindowId window, const std::string& keys, std::string* error = nullptr);

// Opens the project of an interrupted take again (options with the project as argument, past
// the splash) and expects the recovery message for count recordings, answers it and waits for
// the project's tracks rows; the main window through window. Fatal failures end the caller's test.
void expectTheTakeRecoveredOnReopen(LiveProgram& program, const LiveDisplay& x, const LiveOptions& options,
                                    int count, WindowId& window);

// Starts the program with Shift held (xdotool keydown) until its start has ended (the view map
// shows the main window) and its main window is mapped, then lets go of it; the main window or 0 with the
// reason in error. The main window's title is "Marrick Live", or begins with projectTitle when that is given
// (a project opened at the start: "Marrick Live - <project>").
WindowId startPastSplash(LiveProgram& program, const LiveDisplay& x, const LiveOptions& options,
                         std::string* error = nullptr, const std::string& projectTitle = "");

// New Project as a user makes it: the start-up view's "New Project..." button, then the folder
// selector's path field cleared and the folder typed (an existing folder, no blanks: the field
// types none yet), Return. Waits until "<folder>/<name>.rlpr" exists and the track view shows its
// rows (one per input of the device: tracks); false with the reason in error. On a nearly full
// disk (lowSpace) the folder selector asks whether to go on with so little recording time, and
// the question is answered "Continue".
bool makeNewProject(const LiveProgram& program, const LiveDisplay& x, const std::string& folder,
                    std::string* error = nullptr, size_t tracks = 8, bool lowSpace = false);
// Waits until the view map holds count views of that name.
bool waitForViewCount(const LiveProgram& program, const std::string& name, size_t count,
                      int timeoutMs = kStartTimeoutMs);

// Waits until the view map holds no view of that name (for a while: a view going is waited for).
bool waitForNoView(const LiveProgram& program, const std::string& name, int timeoutMs = kStartTimeoutMs);

// The values of the attributes an XPath selects in an XML file (xmllint), in order; empty when
// the file cannot be read or the path selects none.
std::vector<std::string> xmlAttributeValues(const std::string& file, const std::string& xpath);

// The names of a saved project's audio tracks, in order, as the XML form holds them ("Track
// 001", ...); empty when the file cannot be read.
std::vector<std::string> trackNamesOf(const std::string& projectFile);
// How many audio events the XML form of a project holds.
int audioEventCountOf(const std::string& projectFile);

// Watches folder (inotify, at most timeoutMs) for an event of mask on a project file (".rlpr" in
// its name): the project file itself when ofProjectFile, else another (the save's new file),
// while keys are typed into window in a thread of its own, and kills the program (SIGKILL) the
// moment it comes. The name the event carried, or "".
std::string killAtSaveEvent(LiveProgram& program, const std::string& folder, uint32_t mask,
                            bool ofProjectFile, const std::string& projectName, WindowId window,
                            const std::string& keys, int timeoutMs);

// The file's bytes; empty when it cannot be read.
std::string fileBytes(const std::string& nativePath);

// A take file the program writes from the dummy device at 48 kHz, mono 24-bit: its header and its
// bytes a second.
constexpr long long kMonoTakeHeaderBytes = 900;
constexpr long long kMonoTakeBytesPerSecond = 3LL * 48000;

// The file of a track's take in a project folder: "<folder>/Audio/Track 001_01.wav".
std::string takeFileOf(const std::string& projectFolder, int track, int take);
// Waits until the files of take on tracks 1 to tracks each hold at least bytes: track 1 within
// firstTimeoutMs, each other one within otherTimeoutMs after it.
bool waitForTakeFilesHolding(const std::string& projectFolder, int tracks, int take, long long bytes,
                             int firstTimeoutMs, int otherTimeoutMs);
// The take's place in takeFile (seconds after the file's first frame: the fifth field of the
// file's entry in the program's take journal) once the journal names it; with afterFirstFrame only
// a place past the file's first frame counts. -1 when it never did within the project time-out.
double waitForJournaledTakeOffset(const LiveProgram& program, const std::string& takeFile,
                                  bool afterFirstFrame);
// Waits until the XML form of a project holds count audio events (within the project time-out).
bool waitForAudioEventCount(const std::string& projectFile, int count);

} // namespace livetest

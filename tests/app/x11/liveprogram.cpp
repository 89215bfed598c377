/*
 * Runs the built program as a child process in private folders, drives it with xdotool like a
 * user, and reads back what it shows. start() composes the child's environment and sends its
 * output to a log; the child reports its views through a text file, which is parsed afresh at each
 * look. Clicking a view therefore means polling that map for a rectangle and clicking its centre
 * in screen coordinates. LiveDisplay looks at the windows over its own X connection, and
 * PrivateXServer provides a display with a window manager. Nearly all waiting is polling against a
 * steady-clock deadline.
 */
#include "tests/app/x11/liveprogram.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/windowpicture.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/stagedskin.h"
#include "tests/support/x11/windowclose.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// start() filters these entries before it hands them to the child; spawnQuiet() passes them on
// whole, with whatever ::setenv changed before.
extern char** environ;

namespace livetest {

namespace {

using ProgramClock = std::chrono::steady_clock;

// A user meets the program under a window manager: when scripts/test names the display that
// runs one ($SEQ_WM_DISPLAY), every case runs there — the program, this process's own
// connection and the tools it starts all take $DISPLAY from here on.
[[maybe_unused]] const bool onWindowManagerDisplay = [] {
    const char* name = std::getenv("SEQ_WM_DISPLAY");
    // Unset or empty, the variable changes nothing and the inherited $DISPLAY stays in force.
    if (!name || !*name) return false;
    ::setenv("DISPLAY", name, 1);
    return true;
}();

// Built on the steady clock, so setting the system time during a run neither stretches nor cuts a
// wait.
ProgramClock::time_point deadlineAfter(int timeoutMs) {
    return ProgramClock::now() + std::chrono::milliseconds(timeoutMs);
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A missing or unreadable file gives an empty text, not an error. viewMap() depends on that: until
// the child has written its map there are simply no views, and the pollers go on.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes every level of the path in turn: "/a/b/c" gives mkdir of "/a", "/a/b" and, when no further
// slash is found, the whole path. The results are ignored because levels that exist already fail
// harmlessly; a folder that could not be made shows up when something is written to it.
void makeFolders(const std::string& path) {
    for (size_t at = 1; at != std::string::npos;) {
        at = path.find('/', at + 1);
        ::mkdir(path.substr(0, at).c_str(), 0700);
    }
}

// The variables the fixture sets for the child; the parent's own values of these never reach it.
const std::set<std::string>& ownVariables() {
    // A variable that start() sets only in some cases belongs here too. HALYX_DUMMY, for one, is
    // not set for a run with options.jack, and a value inherited from the parent would otherwise
    // get through to the child.
    static const std::set<std::string> names{"HOME",
                                             "XDG_CONFIG_HOME",
                                             "XDG_DATA_HOME",
                                             "XDG_STATE_HOME",
                                             "XDG_CACHE_HOME",
                                             "XDG_RUNTIME_DIR",
                                             "XDG_DOCUMENTS_DIR",
                                             "HALYX_DUMMY",
                                             "SEQ_TEST_VIEWMAP",
                                             "JACK_NO_START_SERVER",
                                             "JACK_DEFAULT_SERVER"};
    return names;
}

} // namespace

// Reads one view per line: two texts, then left, top, width and height, separated by tabs. A line
// with another number of fields, an empty first field or a bad number is dropped by itself, and
// the rest of the map still counts.
std::vector<MappedView> parseViewMap(const std::string& text) {
    std::vector<MappedView> views;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // The last field has no tab behind it and is added here. An empty line thus yields one
        // empty field and fails the count of six.
        fields.push_back(line.substr(start));
        if (fields.size() != 6 || fields[0].empty()) continue;
        MappedView view{fields[0], fields[1]};
        int* numbers[] = {&view.left, &view.top, &view.width, &view.height};
        bool good = true;
        for (int i = 0; i < 4 && good; ++i) {
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(fields[2 + i].c_str(), &end, 10);
            // strtol must have consumed the whole field: "12x" stops at the x and is refused. The
            // empty field needs its own test, since strtol answers 0 there with end already at the
            // terminator. The range keeps the value within an int for the cast below.
            good =
                errno == 0 && end && *end == 0 && !fields[2 + i].empty() && value > -100000 && value < 100000;
            *numbers[i] = int(value);
        }
        if (good) views.push_back(view);
    }
    return views;
}

// The order of the tests matters: an exit code means something only for a tool that both started
// and finished. A failed key press reads like "xdotool key --clearmodifiers ctrl+q: exit 1: " and
// then the tool's output.
std::string ToolResult::describe(const std::vector<std::string>& argv) const {
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
    if (!started) return command + ": could not start (is it installed? scripts/setup installs it)";
    if (!finished) return command + ": did not finish in time and was killed";
    return command + ": exit " + std::to_string(exitCode) + (output.empty() ? "" : ": " + output);
}

// An empty command or a tool that is not installed returns the result untouched, without a run.
// Line ends at the end of the output are cut off, so that callers can compare it or put it into a
// one-line message.
ToolResult runToolWithin(const std::vector<std::string>& argv, int timeoutMs) {
    ToolResult result;
    if (argv.empty() || !isToolInstalled(argv[0].c_str())) return result;
    const ToolRun run = runTool(argv, std::string(), timeoutMs);
    result.started = run.started;
    result.finished = run.finished;
    result.exitCode = run.exitCode;
    result.output = run.output;
    while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result;
}

std::string artefactsFolder() {
    const std::string path = SEQ_APP_ARTEFACTS_DIR;
    makeFolders(path);
    return path;
}

// Swaps the last component of the configured folder for the area: "/b/pictures/app" with
// "ui/prefs" becomes "/b/pictures/ui/prefs". The area may have several levels, as makeFolders()
// makes each of them.
std::string artefactsFolder(const std::string& area) {
    std::string path = SEQ_APP_ARTEFACTS_DIR;
    path.erase(path.find_last_of('/') + 1);
    path += area;
    makeFolders(path);
    return path;
}

// ---- LiveProgram

LiveProgram::LiveProgram(const char* prefix) : folder(prefix) {
    // Nothing is made under a folder that failed; start() and the settings writers and readers
    // test ok() before they use it.
    if (!folder.ok()) return;
    ::chmod(folder.native.c_str(), 0700);
    // "home", "cache" and "runtime" are handed to the child by start(), while "work" is the parent
    // of all that workFolder() makes for the case.
    for (const char* sub : {"home", "config", "data", "state", "cache", "documents", "runtime", "work"})
        folder.makeFolder(sub);
    // The runtime folder must be private to its user (the single-instance socket lives there).
    ::chmod(folder.nativeOf("runtime").c_str(), 0700);
}

// SIGKILL cannot be caught, so the blocking wait ends and no zombie stays behind. A child already
// reaped is left alone, because the system may have given its pid to another process.
LiveProgram::~LiveProgram() {
    if (child > 0 && !ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
}

// ChildSettings makes this folder before the settings are read or written, and the tests put files
// such as "lang.cfg" straight into it.
std::string LiveProgram::settingsFolder() const {
    return configHome() + "/Tolvane/Marrick Live 2_64";
}

// Makes the folder as well as naming it, with all levels of a relative path such as "a/b".
std::string LiveProgram::workFolder(const std::string& relative) const {
    const std::string path = folder.nativeOf("work/" + relative);
    makeFolders(path);
    return path;
}

// Returns as soon as the process is spawned; waiting for a window or a view is the caller's part.
// The same object can start the program again in the same folders, so a second run finds the
// settings of the first. The earlier run must have been seen to end by running() or waitForExit()
// before that: until one of them reaps it, it counts as running here.
bool LiveProgram::start(const LiveOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!ok()) return fail("the private folders could not be made");
    if (child > 0 && !ended) return fail("the program runs already");
    std::vector<std::string> env;
    // Copies the parent's variables except those set further down. Each name must reach the child
    // once, or it would depend on the child's look-up which of two values counts.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (ownVariables().count(name) || options.environment.count(name)) continue;
        env.push_back(entry);
    }
    std::map<std::string, std::string> own{
        {"HOME", folder.nativeOf("home")},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_STATE_HOME", stateHome()},
        {"XDG_CACHE_HOME", folder.nativeOf("cache")},
        {"XDG_RUNTIME_DIR", folder.nativeOf("runtime")},
        {"XDG_DOCUMENTS_DIR", documents()},
        {"SEQ_TEST_VIEWMAP", folder.nativeOf("viewmap.txt")},
        {"JACK_NO_START_SERVER", "1"},
    };
    if (options.jack) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        // The parent's server name was filtered out above with the other variables of the fixture,
        // so it is fetched again here. Without one the start fails at once with a message instead
        // of running on another device.
        if (!server || !*server)
            return fail("no JACK server: JACK_DEFAULT_SERVER is not set (scripts/test sets it)");
        own["JACK_DEFAULT_SERVER"] = server;
    } else {
        // A server name nobody serves: opening JACK fails at once and the dummy device is used.
        own["JACK_DEFAULT_SERVER"] = "marrick-e2e-none-" + std::to_string(::getpid());
        own["HALYX_DUMMY"] = options.dummy;
    }
    // The case's own variables come last and replace even those of the fixture, such as
    // SEQ_TEST_VIEWMAP. A case that replaces that one takes the map away from viewMap().
    for (const auto& [name, value] : options.environment) own[name] = value;
    for (const auto& [name, value] : own) env.push_back(name + "=" + value);
    // The pointers lead into the strings of env, so env must not grow or change from here until
    // the spawn. The same holds for args and argv below.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Without a program of the case's own the built one runs. The text is also argv[0], and
    // posix_spawn takes it as a path without searching $PATH.
    std::vector<std::string> args{options.program.empty() ? std::string(SEQ_MARRICKLIVE_PATH)
                                                          : options.program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string logPath = folder.nativeOf("program.log");
    // The actions run in the child in the order in which they are added: standard output must be
    // the log before standard error is made a copy of it. With O_APPEND a second start adds to the
    // log, so log() holds every run of this object.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child changes folder before the program is executed, so a relative options.program would
    // be looked up from "home"; makeProgramFolder() answers a path under the work folder for this
    // use.
    posix_spawn_file_actions_addchdir_np(&actions, folder.nativeOf("home").c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number itself, which is why strerror below gets that value and
    // not errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return fail(args[0] + ": " + std::strerror(spawned));
    // Set only after a successful spawn. A failed start leaves the state of the run before it, and
    // endText() then still speaks of that one.
    child = pid;
    ended = false;
    status = 0;
    return true;
}

// Reaps the child when it has ended. waitpid gives the status of a child only once, so it is kept
// in status, and ended answers all later calls without asking again.
bool LiveProgram::running() {
    if (child <= 0 || ended) return false;
    if (::waitpid(child, &status, WNOHANG) == child) ended = true;
    return !ended;
}

// Answers the exit code, -1 when a signal ended the program, and -2 when it was never started or
// still runs at the deadline. A timeout does not end the program. The polling goes through
// running(), which is what fills status and ended.
int LiveProgram::waitForExit(int timeoutMs) {
    if (child <= 0) return -2;
    const auto deadline = deadlineAfter(timeoutMs);
    while (running() && ProgramClock::now() < deadline) pause(20);
    if (!ended) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only reads what running() or waitForExit() found out. A program that ended since the last such
// call is still called "running" here.
std::string LiveProgram::endText() const {
    if (child <= 0) return "not started";
    if (!ended) return "running";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

// Sends nothing once the child is reaped, since its pid may be in use again by then.
void LiveProgram::signal(int number) {
    if (child > 0 && !ended) ::kill(child, number);
}

// Standard output and standard error of every start, mixed in the order in which they were
// written.
std::string LiveProgram::log() const {
    return readWhole(folder.nativeOf("program.log"));
}

namespace {

// Runs with the program's own writers and readers pointed at the child's settings folder for the
// call, as the child finds them at its start.
class ChildSettings {
public:
    // The member config is initialised before this body runs, so the folder and the names are set
    // up with the child's configuration folder already in the environment. The settings name must
    // be set before it is asked for.
    explicit ChildSettings(const LiveProgram& program) : config("XDG_CONFIG_HOME", program.configHome()) {
        makeFolders(program.settingsFolder());
        PSequencerApplication::setSettingsName();
        const String application = PSequencerApplication::getSettingsName();
        FNPath::setApplicationFolderNames(u"Tolvane", application.text16());
    }
    // The folder names belong to the whole process, not to this object, so they are reset when the
    // guard goes. Guards must not overlap: the first one to go would reset the names under the
    // other. Copying is ruled out for the same reason.
    ~ChildSettings() { FNPath::setApplicationFolderNames(nullptr, nullptr); }
    ChildSettings(const ChildSettings&) = delete;
    ChildSettings& operator=(const ChildSettings&) = delete;

    // The whole "Defaults" file: one group, filled by fill. False when it could not be written.
    template <class Fill> static bool saveOneGroup(const char* group, Fill fill) {
        // The tree starts empty and nothing is loaded first, so the save replaces what the file
        // held: after two calls with the groups "A" and "B" only "B" is left. Defaults and
        // attributes made with new are given back with release(), not deleted.
        auto* defaults = new FDefaults(group);
        fill(*defaults);
        auto* entry = new FAttributes;
        FAttributes tree;
        // Once the sub-list has accepted the entry, the tree is responsible for it. If storing
        // failed, or the list refused it, the entry still belongs to this function and is released
        // here.
        bool made = defaults->storeAttributes(*entry) && tree.addToSubList("Entries", entry);
        if (!made) entry->release();
        // The same file and root the program's defaults pool reads at its start. The stored
        // entries may share the group's objects: the group goes after the file is written.
        made = made && saveSettingsTree(u"Defaults", "Defaults", &tree, false);
        defaults->release();
        return made;
    }

private:
    ScopedEnv config;
};

} // namespace

bool LiveProgram::writeRecentProjects(const std::vector<std::string>& nativePaths) const {
    if (!ok()) return false;
    // The list goes where the defaults pool keeps it, beside what the file holds already.
    ChildSettings settings(*this);
    // The paths are added from last to first, so the first of nativePaths is added last and is the
    // most recent one: for {a, b, c} the calls are c, b, a.
    GRecentDocumentPaths list;
    for (auto it = nativePaths.rbegin(); it != nativePaths.rend(); ++it) {
        const FNPath path(FNFileSystem::fromNativePath(it->c_str()).text16(), FPath::kFile);
        list.add(&path);
    }
    FAttributes tree;
    // The result is not needed: without a file the tree stays empty and the list begins a new one.
    // What was loaded is saved again below together with the list, unlike in saveOneGroup().
    loadSettingsTree(u"Defaults", "Defaults", &tree);
    FAttributes* savers = tree.getAttributes("AutoSavers");
    if (!savers) {
        savers = new FAttributes;
        tree.setObject("AutoSavers", savers, true);
    }
    auto* state = new FAttributes;
    list.storeAttributes(*state);
    // Filed under the list's class name, inside the "AutoSavers" attributes that were found or
    // have just been made.
    savers->setObject(list.getClassName(), state, true);
    return saveSettingsTree(u"Defaults", "Defaults", &tree, false);
}

bool LiveProgram::writeDefaults(const char* group,
                                const std::vector<std::pair<std::string, int>>& values) const {
    // An empty list of values is allowed and still makes the settings folder and the file. The
    // marker test uses that to have a folder for its "lang.cfg".
    if (!ok() || !group) return false;
    ChildSettings settings(*this);
    return ChildSettings::saveOneGroup(group, [&](FDefaults& defaults) {
        for (const auto& [key, value] : values) defaults.setInt(key.c_str(), int64(value));
    });
}

bool LiveProgram::writeDefaultsPath(const char* group, const char* key, const std::string& nativePath) const {
    // Replaces the whole file as writeDefaults() does, so a case cannot call both and keep both
    // groups.
    if (!ok() || !group || !key) return false;
    ChildSettings settings(*this);
    return ChildSettings::saveOneGroup(group, [&](FDefaults& defaults) {
        defaults.setObject(
            key, new FNPath(FNFileSystem::fromNativePath(nativePath.c_str()).text16(), FPath::kFile));
    });
}

// The counterpart of writeDefaultsPath(), for what the program itself has saved. Empty when there
// is no file, no such group, no such key, or when the object under the key is not a path.
std::string LiveProgram::readDefaultsPath(const char* group, const char* key) const {
    if (!ok() || !group || !key) return {};
    ChildSettings settings(*this);
    FAttributes tree;
    if (!loadSettingsTree(u"Defaults", "Defaults", &tree)) return {};
    std::string found;
    // The entries are restored one after the other from the start of the list, each into a fresh
    // object that is released on both ways out of the round. The end of the list is known by a
    // restore that fails.
    tree.rewindList("Entries");
    for (;;) {
        auto* defaults = new FDefaults;
        if (!tree.restoreNextFromSubList("Entries", defaults)) {
            defaults->release();
            break;
        }
        // The first path found wins. A group of the right name without a path leaves found empty,
        // so a later group of the same name may still supply it.
        if (found.empty() && defaults->getName().compare(ConstString(group)) == 0)
            if (const FNPath* path = FNPath::fromUnknown(static_cast<FObject*>(defaults->getObject(key))))
                FNFileSystem::toNativePath(path, found);
        defaults->release();
    }
    return found;
}

// Answers the path of the program file, not of its folder, ready for LiveOptions::program. Each
// call needs a relative name of its own: the skins are copied without overwriting, so a second
// call for the same folder fails on the files that exist there.
std::string LiveProgram::makeProgramFolder(const std::string& relative, std::string* error) const {
    namespace fs = std::filesystem;
    const fs::path folder = workFolder(relative);
    const fs::path built(SEQ_MARRICKLIVE_PATH);
    const fs::path program = folder / built.filename();
    std::error_code failed;
    // A hard link takes no room but works only within one file system; the copy is for the other
    // cases. As a link shares its bytes with the built program, a case must not write into the
    // program file. The skins are true copies, and cases may change them.
    fs::create_hard_link(built, program, failed);
    if (failed) {
        failed.clear();
        fs::copy_file(built, program, fs::copy_options::overwrite_existing, failed);
    }
    if (!failed) fs::copy(stagedSkinsFolder(), folder / "Skins", fs::copy_options::recursive, failed);
    if (failed) {
        if (error)
            *error = "the program folder " + folder.string() + " could not be made: " + failed.message();
        return {};
    }
    return program.string();
}

// Read and parsed afresh at every call, so rectangles kept from an earlier call may be out of date
// after the program has moved or rebuilt its views.
std::vector<MappedView> LiveProgram::viewMap() const {
    return parseViewMap(readWhole(folder.nativeOf("viewmap.txt")));
}

// A view without width or height counts as not there yet. The map is read before the deadline is
// tested, so a timeout of 0 still looks once. If several views share the name, the first in the
// map is taken; on failure the caller's view stays unchanged.
bool LiveProgram::waitForView(const std::string& name, MappedView& view, int timeoutMs) const {
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        for (const MappedView& v : viewMap())
            if (v.name == name && v.width > 0 && v.height > 0) {
                view = v;
                return true;
            }
        if (ProgramClock::now() >= deadline) return false;
        pause(50);
    }
}

// Looks once, without waiting. An empty answer can also mean that the map is not written yet, so a
// test that something is absent should first wait for a view known to be there.
std::vector<MappedView> LiveProgram::findViews(const std::string& name, bool byClass) const {
    std::vector<MappedView> found;
    for (const MappedView& v : viewMap())
        if ((byClass ? v.className : v.name) == name && v.width > 0 && v.height > 0) found.push_back(v);
    return found;
}

bool LiveProgram::waitForViews(const std::string& name, size_t count, std::vector<MappedView>& found,
                               bool byClass, int timeoutMs) const {
    // Succeeds with count views or more. After a timeout found holds the views of the last look,
    // which the caller can put into its message.
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        found = findViews(name, byClass);
        if (found.size() >= count) return true;
        if (ProgramClock::now() >= deadline) return false;
        pause(50);
    }
}

// Asks at least once, and once more after the last pause, so a change during that pause still
// counts. The time may therefore run over by one pause and one call of done.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (ProgramClock::now() >= deadline) return false;
        pause(100);
    }
}

// A file exists before its bytes are in it, hence the minimum size: the language dialog's test
// passes 2 to wait for both bytes of "de" in "lang.cfg". A minimum of 0 accepts an empty file.
bool waitForFile(const std::string& nativePath, int timeoutMs, long long minimumSize) {
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        struct stat info {};
        if (::stat(nativePath.c_str(), &info) == 0 && info.st_size >= minimumSize) return true;
        if (ProgramClock::now() >= deadline) return false;
        pause(50);
    }
}

// ---- PrivateXServer

namespace {

// Starts a program from $PATH with its output thrown away; -1 when it could not start.
pid_t spawnQuiet(const std::vector<std::string>& args) {
    // argv needs writable strings, so the arguments are copied; the copies have to live until the
    // spawn has returned.
    std::vector<std::string> copy(args);
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The child gets this process's environment as it is now. The window manager finds its display
    // that way, so $DISPLAY must be set before it is started.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Whether the child has ended (reaped then).
bool hasEnded(pid_t pid) {
    // True only for the call that reaps the child: after that waitpid no longer knows the pid, and
    // the answer is false.
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Waits without a time limit, so the signal must be one that surely ends the child. SIGKILL always
// does; SIGTERM relies on the child obeying it.
void endChild(pid_t pid, int number) {
    ::kill(pid, number);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Whether a window manager announces itself on the display's root window.
bool windowManagerRuns(Display* display) {
    // Asks for the atom without creating it. If nobody on this display has ever used the name, no
    // window manager has announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The call also reports Success when the property is missing or has another type, with a count
    // of 0. Only the count shows that a window is really named there.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

} // namespace

// Tries the display numbers from first to last and stops at the first one whose server answers.
// $DISPLAY is noted before anything changes it, so that the destructor can put it back.
PrivateXServer::PrivateXServer(int firstDisplay, int lastDisplay) {
    if (const char* current = std::getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = current;
    }
    // Set beforehand as the reason for a loop that runs out of numbers. The ways out below replace
    // it with a more exact one, and success clears it.
    why = "no free display from :" + std::to_string(firstDisplay) + " to :" + std::to_string(lastDisplay);
    for (int number = firstDisplay; number <= lastDisplay && server <= 0; ++number) {
        const std::string name = ":" + std::to_string(number);
        // A display with a lock file is another's.
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        // With -noreset the server keeps its state when its last client leaves, where it would
        // otherwise start afresh. Access control aside, -nolisten tcp limits it to local
        // connections.
        const pid_t pid =
            spawnQuiet({"Xvfb", name, "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"});
        if (pid <= 0) {
            why = "Xvfb could not be started (is it installed?)";
            return;
        }
        Display* probe = nullptr;
        bool ended = false;
        // Ends when the server has died or has accepted a connection. Which of the two it was is
        // kept in ended and probe, so the result of the wait itself is not needed.
        waitUntil([&] {
            ended = hasEnded(pid);
            if (!ended) probe = XOpenDisplay(name.c_str());
            return ended || probe;
        });
        if (!probe) {
            // Another server took the display meanwhile, or this one never answered.
            if (!ended) endChild(pid, SIGKILL);
            continue;
        }
        server = pid;
        displayName = name;
        ::setenv("DISPLAY", name.c_str(), 1);
        windowManager = spawnQuiet({"openbox", "--sm-disable"});
        const bool managed = windowManager > 0 &&
                             waitUntil([&] { return windowManagerRuns(probe) || hasEnded(windowManager); });
        if (!managed || hasEnded(windowManager)) {
            why = "openbox could not be started on " + name + " (is it installed?)";
            if (windowManager > 0 && !hasEnded(windowManager)) endChild(windowManager, SIGKILL);
            windowManager = -1;
            // The connection is closed while the server still lives. Xlib treats a connection
            // broken by the other side as fatal and by default ends the process.
            XCloseDisplay(probe);
            endChild(server, SIGKILL);
            server = -1;
            return;
        }
        XCloseDisplay(probe);
        why.clear();
    }
}

// The window manager goes first, while its display still exists, and then the server. $DISPLAY
// gets its old value back, or is removed if there was none.
PrivateXServer::~PrivateXServer() {
    if (windowManager > 0 && !hasEnded(windowManager)) endChild(windowManager, SIGTERM);
    kill();
    if (hadDisplay)
        ::setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// A case may take the server away in the middle of a run. Resetting server to -1 makes the
// destructor's later call do nothing.
void PrivateXServer::kill() {
    if (server <= 0) return;
    endChild(server, SIGKILL);
    server = -1;
    // A killed server leaves its lock file and socket behind: the display is free again.
    const std::string number = displayName.substr(1);
    ::unlink(("/tmp/.X" + number + "-lock").c_str());
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
}

// ---- LiveDisplay

LiveDisplay::LiveDisplay() {
    const char* name = std::getenv("DISPLAY");
    // Without a display name no connection is tried, as repeating could not help. The methods
    // below test display and answer with false, 0 or nothing.
    named = name && *name;
    // A server busy taking down the connections of a program just killed may refuse a new one
    // for a moment: try again for a while.
    const auto deadline = deadlineAfter(kToolTimeoutMs);
    while (named && !(display = XOpenDisplay(nullptr)) && ProgramClock::now() < deadline) pause(100);
    // Xlib's default ends the process when the connection breaks; a test that takes its server
    // away goes on judging the program instead (by its files and log: the connection is only
    // closed after that).
    if (display) {
        // Both handlers are needed. The first one is for the whole process, and when it returns
        // Xlib calls the exit handler of the connection, whose default would still end the
        // process.
        XSetIOErrorHandler([](Display*) { return 0; });
        XSetIOErrorExitHandler(
            display, [](Display*, void*) {}, nullptr);
    }
}

LiveDisplay::~LiveDisplay() {
    if (display) XCloseDisplay(display);
}

// Reads the first item of a CARDINAL property, such as the "_NET_WM_PID" of a window. -1 stands
// for a property that is missing, empty or of another kind, so callers must treat a negative
// answer as unknown.
long cardinalOf(Display* display, Window window, const char* property) {
    const Atom atom = XInternAtom(display, property, True);
    if (atom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib delivers items of format 32 as an array of unsigned long, which is 8 bytes wide on
    // 64-bit Linux. That is why the data is read through that type and not as a 32-bit integer.
    long value = -1;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        value = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return value;
}

namespace {

// Ignores the errors of windows that went away while they were looked at.
int ignoreProgramXErrors(Display*, XErrorEvent*) {
    return 0;
}

// Silences X errors for a scope. Errors arrive later than the requests that cause them, so both
// ends synchronise: the first XSync delivers older errors to the old handler, the second collects
// those of this scope before the old handler returns. The handler is process-wide, so nested
// guards must end in reverse order, as local objects do.
struct QuietErrors {
    QuietErrors(Display* d) : display(d) {
        XSync(display, False);
        previous = XSetErrorHandler(ignoreProgramXErrors);
    }
    ~QuietErrors() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

// The windows below the root that carry a title: with a window manager these are the
// children of its frames, so the whole tree is walked.
void collectTitled(const LiveDisplay& live, Window window, int depth, std::vector<Window>& out) {
    // Collects a window before those below it, down to four levels under the root: the first call
    // has depth 0, and the children met at depth 3 are not entered. It needs the caller's
    // QuietErrors, since a window may vanish between the query and the look at its title.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(live.get(), window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        if (!live.titleOf(children[i]).empty()) out.push_back(children[i]);
        if (depth < 3) collectTitled(live, children[i], depth + 1, out);
    }
    if (children) XFree(children);
}

} // namespace

WindowId LiveDisplay::rootWindow() const {
    return display ? DefaultRootWindow(display) : 0;
}

// Takes the UTF-8 title that modern programs set and falls back to the older WM_NAME. The length
// of 1024 counts units of 4 bytes, so up to 4096 bytes of a title are read. With format 8 the
// count is in bytes.
std::string LiveDisplay::titleOf(WindowId window) const {
    if (!display) return {};
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Viewable means that the window and all its ancestors are mapped. A window that is gone answers
// false.
bool LiveDisplay::isViewable(WindowId window) const {
    if (!display) return false;
    QuietErrors quiet(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool LiveDisplay::screenRectOf(WindowId window, int& left, int& top, int& width, int& height) const {
    if (!display) return false;
    QuietErrors quiet(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    Window child = 0;
    // The position in the attributes is relative to the parent, which under a window manager is
    // usually a frame. Translating the window's own corner to the root gives screen coordinates,
    // the ones clickAt() takes.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Finds viewable windows by exact title, or by its beginning with prefix: "Marrick Live" finds
// "Marrick Live - song" only then. A pid of 0 or less matches the windows of every process.
std::vector<WindowId> LiveDisplay::findWindows(const std::string& title, bool prefix, pid_t pid) const {
    std::vector<WindowId> found;
    if (!display) return found;
    QuietErrors quiet(display);
    std::vector<Window> titled;
    collectTitled(*this, DefaultRootWindow(display), 0, titled);
    for (Window w : titled) {
        const std::string t = titleOf(w);
        if (!(t == title || (prefix && t.rfind(title, 0) == 0))) continue;
        if (pid > 0) {
            const long owner = cardinalOf(display, w, "_NET_WM_PID");
            // A window that names no process is kept, as it cannot be told to be another's. Only a
            // different pid rules a window out.
            if (owner >= 0 && owner != long(pid)) continue;
        }
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable)
            found.push_back(w);
    }
    return found;
}

// Answers the first match in tree order, or 0 when none showed in time. With a timeout of 0 it
// still looks once.
WindowId LiveDisplay::waitForWindow(const std::string& title, bool prefix, pid_t pid, int timeoutMs) const {
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        const std::vector<WindowId> found = findWindows(title, prefix, pid);
        if (!found.empty()) return found.front();
        if (ProgramClock::now() >= deadline) return 0;
        pause(50);
    }
}

bool LiveDisplay::waitUntilDrawn(WindowId window, int timeoutMs) const {
    if (!display) return false;
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        // Drawn once the picture holds a second colour, looked for on every other row and column.
        const WindowPixels picture = grabWindow(*this, window);
        // Each sampled pixel is compared with the top left one, so a window of a single colour
        // never counts as drawn. A picture without rows, as of a window that could not be grabbed,
        // leaves this false and is tried again.
        bool drawn = false;
        for (int y = 0; y < picture.height && !drawn; y += 2)
            for (int x = 0; x < picture.width && !drawn; x += 2) drawn = picture.at(x, y) != picture.at(0, 0);
        if (drawn) return true;
        if (ProgramClock::now() >= deadline) return false;
        pause(50);
    }
}

bool LiveDisplay::requestClose(WindowId window) const {
    if (!display) return false;
    QuietErrors quiet(display);
    return requestWindowClose(display, window);
}

// ---- Driving

namespace {

// Runs one tool command and fills error only when it fails, so the text of an earlier failure is
// not cleared by a success.
bool runOrExplain(const std::vector<std::string>& argv, std::string* error) {
    const ToolResult result = runToolWithin(argv);
    if (result.ok()) return true;
    if (error) *error = result.describe(argv);
    return false;
}

} // namespace

// The key functions below name no window and reach whichever has the focus, so a case calls this
// first. With --sync the tool returns only once the focus has changed.
bool focusWindow(WindowId window, std::string* error) {
    return runOrExplain({"xdotool", "windowfocus", "--sync", std::to_string(window)}, error);
}

// Takes a combination such as "ctrl+q". Modifiers that happen to be held are lifted for the stroke
// and put back afterwards.
bool pressKeys(const std::string& combination, std::string* error) {
    return runOrExplain({"xdotool", "key", "--clearmodifiers", combination}, error);
}

bool pressKeysRepeated(const std::string& combination, int count, std::string* error) {
    // Nothing to press counts as success. One tool run makes all the strokes, 5 ms apart: 200 of
    // them take at least a second of the tool's time limit.
    if (count <= 0) return true;
    return runOrExplain({"xdotool", "key", "--clearmodifiers", "--delay", "5", "--repeat",
                         std::to_string(count), combination},
                        error);
}

// The key stays down on the display after the tool has ended, so every press needs its release on
// all ways out, as in startPastSplashToStartupView().
bool holdKey(const std::string& key, bool down, std::string* error) {
    return runOrExplain({"xdotool", down ? "keydown" : "keyup", key}, error);
}

bool typeText(const std::string& text, std::string* error) {
    // The "--" ends the options, so a text that begins with a dash is typed and not read as one.
    // At 20 ms a character, long texts take up the tool's time limit.
    return runOrExplain({"xdotool", "type", "--clearmodifiers", "--delay", "20", "--", text}, error);
}

bool replaceFieldText(const MappedView& field, const std::string& text, int eraseCount, std::string* error) {
    // Each step needs the one before, and the chain stops at the first failure with that step's
    // error. End puts the caret behind the text so that BackSpace reaches all of it; eraseCount
    // must be at least the length of the old text, or its beginning stays.
    return clickAt(field.centerX(), field.centerY(), error) && pressKeys("End", error) &&
           pressKeysRepeated("BackSpace", eraseCount, error) && typeText(text, error) &&
           pressKeys("Return", error);
}

bool clickAt(int x, int y, std::string* error) {
    // A pointer already at the spot gets no motion to wait for: move beside it first.
    if (!runOrExplain({"xdotool", "mousemove", "--sync", std::to_string(x + 1), std::to_string(y + 1)},
                      error))
        return false;
    // Move and click are one command, so the button is pressed only after the pointer has arrived.
    // For a click at 100, 50 the pointer goes to 101, 51 first and then to the spot.
    return runOrExplain(
        {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}, error);
}

bool doubleClickAt(int x, int y, std::string* error) {
    // Both clicks come from a single command below. Two calls of clickAt() would start a tool anew
    // and move the pointer away between the clicks.
    if (!runOrExplain({"xdotool", "mousemove", "--sync", std::to_string(x + 1), std::to_string(y + 1)},
                      error))
        return false;
    // Well within any double-click time a desktop sets (the default is 400 ms).
    return runOrExplain({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                         "--repeat", "2", "--delay", "60", "1"},
                        error);
}

// Clicks the centre of the first view of that name, wherever it is on the screen. It does not
// check that a window is there or drawn; clickViewInWindow() does.
bool clickView(const LiveProgram& program, const std::string& name, std::string* error, int timeoutMs) {
    MappedView view;
    if (!program.waitForView(name, view, timeoutMs)) {
        if (error) *error = "the view map has no view \"" + name + "\"";
        return false;
    }
    return clickAt(view.centerX(), view.centerY(), error);
}

// The view map and the window's place come from two sources and may disagree for a moment, as when
// the window has just been moved. Both are read again in each round until the view's centre lies
// in the window. The timeout applies to each wait by itself, so the whole call can last about
// three times as long.
bool clickViewInWindow(const LiveProgram& program, const LiveDisplay& x, WindowId window,
                       const std::string& name, std::string* error, int timeoutMs) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!x.waitUntilDrawn(window, timeoutMs)) return fail("the window of \"" + name + "\" was never drawn");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MappedView view;
        int left = 0, top = 0, width = 0, height = 0;
        const bool mapped = program.waitForView(name, view, timeoutMs);
        if (!mapped) return fail("the view map has no view \"" + name + "\"");
        if (!x.screenRectOf(window, left, top, width, height))
            return fail("the window of \"" + name + "\" went before it was clicked");
        const int cx = view.centerX();
        const int cy = view.centerY();
        // The right and lower edges are outside: a window at 100 with a width of 50 takes centres
        // from 100 to 149.
        if (cx >= left && cx < left + width && cy >= top && cy < top + height) return clickAt(cx, cy, error);
        if (std::chrono::steady_clock::now() >= deadline)
            return fail("the view map places \"" + name + "\" outside its window");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Holds Shift from before the start until the main window is mapped, then waits for the start-up
// view. The answer 0 means failure, with the reason in error; the program may still be running
// then, and its LiveProgram ends it.
WindowId startPastSplashToStartupView(LiveProgram& program, const LiveDisplay& x, const LiveOptions& options,
                                      std::string* error) {
    auto fail = [&](const std::string& why) -> WindowId {
        if (error) *error = why;
        return 0;
    };
    std::string why;
    if (!holdKey("shift", true, &why)) return fail(why);
    const bool started = program.start(options, &why);
    const WindowId window = started ? x.waitForWindow("Marrick Live", false, program.pid()) : 0;
    // Let go even when the start failed: a held key would reach whatever runs next.
    std::string released;
    // The release has an error text of its own, so it cannot overwrite the reason of a failed
    // start, which is reported first.
    const bool letGo = holdKey("shift", false, &released);
    if (!started) return fail(why);
    if (!window)
        return fail("no window \"Marrick Live\" was mapped (" + program.endText() +
                    "); the program wrote:\n" + program.log());
    if (!letGo) return fail(released);
    MappedView view;
    if (!program.waitForView("startupView", view)) {
        std::string shown;
        for (const MappedView& v : program.viewMap()) shown += "\n  " + v.name + " (" + v.className + ")";
        // A picture that fails must not hide the real error, so its own message is dropped and the
        // path is just empty.
        std::string ignored;
        const std::string picture = screenshot(window, "startup-missing", &ignored);
        return fail("the start-up view never showed; the window shows:" + shown + "\npicture: " + picture +
                    "\nthe program wrote:\n" + program.log());
    }
    return window;
}

// Needs the start-up view on screen, because it begins with its "newProject" button. The name
// decides everything: "song" gives the work folder "song", the file "song.rlpr" in it and the
// window title "Marrick Live - song". projectFile is set even when a later step fails.
bool newProjectThroughSelector(LiveProgram& program, const LiveDisplay& x, const std::string& name,
                               std::string& projectFile, WindowId& mainWindow, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // More BackSpaces than any start path of the field holds.
    constexpr int kErase = 200;
    const std::string folder = program.workFolder(name);
    projectFile = folder + "/" + name + ".rlpr";
    std::string why;
    if (!clickView(program, "newProject", &why)) return fail(why);
    if (!x.waitForWindow("Set Project Folder", false, program.pid()))
        return fail("New Project showed no folder selector \"Set Project Folder\"");
    MappedView field;
    if (!program.waitForView("path", field)) return fail("the folder selector has no path field");
    if (!replaceFieldText(field, folder, kErase, &why)) return fail(why);
    // The file is waited for before the title, so a failure tells whether the project was not
    // written or the window did not follow.
    if (!waitForFile(projectFile))
        return fail(projectFile + " was never written; the program wrote:\n" + program.log());
    mainWindow = x.waitForWindow("Marrick Live - " + name, false, program.pid());
    if (!mainWindow) return fail("the main window never took the title \"Marrick Live - " + name + "\"");
    return true;
}

// The tool's result is returned as it is: the caller tests ok() first and then reads the output,
// which has lost its trailing line ends.
ToolResult xpathOf(const std::string& nativePath, const std::string& expression) {
    return runToolWithin({"xmllint", "--xpath", expression, nativePath});
}

// Without a folder of its own the picture goes to the default one. The tests take an empty answer
// as failure.
std::string screenshot(WindowId window, const std::string& name, std::string* error,
                       const std::string& into) {
    return saveWindowPicture(static_cast<unsigned long>(window), into.empty() ? artefactsFolder() : into,
                             name, error);
}

} // namespace livetest

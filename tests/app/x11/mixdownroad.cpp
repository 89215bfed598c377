/*
 * Drives the running program from outside by clicks and reads its answers back from its log text.
 * The log helpers build on each other: the waiting one parses the whole log again at each poll.
 * The settings writer works without the program's windows: it points this process at the program's
 * private config folder, builds a defaults tree in memory and saves it there, so it has to run
 * before the program reads its defaults.
 */
#include "tests/app/x11/mixdownroad.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "tests/support/scopedenv.h"

#include <filesystem>
#include <sstream>

namespace livetest {

namespace {

// Returns false in every case, so a caller can store the reason and leave in one statement; a null
// error drops the reason.
bool failWith(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

} // namespace

bool runFileMenuItem(const LiveProgram& program, const std::string& item, std::string* error) {
    MappedView bar;
    if (!program.waitForView("MenuBar", bar)) return failWith(error, "the main window has no menu bar");
    // The first title begins at the bar's left end; a point a few pixels in lies on it.
    constexpr int kIntoFirstTitle = 10;
    if (!clickAt(bar.left + kIntoFirstTitle, bar.centerY(), error)) return false;
    return clickView(program, item, error);
}

std::vector<std::string> logMessages(const LiveProgram& program, const std::string& area) {
    std::vector<std::string> messages;
    std::istringstream lines(program.log());
    const std::string prefix = area + ": ";
    for (std::string line; std::getline(lines, line);) {
        // The area has to open the line: for "mixdown", "mixdown: done" gives "done", while "x
        // mixdown: done" is skipped.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string text;
        const std::string rest = line.substr(prefix.size());
        for (size_t i = 0; i < rest.size(); ++i) {
            // The bound on i + 1 keeps a backslash that ends the line as plain text.
            if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += rest[i];
            }
        }
        messages.push_back(text);
    }
    return messages;
}

bool waitForLogMessage(const LiveProgram& program, const std::string& area, const std::string& part,
                       int timeoutMs) {
    // A matching message logged before this call also counts, since nothing marks where the log
    // stood.
    return waitUntil(
        [&] {
            for (const std::string& message : logMessages(program, area))
                if (message.find(part) != std::string::npos) return true;
            return false;
        },
        timeoutMs);
}

bool writeAutoSaveSettings(const LiveProgram& program, int state, int intervalMs, int files) {
    std::error_code failed;
    std::filesystem::create_directories(program.settingsFolder(), failed);
    // Leaves before any process-wide name is changed, so there is nothing to undo here.
    if (failed) return false;
    ScopedEnv config("XDG_CONFIG_HOME", program.configHome());
    PSequencerApplication::setSettingsName();
    const String application = PSequencerApplication::getSettingsName();
    FNPath::setApplicationFolderNames(u"Tolvane", application.text16());
    auto* group = new FDefaults(PSequencerApplication::kSettingsGroup);
    group->setInt(PSequencerApplication::kAutoSaveStateKey, int32(state));
    group->setInt(PSequencerApplication::kAutoSaveIntervalKey, int32(intervalMs));
    group->setInt(PSequencerApplication::kAutoSaveFilesKey, int32(files));
    auto* entry = new FAttributes;
    FAttributes tree;
    bool made = group->storeAttributes(*entry) && tree.addToSubList("Entries", entry);
    // Once added, the entry belongs to the tree; it is released here only when storing or adding
    // failed.
    if (!made) entry->release();
    group->release();
    // The same file and root the program's defaults pool reads at its start.
    made = made && saveSettingsTree(u"Defaults", "Defaults", &tree, false);
    // Reached after a failed save too, so the folder names don't stay set for later code in the
    // test process.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
    return made;
}

} // namespace livetest

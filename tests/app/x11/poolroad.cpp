/*
 * Drives a running program through its X11 windows so that tests can record, save and reopen a
 * project, and reads back what the program shows and stores. The free functions poll the view map,
 * click or press keys, and hand failures back as a return value, some with a reason as text; the
 * PoolRoad steps turn failures into fatal assertions. The steps chain as record, quit, start
 * again, load, wait for the project window. That last step sets mainWindow for the new process,
 * and quit needs it for the keyboard focus.
 */
#include "tests/app/x11/poolroad.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/windowpixels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <X11/Xlib.h>

namespace livetest {

namespace {

bool poolFailWith(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A menu title lies within this many pixels of the last one tried; titles are wider than that.
constexpr int kPoolMenuStep = 12;
// How far along the bar titles are looked for.
constexpr int kPoolMenuReach = 600;
// A click beside the titles opens nothing: how long a menu is waited for after a click.
constexpr int kPoolMenuWaitMs = 3000;

// A view that is in the map with no width or no height counts as not shown.
bool poolViewShown(const LiveProgram& program, const std::string& name) {
    for (const MappedView& view : program.viewMap())
        if (view.name == name && view.width > 0 && view.height > 0) return true;
    return false;
}

} // namespace

std::string poolArtefactsFolder() {
    // "pool" takes the place of the last path component: a/ui gives a/pool.
    const std::filesystem::path folder = std::filesystem::path(artefactsFolder()).parent_path() / "pool";
    // A folder that could not be made is not reported here; it surfaces in poolScreenshot when the
    // move fails.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

std::string poolScreenshot(WindowId window, const std::string& name, std::string* error) {
    const std::string shot = screenshot(window, "pool-" + name, error);
    if (shot.empty()) return {};
    const std::string kept = poolArtefactsFolder() + "/" + name + ".png";
    std::error_code failed;
    // An earlier picture of the same name is replaced.
    std::filesystem::rename(shot, kept, failed);
    if (failed) {
        poolFailWith(error, "the picture could not be moved to " + kept + ": " + failed.message());
        return {};
    }
    return kept;
}

int poolCountTextLines(const LiveDisplay& x, const MappedView& area) {
    // The whole screen, so that the view map's screen coordinates apply as they are.
    const WindowPixels screen = grabWindow(x, XDefaultRootWindow(x.get()));
    if (!screen.ok()) return -1;
    auto dark = [](uint32_t rgb) {
        const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
        // Weighted brightness from 0 to 255, green counting most: pure red gives 76 and is dark,
        // pure green gives 153 and is not.
        return (r * 3 + g * 6 + b) / 10 < 100;
    };
    int lines = 0;
    bool inLine = false;
    // Two pixels are left out at each edge, so a view 20 high is read from row 2 to row 17, and
    // one of height 4 or less yields 0 lines.
    for (int y = area.top + 2; y < area.top + area.height - 2; ++y) {
        bool any = false;
        for (int x0 = area.left + 2; x0 < area.left + area.width - 2 && !any; ++x0)
            any = dark(screen.at(x0, y));
        // Only the step from a light row to a dark one counts: light, dark, dark, light, dark
        // makes 2.
        if (any && !inLine) ++lines;
        inLine = any;
    }
    return lines;
}

std::string poolStoredFolderText(const std::string& nativeFolder) {
    std::string text = FNFileSystem::fromNativePath(nativeFolder.c_str()).text8();
    // Empty text also gets the separator and becomes a single backslash.
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

std::vector<std::string> poolWaveFolders(const std::string& projectFile) {
    // A folder is selected once for each matching path object, so two clips in one folder give it
    // twice.
    return xmlAttributeValues(
        projectFile,
        "//obj[@class='FNPath'][contains(string[@name='Name']/@value,'.wav')]/string[@name='Path']/@value");
}

std::string poolViewNames(const LiveProgram& program) {
    std::string names;
    for (const MappedView& view : program.viewMap()) names += (names.empty() ? "" : ", ") + view.name;
    return names;
}

bool waitForPoolQuestion(const LiveProgram& program, const std::string& prefix, MappedView& text,
                         int timeoutMs) {
    return waitUntil(
        [&] {
            for (const MappedView& view : program.viewMap())
                if (view.name.compare(0, prefix.size(), prefix) == 0) {
                    // text is written only on a match; after a timeout it keeps what the caller
                    // put in.
                    text = view;
                    return true;
                }
            return false;
        },
        timeoutMs);
}

bool runPoolMenuItem(const LiveProgram& program, const std::string& item, std::string* error) {
    MappedView bar;
    if (!program.waitForView("MenuBar", bar)) return poolFailWith(error, "the main window has no menu bar");
    std::string why;
    // Clicks start half a step in: a bar 100 wide is tried at 6, 18 and so on up to 90, eight
    // clicks at most.
    for (int x = bar.left + kPoolMenuStep / 2; x < bar.left + std::min(bar.width, kPoolMenuReach);
         x += kPoolMenuStep) {
        if (!clickAt(x, bar.centerY(), &why)) return poolFailWith(error, why);
        bool opened = false;
        waitUntil(
            [&] {
                opened = poolViewShown(program, item);
                return opened;
            },
            kPoolMenuWaitMs);
        // The entry's own view is the sign that the right menu is open, so item must match the
        // view's name exactly.
        if (opened) return clickView(program, item, error);
        // Whatever menu the click opened goes again.
        if (!pressKeys("Escape", &why)) return poolFailWith(error, why);
    }
    return poolFailWith(error, "no menu of the menu bar holds \"" + item + "\"");
}

void PoolRoad::recordOneTake(const std::string& name) {
    // A fatal assertion leaves only the function it stands in, so each step is wrapped to end this
    // one too.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(name));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    // The saved events are awaited before the panel is closed, so the take is in the project file
    // when this returns.
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    std::string error;
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameClose, &error)) << error;
}

std::vector<std::string> PoolRoad::takeBytes(int take) const {
    std::vector<std::string> bytes;
    for (int k = 1; k <= kTrackCount; ++k) bytes.push_back(fileBytes(takeFile(k, take)));
    return bytes;
}

void PoolRoad::quit() {
    std::string error;
    // Keys go to the focused window, so the focus comes before Ctrl+Q.
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
    ASSERT_EQ(program.waitForExit(), 0) << "Quit left the program " << program.endText() << "; it wrote:\n"
                                        << program.log();
}

void PoolRoad::startAgain() {
    ASSERT_NO_FATAL_FAILURE(startProgram());
}

void PoolRoad::loadFirstRecentProject() {
    std::string error;
    MappedView list;
    ASSERT_TRUE(program.waitForView("recentList", list)) << "the start-up view has no recent list";
    // The click lands on the list's top row, "New Project..."; Down then moves the selection to
    // the first project.
    ASSERT_TRUE(clickAt(list.left + 20, list.top + 6, &error)) << error;
    ASSERT_TRUE(pressKeys("Down", &error)) << error;
    ASSERT_TRUE(clickView(program, "loadSelected", &error)) << error;
}

void PoolRoad::waitForProjectWindow(const std::string& name) {
    // The process id keeps windows of other programs out; on a timeout mainWindow is left at 0.
    mainWindow = x.waitForWindow("Marrick Live - " + name, false, program.pid(), kProjectStartTimeoutMs);
    ASSERT_NE(mainWindow, 0u) << "the project \"" << name << "\" did not open; the screen shows "
                              << poolViewNames(program) << "; the program wrote:\n"
                              << program.log();
    ASSERT_TRUE(program.waitForViews("TrackName", kTrackCount, trackNames)) << "the project shows no tracks";
}

} // namespace livetest

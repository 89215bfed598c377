// What the media pool's end-to-end tests add to the new-user road (newuserroad.h): a take
// recorded and the program ended, the project opened again from the start-up view's recent list,
// the clip folders a saved project names, a question of the program found by its text, an entry
// of any menu of the main window's menu bar chosen by its title, and screenshots kept in
// <build>/test-artefacts/pool.
#pragma once

#include "tests/app/x11/newuserroad.h"

#include <string>
#include <vector>

namespace livetest {

// <build>/test-artefacts/pool (made when missing).
std::string poolArtefactsFolder();
// Saves the window's picture as <pool artefacts>/<name>.png; the path or "" with the reason.
std::string poolScreenshot(WindowId window, const std::string& name, std::string* error = nullptr);

// The folder as the project file stores it (the program's internal path text, with its closing
// separator).
std::string poolStoredFolderText(const std::string& nativeFolder);
// The folders of every path of a ".wav" file the saved project names (its clips and its pool), in
// file order; empty when the file cannot be read.
std::vector<std::string> poolWaveFolders(const std::string& projectFile);

// The lines of text the screen shows inside the view's rectangle (its frame left out): runs of
// pixel rows that hold dark pixels, apart from each other by light rows. -1 when the screen
// could not be read.
int poolCountTextLines(const LiveDisplay& x, const MappedView& area);

// The names of the view map, for messages.
std::string poolViewNames(const LiveProgram& program);

// The view of the view map whose name (the alert's text, line breaks as blanks) begins with
// prefix; false when none showed within timeoutMs.
bool waitForPoolQuestion(const LiveProgram& program, const std::string& prefix, MappedView& text,
                         int timeoutMs = kStartTimeoutMs);

// Opens the menus of the main window's menu bar from left to right (a click on each title) until
// one holds an entry of that title, and clicks it; false with the reason in error.
bool runPoolMenuItem(const LiveProgram& program, const std::string& item, std::string* error);

class PoolRoad : public NewUserRoad {
protected:
    // New Project "name", the record panel filled, Easy Record, unlock and stop; the project is
    // saved with the take's events and the record panel closed.
    void recordOneTake(const std::string& name);
    // The bytes of each of the take's files, track by track.
    std::vector<std::string> takeBytes(int take) const;
    // Ctrl+Q ends the program (exit 0).
    void quit();
    // Starts the program to its start-up view (again).
    void startAgain();
    // Selects the recent list's first project (below "New Project...") and loads it; does not
    // wait for the project's window (a question or a panel may come first).
    void loadFirstRecentProject();
    // The project's window "Marrick Live - <name>" with its tracks; mainWindow then names it.
    void waitForProjectWindow(const std::string& name);
};

} // namespace livetest

// The skin's seam for tests that drive the whole program from outside, as the alert box and the
// desktop's view map have theirs: when the program is started with the environment variable
// SEQ_TEST_SKIN set to a file path, it looks for that file at its idle steps once its start is
// over (the splash window gone, a window of it active). A file found is read and removed, and its
// first line is carried out as a user's choice:
//   "menu <title>"  the entry of that title in the skins menu (`FSkinManager::newSkinMenuItem`)
//                   is chosen: it sends its "MenuSelect" to the skin manager, which loads the
//                   pack from its message queue;
//   "reload"        the skin manager (`UIWizard`) is sent "ReloadDescription".
// Each command is answered on standard error with one line "test skin: <command>: <outcome>":
// "chosen" or "no such entry" for a menu title; "reloaded", or "not reloaded" (followed by
// " (<error>, <context>)" when the reader left an error text) for a reload. An unknown command is answered
// "unknown". Without the variable nothing happens. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class USkinTestSeam {
public:
    static constexpr const char8* kVariable = "SEQ_TEST_SKIN";
    static constexpr const char8* kMenuCommand = "menu ";
    static constexpr const char8* kReloadCommand = "reload";
    // Filled with the command and its outcome.
    static constexpr const char8* kAnswerLine = "test skin: %s: %s\n";
    static constexpr const char8* kChosen = "chosen";
    static constexpr const char8* kNoSuchEntry = "no such entry";
    static constexpr const char8* kReloaded = "reloaded";
    static constexpr const char8* kNotReloaded = "not reloaded";
    static constexpr const char8* kUnknown = "unknown";
};

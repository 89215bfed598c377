// `PLiveCommandTable`: the live product's built-in command table, the fixed command set of the
// live recorder with its default keys. One row per key: a command with two keys has two rows of
// the same category and name, a command without a key one row with neither character nor virtual
// key. The rows are in the order of each command's first row.
//
// The table is registered once at start-up (the one-time procedure "PMarrickLiveApplication",
// level 50) while the command manager's registration lock is lifted; the lock is put back as it
// was. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct GCommandRow;
class GCommandManager;

class PLiveCommandTable {
public:
    static constexpr int32 kRowCount = 128;
    // The distinct commands of the table.
    static constexpr int32 kCommandCount = 104;
    // The start-up procedure that registers the table.
    static constexpr const char8* kProcedureName = "PMarrickLiveApplication";
    static constexpr int32 kProcedureLevel = 50;
    // The live product's own commands that several places carry out or ask for: "Edit" / "Record
    // Enable All Tracks", "Project" / "Settings" (the settings dialog), and "Transport" / "Locate
    // End" and "Lock Record" (the easy record).
    static constexpr const char8* kRecordEnableAllTracks = "Record Enable All Tracks";
    static constexpr const char8* kSettings = "Settings";
    static constexpr const char8* kLocateEnd = "Locate End";
    static constexpr const char8* kLockRecord = "Lock Record";
    // The table's commands the application carries out (and its menus offer): "Edit" / "Global
    // Editing", "Transport" / "Use MTC", and the "Project" commands.
    static constexpr const char8* kGlobalEditing = "Global Editing";
    static constexpr const char8* kUseMtc = "Use MTC";
    static constexpr const char8* kRecordPanel = "Record Panel";
    static constexpr const char8* kDeleteUnusedAudioFiles = "Delete Unused Audio Files";
    static constexpr const char8* kSelectRecordFolder = "Select Record Folder";
    static constexpr const char8* kToggleTrackMeterView = "Toggle between Track View and Meter View";
    static constexpr const char8* kShowMarkerTrack = "Show Marker Track";
    static constexpr const char8* kShowNextPage = "Show Next Page";
    static constexpr const char8* kResetMeters = "Reset Meters";
    static constexpr const char8* kShowHideMeterBridge = "Show/Hide Meter Bridge in Track View";

    // The kRowCount rows.
    static const GCommandRow* getRows();
    // Registers the rows with manager (null: the process's manager) with the registration lock
    // lifted for the call; the lock's state is restored afterwards.
    static void registerWith(GCommandManager* manager = nullptr);
};

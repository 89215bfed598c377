// The live product's command table and the start-up procedure that registers it.

#include "sequencer/app/application/plivecommandtable.h"

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"

namespace {

// The key-code numbering's virtual keys (those UKeyCode names, and the others the table uses).
enum : uint8 {
    kBackspace = UKeyCode::kBackspace,
    kReturn = UKeyCode::kReturn,
    kSpace = 7,
    kEnd = UKeyCode::kEnd,
    kHome = UKeyCode::kHome,
    kLeft = UKeyCode::kLeft,
    kUp = UKeyCode::kUp,
    kRight = UKeyCode::kRight,
    kDown = UKeyCode::kDown,
    kEnter = UKeyCode::kEnter,
    kInsert = 21,
    kDel = UKeyCode::kDelete,
    kPad0 = UKeyCode::kPad0,
    kPadMultiply = 34,
    kPadPlus = UKeyCode::kPadPlus,
    kPadMinus = UKeyCode::kPadMinus,
    kPadDecimal = UKeyCode::kPadDecimal,
    kPadDivide = 39,
    kF2 = 41,
};

// The keypad's digit n.
constexpr uint8 pad(int n) {
    return static_cast<uint8>(kPad0 + n);
}

constexpr uint8 kShift = UKeyCode::kShift;
constexpr uint8 kAlt = UKeyCode::kAlternate;
constexpr uint8 kCtrl = UKeyCode::kControl;

constexpr const char8* kFile = GCommand::kFileCategory;
constexpr const char8* kEdit = GCommand::kEditCategory;
constexpr const char8* kProject = GCommand::kProjectCategory;
constexpr const char8* kZoom = "Zoom";
constexpr const char8* kNavigate = "Navigate";
constexpr const char8* kTransport = TransportDevice::kCommandCategory;
constexpr const char8* kTool = "Tool";

// A character key, a virtual key and a command without a key.
constexpr GCommandRow key(const char8* category, const char8* name, char8 character, uint8 modifiers = 0,
                          const char8* title = nullptr) {
    return {category, name, static_cast<int8>(character), 0, modifiers, title, nullptr};
}
constexpr GCommandRow vkey(const char8* category, const char8* name, uint8 virtualKey, uint8 modifiers = 0,
                           const char8* title = nullptr) {
    return {category, name, 0, virtualKey, modifiers, title, nullptr};
}
constexpr GCommandRow nokey(const char8* category, const char8* name) {
    return {category, name, 0, 0, 0, nullptr, nullptr};
}

constexpr const char8* kEasyRecordTitle = "Easy Record";
constexpr const char8* kRemoveTracksTitle = "Remove Selected Tracks";

const GCommandRow kRows[] = {
    key(kFile, "New", 'N', kCtrl),
    key(kFile, "Open", 'O', kCtrl),
    key(kFile, "Close", 'W', kCtrl),
    key(kFile, "Save", 'S', kCtrl),
    key(kFile, "Save As", 'S', kCtrl | kShift),
    key(kFile, "Quit", 'Q', kCtrl),

    key(kEdit, "Undo", 'Z', kCtrl),
    key(kEdit, "Redo", 'Z', kCtrl | kShift),
    key(kEdit, "Cut", 'X', kCtrl),
    key(kEdit, "Copy", 'C', kCtrl),
    key(kEdit, "Paste", 'V', kCtrl),
    vkey(kEdit, "Delete", kDel),
    vkey(kEdit, "Delete", kBackspace),
    key(kEdit, "Select All", 'A', kCtrl),
    key(kEdit, "Select None", 'A', kCtrl | kShift),
    key(kEdit, "Select All Events under Cursor", 'U'),
    key(kEdit, "Duplicate", 'D', kCtrl),
    key(kEdit, "Cut Time", 'X', kCtrl | kShift),
    vkey(kEdit, "Delete Time", kBackspace, kShift),
    key(kEdit, "Paste Time", 'V', kCtrl | kShift),
    key(kEdit, "Split Range", 'X', kShift),
    key(kEdit, "Crop Range", 'X', kAlt | kShift),
    key(kEdit, "Split at Cursor", 'X', kAlt),
    nokey(kEdit, "Split Loop"),
    key(kEdit, "Solo", 'S'),
    key(kEdit, "Mute", 'M'),
    key(kEdit, "Mute/Unmute Objects", 'M', kCtrl),
    key(kEdit, "Record Enable", 'R', kShift),
    key(kEdit, PLiveCommandTable::kRecordEnableAllTracks, 'R'),
    key(kProject, "Record Panel", 'R', kCtrl),
    key(kEdit, "Autoscroll", 'F'),
    key(kEdit, "Global Editing", 'G', kCtrl),

    key(kZoom, "Zoom In", 'H'),
    key(kZoom, "Zoom Out", 'G'),
    key(kZoom, "Zoom to Selection", 'S', kAlt),
    vkey(kZoom, "Zoom In Vertically", kDown, kCtrl),
    vkey(kZoom, "Zoom Out Vertically", kUp, kCtrl),
    vkey(kZoom, "Zoom In Tracks", kDown, kAlt),
    vkey(kZoom, "Zoom Out Tracks", kUp, kAlt),

    vkey(kNavigate, "Left", kLeft),
    vkey(kNavigate, "Right", kRight),
    vkey(kNavigate, "Up", kUp),
    vkey(kNavigate, "Down", kDown),
    vkey(kNavigate, "Add Left", kLeft, kShift),
    vkey(kNavigate, "Add Right", kRight, kShift),
    vkey(kNavigate, "Add Up", kUp, kShift),
    vkey(kNavigate, "Add Down", kDown, kShift),
    vkey(kNavigate, "Top", kHome),
    vkey(kNavigate, "Bottom", kEnd),

    vkey(kProject, "Remove Track", kDel, kShift, kRemoveTracksTitle),
    nokey(kProject, "Delete Unused Audio Files"),

    vkey(kTransport, "Start", kEnter),
    vkey(kTransport, "Stop", kPad0),
    vkey(kTransport, "StartStop", kSpace),
    vkey(kTransport, TransportDevice::kCommandRecord, kPadMultiply),
    vkey(kTransport, TransportDevice::kCommandRecord, kReturn, kShift),
    vkey(kTransport, PLiveCommandTable::kLockRecord, kPadMultiply, kCtrl, kEasyRecordTitle),
    vkey(kTransport, PLiveCommandTable::kLockRecord, kReturn, kCtrl, kEasyRecordTitle),
    vkey(kTransport, "Rewind", kPadMinus),
    vkey(kTransport, "Rewind", kLeft, kCtrl),
    vkey(kTransport, "Forward", kPadPlus),
    vkey(kTransport, "Forward", kRight, kCtrl),
    vkey(kTransport, "Fast Rewind", kPadMinus, kShift),
    vkey(kTransport, "Fast Forward", kPadPlus, kShift),
    vkey(kTransport, TransportDevice::kCommandReturnToZero, kPadDecimal),
    key(kTransport, TransportDevice::kCommandReturnToZero, ','),
    key(kTransport, PLiveCommandTable::kLocateEnd, 'E'),
    vkey(kTransport, "Cycle", kPadDivide),
    key(kTransport, "Cycle", '-'),
    vkey(kTransport, TransportDevice::kCommandNudgeRight, kPadPlus, kCtrl),
    vkey(kTransport, TransportDevice::kCommandNudgeLeft, kPadMinus, kCtrl),
    vkey(kTransport, "To Left Locator", pad(1)),
    vkey(kTransport, "To Left Locator", kLeft, kAlt),
    vkey(kTransport, "To Right Locator", pad(2)),
    vkey(kTransport, "To Right Locator", kRight, kAlt),
    vkey(kTransport, "To Marker 3", pad(3)),
    key(kTransport, "To Marker 3", '3', kShift),
    vkey(kTransport, "To Marker 4", pad(4)),
    key(kTransport, "To Marker 4", '4', kShift),
    vkey(kTransport, "To Marker 5", pad(5)),
    key(kTransport, "To Marker 5", '5', kShift),
    vkey(kTransport, "To Marker 6", pad(6)),
    key(kTransport, "To Marker 6", '6', kShift),
    vkey(kTransport, "To Marker 7", pad(7)),
    key(kTransport, "To Marker 7", '7', kShift),
    vkey(kTransport, "To Marker 8", pad(8)),
    key(kTransport, "To Marker 8", '8', kShift),
    vkey(kTransport, "To Marker 9", pad(9)),
    key(kTransport, "To Marker 9", '9', kShift),
    key(kTransport, "To Marker 1", '1', kShift),
    key(kTransport, "To Marker 2", '2', kShift),
    nokey(kTransport, "To Marker X"),
    vkey(kTransport, "Set Left Locator", pad(1), kCtrl),
    vkey(kTransport, "Set Right Locator", pad(2), kCtrl),
    vkey(kTransport, "Set Marker 3", pad(3), kCtrl),
    key(kTransport, "Set Marker 3", '3', kCtrl),
    vkey(kTransport, "Set Marker 4", pad(4), kCtrl),
    key(kTransport, "Set Marker 4", '4', kCtrl),
    vkey(kTransport, "Set Marker 5", pad(5), kCtrl),
    key(kTransport, "Set Marker 5", '5', kCtrl),
    vkey(kTransport, "Set Marker 6", pad(6), kCtrl),
    key(kTransport, "Set Marker 6", '6', kCtrl),
    vkey(kTransport, "Set Marker 7", pad(7), kCtrl),
    key(kTransport, "Set Marker 7", '7', kCtrl),
    vkey(kTransport, "Set Marker 8", pad(8), kCtrl),
    key(kTransport, "Set Marker 8", '8', kCtrl),
    vkey(kTransport, "Set Marker 9", pad(9), kCtrl),
    key(kTransport, "Set Marker 9", '9', kCtrl),
    key(kTransport, "Set Marker 1", '1', kCtrl),
    key(kTransport, "Set Marker 2", '2', kCtrl),
    key(kTransport, "Locate Next Marker", 'N', kShift),
    key(kTransport, "Locate Previous Marker", 'B', kShift),
    vkey(kTransport, TransportDevice::kCommandInsertMarker, kInsert),
    key(kTransport, TransportDevice::kCommandInsertMarker, 'M', kShift),
    key(kTransport, "Use MTC", 'T'),
    key(kTransport, "Locate Next Event", 'N'),
    key(kTransport, "Locate Previous Event", 'B'),
    key(kTransport, "Locators to Selection", 'P'),
    key(kTransport, "Locate Selection", 'L'),

    key(kTool, "Select Tool", '1'),
    key(kTool, "Range Tool", '2'),

    vkey(kProject, PLiveCommandTable::kSettings, kF2),
    key(kProject, "Select Record Folder", 'O', kCtrl | kShift),
    key(kProject, "Toggle between Track View and Meter View", 'V', kAlt),
    key(kProject, "Show Marker Track", 'K'),
    key(kProject, "Show Next Page", 'P', kAlt),
    key(kProject, "Reset Meters", 'C', kAlt),
    key(kProject, "Show/Hide Meter Bridge in Track View", 'M', kAlt),
};

static_assert(sizeof(kRows) / sizeof(kRows[0]) == PLiveCommandTable::kRowCount);

// Registers the table when the program's application object is the live one; other
// applications of the family keep their own command set.
bool registerLiveCommands() {
    if (PMarrickLiveApplication::instance()) PMarrickLiveApplication::registerCommandTable();
    return true;
}

const OneTimeProcedure commandTableProcedure(true, &registerLiveCommands, PLiveCommandTable::kProcedureName,
                                             PLiveCommandTable::kProcedureLevel);

} // namespace

const GCommandRow* PLiveCommandTable::getRows() {
    return kRows;
}

void PLiveCommandTable::registerWith(GCommandManager* manager) {
    if (!manager) manager = GCommandManager::instance();
    if (!manager) return;
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    manager->registerCommands(kRows, kRowCount);
    manager->setLocked(locked);
}

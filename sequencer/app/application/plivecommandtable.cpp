// The live product's command table and the start-up procedure that registers it.

#include "sequencer/app/application/plivecommandtable.h"

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gtool.h"

namespace {

// The key-code numbering's virtual keys (those UKeyCode names, and the others the table uses).
enum : uint8 {
    // Entries taken from UKeyCode follow any change made there. Those with a number written out
    // (kSpace, kInsert, kPadMultiply, kPadDivide and kF2) do not, and must be kept in step with
    // the numbering by hand.
    kBackspace = UKeyCode::kBackspace,
    kReturn = UKeyCode::kReturn,
    kSpace = 7,
    kEnd = UKeyCode::kEnd,
    kHome = UKeyCode::kHome,
    kLeft = UKeyCode::kLeft,
    kUp = UKeyCode::kUp,
    kRight = UKeyCode::kRight,
    kDown = UKeyCode::kDown,
    // Enter and Return are separate keys in this table: plain Enter starts the transport, while
    // Return is bound only together with Shift (record) or Ctrl (kLockRecord). Swapping the two
    // names would silently move those commands.
    kEnter = UKeyCode::kEnter,
    kInsert = 21,
    kDel = UKeyCode::kDelete,
    kPad0 = UKeyCode::kPad0,
    // Several keypad commands have a second row that works without a keypad: kPadMultiply and
    // Shift+Return both record, kPadDecimal and ',' both return to zero, kPadDivide and '-' both
    // switch the cycle. When one of a pair changes command, look at the other as well.
    kPadMultiply = 34,
    kPadPlus = UKeyCode::kPadPlus,
    kPadMinus = UKeyCode::kPadMinus,
    kPadDecimal = UKeyCode::kPadDecimal,
    kPadDivide = 39,
    kF2 = 41,
};

// The keypad's digit n.
constexpr uint8 pad(int n) {
    // Relies on the keypad digits being numbered without a gap from kPad0, so pad(3) is kPad0 + 3.
    // Nothing checks the range: n must be 0 to 9, or the result names some other key. The sum is
    // an int, hence the cast back to the table's type.
    return static_cast<uint8>(kPad0 + n);
}

// Single bits, joined with | where a command needs two of them, as in kCtrl | kShift for Save As.
// The rows match on the full set: 'R' alone, with Shift and with Ctrl are three different
// commands.
constexpr uint8 kShift = UKeyCode::kShift;
constexpr uint8 kAlt = UKeyCode::kAlternate;
constexpr uint8 kCtrl = UKeyCode::kControl;

// Categories that belong to a class are taken from its constants, so the rows here cannot drift
// from the spelling used there.
constexpr const char8* kFile = GCommand::kFileCategory;
constexpr const char8* kEdit = GCommand::kEditCategory;
constexpr const char8* kProject = GCommand::kProjectCategory;
// This category and the next have no constant to borrow from, so their text is written out; other
// code that names these commands has to spell them the same way.
constexpr const char8* kZoom = "Zoom";
constexpr const char8* kNavigate = "Navigate";
constexpr const char8* kTransport = TransportDevice::kCommandCategory;
constexpr const char8* kTool = GTool::kToolCategory;

// A character key, a virtual key and a command without a key.
constexpr GCommandRow key(const char8* category, const char8* name, char8 character, uint8 modifiers = 0,
                          const char8* title = nullptr) {
    // Fills the character field and leaves the virtual key 0, so a row made here names its key in
    // one way only. Letters are given as capitals in every row and Shift is stated in the
    // modifiers: Save As is 'S' with kCtrl | kShift, not a different character. The cast is
    // explicit because brace initialisation rejects a narrowing conversion; the characters in use
    // are plain ASCII and fit.
    return {category, name, static_cast<int8>(character), 0, modifiers, title, nullptr};
}
constexpr GCommandRow vkey(const char8* category, const char8* name, uint8 virtualKey, uint8 modifiers = 0,
                           const char8* title = nullptr) {
    // The mirror image of key(): the character is 0 and the virtual key carries the binding.
    // Mixing the two up still compiles, since both take small integers, but binds a different key.
    return {category, name, 0, virtualKey, modifiers, title, nullptr};
}
constexpr GCommandRow nokey(const char8* category, const char8* name) {
    // With character, virtual key and modifiers all 0 the command is still registered, only
    // without a default key. "Split Loop" is one such row.
    return {category, name, 0, 0, 0, nullptr, nullptr};
}

// Goes into the title field, which is null for most rows. Both kLockRecord rows pass this same
// constant, so the command has one title whichever key its row is for.
constexpr const char8* kEasyRecordTitle = "Easy Record";
constexpr const char8* kRemoveTracksTitle = "Remove Selected Tracks";

// One row binds one key, so a command with two keys has two rows: Delete appears with kDel and
// again with kBackspace. No two rows share the same key and modifiers; check this before adding
// one, as nothing here enforces it. Markers 3 to 9 have a keypad row and a main keyboard row, both
// for going there and for setting them. Markers 1 and 2 have only the main keyboard, because
// keypad 1 and 2 serve the left and right locators. Plain '1' and '2' choose tools, so the marker
// rows need Shift or Ctrl.
const GCommandRow kRows[] = {
    key(kFile, GCommand::kNewName, 'N', kCtrl),
    key(kFile, GCommand::kOpenName, 'O', kCtrl),
    key(kFile, GCommand::kCloseName, 'W', kCtrl),
    key(kFile, GCommand::kSaveName, 'S', kCtrl),
    key(kFile, GCommand::kSaveAsName, 'S', kCtrl | kShift),
    key(kFile, GCommand::kQuitName, 'Q', kCtrl),

    key(kEdit, GCommand::kUndoName, 'Z', kCtrl),
    key(kEdit, GCommand::kRedoName, 'Z', kCtrl | kShift),
    key(kEdit, GCommand::kCutName, 'X', kCtrl),
    key(kEdit, GCommand::kCopyName, 'C', kCtrl),
    key(kEdit, GCommand::kPasteName, 'V', kCtrl),
    vkey(kEdit, GCommand::kDeleteName, kDel),
    vkey(kEdit, GCommand::kDeleteName, kBackspace),
    key(kEdit, GCommand::kSelectAllName, 'A', kCtrl),
    key(kEdit, GCommand::kSelectNoneName, 'A', kCtrl | kShift),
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
    key(kProject, PLiveCommandTable::kRecordPanel, 'R', kCtrl),
    key(kEdit, "Autoscroll", 'F'),
    key(kEdit, PLiveCommandTable::kGlobalEditing, 'G', kCtrl),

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
    nokey(kProject, PLiveCommandTable::kDeleteUnusedAudioFiles),

    vkey(kTransport, TransportDevice::kCommandStart, kEnter),
    vkey(kTransport, TransportDevice::kCommandStop, kPad0),
    vkey(kTransport, TransportDevice::kCommandStartStop, kSpace),
    vkey(kTransport, TransportDevice::kCommandRecord, kPadMultiply),
    vkey(kTransport, TransportDevice::kCommandRecord, kReturn, kShift),
    vkey(kTransport, PLiveCommandTable::kLockRecord, kPadMultiply, kCtrl, kEasyRecordTitle),
    vkey(kTransport, PLiveCommandTable::kLockRecord, kReturn, kCtrl, kEasyRecordTitle),
    vkey(kTransport, TransportDevice::kCommandRewind, kPadMinus),
    vkey(kTransport, TransportDevice::kCommandRewind, kLeft, kCtrl),
    vkey(kTransport, TransportDevice::kCommandForward, kPadPlus),
    vkey(kTransport, TransportDevice::kCommandForward, kRight, kCtrl),
    vkey(kTransport, TransportDevice::kCommandFastRewind, kPadMinus, kShift),
    vkey(kTransport, TransportDevice::kCommandFastForward, kPadPlus, kShift),
    vkey(kTransport, TransportDevice::kCommandReturnToZero, kPadDecimal),
    key(kTransport, TransportDevice::kCommandReturnToZero, ','),
    key(kTransport, PLiveCommandTable::kLocateEnd, 'E'),
    vkey(kTransport, TransportDevice::kCommandCycle, kPadDivide),
    key(kTransport, TransportDevice::kCommandCycle, '-'),
    vkey(kTransport, TransportDevice::kCommandNudgeRight, kPadPlus, kCtrl),
    vkey(kTransport, TransportDevice::kCommandNudgeLeft, kPadMinus, kCtrl),
    vkey(kTransport, TransportDevice::kCommandToLeftLocator, pad(1)),
    vkey(kTransport, TransportDevice::kCommandToLeftLocator, kLeft, kAlt),
    vkey(kTransport, TransportDevice::kCommandToRightLocator, pad(2)),
    vkey(kTransport, TransportDevice::kCommandToRightLocator, kRight, kAlt),
    vkey(kTransport, TransportDevice::toMarkerCommand(3), pad(3)),
    key(kTransport, TransportDevice::toMarkerCommand(3), '3', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(4), pad(4)),
    key(kTransport, TransportDevice::toMarkerCommand(4), '4', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(5), pad(5)),
    key(kTransport, TransportDevice::toMarkerCommand(5), '5', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(6), pad(6)),
    key(kTransport, TransportDevice::toMarkerCommand(6), '6', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(7), pad(7)),
    key(kTransport, TransportDevice::toMarkerCommand(7), '7', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(8), pad(8)),
    key(kTransport, TransportDevice::toMarkerCommand(8), '8', kShift),
    vkey(kTransport, TransportDevice::toMarkerCommand(9), pad(9)),
    key(kTransport, TransportDevice::toMarkerCommand(9), '9', kShift),
    key(kTransport, TransportDevice::toMarkerCommand(1), '1', kShift),
    key(kTransport, TransportDevice::toMarkerCommand(2), '2', kShift),
    nokey(kTransport, TransportDevice::kCommandToMarkerX),
    vkey(kTransport, TransportDevice::kCommandSetLeftLocator, pad(1), kCtrl),
    vkey(kTransport, TransportDevice::kCommandSetRightLocator, pad(2), kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(3), pad(3), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(3), '3', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(4), pad(4), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(4), '4', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(5), pad(5), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(5), '5', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(6), pad(6), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(6), '6', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(7), pad(7), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(7), '7', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(8), pad(8), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(8), '8', kCtrl),
    vkey(kTransport, TransportDevice::setMarkerCommand(9), pad(9), kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(9), '9', kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(1), '1', kCtrl),
    key(kTransport, TransportDevice::setMarkerCommand(2), '2', kCtrl),
    key(kTransport, TransportDevice::kCommandLocateNextMarker, 'N', kShift),
    key(kTransport, TransportDevice::kCommandLocatePreviousMarker, 'B', kShift),
    vkey(kTransport, TransportDevice::kCommandInsertMarker, kInsert),
    key(kTransport, TransportDevice::kCommandInsertMarker, 'M', kShift),
    key(kTransport, PLiveCommandTable::kUseMtc, 'T'),
    key(kTransport, "Locate Next Event", 'N'),
    key(kTransport, "Locate Previous Event", 'B'),
    key(kTransport, "Locators to Selection", 'P'),
    key(kTransport, "Locate Selection", 'L'),

    key(kTool, GSelectTool::kCommandName, '1'),
    key(kTool, PSequencerApplication::kRangeToolCommand, '2'),

    vkey(kProject, PLiveCommandTable::kSettings, kF2),
    key(kProject, PLiveCommandTable::kSelectRecordFolder, 'O', kCtrl | kShift),
    key(kProject, PLiveCommandTable::kToggleTrackMeterView, 'V', kAlt),
    key(kProject, PLiveCommandTable::kShowMarkerTrack, 'K'),
    key(kProject, PLiveCommandTable::kShowNextPage, 'P', kAlt),
    key(kProject, PLiveCommandTable::kResetMeters, 'C', kAlt),
    key(kProject, PLiveCommandTable::kShowHideMeterBridge, 'M', kAlt),
};

// registerWith() passes kRowCount, not the array's size, and users of getRows() have nothing else
// to go by. Adding or removing a row therefore stops the build until the constant is changed too;
// a second key for an existing command counts as a row of its own.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == PLiveCommandTable::kRowCount);

// Registers the table when the program's application object is the live one; other
// applications of the family keep their own command set.
bool registerLiveCommands() {
    // Depends on the application object existing by the time the procedure runs: without a live
    // instance nothing is registered, yet the result is still true, so a skipped table does not
    // count as a failure.
    if (PMarrickLiveApplication::instance()) PMarrickLiveApplication::registerCommandTable();
    return true;
}

// Objects at file scope are initialised in the order they are written, so kRows is complete before
// this one is constructed. Keep it below the table. The first argument makes it a start-up
// procedure; name and level come from the class, where other code can refer to them.
const OneTimeProcedure commandTableProcedure(true, &registerLiveCommands, PLiveCommandTable::kProcedureName,
                                             PLiveCommandTable::kProcedureLevel);

} // namespace

const GCommandRow* PLiveCommandTable::getRows() {
    // Points at the first row of a static array: valid for as long as the program runs, not to be
    // freed, and without an end marker, so read exactly kRowCount rows.
    return kRows;
}

void PLiveCommandTable::registerWith(GCommandManager* manager) {
    // A null argument means the process-wide manager. If that does not exist either, the call ends
    // without registering or reporting anything, and before any lock state has been touched.
    if (!manager) manager = GCommandManager::instance();
    if (!manager) return;
    // The lock is lifted only for the registration. The earlier state is remembered because the
    // caller's manager may be in either one: a locked manager ends up locked again, an unlocked
    // one stays open.
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    manager->registerCommands(kRows, kRowCount);
    // Restores the saved state instead of simply locking. A return added between the two
    // setLocked() calls would leave a manager that came in locked open for good.
    manager->setLocked(locked);
}

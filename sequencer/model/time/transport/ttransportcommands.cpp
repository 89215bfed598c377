// The transport commands of the device: the table of the category "Transport" registered with
// the command manager (with its default keys), and the "Interpret" and "CanInterpret" answers.
// Most commands press one of the device's parameters through its edit path, so that the
// device's reaction to that parameter follows; a few ask for a number, open a dialog or act on
// the markers directly.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/iapplicationside.h"

#include <cstring>
#include <iterator>

namespace {

// Positions closer than this count as the same.
constexpr double kSameSeconds = 1e-6;

// Virtual keys of the table, in the key-code numbering.
constexpr uint8 kSpace = 7;
constexpr uint8 kEnter = UKeyCode::kEnter;
constexpr uint8 kInsert = 21;
constexpr uint8 kPad0 = UKeyCode::kPad0;
constexpr uint8 kPadMultiply = 34;
constexpr uint8 kPadPlus = UKeyCode::kPadPlus;
constexpr uint8 kPadMinus = UKeyCode::kPadMinus;
constexpr uint8 kPadDecimal = UKeyCode::kPadDecimal;
constexpr uint8 kPadDivide = 39;
constexpr uint8 kShift = UKeyCode::kShift;
constexpr uint8 kControl = UKeyCode::kControl;

// Relies on the pad digits being numbered in one run from kPad0: pad(3) is kPad0 + 3. Meant for
// digits 0 to 9.
constexpr uint8 pad(int digit) {
    return static_cast<uint8>(kPad0 + digit);
}

// A row gives its default key either as a character or as a virtual key, with 0 for the one it
// does not use; both 0 registers the command without a default key.
#define T(name, character, key, modifiers)                                                                   \
    { TransportDevice::kCommandCategory, name, character, key, modifiers, nullptr, nullptr }

// The command table, in its order; some names repeat to give a command a second default key.
const GCommandRow kCommandRows[] = {
    T(TransportDevice::kCommandStart, 0, kEnter, 0),
    T(TransportDevice::kCommandStop, 0, kPad0, 0),
    T(TransportDevice::kCommandStartStop, 0, kSpace, 0),
    T("StartStop Preview", 0, 0, 0),
    T(TransportDevice::kCommandRecord, 0, kPadMultiply, 0),
    T("Retrospective Record", 0, kPadMultiply, kShift),
    T(TransportDevice::kCommandRewind, 0, kPadMinus, 0),
    T(TransportDevice::kCommandForward, 0, kPadPlus, 0),
    T(TransportDevice::kCommandFastRewind, 0, kPadMinus, kShift),
    T(TransportDevice::kCommandFastForward, 0, kPadPlus, kShift),
    T(TransportDevice::kCommandReturnToZero, 0, kPadDecimal, 0),
    T(TransportDevice::kCommandReturnToZero, ',', 0, 0),
    T(TransportDevice::kCommandGotoEnd, 0, 0, 0),
    T(TransportDevice::kCommandCycle, 0, kPadDivide, 0),
    T("Auto Punch In", 'i', 0, 0),
    T("Auto Punch Out", 'o', 0, 0),
    T(TransportDevice::kCommandNudgeRight, 0, kPadPlus, kControl),
    T(TransportDevice::kCommandNudgeLeft, 0, kPadMinus, kControl),
    T("Nudge +1 Frame", 0, 0, 0),
    T("Nudge -1 Frame", 0, 0, 0),
    T("Step Bar", 0, 0, 0),
    T("Step Back Bar", 0, 0, 0),
    T("Restart", 0, 0, 0),
    T(TransportDevice::kCommandToLeftLocator, 0, pad(1), 0),
    T(TransportDevice::kCommandToRightLocator, 0, pad(2), 0),
    T(TransportDevice::toMarkerCommand(3), 0, pad(3), 0),
    T(TransportDevice::toMarkerCommand(4), 0, pad(4), 0),
    T(TransportDevice::toMarkerCommand(5), 0, pad(5), 0),
    T(TransportDevice::toMarkerCommand(6), 0, pad(6), 0),
    T(TransportDevice::toMarkerCommand(7), 0, pad(7), 0),
    T(TransportDevice::toMarkerCommand(8), 0, pad(8), 0),
    T(TransportDevice::toMarkerCommand(9), 0, pad(9), 0),
    T(TransportDevice::toMarkerCommand(1), '1', 0, kShift),
    T(TransportDevice::toMarkerCommand(2), '2', 0, kShift),
    T(TransportDevice::toMarkerCommand(3), '3', 0, kShift),
    T(TransportDevice::toMarkerCommand(4), '4', 0, kShift),
    T(TransportDevice::toMarkerCommand(5), '5', 0, kShift),
    T(TransportDevice::toMarkerCommand(6), '6', 0, kShift),
    T(TransportDevice::toMarkerCommand(7), '7', 0, kShift),
    T(TransportDevice::toMarkerCommand(8), '8', 0, kShift),
    T(TransportDevice::toMarkerCommand(9), '9', 0, kShift),
    T(TransportDevice::kCommandToMarkerX, 0, 0, 0),
    T("Recall Cycle Marker 1", 0, pad(1), kShift),
    T("Recall Cycle Marker 2", 0, pad(2), kShift),
    T("Recall Cycle Marker 3", 0, pad(3), kShift),
    T("Recall Cycle Marker 4", 0, pad(4), kShift),
    T("Recall Cycle Marker 5", 0, pad(5), kShift),
    T("Recall Cycle Marker 6", 0, pad(6), kShift),
    T("Recall Cycle Marker 7", 0, pad(7), kShift),
    T("Recall Cycle Marker 8", 0, pad(8), kShift),
    T("Recall Cycle Marker 9", 0, pad(9), kShift),
    T("Recall Cycle Marker X", 0, 0, 0),
    T("To Cycle Marker 1", 0, 0, 0),
    T("To Cycle Marker 2", 0, 0, 0),
    T("To Cycle Marker 3", 0, 0, 0),
    T("To Cycle Marker 4", 0, 0, 0),
    T("To Cycle Marker 5", 0, 0, 0),
    T("To Cycle Marker 6", 0, 0, 0),
    T("To Cycle Marker 7", 0, 0, 0),
    T("To Cycle Marker 8", 0, 0, 0),
    T("To Cycle Marker 9", 0, 0, 0),
    T("To Cycle Marker X", 0, 0, 0),
    T("Insert Cycle Marker", 0, 0, 0),
    T(TransportDevice::kCommandSetLeftLocator, 0, pad(1), kControl),
    T(TransportDevice::kCommandSetRightLocator, 0, pad(2), kControl),
    T(TransportDevice::setMarkerCommand(3), 0, pad(3), kControl),
    T(TransportDevice::setMarkerCommand(4), 0, pad(4), kControl),
    T(TransportDevice::setMarkerCommand(5), 0, pad(5), kControl),
    T(TransportDevice::setMarkerCommand(6), 0, pad(6), kControl),
    T(TransportDevice::setMarkerCommand(7), 0, pad(7), kControl),
    T(TransportDevice::setMarkerCommand(8), 0, pad(8), kControl),
    T(TransportDevice::setMarkerCommand(9), 0, pad(9), kControl),
    T(TransportDevice::setMarkerCommand(1), '1', 0, kControl),
    T(TransportDevice::setMarkerCommand(2), '2', 0, kControl),
    T(TransportDevice::setMarkerCommand(3), '3', 0, kControl),
    T(TransportDevice::setMarkerCommand(4), '4', 0, kControl),
    T(TransportDevice::setMarkerCommand(5), '5', 0, kControl),
    T(TransportDevice::setMarkerCommand(6), '6', 0, kControl),
    T(TransportDevice::setMarkerCommand(7), '7', 0, kControl),
    T(TransportDevice::setMarkerCommand(8), '8', 0, kControl),
    T(TransportDevice::setMarkerCommand(9), '9', 0, kControl),
    T(TransportDevice::kCommandLocateNextMarker, 'n', 0, kShift),
    T(TransportDevice::kCommandLocatePreviousMarker, 'b', 0, kShift),
    T("Toggle: Cycle follows when locating to Markers", 0, 0, 0),
    T("Play until Next Marker", 0, 0, 0),
    T(TransportDevice::kCommandInsertMarker, 0, kInsert, 0),
    T("Input Position", 'P', 0, kShift),
    T("Input Left Locator", 'L', 0, kShift),
    T("Input Right Locator", 'R', 0, kShift),
    T("Use Pre-roll", 0, 0, 0),
    T("Use Post-roll", 0, 0, 0),
    T(TransportDevice::kCommandMetronomeSetup, 0, 0, 0),
    T("Metronome On", 'c', 0, 0),
    T("Precount On", 0, 0, 0),
    T("Use External Sync", 't', 0, 0),
    T(TransportDevice::kCommandSyncSetup, 0, 0, 0),
    T("Tempo Track Rehearsal Mode On/Off", 0, 0, 0),
    T("Start Record at Left Locator", 0, 0, 0),
    T("Exchange Time Formats", '.', 0, 0),
    T("Return to Start Position", 0, 0, 0),
};

#undef T

// Counts rows, not names, so a second key for the same command counts too. A row added or removed
// has to change this number as well, otherwise the build stops here.
static_assert(std::size(kCommandRows) == 100, "the transport registers 100 command rows");

// Names the device executes that the table does not register: a menu, a key binding or a
// remote surface names them.
const char8* const kUnlistedCommands[] = {"One Button Record", "Jog Left", "Jog Right", "Edit Mode",
                                          "Use Pre-/Post-Roll"};

// The toggle commands and the parameter whose state is their check mark.
struct Toggle {
    const char8* name;
    // Handed to getParameterValue to find the state, and passed on to the windows together with
    // the name when the check mark is shown.
    int32 tag;
};
// Read by queryCommand only. Switching happens in executeCommand, by its own tables and branches,
// so a new toggle needs an entry here for the check mark and a case there for the action.
const Toggle kToggles[] = {
    {TransportDevice::kCommandCycle, TransportDevice::kTagCycle},
    {"Use External Sync", TransportDevice::kTagSyncActive},
    {"Metronome On", TransportDevice::kTagMetronomeOn},
    {"Precount On", TransportDevice::kTagPrecountOn},
    {"Edit Mode", TransportDevice::kTagEditMode},
    {"Use Pre-roll", TransportDevice::kTagUsePreRoll},
    {"Use Post-roll", TransportDevice::kTagUsePostRoll},
    {"Start Record at Left Locator", TransportDevice::kTagRecordFromLeftLocator},
};

bool is(const char8* name, const char8* literal) {
    return std::strcmp(name, literal) == 0;
}

bool startsWith(const char8* name, const char8* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Compares whole names, case included. The unlisted names are searched as well, so that a menu or
// key binding that uses one of them gets the same answer as for a registered command.
bool isListed(const char8* name) {
    for (const GCommandRow& row : kCommandRows)
        if (is(name, row.name)) return true;
    for (const char8* unlisted : kUnlistedCommands)
        if (is(name, unlisted)) return true;
    return false;
}

// The number written after the first prefixLength characters (spaces skipped), or -1 when
// there is none or it does not fit the pop-up's range.
int32 numberAfter(const char8* name, size_t prefixLength) {
    // Without this test a name shorter than the prefix would put the pointer behind the
    // terminating zero.
    if (std::strlen(name) < prefixLength) return -1;
    const char8* p = name + prefixLength;
    while (*p == ' ') ++p;
    // A letter, a sign or the end of the name means there is no number: "Recall Cycle Marker X"
    // gives -1.
    if (*p < '0' || *p > '9') return -1;
    int32 number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // "To Marker 12" goes 0, 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (*p - '0');
        // Tested after each digit, so the product cannot overflow: the number is at most 1000000
        // before a further digit, hence at most 10000009 after it. 1000000 itself still passes.
        if (number > 1000000) return -1;
    }
    // The digits must end the name: "To Marker 3b" gives -1, not 3.
    return *p == 0 ? number : -1;
}

// A numbered marker command the device executes, also with a number the table has no row for.
bool isNumberedCommand(const char8* name) {
    // "To Marker 12" passes although the table stops at 9; "To Marker 0" does not, because marker
    // numbers start at 1 here. The prefixes have to match those that executeCommand and
    // markerCommand take apart, or a command would be offered and then not carried out.
    for (const char8* prefix : {"To Marker", "To Cycle Marker", "Recall Cycle Marker", "Set Marker"})
        if (startsWith(name, prefix) && numberAfter(name, std::strlen(prefix)) >= 1) return true;
    return false;
}

// Sets the value through its edit path, so the device's reaction follows.
void pressCommand(UValue* value, int32 state) {
    // A null value is skipped silently, so callers can pass a parameter or a looked-up value
    // without testing it first.
    if (value) value->getPlug()->setValueEdited(state);
}

void toggle(UValue* value) {
    // Any state other than 0 counts as on and goes to 0; from 0 it goes to 1.
    if (value) pressCommand(value, value->getValue() ? 0 : 1);
}

bool isEnabled(UValue* value) {
    // A missing value counts as disabled, which lets the start and stop commands skip the press
    // without a test of their own.
    return value && value->getPlug()->isEnabled();
}

const char16* translatedTransportText(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// Every window's menu bar and the application's menu bar show the toggle's state.
void showCheckMark(int32 tag, const char8* name, bool checked) {
    // Without a window service, as in a program that shows no windows, the state is simply not
    // displayed.
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        windows->showMenuCheckMark(tag, name, checked);
}

} // namespace

//------------------------------------------------------------------------------------------------
// The dialogs

void TransportDevice::openSyncDialog() {
    IDialogs* dialogs = IDialogs::instance();
    if (!dialogs) return;
    IController* controller = nullptr;
    // The device asks itself for the interface the dialog is to work with. When that fails the
    // pointer is set back to null and the view is still run, only without a controller.
    if (queryInterface(IController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
        controller = nullptr;
    dialogs->runTemplateView("SyncDialog", controller);
    // Gives back the reference that queryInterface added, once the view call has returned.
    if (controller) controller->release();
}

void TransportDevice::openMetronomeSetupDialog() {
    // The metronome's controller is created by name for this one call and not kept by the device.
    // When no such component is registered, the command ends without a dialog.
    FUnknown* component = FComponentRegistry::instance().createInstance("IController", "Metronome");
    if (!component) return;
    IController* controller = nullptr;
    if (component->queryInterface(IController::iid, reinterpret_cast<void**>(&controller)) == kResultOk &&
        controller) {
        // Borrowed from controller: nothing is released for it, so it must not be used after
        // controller is released below. The type test by name is what permits the static_cast to
        // FController.
        CmObject* object = castToCmObject(controller);
        IDialogs* dialogs = IDialogs::instance();
        if (dialogs && object && object->isTypeOf("FController"))
            dialogs->runDialog("MetronomeSetupDialog", static_cast<FController*>(object), 0,
                               translatedTransportText(u"Metronome Setup"));
        // Two references are held here, one from queryInterface and one from createInstance. This
        // one is given back inside the branch that obtained it, the component's at the end on
        // every path, also when the interface was refused.
        controller->release();
    }
    component->release();
}

//------------------------------------------------------------------------------------------------
// Registration and interpretation

void TransportDevice::registerCommands() {
    // The table has static storage, so the pointer handed over stays valid until the program ends.
    GCommandManager::instance()->registerCommands(kCommandRows, static_cast<int32>(std::size(kCommandRows)));
}

// Common entry for carrying out a command and for asking whether it can be carried out, told apart
// by execute. 0 means the command is not the device's: no message, an object that is no action,
// another category or an empty name. The object's type is tested by name before the cast, since a
// message can carry any object under that attribute.
int32 TransportDevice::interpretCommand(FMessage* message, bool execute) {
    CmObject* object = message ? message->getObject(GAction::kActionAttribute) : nullptr;
    if (!object || !object->isTypeOf("GAction")) return 0;
    auto* action = static_cast<GAction*>(object);
    if (std::strcmp(action->getCategory().text8(), kCommandCategory) != 0) return 0;
    const char8* name = action->getName().text8();
    if (!name || !*name) return 0;
    return execute ? executeCommand(*action, name, message) : queryCommand(name);
}

int32 TransportDevice::queryCommand(const char8* name) {
    // The two setup commands are always available and have no state to show, so the answer comes
    // before the tables are searched.
    if (is(name, kCommandSyncSetup) || is(name, kCommandMetronomeSetup)) return 1;
    // Asking has a side effect: for a toggle the menus' check mark is brought up to date from the
    // parameter's present value. A parameter that is not found leaves the mark alone, and the
    // command still counts as available.
    for (const Toggle& entry : kToggles) {
        if (!is(name, entry.name)) continue;
        if (UValue* value = getParameterValue(entry.tag))
            showCheckMark(entry.tag, name, value->getValue() != 0);
        return 1;
    }
    // Decided by the name alone; whether a marker with that number exists is not looked up.
    return isListed(name) || isNumberedCommand(name) ? 1 : 0;
}

// Rewind and forward, slow and fast, come in three cases: started without a key, started while the
// value is already on, and started by a key that is then held. Each of them answers 1.
int32 TransportDevice::windCommand(UValue* value, const GAction& action) {
    const int64 keyCode = action.getKeyCommand();
    // No key started the command, so there is no release to wait for: the first call switches
    // winding on and the next one switches it off.
    if (keyCode == 0) {
        toggle(value);
    } else if (value->getValue()) {
        // Winding is already on, for instance from a call without a key, so the key ends it
        // instead of starting a second wait.
        pressCommand(value, 0);
    } else {
        // Winding lasts as long as the key is held.
        pressCommand(value, 1);
        // The value stays 1 until the wait returns, and this call does not return before that.
        // Without a main loop there is nothing to wait with, and the release follows the press
        // directly.
        if (IMainLoop* controller = IMainLoop::instance()) {
            UKeyCode held;
            held.fromInt(static_cast<uint32>(keyCode));
            controller->waitKeyReleased(held);
        }
        pressCommand(value, 0);
    }
    return 1;
}

void TransportDevice::locateToZero() {
    // With an offset of 0 or more the target is simply 0. With an offset of -10 it is 10 at first:
    // from position 25 the command goes to 10, called again at 10 it goes to 0, and from 0 it goes
    // to 10 again. A position between the two, such as 5, also leads to 0.
    const double offset = getProjectTimeOffset().convertTo(gSecondsDomain);
    double target = 0.0;
    if (offset < 0.0) {
        // First to the position that shows as zero on an absolute display, then to the project's.
        target = -offset;
        // The position read back through the time value may lie a rounding step past the target.
        const double position = time->getSeconds();
        // The tolerance keeps a position read back as 10.0000001 from locating to 10 over and
        // over. The exact test against 0 lets the command leave 0 again; without it the display's
        // zero could not be reached from there.
        if (position <= target + kSameSeconds && position != 0.0) target = 0.0;
    }
    locate(TTime(gSecondsDomain, target), kLocateUser);
}

// Answers 1 when the marker function was called, -1 when the number dialog gave no number, and 0
// when the name is no command of these families, its number is unusable or there is no marker
// provider. The caller returns any answer but 0 at once, so -1 ends the command as well.
int32 TransportDevice::markerCommand(const char8* name) {
    struct Family {
        const char8* prefix;
        // The variant without a fixed number, for which the user is asked; title is the text its
        // dialog shows.
        const char8* numberless;
        const char16* title;
        // A pointer to a member function, called on this device with the number found.
        void (TransportDevice::*go)(int32);
    };
    // No prefix here is the beginning of another, "To Marker" and "To Cycle Marker" parting after
    // "To ", so the order of the rows does not matter. A new family has to keep to that or stand
    // before the shorter prefix.
    static const Family kFamilies[] = {
        {"To Marker", kCommandToMarkerX, u"To Marker:", &TransportDevice::goToMarker},
        {"To Cycle Marker", "To Cycle Marker X", u"To Cycle Marker:", &TransportDevice::goToCycleMarker},
        {"Recall Cycle Marker", "Recall Cycle Marker X", u"Recall Cycle Marker:",
         &TransportDevice::recallCycleMarker},
    };
    for (const Family& family : kFamilies) {
        if (!startsWith(name, family.prefix)) continue;
        if (!markerProvider) return 0;
        int32 number = -1;
        // Tested before the number is parsed, because a name without digits would give -1 below
        // and be refused.
        if (is(name, family.numberless)) {
            number = 1;
            // Without a dialog service, or when the input answers false, no marker function is
            // called.
            IDialogs* dialogs = IDialogs::instance();
            if (!dialogs || !dialogs->numberInput(number, translatedTransportText(family.title),
                                                  IDialogs::kZeroIsNoNumber, IDialogs::kFirstTimeout,
                                                  IDialogs::kKeyTimeout))
                return -1;
        } else {
            number = numberAfter(name, std::strlen(family.prefix));
            if (number < 1) return 0;
        }
        (this->*family.go)(number);
        return 1;
    }
    return 0;
}

void TransportDevice::playUntilNextMarker() {
    // Without markers or an active transport the command does nothing at all; playback is not
    // started either.
    if (!markerProvider) return;
    TGTransport* transport = activeTransport;
    if (!transport) return;
    // Goes into findMarker as the song position and holds the marker's position afterwards; the
    // lines below count on the latter.
    double seconds = time->getSeconds();
    // Without a later marker playback starts all the same and runs on.
    if (markerProvider->findMarker(seconds, IMarkerProvider::kNext)) {
        // The engine stops on its own time, which runs ahead of the song position once playback
        // went round the cycle: the stop lies as far ahead of it as the marker lies ahead of the
        // position. A marker past the cycle's end is never reached while cycling.
        const bool cycling = transport->isCycleActive() && !transport->isCycleSkipping();
        // With the position at 12, the marker at 20 and the engine's time at 42, the stop is set
        // to 42 + (20 - 12) = 50. When cycling with the right locator at 16, the marker at 20 is
        // out of reach and no stop is set; a marker exactly on the right locator is left out too,
        // as the comparison is strict.
        if (!cycling || seconds < transport->getRightLocator().convertTo(gSecondsDomain))
            transport->setStopAt(transport->getEternalTime() + (seconds - transport->getPositionSeconds()),
                                 false);
    }
    // The stop is set before this point, so playback that starts here already has it. A transport
    // that is starting or running is not started again and merely receives the new stop.
    const int32 state = transport->getState();
    if (state != TGTransport::Starting && state != TGTransport::Running) transport->start();
}

// Searches the small tables first, then compares single names; the first match ends the search. 1
// means the command was taken, also when a locked, disabled or missing switch kept it from having
// an effect, so that no other target tries it. 0 means the name is not handled here.
int32 TransportDevice::executeCommand(const GAction& action, const char8* name, FMessage* message) {
    struct Press {
        const char8* name;
        // A pointer to a member, not to a value: the table is static and shared by all devices,
        // and the value is looked up in this one when the command runs.
        UValue* TransportDevice::*value;
        // True flips the present state; false sends 1 whatever the state is.
        bool toggles;
    };
    // Commands that press (or toggle) one switch.
    static const Press kPresses[] = {
        {"Auto Punch In", &TransportDevice::punchIn, true},
        {"Auto Punch Out", &TransportDevice::punchOut, true},
        {kCommandToLeftLocator, &TransportDevice::gotoLeftLocator, false},
        {kCommandToRightLocator, &TransportDevice::gotoRightLocator, false},
        {kCommandSetLeftLocator, &TransportDevice::setLeftLocator, false},
        {kCommandSetRightLocator, &TransportDevice::setRightLocator, false},
        {"Jog Left", &TransportDevice::jogLeft, false},
        {"Jog Right", &TransportDevice::jogRight, false},
        {"Start Record at Left Locator", &TransportDevice::recordFromLeftLocator, true},
        {"Use Pre-roll", &TransportDevice::usePreRoll, true},
        {"Use Post-roll", &TransportDevice::usePostRoll, true},
    };
    for (const Press& entry : kPresses) {
        if (!is(name, entry.name)) continue;
        UValue* value = this->*entry.value;
        if (entry.toggles)
            toggle(value);
        else
            pressCommand(value, 1);
        return 1;
    }

    // Switches whose command toggles them after the modifiers were forgotten, so that the
    // Control-click alternatives of their reactions (opening a setup dialog) do not fire.
    struct ModifierFree {
        // Kept apart from the table above because these need the modifiers cleared before the
        // toggle; a switch moved up there would lose that step.
        const char8* name;
        UValue* TransportDevice::*value;
    };
    static const ModifierFree kModifierFree[] = {
        {"Use External Sync", &TransportDevice::syncActive},
        {"Metronome On", &TransportDevice::metronomeOn},
        {"Precount On", &TransportDevice::precountOn},
    };
    for (const ModifierFree& entry : kModifierFree) {
        if (!is(name, entry.name)) continue;
        resetModifiers();
        toggle(this->*entry.value);
        return 1;
    }

    struct Wind {
        const char8* name;
        UValue* TransportDevice::*value;
    };
    static const Wind kWinds[] = {
        {kCommandRewind, &TransportDevice::rewind},
        {kCommandForward, &TransportDevice::forward},
        {kCommandFastRewind, &TransportDevice::fastRewind},
        {kCommandFastForward, &TransportDevice::fastForward},
    };
    // The action goes along because its key code decides how long the winding lasts.
    for (const Wind& entry : kWinds)
        if (is(name, entry.name)) return windCommand(this->*entry.value, action);

    struct Nudge {
        const char8* name;
        bool forward;
        // The step size handed to nudge: the same function serves display steps, frames and bars,
        // in both directions.
        int32 unit;
    };
    static const Nudge kNudges[] = {
        {kCommandNudgeRight, true, kNudgeDisplayStep},
        {kCommandNudgeLeft, false, kNudgeDisplayStep},
        {"Nudge +1 Frame", true, kNudgeFrame},
        {"Nudge -1 Frame", false, kNudgeFrame},
        {"Step Bar", true, kNudgeBar},
        {"Step Back Bar", false, kNudgeBar},
    };
    for (const Nudge& entry : kNudges) {
        if (!is(name, entry.name)) continue;
        nudge(entry.forward, entry.unit);
        return 1;
    }

    // The lock works only while recording is on. With the lock set and recording off, a record
    // command still starts it; with both on, the record commands are taken but change nothing.
    const bool recordLocked = recordLock->getValue() && record->getValue();
    if (is(name, kCommandStart)) {
        // A disabled start switch swallows the command: nothing is pressed, yet the answer is 1.
        if (isEnabled(start)) pressCommand(start, 1);
        return 1;
    }
    if (is(name, kCommandStop)) {
        if (isEnabled(stop)) pressCommand(stop, 1);
        return 1;
    }
    if (is(name, kCommandStartStop)) {
        // A stop switch that is on is read as a transport standing still, so start is pressed;
        // otherwise stop is.
        UValue* target = stop->getValue() ? start : stop;
        if (isEnabled(target)) pressCommand(target, 1);
        return 1;
    }
    if (is(name, kCommandRecord)) {
        if (!recordLocked) toggle(record);
        return 1;
    }
    if (is(name, "One Button Record")) {
        if (!recordLocked) pressCommand(oneButtonRecord, 1);
        return 1;
    }
    if (is(name, kCommandReturnToZero)) {
        locateToZero();
        return 1;
    }
    if (is(name, kCommandGotoEnd)) {
        // The application gets the same message first and can settle the command with an answer
        // other than 0. Only without one does the position go to the largest time.
        if (IApplicationSide* application = IApplicationSide::instance())
            if (int32 answer = application->handleMessage(message)) return answer;
        locate(getTimeMaximum(), kLocateUser);
        return 1;
    }
    if (is(name, kCommandCycle)) {
        // Goes through setCycle with the inverted state instead of pressing the value as the other
        // toggles do.
        setCycle(!cycle->getValue());
        return 1;
    }
    if (startsWith(name, "Set Marker")) {
        // 10 is the length of "Set Marker"; the space after it is skipped, so "Set Marker 4" gives
        // 4. If the prefix changes, this number must change with it.
        const int32 number = numberAfter(name, 10);
        if (number < 1) return 0;
        setMarker(number);
        return 1;
    }
    // Only an answer of 0 lets the search go on to the names below.
    if (int32 answer = markerCommand(name)) return answer;
    if (is(name, kCommandLocateNextMarker) || is(name, kCommandLocatePreviousMarker)) {
        UValue* button = is(name, kCommandLocateNextMarker) ? gotoNextMarker : gotoPrevMarker;
        pressCommand(button, 1);
        // Set back directly, not through the edit path used for the press, so the next command
        // goes from 0 to 1 again.
        button->setValue(0);
        return 1;
    }
    if (is(name, "Play until Next Marker")) {
        playUntilNextMarker();
        return 1;
    }
    if (is(name, "Toggle: Cycle follows when locating to Markers")) {
        // Toggled before the message is chosen, so the text tells the state just reached.
        toggle(setCycleOnLocateMarker);
        if (IMainLoop* controller = IMainLoop::instance())
            controller->postPopupMessage(
                setCycleOnLocateMarker->getValue()
                    ? translatedTransportText(u"Activated: Cycle follows when locating to Markers")
                    : translatedTransportText(u"Deactivated: Cycle follows when locating to Markers"),
                2200);
        return 1;
    }
    if (is(name, kCommandInsertMarker)) {
        // The marker is set at the time on display. Without a marker provider nothing is added,
        // but the command still counts as taken.
        if (markerProvider)
            markerProvider->addPositionMarker(displayTime->getSeconds(), IMarkerProvider::kNextFreeId);
        return 1;
    }
    if (is(name, "Insert Cycle Marker")) {
        // The new marker spans the left and right cycle times as they stand now.
        if (markerProvider)
            markerProvider->addCycleMarker(cycleLeftTime->getSeconds(), cycleRightTime->getSeconds(),
                                           IMarkerProvider::kNextFreeId);
        return 1;
    }
    if (is(name, "Restart")) {
        // The engine stops when it takes the queued stop. Each press waits for it (bounded by the
        // engine's wait): the second stop finds the transport stopped and returns to the start
        // position, and the start is not dropped as one pressed while the engine still runs.
        for (UValue* button : {stop, stop, start}) {
            pressCommand(button, 1);
            // There is no wait after start, since the engine is meant to run then. Without an
            // active transport the three presses follow one another at once.
            if (button != start && activeTransport && !activeTransport->isIdle())
                activeTransport->waitUntilIdle();
        }
        return 1;
    }
    if (is(name, "Tempo Track Rehearsal Mode On/Off")) {
        resetModifiers();
        // The switch belongs to the tempo controller and is looked up by name; a name not found
        // gives a null value, which toggle ignores.
        if (tempoController) toggle(tempoController->findValue("masterOn"));
        return 1;
    }
    if (is(name, "Exchange Time Formats")) {
        // Pressed and then set back, as for the marker buttons above: the exchange is an event,
        // not a lasting state.
        pressCommand(swapTimeFormats, 1);
        swapTimeFormats->setValue(0);
        return 1;
    }
    if (is(name, kCommandSyncSetup)) {
        openSyncDialog();
        return 1;
    }
    if (is(name, kCommandMetronomeSetup)) {
        openMetronomeSetupDialog();
        return 1;
    }
    if (is(name, "Edit Mode")) {
        toggle(editMode);
        // Read after the toggle, so the extra command runs when edit mode was just switched on and
        // not when it was switched off.
        if (editMode->getValue()) runTransportCommand("Locate Selection Grab");
        return 1;
    }
    if (is(name, "Use Pre-/Post-Roll")) {
        // The pre-roll decides for both, so the two end up equal even when they differed: pre-roll
        // on and post-roll off gives both off, pre-roll off and post-roll on gives both on.
        const int32 state = usePreRoll->getValue() ? 0 : 1;
        pressCommand(usePreRoll, state);
        pressCommand(usePostRoll, state);
        return 1;
    }
    if (is(name, "Return to Start Position")) {
        // Locates only; playback is neither started nor stopped by this branch itself.
        locate(startPosition, kLocateUser);
        return 1;
    }
    // "StartStop Preview", "Retrospective Record" and the "Input ..." commands belong to other
    // command targets.
    return 0;
}

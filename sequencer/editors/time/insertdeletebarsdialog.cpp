/*
 * Turns the edits of a modal form into one call on the signature track. The constructor reads the
 * transport, tempo and signatures once, fills the linked values and keeps the bar offset and the
 * shown project end for later. From then on notify is the hub: it tells by tag which value
 * changed, then either brings the linked numbers back into step or hands the current ones to run.
 * The order of kOperations, the index tested in notify and its kByIndex table must agree, because
 * the list value holds an index and no operation code. A static installer makes open reachable
 * from the signature edit handler.
 */
#include "sequencer/editors/time/insertdeletebarsdialog.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/signature/msignatureedithandler.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

FTranslatedString kTitle = {WideLiteralCache::instance()->wideString("Process Bars"), nullptr};
// The order is a contract: index 1 must stay the delete entry, and notify maps the indices 0 to 3
// to track operations in this same order.
FTranslatedString kOperations[4] = {
    {WideLiteralCache::instance()->wideString("Insert Bars"), nullptr},
    {WideLiteralCache::instance()->wideString("Delete Bars"), nullptr},
    {WideLiteralCache::instance()->wideString("Reinterpret Bars"), nullptr},
    {WideLiteralCache::instance()->wideString("Replace Bars"), nullptr},
};

constexpr uint32 kDialogWindowFlags = 0x2000;

struct Named {
    const char8* name;
    int32 tag;
};
// Pairs the names that findValue accepts with tags. The comparison there is case-sensitive, and a
// new value needs an entry here as well as a case in getValue.
constexpr Named kNames[] = {
    {"exit", InsertDeleteBarsDialog::kExit},
    {"barposition", InsertDeleteBarsDialog::kBarPosition},
    {"insert", InsertDeleteBarsDialog::kInsert},
    {"delete", InsertDeleteBarsDialog::kDelete},
    {"reinterpret", InsertDeleteBarsDialog::kReinterpret},
    {"replace", InsertDeleteBarsDialog::kReplace},
    {"barstoprocess", InsertDeleteBarsDialog::kBarsToProcess},
    {"signature", InsertDeleteBarsDialog::kSignature},
    {"barposition2", InsertDeleteBarsDialog::kBarPosition2},
    {"projectbarend", InsertDeleteBarsDialog::kProjectBarEnd},
    {"operation", InsertDeleteBarsDialog::kOperation},
    {"process", InsertDeleteBarsDialog::kProcess},
};

// Tick position of project seconds through the root's tempo map (120 per minute without one).
double rootSecondsToTicks(MRoot* root, double seconds) {
    TTempoTrack* tempo = root ? root->getTempoTrack() : nullptr;
    // At 120 beats per minute there are two beats a second, so 960 ticks a second means 480 ticks
    // a beat; 2.5 seconds become 2400 ticks.
    return tempo ? tempo->timeToPosition(seconds) : seconds * 960.0;
}

int32 toShown(int64 bar, int32 offset) {
    // The sum is formed in 64 bits, then held to half the int32 range, which leaves room for later
    // sums such as kMaxBars + projectEndShown. Bar 4 with offset -2 is shown as 3.
    return int32(std::clamp<int64>(bar + offset + 1, INT32_MIN / 2, INT32_MAX / 2));
}

// Returns the value with its own type, so that it can be created, tied to the controller and
// stored in a typed field in one expression.
template <class Value> Value* made(Value* value, CmObject* controller, int32 tag) {
    value->setController(controller, tag, false);
    return value;
}

// The dialog's start-up procedure has nothing to prepare.
bool startUp() {
    return true;
}
const OneTimeProcedure dialogStartUp(true, &startUp, "InsertDeleteBarsDialog", 50);

} // namespace

// With only the transport device the locators keep their 0.0, and the half-open cycle test in the
// constructor then fails for whatever song position there is.
InsertDeleteBarsDialog::Placement InsertDeleteBarsDialog::currentPlacement() {
    Placement placement;
    const TTimeDomain seconds;
    if (TGTransport* transport = TGTransport::getTransport()) {
        placement.songPosition = transport->getPosition().convertTo(seconds);
        placement.leftLocator = transport->getLeftLocator().convertTo(seconds);
        placement.rightLocator = transport->getRightLocator().convertTo(seconds);
    } else if (ITransportDevice* device = ITransportDevice::getDevice()) {
        placement.songPosition = device->getSongPosition().convertTo(seconds);
    }
    return placement;
}

InsertDeleteBarsDialog::InsertDeleteBarsDialog(MSignatureTrackEvent* track)
    : InsertDeleteBarsDialog(track, currentPlacement()) {}

// Without a track the bars stay at 0 and are shown as offset + 1. The limits are set before the
// numbers, so that the numbers meet their final range.
InsertDeleteBarsDialog::InsertDeleteBarsDialog(MSignatureTrackEvent* track, const Placement& placement)
    : UDialogController("InsertDeleteBarsDialog"), track(track) {
    exitButton = made(new UValue, this, kExit);
    barPosition = made(new UIntValue(1, kMaxBars), this, kBarPosition);
    insertButton = made(new UValue, this, kInsert);
    deleteButton = made(new UValue, this, kDelete);
    reinterpretButton = made(new UValue, this, kReinterpret);
    replaceButton = made(new UValue, this, kReplace);
    barsToProcess = made(new UIntValue(1, kMaxBars), this, kBarsToProcess);
    signature = made(new TSignatureValue, this, kSignature);
    barPosition2 = made(new UIntValue(1, kMaxBars), this, kBarPosition2);
    projectBarEnd = made(new UIntValue(1, kMaxBars), this, kProjectBarEnd);
    operation = made(new UStringListValue, this, kOperation);
    processButton = made(new UValue, this, kProcess);

    ITransportDevice* device = ITransportDevice::getDevice();
    offset = device ? device->getBarOffset() : 0;
    MRoot* root = track ? track->getRoot() : nullptr;

    const double seconds = placement.songPosition;
    const double left = placement.leftLocator;
    const double right = placement.rightLocator;
    // The cycle is half open: a song position exactly on the right locator counts as outside and
    // leaves one bar to process.
    const bool insideCycle = seconds >= left && seconds < right;
    int64 b = 0;
    int64 r = 0;
    int64 e = 0;
    TBarInfo info;
    if (track) {
        if (track->getBarInfo(rootSecondsToTicks(root, seconds), info)) b = info.bar;
        if (track->getBarInfo(rootSecondsToTicks(root, right), info)) r = info.bar;
        if (root && track->getBarInfo(rootSecondsToTicks(root, root->getEnd()), info)) e = info.bar;
    }

    // With the project's end in bar 40 and no offset, 41 is shown, and the position values get a
    // maximum of 10041.
    projectEndShown = toShown(e, offset);
    const int32 maximum = kMaxBars + projectEndShown;
    barPosition->setMin(offset + 1);
    barPosition->setMax(maximum);
    barPosition->setValue(toShown(b, offset));
    barsToProcess->setValue(1);
    // The offset cancels out in this difference. A song position in bar 4 (shown 5) and a right
    // locator at the start of bar 8 (shown 9) give 4 bars.
    if (insideCycle) barsToProcess->setValue(toShown(r, offset) - barPosition->getValue());
    barPosition2->setMax(maximum);
    projectBarEnd->setMax(maximum);
    projectBarEnd->setValue(projectEndShown);
    // Asked a second time because info has since been reused for the right locator and the
    // project's end; the signature must be that of the song position.
    if (track && track->getBarInfo(rootSecondsToTicks(root, seconds), info)) {
        signature->setNumerator(info.numerator);
        signature->setDenominator(info.denominator);
    }
    for (FTranslatedString& text : kOperations) operation->append(FTranslatedString::get(text));
    // Called directly to hold the first bar to the project's end and to give barPosition2 its
    // first number.
    barPositionChanged();
}

// The controller is taken off before the release: a value that somebody else still references
// would otherwise keep pointing at the destroyed dialog. The casts give the list one element type.
InsertDeleteBarsDialog::~InsertDeleteBarsDialog() {
    for (UValue* value :
         {exitButton, static_cast<UValue*>(barPosition), insertButton, deleteButton, reinterpretButton,
          replaceButton, static_cast<UValue*>(barsToProcess), static_cast<UValue*>(signature),
          static_cast<UValue*>(barPosition2), static_cast<UValue*>(projectBarEnd),
          static_cast<UValue*>(operation), processButton}) {
        if (!value) continue;
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

namespace {

// "Insert Bars" of the signature track's edit handler opens this dialog.
struct BarsDialogInstaller {
    // The static object sets the hook while the program's globals are built, and its destructor
    // takes the function pointer back at exit.
    BarsDialogInstaller() { MSignatureEditHandler::setBarsDialog(&InsertDeleteBarsDialog::open); }
    ~BarsDialogInstaller() { MSignatureEditHandler::setBarsDialog(nullptr); }
} barsDialogInstaller;

} // namespace

// runDialog returns when the modal run is over, so the release here drops the reference made by
// new after the last use of the dialog.
void InsertDeleteBarsDialog::open(MSignatureTrackEvent* track) {
    if (!track || track->isLocked()) return;
    auto* dialog = new InsertDeleteBarsDialog(track);
    dialog->runDialog(kDialogWindowFlags, FTranslatedString::get(kTitle));
    dialog->release();
}

UValue* InsertDeleteBarsDialog::findValue(const char8* name) {
    if (!name) return nullptr;
    for (const Named& entry : kNames)
        if (std::strcmp(entry.name, name) == 0) return getValue(entry.tag);
    return nullptr;
}

// Besides looking values up, this lets notify prove that a sender is one of the dialog's own; an
// unknown tag gives null.
UValue* InsertDeleteBarsDialog::getValue(int32 tag) const {
    switch (tag) {
    case kExit:
        return exitButton;
    case kBarPosition:
        return barPosition;
    case kInsert:
        return insertButton;
    case kDelete:
        return deleteButton;
    case kReinterpret:
        return reinterpretButton;
    case kReplace:
        return replaceButton;
    case kBarsToProcess:
        return barsToProcess;
    case kSignature:
        return signature;
    case kBarPosition2:
        return barPosition2;
    case kProjectBarEnd:
        return projectBarEnd;
    case kOperation:
        return operation;
    case kProcess:
        return processButton;
    default:
        return nullptr;
    }
}

// The inverse of toShown inside its clamped range: shown 5 with offset 2 is bar 2, and bar 2 is
// shown as 5 again.
int32 InsertDeleteBarsDialog::shownToBar(int32 shown) const {
    return shown - 1 - offset;
}

// Looks up the signature at the tick where the chosen bar starts, and keeps the old one if the
// lookup fails. The bar is then held to the project's end and the range's end follows: with 41 as
// the end, 60 becomes 41, and with 3 bars barPosition2 becomes 44.
void InsertDeleteBarsDialog::barPositionChanged() {
    TBarInfo info;
    if (track &&
        track->getBarInfo(track->getBarPosition(shownToBar(barPosition->getValue()), 0, 0.0), info)) {
        signature->setNumerator(info.numerator);
        signature->setDenominator(info.denominator);
    }
    if (barPosition->getValue() >= projectEndShown) barPosition->setValue(projectEndShown);
    barPosition2->setValue(barPosition->getValue() + barsToProcess->getValue());
}

// barPosition2 is the first bar after the range, so first bar 5 and 9 here mean 4 bars. It is kept
// between first + 1 and first + the largest count: 5 typed here becomes 6, and the upper limit is
// 10005.
void InsertDeleteBarsDialog::barPosition2Changed() {
    const int32 first = barPosition->getValue();
    barsToProcess->setValue(barPosition2->getValue() - first);
    if (barPosition2->getValue() <= first) barPosition2->setValue(first + 1);
    const int32 last = first + barsToProcess->getMax();
    if (barPosition2->getValue() >= last) barPosition2->setValue(last);
}

void InsertDeleteBarsDialog::run(int32 which) {
    if (!track) return;
    // The first bar goes over as the number shown, offset and 1 included, and not through
    // shownToBar.
    track->processBars(barPosition->getValue(), barsToProcess->getValue(), which, signature->getNumerator(),
                       signature->getDenominator());
}

void InsertDeleteBarsDialog::notify(CmObject* sender, int32 message) {
    auto* value = dynamic_cast<UValue*>(sender);
    // The identity test matters as well as the tag: a foreign value may carry the same number, and
    // its message belongs to the base class.
    if (!value || value != getValue(value->getTag())) {
        UDialogController::notify(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kBarPosition:
        barPositionChanged();
        break;
    case kInsert:
        // The four operation buttons act on a non-zero value, so a button going back to 0 does not
        // run the operation again.
        if (value->getValue()) run(MSignatureTrackEvent::kInsertBars);
        break;
    case kDelete:
        if (value->getValue()) run(MSignatureTrackEvent::kDeleteBars);
        break;
    case kReinterpret:
        if (value->getValue()) run(MSignatureTrackEvent::kReinterpretBars);
        break;
    case kReplace:
        if (value->getValue()) run(MSignatureTrackEvent::kReplaceBars);
        break;
    case kBarsToProcess:
        // The first bar stays and the end moves: bar 5 with 4 bars gives 9.
        barPosition2->setValue(barPosition->getValue() + barsToProcess->getValue());
        break;
    case kExit:
        closeDialog(true);
        break;
    case kBarPosition2:
        barPosition2Changed();
        break;
    case kProjectBarEnd:
        // This number is for display: an edit of it is put back to the end found at construction.
        projectBarEnd->setValue(projectEndShown);
        break;
    case kOperation:
        // Index 1 is "Delete Bars", for which the signature value is disabled.
        signature->plugSetEnabled(operation->getValue() != 1);
        break;
    case kProcess: {
        // The list's order: insert, delete, reinterpret, replace.
        static constexpr int32 kByIndex[] = {
            MSignatureTrackEvent::kInsertBars, MSignatureTrackEvent::kDeleteBars,
            MSignatureTrackEvent::kReinterpretBars, MSignatureTrackEvent::kReplaceBars};
        const int32 index = operation->getValue();
        // The bounds test keeps an index outside the list from reading past kByIndex.
        if (index >= 0 && index < 4) run(kByIndex[index]);
        break;
    }
    default:
        break;
    }
}

/*
 * Keeps one signature's bar and numbers and carries them to and from attributes, in-place changes
 * and undoable commands. Moves go through setBar, which updates kBarZero along with the bar.
 * Changing the numbers with setNumbers informs nobody, so setSignature either notifies the node
 * and republishes its map or submits a command. Where stored data has a tick position but no bar,
 * the position waits on the event as a temporary attribute.
 */
#include "sequencer/model/time/signature/mtimesignatureevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/time/signature/msignaturecommands.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include <cmath>
#include <cstring>
#include <strings.h>

CMOBJECT_REGISTER(MTimeSignatureEvent, MEvent, 0)

namespace {

FUnknown* newSignatureEventInterface() {
    auto* event = new MTimeSignatureEvent;
    // The cast selects the ISignatureEvent base, since the event inherits from more than one base
    // and the pointer must be the one that interface's callers expect.
    return static_cast<ISignatureEvent*>(event);
}

const TUID kEventClassId = MTimeSignatureEvent::classId;
MetaClass signatureEventById(nullptr, &newSignatureEventInterface, &kEventClassId, nullptr, 0);

const char8* const kSubNumeratorKeys[3] = {"SubNumerator1", "SubNumerator2", "SubNumerator3"};

// An integer attribute as int16, as the event keeps it; false when missing.
bool readInt16(FAttributes& attributes, const char8* key, int16& out) {
    int64 value = 0;
    if (!attributes.getInt(key, value)) return false;
    // Values outside 16 bits wrap instead of failing: 65540 is read as 4. A missing key leaves out
    // untouched, so the caller decides on the default.
    out = static_cast<int16>(value);
    return true;
}

} // namespace

MTimeSignatureEvent::MTimeSignatureEvent() {
    setFlag(kSignatureEvent | kBarZero, true);
}

// Delegating first puts the event at bar 0 with kBarZero set, so setBar sees bar 0 being left and
// clears the flag for any other bar.
MTimeSignatureEvent::MTimeSignatureEvent(int64 newBar, int16 newNumerator, int16 newDenominator)
    : MTimeSignatureEvent() {
    setBar(newBar);
    setNumbers(newNumerator, newDenominator);
}

MTimeSignatureEvent::MTimeSignatureEvent(const MTimeSignatureEvent& other)
    : MEvent(other), ISignatureEvent(), bar(other.bar), numerator(other.numerator),
      denominator(other.denominator), signatureFlags(other.signatureFlags) {
    std::memcpy(subNumerators, other.subNumerators, sizeof(subNumerators));
}

tresult MTimeSignatureEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == ISignatureEvent::iid) {
        addRef();
        *obj = static_cast<ISignatureEvent*>(this);
        return kResultOk;
    }
    return MEvent::queryInterface(queried, obj);
}

bool MTimeSignatureEvent::load(CmArchive&) {
    return false;
}

bool MTimeSignatureEvent::save(CmArchive&) {
    return false;
}

bool MTimeSignatureEvent::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Bar", bar);
    attributes.setInt("Numerator", numerator);
    attributes.setInt("Denominator", denominator);
    for (int32 i = 0; i < 3; i++)
        if (subNumerators[i] != 0) attributes.setInt(kSubNumeratorKeys[i], subNumerators[i]);
    if (signatureFlags != 0) attributes.setInt(kFlagsKey, signatureFlags);
    int64 position = 0;
    // Storing uses the temporary position up: a second store writes no "Position" unless it has
    // been set again.
    if (getTemporaryPosition(position)) {
        attributes.setInt("Position", position);
        clearTemporaryPosition();
    }
    return true;
}

bool MTimeSignatureEvent::restoreAttributes(FAttributes& attributes) {
    int64 storedBar = 0;
    if (attributes.getInt("Bar", storedBar)) {
        setBar(storedBar);
    } else {
        setBar(0);
        int64 position = 0;
        if (attributes.getInt("Position", position)) setTemporaryPosition(position);
    }
    // setBar leaves the flag alone on a move between two nonzero bars, so it is derived afresh
    // here from the restored bar.
    setFlag(kBarZero, bar == 0);
    // A missing number becomes 0, not the default 4. The length rule still yields a usable beat
    // and bar, while the stored 0 is kept and written out again.
    if (!readInt16(attributes, "Numerator", numerator)) numerator = 0;
    if (!readInt16(attributes, "Denominator", denominator)) denominator = 0;
    for (int32 i = 0; i < 3; i++) readInt16(attributes, kSubNumeratorKeys[i], subNumerators[i]);
    readInt16(attributes, kFlagsKey, signatureFlags);
    return true;
}

tresult MTimeSignatureEvent::setSignature(FUnknown* context, int16 newNumerator, int16 newDenominator,
                                          FUnknown* target) {
    auto* commands = dynamic_cast<MCommandTarget*>(castToCmObject(target));
    // Without a command target, or with one that only executes, the numbers change in place and no
    // command is created.
    if (!commands || commands->getMode() == MCommandTarget::kExecuteOnly) {
        setNumbers(newNumerator, newDenominator);
        // The node learns of the change like of any other, and readers see the new numbers at once.
        if (MDataNode* node = getParentNode()) {
            node->eventChanged(this, false);
            if (node->isTypeOf("MSignatureTrackNode")) static_cast<MSignatureTrackNode*>(node)->publishMap();
        }
        return kResultOk;
    }
    MDataNode* node = nullptr;
    if (CmObject* object = castToCmObject(context)) {
        if (object->isTypeOf("MContext", true))
            node = static_cast<MContext*>(object)->getDataNode();
        else if (object->isTypeOf("MDataNode", true))
            node = static_cast<MDataNode*>(object);
    }
    // The command path takes its node from the context, not from the event's parent. When that
    // gives no signature node, nothing is submitted and the numbers stay as they were.
    if (!node || !node->isTypeOf("MSignatureTrackNode", true)) return kInvalidArgument;
    commands->submit(new MTimeSignatureCommand(this, static_cast<MSignatureTrackNode*>(node), newNumerator,
                                               newDenominator));
    return kResultOk;
}

void MTimeSignatureEvent::setStart(double start) {
    if (std::isnan(start)) return;
    const double rounded = std::round(start);
    // The bound is 2^63, because a double cannot hold INT64_MAX exactly. Casting a value that
    // large to int64 would be undefined, so both ends are clamped before the cast.
    if (rounded >= 9.2233720368547758e18)
        setBar(INT64_MAX);
    else if (rounded <= -9.2233720368547758e18)
        setBar(INT64_MIN);
    else
        setBar(static_cast<int64>(rounded));
}

bool MTimeSignatureEvent::canMove() const {
    return bar != 0 && MEvent::canMove();
}

// The old bar decides whether the flag is cleared, so it is overwritten last. Going from 0 to 3
// clears kBarZero, 3 to 7 leaves it, and 7 to 0 sets it.
void MTimeSignatureEvent::setBar(int64 newBar) {
    if (newBar == 0)
        setFlag(kBarZero, true);
    else if (bar == 0)
        setFlag(kBarZero, false);
    bar = newBar;
}

// A published map keeps the old numbers until its node rebuilds it, so direct callers must see to
// that themselves.
void MTimeSignatureEvent::setNumbers(int16 newNumerator, int16 newDenominator) {
    numerator = newNumerator;
    denominator = newDenominator;
}

int16 MTimeSignatureEvent::getSubNumerator(int32 index) const {
    return index >= 0 && index < 3 ? subNumerators[index] : int16(0);
}

void MTimeSignatureEvent::setSubNumerator(int32 index, int16 value) {
    if (index >= 0 && index < 3) subNumerators[index] = value;
}

int64 MTimeSignatureEvent::getBeatLength() const {
    return TSimpleSignatureTrack::beatLengthOf(numerator, denominator);
}

// For 6/8 a beat is 1920 / 8 = 240 ticks and a bar 6 × 240 = 1440. As the division comes first,
// 7/7 gives beats of 274 and a bar of 1918, not 1920.
int64 MTimeSignatureEvent::getBarLength() const {
    return TSimpleSignatureTrack::barLengthOf(numerator, denominator);
}

int32 MTimeSignatureEvent::positionKey() {
    int32 key = 0;
    // Copying the bytes fixes their order in memory; the integer's value therefore depends on the
    // machine's byte order.
    std::memcpy(&key, "SALP", 4);
    return key;
}

bool MTimeSignatureEvent::getTemporaryPosition(int64& ticks) const {
    FIntIDAttribute* cell = findAttribute(positionKey());
    // A cell of another type counts as no position, and ticks stays untouched.
    if (!cell || !cell->isInteger()) return false;
    ticks = cell->getInt();
    return true;
}

void MTimeSignatureEvent::setTemporaryPosition(int64 ticks) {
    setAttributeInt(positionKey(), ticks,
                    FAttributeValue::kCreateNotStored | FAttributeValue::kCreateNotCopied);
}

void MTimeSignatureEvent::clearTemporaryPosition() {
    removeAttribute(positionKey());
}

bool MTimeSignatureEvent::hasKindName(const char8* kind) const {
    // The null test must come first because strcasecmp needs two valid strings. Case is ignored,
    // so "Signature" matches too.
    return kind && strcasecmp(kind, MTimeSignatureEvent::kKindName) == 0;
}

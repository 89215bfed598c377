/*
 * Computes what score events mean for playback and manages the data some of them own. Crescendos
 * turn a time into a percentage and that into a velocity, while note changes turn a normalised
 * value into MIDI bytes. Strings own a list of items, chord events share a counted object, and
 * file events own a byte array, so their copy constructors and destructors must stay in step.
 */
#include "sequencer/mixer/midi/events/pscoreevents.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <cmath>
#include <cstring>
#include <new>

CMOBJECT_REGISTER(PLyric, PMidiEvent, 0)
CMOBJECT_REGISTER(PDirection, PMidiEvent, 0)
CMOBJECT_REGISTER(PDynamic, PMidiEvent, 0)
CMOBJECT_REGISTER(PCrescendo, PMidiEvent, 0)
CMOBJECT_REGISTER(PNoteChangeEvent, PMidiEvent, 0)
CMOBJECT_REGISTER(PNoteTextEvent, PMidiEvent, 0)
CMOBJECT_REGISTER_ABSTRACT(PMidiStringBase, PMidiEvent, 0)
CMOBJECT_REGISTER(PMidiString, PMidiStringBase, 0)
CMOBJECT_REGISTER(PChordEvent, PEvent, 0)
CMOBJECT_REGISTER(PSmfEvent, PEvent, 0)
CMOBJECT_REGISTER(NoteContextInfo, CmObject, 0)

namespace {

// A normalised value on 0 .. maximum as an integer value of that range takes it: rounded to the
// nearest step and limited to the range.
int32 fromNormalized(double x, int32 maximum) {
    const double scaled = double(maximum) * x + 0.5;
    // The negated test also catches NaN, so the cast below sees only values in range. With maximum
    // 127, x = 0.5 gives 64.0 and so 64, while x = 1.0 gives 127.5 and is limited to 127.
    if (!(scaled > 0.0)) return 0;
    if (scaled >= double(maximum)) return maximum;
    return int32(scaled);
}

} // namespace

// --- PDynamic

PDynamic::PDynamic() : PDynamic(0, 0.0, 0.0, 60) {}

PDynamic::PDynamic(int32 value, double first, double second, int32 v)
    : PMidiEvent(kDynamic, 0, 0), first(first), second(second), value(value) {
    setValue(v);
}

int32 PDynamic::getDirection() const {
    if (first < second) return 0;
    if (first > second) return 1;
    return 2;
}

// --- PCrescendo

PCrescendo::PCrescendo(int32 fromPercent, int32 toPercent)
    : PMidiEvent(kCrescendo, 0, 0), fromPercent(fromPercent), toPercent(toPercent) {}

int32 PCrescendo::getPercentAt(double x) const {
    if (x < position) return 100;
    // An empty or negative length always ends here, so the division below never sees a zero
    // length.
    if (fromPercent == toPercent || x >= position + length) return toPercent;
    // From 50 to 100 over length 4, two units in: 0.5 * 50 + 50 + 0.499999 = 75.499999, cut to 75.
    // Adding slightly less than 0.5 makes an exact 75.5 go down to 75 as well.
    const double percent =
        (x - position) / length * (double(toPercent) - double(fromPercent)) + fromPercent + 0.499999;
    // Between the two percentages for every x that gets here; anything else (x not a number)
    // gives the end's.
    if (!(percent > -2147483648.0 && percent < 2147483648.0)) return toPercent;
    return int32(percent);
}

uint8 PCrescendo::scaleVelocity(double x, uint8 velocity) const {
    const int32 percent = getPercentAt(x);
    if (percent == 100) return velocity;
    const float scaled = float(percent) * float(velocity) / 100.0f;
    // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off. Fractions
    // are cut: 50 % of 101 is 50.5 and gives 50.
    if (!(scaled >= 1.0f)) return 1;
    if (scaled >= 127.0f) return 127;
    return uint8(scaled);
}

// --- PNoteChangeEvent

bool PNoteChangeEvent::toMidiMessage() {
    const int32 value7 = fromNormalized(value, 127);
    uint8 newData1 = data1;
    // A data1 of 0xFF means no number is chosen yet, and it forces a choice by type even when a
    // target is set. The choice is stored in targetStatus, so later calls normally skip this
    // block.
    if (targetStatus == 0 || data1 == 0xFF) {
        int32 controller = -1;
        switch (type) {
        case kTypeVolume:
            controller = 7;
            break;
        case kTypePan:
            controller = 10;
            break;
        case kTypePitchBend:
            // The controller stays -1 here, so the controller assignment after the switch does not
            // replace this target.
            targetStatus = PMidiEvent::kPitchBend;
            break;
        case kTypeModulation:
            controller = 1;
            break;
        case kTypeExpression:
            controller = 11;
            break;
        case kTypeTimbre:
            controller = 71;
            break;
        default:
            controller = type & 0x7F;
            break;
        }
        if (controller >= 0) {
            targetStatus = kController;
            newData1 = uint8(controller);
        }
    }
    status = uint8(getChannel() | targetStatus);
    if (newData1 != 0xFF) data1 = newData1;
    switch (targetStatus) {
    case kPolyPressure:
    case kController:
        data2 = uint8(value7);
        return true;
    case kAftertouch:
        // Channel pressure has a single data byte, so the value goes into data1 instead of data2.
        data1 = uint8(value7);
        return true;
    case kPitchBend: {
        // Scaled afresh from the normalised value, since the 7-bit one is too coarse: 0.5 gives
        // 8192, which splits into data2 = 64 and data1 = 0, the bend centre.
        const int32 value14 = fromNormalized(value, 16383);
        data2 = uint8(value14 >> 7);
        data1 = uint8(value14 & 0x7F);
        return true;
    }
    default:
        return false;
    }
}

// --- PMidiString

PMidiString::PMidiString() {
    auto* list = new CmLinkedList;
    list->setOwnership(CmContainer::kOwning);
    setPayload(list);
}

PMidiString::PMidiString(const PMidiString& other) : PMidiStringBase(other) {
    // The event part copied the pointer: this string gets a list of its own, with clones.
    setPayload(new CmLinkedList(*other.items()));
}

PMidiString::~PMidiString() {
    if (CmLinkedList* list = items()) list->release();
    // Cleared so that the base part, destroyed after this body, holds no pointer to the released
    // list.
    setPayload(nullptr);
}

int32 PMidiString::count() const {
    return items()->count();
}

CmObject* PMidiString::at(int32 index) const {
    return items()->at(index);
}

bool PMidiString::add(CmObject* item) {
    return item && items()->add(item);
}

CmObject* PMidiString::take(int32 index) {
    CmObject* item = items()->at(index);
    if (!item) return nullptr;
    // Removal releases the list's reference: keep one for the caller first.
    item->addRef();
    items()->removeAtIndex(index);
    return item;
}

// --- PChordEvent

PChordEvent::PChordEvent(FUnknown* chord) : chord(chord) {
    if (chord) chord->addRef();
}

// Copying the pointer adds no reference by itself; each event needs its own, because each
// destructor releases one.
PChordEvent::PChordEvent(const PChordEvent& other) : PEvent(other), chord(other.chord) {
    if (chord) chord->addRef();
}

PChordEvent::~PChordEvent() {
    if (chord) chord->release();
}

// --- PSmfEvent

PSmfEvent::PSmfEvent(uint8 metaType, const void* bytes, int32 length, int32 value)
    : metaType(metaType), value(value) {
    copyBytes(bytes, length);
}

PSmfEvent::PSmfEvent(const PSmfEvent& other) : PEvent(other), metaType(other.metaType), value(other.value) {
    copyBytes(other.data, other.dataLength);
}

PSmfEvent::~PSmfEvent() {
    delete[] data;
}

// Expects an event that holds no bytes yet, as in both constructors: an earlier array would be
// overwritten without being freed.
bool PSmfEvent::copyBytes(const void* bytes, int32 count) {
    if (!bytes || count <= 0) return true;
    data = new (std::nothrow) uint8[size_t(count)];
    if (!data) return false;
    std::memcpy(data, bytes, size_t(count));
    // Set only once the bytes are in place, so after a failed allocation the event reads as empty,
    // with null data and length 0.
    dataLength = count;
    return true;
}

// A null text becomes an empty one, since a standard string must not be built from a null pointer.
PNoteTextEvent::PNoteTextEvent(uint8 status, const char16* text, int32 noteId)
    : PMidiEvent(status == kPhonetic ? kPhonetic : kText, 0, 0), text(text ? text : u"") {
    addFlags(kHasNoteId);
    setId(noteId);
}

#include "sequencer/mixer/midi/events/pmidievent.h"

#include "sequencer/base/containers/fblockpool.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#include <atomic>
#include <cstdio>
#include <new>

CMOBJECT_REGISTER(PMidiEvent, PEvent, 0)

namespace {

std::atomic<int32> serialCounter{0};

void retain(FUnknown* object) {
    if (object) object->addRef();
}

void drop(FUnknown*& object) {
    if (object) object->release();
    object = nullptr;
}

void replace(FUnknown*& slot, FUnknown* value) {
    if (slot == value) return;
    retain(value);
    drop(slot);
    slot = value;
}

// The translated names, kinds 0x40 to 0xF0 in steps of 0x10.
FTranslatedString* translatedKindName(uint8 kind) {
    static FTranslatedString names[] = {
        {WideLiteralCache::instance()->wideString("PLX3 Event"), nullptr},
        {WideLiteralCache::instance()->wideString("Score Direction"), nullptr},
        {WideLiteralCache::instance()->wideString("Score Dynamic"), nullptr},
        {WideLiteralCache::instance()->wideString("Chord Symbol"), nullptr},
        {WideLiteralCache::instance()->wideString("Note Off"), nullptr},
        {WideLiteralCache::instance()->wideString("Note On"), nullptr},
        {WideLiteralCache::instance()->wideString("PolyPress"), nullptr},
        {WideLiteralCache::instance()->wideString("Controller"), nullptr},
        {WideLiteralCache::instance()->wideString("PrgChange"), nullptr},
        {WideLiteralCache::instance()->wideString("Aftertouch"), nullptr},
        {WideLiteralCache::instance()->wideString("Pitchbend"), nullptr},
        {WideLiteralCache::instance()->wideString("SysEx"), nullptr},
    };
    if (kind < 0x40 || kind > 0xF0 || (kind & 0x0F) != 0) return nullptr;
    return &names[(kind - 0x40) >> 4];
}

// The names of the system messages above 0xF0, used as they stand.
const char8* systemKindName(uint8 kind) {
    switch (kind) {
    case PMidiEvent::kQuarterFrame:
        return "QuarterFrame";
    case PMidiEvent::kSongPointer:
        return "MIDI SongPtr";
    case PMidiEvent::kSongSelect:
        return "Song Select";
    case PMidiEvent::kCableSelect:
        return "Cable Select";
    case PMidiEvent::kClock:
        return "MIDI Clock";
    case PMidiEvent::kStart:
        return "MIDI Start";
    case PMidiEvent::kContinue:
        return "MIDI Cnt";
    case PMidiEvent::kStop:
        return "MIDI Stop";
    case PMidiEvent::kActiveSensing:
        return "Active Sensing";
    default:
        return nullptr;
    }
}

bool hasSevenBitValue(uint8 kind) {
    return kind == PMidiEvent::kPolyPressure || kind == PMidiEvent::kController;
}

} // namespace

int32 PMidiEvent::nextSerial() {
    return serialCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void* PMidiEvent::operator new(std::size_t size) noexcept {
    if (size <= getBlockSize()) return getPool().allocate();
    return ::operator new(size, std::nothrow);
}

void PMidiEvent::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size <= getBlockSize())
        getPool().recycle(block);
    else
        ::operator delete(block);
}

FBlockPool& PMidiEvent::getPool() {
    // Never destroyed: an event released by a static destructor still has a pool to go back to.
    static FBlockPool* pool = new FBlockPool(2000, int32(getBlockSize()));
    return *pool;
}

PMidiEvent::PMidiEvent() : serial(nextSerial()) {
    addFlags(kMidiEvent);
}

PMidiEvent::PMidiEvent(uint8 status, uint8 data1, uint8 data2)
    : status(status), data1(data1), data2(data2), serial(nextSerial()) {
    addFlags(kMidiEvent);
}

PMidiEvent::PMidiEvent(const PMidiEvent& other)
    : PEvent(other), status(other.status), data1(other.data1), data2(other.data2), spare(other.spare),
      serial(other.hasFlag(kKeepSerial) ? other.serial : nextSerial()), sampleOffset(other.sampleOffset),
      lateness(other.lateness), payload(other.payload),
      attachment(other.isNoteOff() ? nullptr : other.attachment), userValue(other.userValue),
      auxAttachment(other.auxAttachment) {
    addFlags(kMidiEvent);
    retain(attachment);
    retain(auxAttachment);
}

PMidiEvent::~PMidiEvent() {
    drop(attachment);
    drop(auxAttachment);
}

int32 PMidiEvent::getKey() const {
    uint32 key = uint32(status) << 24;
    if (hasSevenBitValue(getKind())) key += data1;
    return int32(key);
}

bool PMidiEvent::isNoteOff() const {
    const uint8 kind = getKind();
    return kind == kNoteOff || (kind == kNoteOn && data2 == 0);
}

void PMidiEvent::setKind(uint8 kind) {
    if (kind > 0xEF)
        status = kind;
    else
        status = uint8(kind | getChannel());
    if (kind == kNoteOff) drop(attachment);
}

void PMidiEvent::setChannel(int32 channel) {
    if (status < 0xF0) status = uint8((status & 0xF0) | (channel & 0x0F));
}

int32 PMidiEvent::getValue() const {
    const uint8 kind = getKind();
    if (hasSevenBitValue(kind)) return data2;
    if (kind == kProgramChange || kind == kAftertouch) return data1;
    return (int32(data2) << 7) | data1;
}

void PMidiEvent::setValue(int32 value) {
    const uint8 kind = getKind();
    if (hasSevenBitValue(kind)) {
        data2 = uint8(value);
    } else if (kind == kProgramChange || kind == kAftertouch) {
        data1 = uint8(value);
    } else {
        data1 = uint8(value & 0x7F);
        data2 = uint8((value >> 7) & 0x7F);
    }
}

void PMidiEvent::setNoteId(int32 noteId) {
    if (getKind() != kNoteOn || data2 == 0 || noteId == 0) return;
    addFlags(kHasNoteId);
    id = noteId;
}

int32 PMidiEvent::getNoteId() const {
    return getKind() == kNoteOn && data2 > 0 && hasFlag(kHasNoteId) ? id : 0;
}

void PMidiEvent::setAttachment(FUnknown* value) {
    replace(attachment, value);
}

void PMidiEvent::setAuxAttachment(FUnknown* value) {
    replace(auxAttachment, value);
}

void PMidiEvent::getKindName(String& out) const {
    const uint8 kind = getKind();
    if (FTranslatedString* name = translatedKindName(kind)) {
        out.assign(FTranslatedString::get(*name));
        return;
    }
    if (const char8* name = systemKindName(kind)) out.assign(name);
}

void PMidiEvent::toHexText(String& out) const {
    char8 text[16];
    std::snprintf(text, sizeof(text), "%02X %02X %02X", unsigned(getKind()), unsigned(data1),
                  unsigned(data2));
    out.assign(text);
}

int32 PMidiEvent::valueFromNormalized(double x, uint8 kind) {
    const int32 maximum = kind == kPitchBend ? 16383 : 127;
    // Limited before the conversion, so that no x (infinite, NaN) overflows it.
    const double scaled = double(maximum) * x;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= double(maximum)) return maximum;
    return int32(scaled);
}

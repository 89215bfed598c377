// The score and file events: lyrics, directions, dynamics and crescendos, note changes, note
// texts and MIDI strings (all `PMidiEvent`s, in the family's block pool), chord symbols and Standard MIDI
// File meta events (plain `PEvent`s on the heap), and `NoteContextInfo`, a plain record its
// producers fill. One thread at a time.
#pragma once

#include <string>

#include "sequencer/mixer/midi/events/pmidievent.h"

class CmLinkedList;

// Status 0x20; counts as a MIDI message.
class PLyric : public PMidiEvent {
public:
    CMOBJECT_CLASS(PLyric, PMidiEvent)

    PLyric() : PMidiEvent(kLyric, 0, 0) {}
    PLyric(const PLyric& other) = default;
    CmObject* clone() const override { return new PLyric(*this); }
    bool isMidiMessage() const override { return true; }
};

// Status 0x50; its number is kept in the event's extra field.
class PDirection : public PMidiEvent {
public:
    CMOBJECT_CLASS(PDirection, PMidiEvent)

    // The registry's default: status 0 and number 0.
    PDirection() = default;
    PDirection(int32 number, uint8 data1, uint8 data2) : PMidiEvent(kDirection, data1, data2) {
        extra = number;
    }
    PDirection(const PDirection& other) = default;
    CmObject* clone() const override { return new PDirection(*this); }
};

// Status 0x30: a dynamic mark between two positions.
class PDynamic : public PMidiEvent {
public:
    CMOBJECT_CLASS(PDynamic, PMidiEvent)

    // (0, 0.0, 0.0, 60).
    PDynamic();
    // v is stored with setValue, so as 14 bits in data1 and data2.
    PDynamic(int32 value, double first, double second, int32 v);
    PDynamic(const PDynamic& other) = default;
    CmObject* clone() const override { return new PDynamic(*this); }

    // 0 rising (first < second), 1 falling, 2 level.
    int32 getDirection() const;

    double first = 0.0;
    double second = 0.0;
    int32 value = 0;
};

// Status 0x60: a change of loudness from one percentage to another over a stretch of time.
class PCrescendo : public PMidiEvent {
public:
    CMOBJECT_CLASS(PCrescendo, PMidiEvent)

    // The registry's default: status 0, both percentages 100.
    PCrescendo() = default;
    // Status 0x60, position and length unset.
    PCrescendo(int32 fromPercent, int32 toPercent);
    PCrescendo(const PCrescendo& other) = default;
    CmObject* clone() const override { return new PCrescendo(*this); }

    // 100 before the position; toPercent when both are equal or from the end on; in between the
    // rounded linear step.
    int32 getPercentAt(double x) const;
    // The velocity scaled by the percentage at x, within 1..127 (unchanged at 100 %).
    uint8 scaleVelocity(double x, uint8 velocity) const;

    double position = -1.0;
    double length = -1.0;
    int32 fromPercent = 100;
    int32 toPercent = 100;
};

// A change of a value (volume, pan, pitch bend, a controller) in normalised form, made into a
// MIDI message when it is sent.
class PNoteChangeEvent : public PMidiEvent {
public:
    CMOBJECT_CLASS(PNoteChangeEvent, PMidiEvent)

    // Types with a fixed target; any other type is the controller type & 0x7F.
    enum Type : int32 {
        kTypeVolume = 0,
        kTypePan = 1,
        kTypePitchBend = 2,
        kTypeModulation = 3,
        kTypeExpression = 4,
        kTypeTimbre = 5
    };

    PNoteChangeEvent() = default;
    PNoteChangeEvent(const PNoteChangeEvent& other) = default;
    CmObject* clone() const override { return new PNoteChangeEvent(*this); }

    // The type.
    int32 getKey() const override { return type; }
    // Chooses the target when none is chosen (or data1 is 0xFF), puts the value into the
    // message's data bytes and the target into the status. False for a target that takes no
    // value (nothing but the status and data1 then changed).
    bool toMidiMessage() override;

    int32 type = 0;
    double value = 0.0;
    uint8 targetStatus = 0;
};

// A text for one sounding note (a word a vocal instrument sings): status kText (0x00) for the
// text, kPhonetic (0x10) for its phonetic form, the 16-bit text and the note's id; counts as a
// MIDI message. The text is set on the sending thread and never changed afterwards.
class PNoteTextEvent : public PMidiEvent {
public:
    CMOBJECT_CLASS(PNoteTextEvent, PMidiEvent)

    static constexpr uint8 kText = 0x00;
    static constexpr uint8 kPhonetic = 0x10;

    PNoteTextEvent() : PMidiEvent(kText, 0, 0) {}
    // status: kText or kPhonetic (anything else is taken as kText).
    PNoteTextEvent(uint8 status, const char16* text, int32 noteId);
    PNoteTextEvent(const PNoteTextEvent& other) = default;
    CmObject* clone() const override { return new PNoteTextEvent(*this); }
    bool isMidiMessage() const override { return true; }

    const char16* getText() const { return text.c_str(); }
    // 16-bit units, without the terminator.
    uint32 getTextLength() const { return static_cast<uint32>(text.size()); }

private:
    std::u16string text;
};

// An event that is a list of items.
class PMidiStringBase : public PMidiEvent {
public:
    CMOBJECT_CLASS(PMidiStringBase, PMidiEvent)

    virtual int32 count() const = 0;
    // No reference added; null out of range.
    virtual CmObject* at(int32 index) const = 0;

protected:
    PMidiStringBase() = default;
    PMidiStringBase(const PMidiStringBase& other) = default;
};

// Status 0, with an owned list of items.
class PMidiString : public PMidiStringBase {
public:
    CMOBJECT_CLASS(PMidiString, PMidiStringBase)

    PMidiString();
    // A list of its own holding clones of the items.
    PMidiString(const PMidiString& other);
    ~PMidiString() override;
    CmObject* clone() const override { return new PMidiString(*this); }

    int32 count() const override;
    CmObject* at(int32 index) const override;
    // Takes over the caller's reference; false for null.
    bool add(CmObject* item);
    // The item, removed from the list, with the list's reference; null out of range.
    CmObject* take(int32 index);
    CmObject* takeFirst() { return take(0); }

private:
    CmLinkedList* items() const { return static_cast<CmLinkedList*>(getPayload()); }
};

// A chord symbol: the chord object, shared by copies.
class PChordEvent : public PEvent {
public:
    CMOBJECT_CLASS(PChordEvent, PEvent)

    PChordEvent() = default;
    // Keeps chord with a reference added.
    explicit PChordEvent(FUnknown* chord);
    PChordEvent(const PChordEvent& other);
    PChordEvent& operator=(const PChordEvent&) = delete;
    ~PChordEvent() override;
    CmObject* clone() const override { return new PChordEvent(*this); }

    FUnknown* getChord() const { return chord; }

private:
    FUnknown* chord = nullptr;
};

// A Standard MIDI File meta event: its type, a value and its bytes (owned). Its length in time
// is always 0.
class PSmfEvent : public PEvent {
public:
    CMOBJECT_CLASS(PSmfEvent, PEvent)

    static constexpr uint8 kEndOfTrack = 0x2F;

    PSmfEvent() = default;
    // Copies length bytes when data is given and length is above 0.
    PSmfEvent(uint8 metaType, const void* data, int32 length, int32 value);
    PSmfEvent(const PSmfEvent& other);
    PSmfEvent& operator=(const PSmfEvent&) = delete;
    ~PSmfEvent() override;
    CmObject* clone() const override { return new PSmfEvent(*this); }

    void setLength(double) override {}
    double getLength() const override { return 0.0; }

    uint8 getMetaType() const { return metaType; }
    int32 getDataLength() const { return dataLength; }
    // Null when empty.
    const uint8* getData() const { return data; }
    int32 getValue() const { return value; }

private:
    bool copyBytes(const void* bytes, int32 count);

    uint8 metaType = kEndOfTrack;
    int32 dataLength = 0;
    int32 value = 0;
    uint8* data = nullptr;
};

// What a note's producer notes about its context; stores nothing and keeps no attributes.
class NoteContextInfo : public CmObject {
public:
    CMOBJECT_CLASS(NoteContextInfo, CmObject)

    NoteContextInfo() = default;
    NoteContextInfo(const NoteContextInfo& other) = default;
    CmObject* clone() const override { return new NoteContextInfo(*this); }

    bool save(CmArchive&) override { return true; }
    bool load(CmArchive&) override { return true; }
    bool storeAttributes(FAttributes&) override { return false; }
    bool restoreAttributes(FAttributes&) override { return true; }

    uint8 fields[4] = {};
    uint8 block[48] = {};
    int32 values[2] = {};
};

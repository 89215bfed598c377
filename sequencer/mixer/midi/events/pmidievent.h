// `PMidiEvent`, the event that carries one MIDI message (or a score mark below the MIDI status
// range) through the engine, and the block pool all events of its family live in.
//
// MIDI input creates an event per received message on the input threads, so the family takes
// its memory from one process-wide `FBlockPool` of blocks as large as its largest class: up to
// 2000 freed blocks are kept for reuse under the pool's own lock, so steady MIDI traffic needs
// no heap allocation. When no block can be had the event is not created (`new` answers null).
// Every new event draws a serial from a process-wide atomic counter. The event objects
// themselves have no lock.
#pragma once

#include "sequencer/mixer/devices/pevent.h"

#include <cstddef>

class FBlockPool;
class String;

class PMidiEvent : public PEvent {
public:
    CMOBJECT_CLASS(PMidiEvent, PEvent)

    // Kinds (status & 0xF0 below 0xF0, else the status); those below 0x80 are no MIDI messages.
    enum Kind : uint8 {
        kLyric = 0x20,
        kDynamic = 0x30,
        kPluginEvent = 0x40,
        kDirection = 0x50,
        kCrescendo = 0x60,
        kChordSymbol = 0x70,
        kNoteOff = 0x80,
        kNoteOn = 0x90,
        kPolyPressure = 0xA0,
        kController = 0xB0,
        kProgramChange = 0xC0,
        kAftertouch = 0xD0,
        kPitchBend = 0xE0,
        kSysex = 0xF0,
        kQuarterFrame = 0xF1,
        kSongPointer = 0xF2,
        kSongSelect = 0xF3,
        kCableSelect = 0xF5,
        kClock = 0xF8,
        kStart = 0xFA,
        kContinue = 0xFB,
        kStop = 0xFC,
        kActiveSensing = 0xFE,
    };

    // Status 0, data 0.
    PMidiEvent();
    PMidiEvent(uint8 status, uint8 data1, uint8 data2);
    // Copies the event part, the status and data bytes, the payload pointer and the user value;
    // shares both attachments, except that a note-off copy carries no attachment; keeps the serial
    // when the source's flags hold kKeepSerial, else draws a new one.
    PMidiEvent(const PMidiEvent& other);
    // Releases both attachments.
    ~PMidiEvent() override;

    // Blocks of the family's pool; a class larger than a block (one derived elsewhere) gets
    // its memory from the heap. Null when no memory can be had.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;

    // A copy in a pool block (null when none can be had).
    CmObject* clone() const override { return new PMidiEvent(*this); }

    // Bit 7 of the status.
    virtual bool isMidiMessage() const { return (status & 0x80) != 0; }
    // status << 24, plus data1 for poly pressure and controllers.
    virtual int32 getKey() const;
    // Makes the event a plain MIDI message where it can; false here.
    virtual bool toMidiMessage() { return false; }

    uint8 getStatus() const { return status; }
    void setStatus(uint8 value) { status = value; }
    uint8 getData1() const { return data1; }
    void setData1(uint8 value) { data1 = value; }
    uint8 getData2() const { return data2; }
    void setData2(uint8 value) { data2 = value; }
    int32 getSerial() const { return serial; }

    uint8 getKind() const { return kindOf(status); }
    static uint8 kindOf(uint8 status) { return status < 0xF0 ? uint8(status & 0xF0) : status; }
    // The low nibble below 0xF0, else 0.
    int32 getChannel() const { return status < 0xF0 ? status & 0x0F : 0; }
    // Kind 0x80, or a note-on of velocity 0.
    bool isNoteOff() const;
    // Above 0xEF the kind replaces the status; otherwise it is combined with the channel.
    // Making the event a note-off drops the attachment.
    void setKind(uint8 kind);
    // Below 0xF0 only: the low nibble becomes channel & 0x0F.
    void setChannel(int32 channel);
    // data2 for poly pressure and controllers, data1 for program change and aftertouch, else
    // the 14-bit value data2 << 7 | data1.
    int32 getValue() const;
    void setValue(int32 value);
    // For a note-on of velocity above 0 and an id other than 0: sets kHasNoteId and the id.
    void setNoteId(int32 noteId);
    // The id of such a note-on with kHasNoteId, else 0.
    int32 getNoteId() const;

    // The velocity of the note's release (the note-off's velocity when a note-on is split).
    uint8 getReleaseVelocity() const { return spare; }
    void setReleaseVelocity(uint8 value) { spare = value; }
    // Samples added to the time (with kSampleOffset), and how many samples late it was played.
    int32 getSampleOffset() const { return sampleOffset; }
    void setSampleOffset(int32 value) { sampleOffset = value; }
    int32 getLateness() const { return lateness; }
    void setLateness(int32 value) { lateness = value; }

    FUnknown* getAttachment() const { return attachment; }
    // Keeps value with a reference added and releases the one before.
    void setAttachment(FUnknown* value);
    FUnknown* getAuxAttachment() const { return auxAttachment; }
    void setAuxAttachment(FUnknown* value);
    // A value of the producer's, copied unchanged.
    intptr_t getUserValue() const { return userValue; }
    void setUserValue(intptr_t value) { userValue = value; }

    // The kind's name ("Note On", "MIDI Clock"; those below 0xF1 translated). out is left as it
    // is for a kind without a name.
    void getKindName(String& out) const;
    // "%02X %02X %02X" of kind, data1 and data2 (the channel is not shown).
    void toHexText(String& out) const;
    // int (maximum × x) within 0 .. maximum, the maximum being 16383 for pitch bend, else 127.
    static int32 valueFromNormalized(double x, uint8 kind);

    // The pool of the family, made on first use and kept to the end of the process (events may
    // be released by static destructors after everything else is gone).
    static FBlockPool& getPool();
    // The size of a pool block: that of the largest class of the family.
    static std::size_t getBlockSize();
    // The next serial of the process-wide counter. Any thread.
    static int32 nextSerial();

protected:
    // The payload of subclasses: the sysex chunk, the item list of a MIDI string.
    void* getPayload() const { return payload; }
    void setPayload(void* value) { payload = value; }

    uint8 status = 0;
    uint8 data1 = 0;
    uint8 data2 = 0;
    uint8 spare = 0;
    int32 serial = 0;
    int32 sampleOffset = 0;
    int32 lateness = 0;
    void* payload = nullptr;
    FUnknown* attachment = nullptr;
    intptr_t userValue = 0;
    FUnknown* auxAttachment = nullptr;
};

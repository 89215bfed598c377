// Audio parts: `MAudioPartEvent`, a container event on an audio track that groups audio events,
// and `MAudioPart`, the part node that holds them. The play-slice collector expands a part into
// the slices of its own events within the part's visible range.
//
// A part event keeps, besides the generic part's start, length, part node and lane (its vertical
// value), the offset into its content (own units) and a Z-order (-1 by default; higher plays on
// top). The event interface's priority query answers the Z-order, the lane query the lane.
//
// Stored forms. Attribute form: "Lane" (always), the generic part's keys with the lane written as
// 0, then "Z-Order" (always). Restoring reads the generic keys, "Z-Order" (kept when missing) and
// "Lane"; without "Lane" a generic lane v != 0 adds v x 65536 to the Z-order. Binary form (class
// version 0): the generic part's form with "Lane" in its keyed list and the lane written as 0,
// then the Z-order (32-bit); a keyed "Lane" becomes the lane, else a generic lane v != 0 adds
// v x 65536 to the Z-order. Both sums are computed in 64 bits and clamped to the 32-bit range, so
// a forged lane or Z-order never wraps round. Registered as "MAudioPart" and "MAudioPartEvent";
// the class id below creates a default part event and hands out its part-creation interface.
// Main thread only.
#pragma once

#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/edit/events/mpart.h"

class FMessage;
class TTimeDomain;

// The edit methods of the events inside audio parts: those of audio events, except that a part
// takes audio clips (and derived classes), region clips of exactly that class, and audio events
// (and derived classes), and nothing else; the container test of the base methods and the audio
// track's drop handler are not asked. One program-wide object serves every audio part event.
class MAudioPartEditMethods : public MAudioEditMethods {
public:
    static MAudioPartEditMethods& instance();

    virtual bool acceptsObject(FObject* object, FObject* target, int32 flags);
};

// Gives a part event that has none a new audio part.
class IAudioPartCreation : public FUnknown {
public:
    // {6B73C0E8-5531-44F3-A9BB-4038949E9F95}
    static constexpr TUID iid = makeTUID(0x6B73C0E8, 0x553144F3, 0xA9BB4038, 0x949E9F95);

    // kUnexpected when the part event already has a part; kInvalidArgument when event is not an
    // `MEvent`; otherwise a new `MAudioPart` named name becomes the part, the part event is
    // attached to it and the part takes event's time domain (kResultOk).
    virtual tresult createPart(const char16* name, FUnknown* event) = 0;

protected:
    ~IAudioPartCreation() = default;
};

class MAudioPart : public MPartNode {
public:
    CMOBJECT_CLASS(MAudioPart, MPartNode)

    explicit MAudioPart(const char16* name = nullptr) : MPartNode(name) {}
    // A copy of the node with copies of its events.
    MAudioPart(const MAudioPart& other) : MPartNode(other) {}
    CmObject* clone() const override { return new MAudioPart(*this); }
};

class MAudioPartEvent : public MPartEvent, public IAudioPartCreation {
public:
    CMOBJECT_CLASS(MAudioPartEvent, MPartEvent)

    // The class id that creates a default part event as its part-creation interface.
    static constexpr TUID kClassId = IAudioPartCreation::iid;
    // The keyed entry that carries the lane through the binary form ("Lane").
    static constexpr int32 kLaneKey = 0x656E614C;
    // The attribute form's keys.
    static constexpr const char8* kLaneAttribute = "Lane";
    static constexpr const char8* kZOrderAttribute = "Z-Order";
    // The Z-order step of one lane in forms that carry no lane of their own.
    static constexpr int64 kLaneStep = 65536;

    // How a part event is copied: with a copy of the part, without part, sharing the part.
    enum CopyKind : int32 { kCopyPart = 0, kNoPart = 1, kSharePart = 2 };

    // No part, offset 0, Z-order -1.
    MAudioPartEvent();
    // Around a new part named name, which takes the time domain.
    MAudioPartEvent(const char16* name, const TTimeDomain& domain);
    // The generic part's copy with offset and Z-order, then the part as the kind says (kind 1
    // also sets the offset to 0).
    MAudioPartEvent(const MAudioPartEvent& other, int32 kind);
    MAudioPartEvent(const MAudioPartEvent& other) : MAudioPartEvent(other, kCopyPart) {}
    MAudioPartEvent& operator=(const MAudioPartEvent&) = delete;
    ~MAudioPartEvent() override;

    FOBJECT_DECLARE_UNKNOWN

    CmObject* clone() const override { return new MAudioPartEvent(*this, kCopyPart); }
    // A copy of the kind, one reference for the caller.
    MAudioPartEvent* copyEvent(int32 kind) const { return new MAudioPartEvent(*this, kind); }
    // Modes 0, 1 and 2 are the copy kinds; others give nothing.
    MEvent* duplicate(int32 mode) override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    void setPriority(int32 value) override { zOrder = value; }
    int32 getPriority() const override { return zOrder; }
    int32 getZOrder() const { return zOrder; }
    int32 getStackingKind() const override { return kStackByPriority; }
    // "audio" (without regard to case).
    bool hasKindName(const char8* kind) const override;

    // Splits at seconds (in the context) into two new part events with new parts: events that
    // start at or after the position go right, those that end at or before it go left (each
    // within 1e-5 s), the rest are split with their own split; crossfade links to copied partners
    // are kept. False when seconds is not strictly inside the event. Without part the plain event
    // split.
    bool split(MContext* context, double seconds, MEvent** left, MEvent** right) override;
    // With a part event of exactly this class the generic glue; with exactly an `MAudioEvent` a
    // copy of this part event that holds a copy of the audio event and reaches over both; null
    // for anything else.
    MEvent* glue(MContext* context, MEvent* other) override;
    // The top-most contained event that covers the position snaps it; false when none does.
    bool snapToContent(MContext* context, double* seconds) override;
    // "TestConstraints" with its "Action": the fades and crossfade links of the part's events
    // are put right (the corrections join the action), and the message goes no further; other
    // messages as the generic part.
    int32 handleMessage(FMessage* message) override;
    // The part edit methods.
    MEditMethods* getEditMethods() const override;

    // --- IAudioPartCreation ---
    tresult createPart(const char16* name, FUnknown* event) override;

private:
    // A new audio part named name in domain becomes the part.
    void attachNewPart(const char16* name, const TTimeDomain& domain);

    double offset = 0.0;
    int32 zOrder = -1;
};

// object as an audio part event when its class chain holds "MAudioPartEvent", else null.
MAudioPartEvent* castToMAudioPartEvent(FObject* object);

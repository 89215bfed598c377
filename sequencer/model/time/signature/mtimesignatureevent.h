// `MTimeSignatureEvent`, one change of time signature: from its bar on, bars have its numerator
// and denominator. It lives in the signature track's node (msignaturetracknode.h), which keeps
// the events in ascending order of bar.
//
// The event's start, as the event base sees it, is its bar as a double; setting the start rounds
// half away from zero to a bar. It has no length. Every assignment of the bar goes through one
// rule: a new bar of 0 sets the flag kBarZero; leaving bar 0 clears it; a move between other
// bars keeps it. The sub-numerators (the grouping of an additive meter) and the signature flags
// are stored and copied, nothing computes with them.
//
// Lengths in ticks: a beat is 1920 / denominator (integer division first), a bar numerator
// beats; a beat or bar shorter than one tick (numerator below 1, denominator 0, negative or above
// 1920) counts as 480 / 1920. The stored numbers stay as they were set or read.
//
// Signature events are written only by their track: the event's own binary load and save do
// nothing and answer false. Main thread only, like every event.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/time/signature/isignatureevent.h"

class MTimeSignatureEvent : public MEvent, public ISignatureEvent {
public:
    CMOBJECT_CLASS(MTimeSignatureEvent, MEvent)

    // Event flag bits of signature events: kBarZero marks the signature at bar 0, every
    // signature event carries kSignatureEvent.
    static constexpr uint32 kBarZero = 0x8;
    static constexpr uint32 kSignatureEvent = 0x2000;
    // The kind name that signature events and the signature track answer.
    static constexpr const char8* kKindName = "signature";

    // {08EB2289-6242-4422-96DF-63D8F770BAF2}: creates a default event and answers its
    // `ISignatureEvent`.
    static constexpr TUID classId = makeTUID(0x08EB2289, 0x62424422, 0x96DF63D8, 0xF770BAF2);

    // 4/4 at bar 0, sub-numerators and signature flags 0, flags kSignatureEvent | kBarZero.
    MTimeSignatureEvent();
    MTimeSignatureEvent(int64 bar, int16 numerator, int16 denominator);
    // The event part (without selection, recording, group membership) and every field.
    MTimeSignatureEvent(const MTimeSignatureEvent& other);
    MTimeSignatureEvent& operator=(const MTimeSignatureEvent&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new MTimeSignatureEvent(*this); }

    // Nothing; false.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "Bar", "Numerator", "Denominator", then "SubNumerator1", "SubNumerator2",
    // "SubNumerator3" and "Flags" each only when not 0, then "Position" when the track put the
    // temporary position on the event (taken off again). No key of the event base.
    bool storeAttributes(FAttributes& attributes) override;
    // "Bar" (missing: bar 0, and a "Position" becomes the temporary position), "Numerator" and
    // "Denominator" (missing: 0), the four optional keys (missing: unchanged). True.
    bool restoreAttributes(FAttributes& attributes) override;

    // ISignatureEvent.
    int16 getNumerator() override { return numerator; }
    int16 getDenominator() override { return denominator; }
    tresult setSignature(FUnknown* context, int16 numerator, int16 denominator, FUnknown* target) override;

    // The bar as a double; setting rounds half away from zero (a start that is not a number
    // changes nothing, one beyond the int64 range is clamped).
    void setStart(double start) override;
    double getStart() const override { return double(bar); }
    // No length: setting does nothing.
    void setLength(double) override {}
    double getLength() const override { return 0.0; }
    int32 getStackingKind() const override { return kStackByStart; }
    bool isPointEvent() const override { return true; }
    bool hasKindName(const char8* kind) const override;
    // The signature at bar 0 neither moves nor goes; others as the event base says.
    bool canMove() const override;

    int64 getBar() const { return bar; }
    // The bar rule (see the file comment).
    void setBar(int64 newBar);
    int16 getNumerator() const { return numerator; }
    int16 getDenominator() const { return denominator; }
    // Stores both as given, without telling anybody.
    void setNumbers(int16 newNumerator, int16 newDenominator);
    int16 getSubNumerator(int32 index) const;
    void setSubNumerator(int32 index, int16 value);
    int16 getSignatureFlags() const { return signatureFlags; }
    void setSignatureFlags(int16 value) { signatureFlags = value; }

    // The lengths in ticks the computations use (see the file comment); never below 1.
    int64 getBeatLength() const;
    int64 getBarLength() const;

    // The temporary position (ticks) that carries a signature's start between its track and its
    // attribute form; the attribute key is the four bytes "SALP" in memory order.
    static int32 positionKey();
    bool getTemporaryPosition(int64& ticks) const;
    void setTemporaryPosition(int64 ticks);
    void clearTemporaryPosition();

private:
    int64 bar = 0;
    int16 numerator = 4;
    int16 denominator = 4;
    int16 subNumerators[3] = {0, 0, 0};
    int16 signatureFlags = 0;
};

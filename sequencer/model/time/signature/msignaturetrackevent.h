// `MSignatureTrackEvent`, the project's time-signature track, and the `TSignatureTrack` map it
// offers the time base: which bar holds a tick position, where a bar and beat lie, and the
// nearest bar line.
//
// The track owns one `MSignatureTrackNode` of `MTimeSignatureEvent`s. Kept by its invariants,
// the list is never empty after restore or load, its first signature is at bar 0 with
// `MTimeSignatureEvent::kBarZero`, and bars ascend. Attached to a project root, the node counts
// in bars over the root's tempo track and this map; detached, in seconds.
//
// Every conversion (`getBarInfo`, `getBarPosition`, `snapToBar`, `barAt` and their 32-bit forms)
// reads the node's published map (msignaturetracknode.h) inside a read section: no lock, no
// allocation, so the audio and Timer threads may convert while the main thread edits the track.
// Lengths follow the signature rule of mtimesignatureevent.h, so nothing divides by zero.
// Editing, persistence and root changes run on the main thread.
#pragma once

#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"

class MCommandBuilder;
class MContext;
class MMacroCommand;
class MSignatureTrackNode;
class MTimeSignatureEvent;

class MSignatureTrackEvent : public MTrackEvent, public TSignatureTrack {
public:
    CMOBJECT_CLASS(MSignatureTrackEvent, MTrackEvent)

    // {C59B6D20-C6DC-11D5-BECC-00A0C9A636BC}: creates a track with 4/4 at bar 0, as
    // `TSignatureTrack::classId` does, and answers its `TSignatureTrack`.
    static constexpr TUID secondClassId = makeTUID(0xC59B6D20, 0xC6DC11D5, 0xBECC00A0, 0xC9A636BC);
    // The second interface id that answers `TSignatureTrack`.
    // {2F8A61D4-3B97-4C05-8E1A-7D46B0C93E52}
    static constexpr TUID secondIid = makeTUID(0x2F8A61D4, 0x3B974C05, 0x8E1A7D46, 0xB0C93E52);

    // An empty node (as a track made by class name, which restore or load fills). Track flags
    // kNoTrackNumber | kNotPlayable, event flag kNotSizable.
    MSignatureTrackEvent();
    // A track with one 4/4 signature at bar 0 (as made by class id), one reference.
    static MSignatureTrackEvent* createWithDefault();
    // The track base's copy: the copy shares the node with the original.
    MSignatureTrackEvent(const MSignatureTrackEvent& other);
    MSignatureTrackEvent& operator=(const MSignatureTrackEvent&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    bool hasKindName(const char8* kind) const override;
    CmObject* clone() const override { return new MSignatureTrackEvent(*this); }

    // The node's name, or the translated "Signature" when it is empty.
    const char16* getName() const override;
    // Only a signature node is taken; anything else is refused (false).
    bool setDataNode(MDataNode* node) override;
    // With a root the node counts in bars over the root's tempo track and this map, without one
    // in seconds; then the track base's root change.
    void setRoot(MRoot* root) override;
    // Only a bars domain reaches the node; any other changes nothing.
    void setTimeDomain(const TTimeDomain& domain) override;
    TSignatureTrack* getSignatureMap() override { return this; }

    // Attribute form: every signature in order in the object list "SignatureEvent" (only the
    // first while `saveFilterFlags` has kSaveFirstEventOnly), each with its start as "Position",
    // then the track's additional attributes under "Additional Attributes". Restore replaces the
    // signatures with those of the list (up to the first object that is no signature; bars come
    // from "Position" where "Bar" is missing), a 4/4 at bar 0 when there is none, then reads the
    // additional attributes. True. Restore and load keep the track's shape: signatures go by
    // bar, one before the origin or on a bar already taken is dropped, and the lowest one is at
    // bar 0.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Binary form: int32 count; per signature int32 start position, int16 numerator,
    // denominator, three sub-numerators and signature flags; then the additional attributes
    // (int32 count and each entry's archive form). Load reads the signatures one by one (the
    // four extra numbers only when the class version read is above 0) and stops at the first that
    // cannot be read; bars come from the positions; the signatures read replace the old ones (a
    // 4/4 at bar 0 when there is none). The attributes follow only from class version 2 on.
    // Both answer false on any stream or archive error.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // TSignatureTrack. The 32-bit forms answer the 64-bit ones: getBarInfo32 is false when
    // barStart, bar or signatureStart does not fit in 32 bits or barEnd does not fit or is
    // negative; a signatureEnd beyond 32 bits reads as the largest int32.
    bool getBarInfo32(double position, TBarInfo32& out) override;
    double getBarPosition32(int32 bar, int32 beat, double ticks) override;
    void setSignatureAt32(int32 position, int16 numerator, int16 denominator) override;
    int64 snapToBar32(int32 position, int32 mode, int32 threshold) override;
    bool hasPendingChanges32() override { return hasPendingChanges(); }

    // False (out untouched) without signatures, for a position that is not a number or whose
    // whole ticks leave the int64 range, and for results that would. Positions below 0 count
    // backwards from 0 in the first signature's bars.
    bool getBarInfo(double position, TBarInfo& out) override;
    // The start of the signature in force at bar, plus the bars, beats and ticks after it; bars
    // before the first signature extend it backwards. 2^63 without signatures.
    double getBarPosition(int64 bar, int32 beat, double ticks) override;
    // Gives the bar that holds the position the signature: the signature starting at that bar
    // changes ("Modify Signature"), or a new one starts there ("Add Signature"). One undo step in
    // the root's history; executed directly without a root or while the root is being built.
    // Nothing on a locked track and for positions before the origin (their bars follow the
    // first signature).
    void setSignatureAt(int64 position, int16 numerator, int16 denominator) override;
    // Negative positions give 0, a signature's start itself. Mode 0 the nearer bar line (half a
    // bar goes back), 2 the following one when the offset is above threshold ticks, 1 and any
    // other the bar line at or before. Without signatures the position itself.
    int64 snapToBar(int64 position, int32 mode, int32 threshold) override;
    // While the node's update flags wait for delivery. Main thread.
    bool hasPendingChanges() override;
    // Every signature of the same numerator and denominator.
    bool isConstant() override;

    // The bar of getBarInfo (position), 0 when it fails.
    int64 barAt(int64 position);

    // The signature track's edit handler (msignatureedithandler.h).
    MEventHandler* getHandler() const override;

    // Bar processing (mbarprocessing.cpp), as the bars dialog asks for it.
    enum BarOperation : int32 { kInsertBars = 0, kDeleteBars = 1, kReplaceBars = 2, kReinterpretBars = 3 };
    // Runs one operation on count bars from the shown bar number (bar + 1 + the transport's bar
    // offset) with the signature numerator/denominator, as one undo step of the root's history:
    // insert, delete and replace insert or remove time on every track of the project (the
    // tempo, signature and marker tracks included) with the bar range; reinterpret gives the bars
    // the signature while the tempo track keeps their duration and the other tracks placed in
    // musical time keep their place in time. False without root, for an unknown operation and
    // when nothing was done.
    bool processBars(int32 shownFirstBar, int32 count, int32 operation, int32 numerator, int32 denominator);
    // The signature rewrite of reinterpret for bars first … end - 1, added to builder. True.
    bool reinterpretBars(MRoot* root, MContext* context, MCommandBuilder* builder, int64 first, int64 end,
                         int32 numerator, int32 denominator);
    // A macro (the caller's reference) that moves every track of the root placed in the musical
    // domain to seconds (toLinear) or back, each event keeping its place in time at the tempo map
    // as it is when the macro is built. Tracks moved to seconds carry the attribute "TDch" until
    // they are moved back. The tempo and signature tracks are left alone.
    static MMacroCommand* switchTimeDomains(MRoot* root, MContext* context, bool toLinear);
    // The integer attribute of a track that the switch to seconds moved ("TDch", value 1). A
    // switch to seconds takes it off the tracks it leaves alone, and a reinterpret that cannot
    // run takes it off every track.
    static constexpr int32 kSwitchedToSecondsId = eventAttributeId("TDch");

    MSignatureTrackNode* getSignatureNode() const;
    // Appends a signature through an unlocked accessor of the node (the caller's reference stays
    // the caller's) and publishes the map; false when the node refuses it.
    bool addSignature(MTimeSignatureEvent* event);

private:
    // The additional attributes of the binary form: int32 count, then each entry.
    bool loadAdditionalAttributes(CmArchive& archive);
};

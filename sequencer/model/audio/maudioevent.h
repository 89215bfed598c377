// `MAudioEvent`, one piece of recorded or imported audio placed in the arrangement: it plays the
// stretch offset .. offset + length of an audio clip (`PAudioClip`) from start on, with its own
// gain, a fade-in and a fade-out (`MFadeIn`, `MFadeOut`), links to the neighbouring events it
// crossfades with, a description, an optional volume curve and a few keyed attributes.
//
// Times. start is in the units of the node that holds the event; length, offset, the snap point
// and the fade lengths are in the event's own units, the clip's time domain (samples at the
// clip's rate), seconds without clip. The clip is the event's data node: the event holds a
// reference to it and is registered as one of its users while it plays it.
//
// Keyed attributes (32-bit ids, four characters lowest byte first): "AEFl" audio flags (only
// while the binary form is written or read), "CFNt" the following crossfade partner (not owned,
// stored), "CFPv" the preceding partner (not owned, never stored, rebuilt from the partner's
// "CFNt"), "PitF" pitch factor, "StrF" stretch factor, "SNAP" sync offset, "VlCv" volume curve.
//
// Stored forms. Attribute form: "Start", "Length", "Priority", "AudioClip" and "Additional
// Attributes" always; "Offset", "SnapPoint", "Lane", "Volume", "Description", "Flags",
// "AudioEventFlags", "FadeIn", "FadeOut" when they differ from their defaults. Without "Lane" the
// older "Vertical" is read (a lane v != 0 also adds v x 65536 to the priority). Binary form
// (class version 4): the event's form (flags, start, length, offset, the clip, the keyed list with
// "AEFl"), then priority, fade-in, fade-out, snap point, description, a 32-bit 0, volume and
// lane. Versions up to 2 carry a crossfade record instead of the partner link, which is turned
// into the link and the two fade curves; versions below 4 raise the priority by
// (lane + 1) x 65536. Every count read is bounded; reading stops at the first short read.
// Registered as "MAudioEvent". Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/events/mevent.h"

class FMessage;
class MFade;
class MFadeIn;
class MFadeOut;
class MInterpolator;
class PAudioClip;

class MAudioEvent : public MEvent {
public:
    CMOBJECT_CLASS(MAudioEvent, MEvent)

    // {21FFE452-D832-40D6-AE8B-6DB6AE400165}
    static constexpr TUID audioEventIid = makeTUID(0x21FFE452, 0xD83240D6, 0xAE8B6DB6, 0xAE400165);

    // Keyed attribute ids.
    static constexpr int32 kAudioFlagsKey = 0x6C464541;    // "AEFl"
    static constexpr int32 kNextPartnerKey = 0x744E4643;   // "CFNt"
    static constexpr int32 kPrevPartnerKey = 0x76504643;   // "CFPv"
    static constexpr int32 kPitchFactorKey = 0x46746950;   // "PitF"
    static constexpr int32 kStretchFactorKey = 0x46727453; // "StrF"
    static constexpr int32 kSyncOffsetKey = 0x50414E53;    // "SNAP"
    static constexpr int32 kVolumeCurveKey = 0x76436C56;   // "VlCv"

    // The message an event hears when its clip's sample rate changed, with the ratio of the new
    // rate to the old in kFactorAttribute.
    static constexpr const char8* kClipRateChangedMessage = "Clip Rate Changed";
    static constexpr const char8* kFactorAttribute = "Factor";

    // Bits of the audio flags.
    enum AudioFlags : uint16 {
        kEndMayPassClip = 0x1,
        kAsymmetricCrossfade = 0x2,
    };

    // Sync offsets of smaller magnitude count as 0.
    static constexpr double kSyncEpsilon = 2.220446049250313e-15;
    // The preference that makes muted events count as deleted during play slicing.
    static constexpr const char8* kMutedAsDeletedSection = "Audio";
    static constexpr const char8* kMutedAsDeletedKey = "Play Muted Events as if Deleted";

    // The defaults: volume 1, no clip, priority -1, no fades.
    MAudioEvent();
    // Plays clip (a reference is taken); in a samples domain the snap point becomes the clip's
    // sync point.
    explicit MAudioEvent(PAudioClip* clip);
    // Copies the fields, the sync offset and the clip; the fades are copied; the copy has no
    // following partner.
    MAudioEvent(const MAudioEvent& other);
    MAudioEvent& operator=(const MAudioEvent&) = delete;
    ~MAudioEvent() override;

    CmObject* clone() const override { return new MAudioEvent(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "Clip Rate Changed" (float "Factor"), "AdjustTimeDomain" and "Rate Changed" (the clip
    // updates its state and tells its dependents); others go to the base.
    int32 handleMessage(FMessage* message) override;
    // kind 1 gives nothing, every other kind a copy.
    MEvent* duplicate(int32 mode) override;

    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    // The snap point as a clip position; 0 is none.
    double getSnapPoint() const override { return snapPoint; }
    void setSnapPoint(double point) override { snapPoint = point; }
    // Relative to the event: 0 when the snap point lies at or before the offset, the length when
    // after the end, else snap point - offset.
    double getSnapOffset() const override;
    void setSnapOffset(double value) override { snapPoint = value + offset; }
    void setPriority(int32 value) override { priority = value; }
    int32 getPriority() const override { return priority; }
    // The vertical position of an audio event is its lane.
    void setVertical(int32 value) override { lane = value; }
    int32 getVertical() const override { return lane; }
    int32 getStackingKind() const override { return kStackByPriority; }
    bool isPart() const override { return false; }
    // The clip is the event's data node.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override;
    bool isContainerEvent() const override { return false; }
    bool hasEditableContent() const override { return false; }
    bool playsThroughContent() const override { return false; }
    // The audio edit methods (maudioeditmethods.h).
    MEditMethods* getEditMethods() const override;
    int16 getRootKey() const override;
    bool isTransposeLocked() const override;
    bool getOriginalTempo(double* tempo) const override;
    int16 getTranspose() const override;

    // The clip: the same clip does nothing; a clip of another rate first gets the event a
    // "Clip Rate Changed" with the ratio; then the event leaves the old clip and joins the new.
    bool setDataObject(PAudioClip* clip);
    PAudioClip* getClip() const { return clip; }

    void setLane(int32 value) { lane = value; }
    int32 getLane() const { return lane; }
    float getVolume() const { return volume; }
    void setVolume(float value) { volume = value; }
    uint16 getAudioFlags() const { return audioFlags; }
    void setAudioFlags(uint16 value) { audioFlags = value; }
    const String& getDescription() const { return description; }
    // Null when empty.
    const char16* getDescriptionOrNull() const;
    void setDescription(const char16* text);
    // The description, with " (" clip name ")" when the clip has a name; else the clip name.
    String getDisplayName() const;

    // The sync offset ("SNAP"): 0 or a magnitude below kSyncEpsilon removes the entry.
    double getSyncOffset() const;
    void setSyncOffset(double value);
    // "PitF" / "StrF": absent is 1; setting 1 removes the entry.
    double getPitchFactor() const;
    void setPitchFactor(double value);
    double getStretchFactor() const;
    void setStretchFactor(double value);
    // "VlCv": only an `MInterpolator` is answered; null removes the entry. Takes over the
    // caller's reference.
    MInterpolator* getVolumeCurve() const;
    void setVolumeCurve(MInterpolator* curve);

    // Crossfade partners: the events under "CFNt" / "CFPv" when they are audio events.
    MAudioEvent* getNextPartner() const;
    MAudioEvent* getPrevPartner() const;
    bool isCrossfadePartner(const MAudioEvent* event) const;
    // left's old following partner loses its "CFPv"; with right, left -> right and right <- left;
    // without, left's "CFNt" goes. right's former preceding partner is not changed.
    static void linkCrossfade(MAudioEvent* left, MAudioEvent* right);
    // Symmetric crossfade (audio flag bit 1 clear).
    bool followsOverlap() const { return (audioFlags & kAsymmetricCrossfade) == 0; }
    void setFollowsOverlap(bool on);

    // Fades. The lengths are 0 and the splices 0.5 without fade; setting a length makes the fade.
    MFadeIn* getFadeIn() const { return fadeIn; }
    MFadeOut* getFadeOut() const { return fadeOut; }
    double getFadeInLength() const;
    double getFadeOutLength() const;
    void setFadeInLength(double value);
    void setFadeOutLength(double value);
    double getFadeInSplice() const;
    double getFadeOutSplice() const;
    void setFadeInSplice(double value);
    void setFadeOutSplice(double value);
    // Take over the caller's reference; null removes the fade.
    void replaceFadeIn(MFadeIn* fade);
    void replaceFadeOut(MFadeOut* fade);
    // offset + length - the fade-out length.
    double getFadeOutClipStart() const;

    // Snap point helpers (clip positions).
    void clampSnapPoint();
    double getClampedSnapPoint(bool limit) const;
    // Moves start to value and keeps start + sync offset in place.
    void setStartKeepingSync(double value);

    // Whether the event takes part in play slicing: with mutedAsDeleted, neither muted nor
    // locked (flag bit 2, a take being recorded); otherwise not locked (a muted event still
    // covers those beneath it and merely stays silent).
    bool isPlayedInArrangement(bool mutedAsDeleted) const;
    bool isPlayedInArrangement() const;

    // The offset limits in project seconds: 0 .. clip length - event length (never below 0).
    bool getOffsetLimits(MContext* context, double* min, double* max) const override;

    // Editing in a context (times in project seconds).
    // The end minus the following partner's start; 0 without partner.
    double getNextCrossfadeOverlap(MContext* context) const;
    // Splits at seconds into two copies. The left piece loses its fade-out and keeps a fade-in no
    // longer than itself, the right piece the other way round; a position inside the crossfade
    // with the following (preceding) partner drops the right (left) piece. False when no piece
    // remains or the plain split fails (the position is not inside the event).
    bool split(MContext* context, double seconds, MEvent** left, MEvent** right) override;
    // Another audio event of the same clip and origin (within 1e-5 s), adjacent (within 1 ms),
    // with fade lengths that are numbers and volumes within 1e-5: a copy of the earlier one
    // reaching to the later end, with the later one's fade-out. Null otherwise.
    MEvent* glue(MContext* context, MEvent* other) override;
    // Moves seconds to the zero crossing of the clip's audio nearest to it; false without clip.
    bool snapToContent(MContext* context, double* seconds) override;
    // Trims by seconds through the context (the start moves later keeping the content in place,
    // the end moves earlier). The fade at the trimmed edge keeps its inner edge where it was in
    // the clip (its length follows, never below 0); the other fade is shortened to fit.
    void trimStart(MContext* context, double seconds) override;
    void trimEnd(MContext* context, double seconds) override;
    // The limits of the start and the end, one sample at the project rate apart from the
    // neighbours: withinClip true keeps the event inside the clip (origin .. origin + clip
    // length, unlimited with kEndMayPassClip), false lets the edges move by what the clip has
    // before and after the played stretch.
    void getResizeLimits(MContext* context, bool withinClip, double* minStart, double* maxStart,
                         double* minEnd, double* maxEnd) const;

private:
    void scaleOwnTimes(double factor);
    void setPrevPartner(MAudioEvent* event);
    void storeAudioFlagsEntry();
    void takeAudioFlagsEntry();
    bool loadTail(CmArchive& archive);

    float volume = 1.0f;
    PAudioClip* clip = nullptr;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    double snapPoint = 0.0;
    int32 priority = -1;
    int32 lane = 0;
    uint16 audioFlags = 0;
    MFadeIn* fadeIn = nullptr;
    MFadeOut* fadeOut = nullptr;
    String description;
};

// object as an audio event when its class chain holds "MAudioEvent", else null (also for null).
MAudioEvent* castToMAudioEvent(FObject* object);
// The object behind an interface pointer (any of its interfaces), as an audio event; null for
// null and for another object. No reference is added.
MAudioEvent* queryMAudioEvent(FUnknown* unknown);

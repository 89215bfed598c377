// `ASpeakerProperty`: one speaker of a channel layout, and the speaker table behind it.
//
// A speaker is a small reference-counted object holding a speaker type code: 0 to 27 name the
// speakers of the table (Mono, Left, Right, Center, ...), `kUndefined` (the largest int32) an
// unknown speaker, and a negative code -k the numbered speaker k without a position. Where two
// speakers are compared for identity both types are first normalised (`normalizeType`), so Mono,
// Left and speaker number 1 count as the same speaker.
//
// The speaker table holds for every named type its full name (translated once at start-up), its
// short names, its stored key and its two mask bits (the plug-in speaker mask and the channel
// mask of extensible Wave files). It is written only during start-up and read-only afterwards,
// so any thread may read it. A speaker itself is used by one thread at a time (its owner's).
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;

// One row of the speaker table.
struct SpeakerInfo {
    int32 type;
    const char16* shortName;
    const char16* alternativeShortName; // null when the speaker has none
    const char8* key;
    uint64 plugSpeakerBit;
    uint32 channelMaskBit;
};

class ASpeakerProperty : public CmObject {
public:
    CMOBJECT_CLASS(ASpeakerProperty, CmObject)

    enum SpeakerType : int32 {
        kMono = 0,
        kLeft = 1,
        kRight = 2,
        kCenter = 3,
        kLfe = 4,
        kLeftSurround = 5,
        kRightSurround = 6,
        kLeftOfCenter = 7,
        kRightOfCenter = 8,
        kCenterSurround = 9,
        kSideLeft = 10,
        kSideRight = 11,
        kTopMiddle = 12,
        kTopFrontLeft = 13,
        kTopFrontCenter = 14,
        kTopFrontRight = 15,
        kTopRearLeft = 16,
        kTopRearCenter = 17,
        kTopRearRight = 18,
        kLfe2 = 19,
        kAmbisonicW = 20,
        kAmbisonicX = 21,
        kAmbisonicY = 22,
        kAmbisonicZ = 23,
        kTopSideLeft = 24,
        kTopSideRight = 25,
        kLeftOfCenterSurround = 26,
        kRightOfCenterSurround = 27,
        kUndefined = 2147483647,
    };

    // The number of rows of the speaker table (the 28 named speakers and Undefined).
    static constexpr int32 kSpeakerInfoCount = 29;

    explicit ASpeakerProperty(int32 type = kMono) : type(type) {}
    ASpeakerProperty(const ASpeakerProperty& other) : CmObject(other), type(other.type) {}
    ASpeakerProperty& operator=(const ASpeakerProperty& other) {
        type = other.type;
        return *this;
    }

    int32 getType() const { return type; }
    void setType(int32 value) { type = value; }

    // True for another "ASpeakerProperty" (exact class) of the same normalised type.
    bool isEqual(const CmObject* other) const override;
    // Undefined first, then ascending by normalised type; 0 against anything not a speaker.
    int32 compare(const CmObject* other) const override;
    // Binary form: int32 type. A short read fails and leaves the type as it was.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new ASpeakerProperty(*this); }

    // "Speaker k" for a numbered speaker -k, else the table's full name, "???" without a row.
    void getName(String& out) const;
    // "Sk" for a numbered speaker -k; else the alternative short name when variant is 1 and the
    // row has one, else the short name; "???" without a row.
    void getShortName(String& out, int32 variant = 0) const;
    // The stored key of the speaker's row; null without one.
    const char8* getKey() const;
    // Takes the type of the row whose key matches (ignoring case); false and no change otherwise.
    bool setTypeFromKey(const char8* key);
    // Bit k-1 (modulo 64) for a numbered speaker -k; else the row's plug-in bit, 0 without a row.
    uint64 getPlugSpeakerMask() const;
    // The row's channel-mask bit; 0 without a row and for numbered speakers, which have no
    // position a Wave file could name.
    uint32 getChannelMaskBit() const;

    // 2 for Mono, 0 for Undefined, type-1 for a numbered speaker, type+1 otherwise.
    int32 getNextType() const;
    // Degrees from the speaker position table for the layout type; 90 without a row.
    float getAzimuth(int32 layoutType) const;
    // 90 for Top Middle, 45 for every type above it, 0 otherwise.
    float getElevation() const;
    bool isFrontSpeaker() const;
    bool isRearSpeaker() const;
    bool isSideSpeaker() const;

    // The first row whose key equals key ignoring case; null when none (or for a null key).
    static const SpeakerInfo* findSpeakerInfo(const char8* key);
    // The row with exactly this type (no normalisation); null when none.
    static const SpeakerInfo* getSpeakerInfo(int32 type);
    // The row at index in table order (Left, Right, Mono, Center, ..., Undefined); null outside.
    static const SpeakerInfo* getSpeakerInfoAt(int32 index);
    // The translated full name of the row with exactly this type; null when none.
    static const char16* getSpeakerName(int32 type);
    // The absolute value, with 0 (Mono) counted as 1 (Left).
    static int32 normalizeType(int32 type);
    // The one speaker of type Undefined made while static data is set up; it lives until the
    // program ends.
    static const ASpeakerProperty& getUndefinedSpeaker();

private:
    int32 type;
};

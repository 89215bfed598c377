// `PLUXSpeakerArrangement` and `PLUXSpeakerProperties`: a named list of up to 32 speakers, each
// described by its position (azimuth, elevation, radius) and names, as older mixer data keeps
// them. From the positions the list derives a speaker mask, a channel order and the flat export
// record that surround plug-ins take.
//
// Azimuths are degrees counter-clockwise with 0 at the right, 90 at the front centre, 180 at the
// left and 270 (or -90) at the rear centre. Stored azimuths below 1000 are normalised into
// (-90, 270]; larger ones stay, and one above 360 marks a low-frequency speaker. A value that is
// not finite never becomes a position: setters ignore it and loads keep the default and fail.
//
// The arrangement always holds 32 speaker objects; the first `getCount` are in use, and speaker
// i carries index i. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class PLUXSpeakerProperties : public CmObject {
public:
    CMOBJECT_CLASS(PLUXSpeakerProperties, CmObject)

    static constexpr float kDefaultAzimuth = 90.0f;
    static constexpr float kDefaultRadius = 1.0f;

    // Names empty, azimuth 90, elevation 0, radius 1, index -1.
    PLUXSpeakerProperties() = default;
    PLUXSpeakerProperties(const PLUXSpeakerProperties& other);
    PLUXSpeakerProperties& operator=(const PLUXSpeakerProperties&) = delete;

    CmObject* clone() const override { return new PLUXSpeakerProperties(*this); }
    // Names, short names, azimuth, elevation and radius equal (the index is not compared).
    bool isEqual(const CmObject* other) const override;
    // Binary form: name, short name (string records), azimuth, elevation, radius (float32). A
    // short read fails; a field that is not finite keeps its value and fails the load.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // Copies names and position (normalising the azimuth); the index stays.
    void assign(const PLUXSpeakerProperties& other);

    float getAzimuth(bool inRadians = false) const;
    // Radians are converted without normalising; degrees are stored and normalised below 1000.
    void setAzimuth(float value, bool inRadians = false);
    float getElevation(bool inRadians = false) const;
    void setElevation(float value, bool inRadians = false);
    float getRadius() const { return radius; }
    void setRadius(float value);
    const String& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    const String& getShortName() const { return shortName; }
    void setShortName(const ConstString& text) { shortName = text; }
    int32 getIndex() const { return index; }
    void setIndex(int32 value) { index = value; }

    // Degrees below 1000 into (-90, 270]; others as they are.
    static float normalizeAzimuth(float degrees);
    static float toRadians(float degrees);
    static float toDegrees(float radians);

private:
    String name;
    String shortName;
    float azimuth = kDefaultAzimuth;
    float elevation = 0.0f;
    float radius = kDefaultRadius;
    int32 index = -1;
};

class PLUXSpeakerArrangement : public CmObject {
public:
    CMOBJECT_CLASS(PLUXSpeakerArrangement, CmObject)

    static constexpr int32 kMaxSpeakers = 32;

    // Speaker class bits (the plug-in speaker-mask bits).
    enum SpeakerClass : int32 {
        kClassNone = 0,
        kClassLeft = 1,
        kClassRight = 2,
        kClassCenter = 4,
        kClassLfe = 8,
        kClassLeftSurround = 16,
        kClassRightSurround = 32,
        kClassLeftOfCenter = 64,
        kClassRightOfCenter = 128,
        kClassCenterSurround = 256,
        kClassSideLeft = 512,
        kClassSideRight = 1024,
    };

    // The flat export record: int32 type (-1), int32 count, then 112 bytes per used speaker.
    static constexpr int32 kFlatHeaderSize = 8;
    static constexpr int32 kFlatSpeakerSize = 112;
    static constexpr int32 kFlatNameSize = 64;
    static constexpr int32 kFlatRecordSize = kFlatHeaderSize + kMaxSpeakers * kFlatSpeakerSize;
    // Offsets within one speaker's 112 bytes.
    static constexpr int32 kFlatAzimuthOffset = 0;
    static constexpr int32 kFlatElevationOffset = 4;
    static constexpr int32 kFlatRadiusOffset = 8;
    static constexpr int32 kFlatNameOffset = 16;
    static constexpr int32 kFlatClassOffset = 84;

    // Two speakers: "Left" at azimuth 120 and "Right" at 60 (translated names), type 0, no name.
    PLUXSpeakerArrangement();
    PLUXSpeakerArrangement(const PLUXSpeakerArrangement& other);
    PLUXSpeakerArrangement& operator=(const PLUXSpeakerArrangement&) = delete;
    ~PLUXSpeakerArrangement() override;

    CmObject* clone() const override { return new PLUXSpeakerArrangement(*this); }
    // Another PLUXSpeakerArrangement with the same name, count and used speakers.
    bool isEqual(const CmObject* other) const override;
    // Binary form: name (string record), type, count (int32), then each used speaker's record.
    // A count above 32 keeps 32 speakers and reads and drops the records of the others; reading
    // stops at the first record that does not read. The count is then the speakers read whole.
    // A negative count, a cut record or a stream error fail.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // Name, type, count and the used speakers (azimuths normalised).
    void assign(const PLUXSpeakerArrangement& other);

    const String& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    int32 getType() const { return type; }
    void setType(int32 value) { type = value; }
    int32 getCount() const { return count; }
    // Clamped to 0..32.
    void setCount(int32 value);
    // The speaker at index, null outside 0..count-1; no reference added.
    PLUXSpeakerProperties* getSpeaker(int32 index) const;

    // The class bit of a speaker at azimuth (degrees), given the classes already taken.
    static int32 classify(float azimuth, int32 takenBits);
    // The union of the used speakers' classes, each classified with the bits taken before it.
    // With order (room for 32 entries), order lists speaker indices from the lowest class bit
    // upwards: the channel order.
    int32 getSpeakerMask(int32* order = nullptr) const;
    // Writes the flat record into record (capacity bytes), every byte of it that the record does
    // not fill set to 0; false (nothing written) when capacity is below 8 + 112 x count.
    bool exportFlat(void* record, int32 capacity) const;

private:
    String name;
    int32 type = 0;
    int32 count = 0;
    PLUXSpeakerProperties* speakers[kMaxSpeakers] = {};
};

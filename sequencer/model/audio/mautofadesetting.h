// `MAutoFadeSetting`, the settings of automatic fades: which fades the play-slice collector adds
// (`flags`: bit 0 fade-in, bit 1 fade-out, bit 2 crossfade of overlapping events; 0 is off), their
// length in seconds and the four curves they use. A bit has effect only when the curves it needs
// are present. The project root keeps one ("Auto Fade Settings"), an audio track may keep its
// own, and the program default is kept in the default pool (group "Auto Fade Settings", entry
// "Set"), seeded at start-up by `seedDefault` when the group is empty.
//
// Stored forms. Binary (class version 0): `flags` as 16 bits, `fadeLength` as a 64-bit float,
// then the fade-in, fade-out, crossfade-in and crossfade-out curves as archived objects (each
// read back only as an `MInterpolator`). Class version 1 is the earlier form of this program
// (int8 on, fade-in, fade-out and crossfade lengths as doubles) and is still read: on becomes
// all three bits, the fade-in length becomes `fadeLength`. Attribute form: "Flags" (read as
// 16 bits), "Fade Length", "FadeIn Curve", "FadeOut Curve", "Crossfade In Curve", "Crossfade Out
// Curve"; a null curve is not written and restoring always succeeds. Lengths read that are not
// numbers or below 0 count as 0. Registered as "MAutoFadeSetting". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MInterpolator;

class MAutoFadeSetting : public CmObject {
public:
    CMOBJECT_CLASS(MAutoFadeSetting, CmObject)

    // The program default's defaults group and entry, and the keys of the setting's attribute form.
    static constexpr const char8* kAutoFadeGroup = "Auto Fade Settings";
    static constexpr const char8* kEntry = "Set";
    static constexpr const char8* kAutoFadeFlagsKey = "Flags";
    static constexpr const char8* kLengthKey = "Fade Length";
    static constexpr const char8* kFadeInKey = "FadeIn Curve";
    static constexpr const char8* kFadeOutKey = "FadeOut Curve";
    static constexpr const char8* kCrossInKey = "Crossfade In Curve";
    static constexpr const char8* kCrossOutKey = "Crossfade Out Curve";

    enum Flags : int16 {
        kFadeIn = 0x1,
        kFadeOut = 0x2,
        kCrossfade = 0x4,
        kAllFades = kFadeIn | kFadeOut | kCrossfade,
    };

    // Off, a length of 10 ms, no curves.
    MAutoFadeSetting() = default;
    // Copies flags and length and clones each curve that is present.
    MAutoFadeSetting(const MAutoFadeSetting& other);
    MAutoFadeSetting& operator=(const MAutoFadeSetting&) = delete;
    ~MAutoFadeSetting() override;

    // The default pool's "Auto Fade Settings"/"Set" (null when missing or when there is no pool);
    // with clone, a clone with one reference for the caller, else the pool's own object.
    static MAutoFadeSetting* getDefault(bool clone);
    // getDefault (true).
    static MAutoFadeSetting* copyDefault() { return getDefault(true); }
    // Stores a setting with flags 0, length 0.01 and the linear curves of length 1 as "Set" when
    // the group exists and holds no attribute yet. Always true.
    static bool seedDefault();

    int16 flags = 0;
    double fadeLength = 0.01;

    bool isOn() const { return flags != 0; }
    MInterpolator* getFadeInCurve() const { return fadeInCurve; }
    MInterpolator* getFadeOutCurve() const { return fadeOutCurve; }
    MInterpolator* getCrossfadeInCurve() const { return crossfadeInCurve; }
    MInterpolator* getCrossfadeOutCurve() const { return crossfadeOutCurve; }
    // Each takes over the caller's reference (null removes the curve).
    void setFadeInCurve(MInterpolator* curve);
    void setFadeOutCurve(MInterpolator* curve);
    void setCrossfadeInCurve(MInterpolator* curve);
    void setCrossfadeOutCurve(MInterpolator* curve);

    // Same flags, exactly the same length and, curve by curve, both null or equal.
    bool isEqual(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new MAutoFadeSetting(*this); }

private:
    MInterpolator* fadeInCurve = nullptr;
    MInterpolator* fadeOutCurve = nullptr;
    MInterpolator* crossfadeInCurve = nullptr;
    MInterpolator* crossfadeOutCurve = nullptr;
};

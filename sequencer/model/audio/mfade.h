// The fades of audio events: `MFade` with its two directions `MFadeIn` and `MFadeOut`, the legacy
// crossfade record `MCrossFade` that older archives carry, and the preference defaults for new
// fades ("Fade In Settings" and "Fade Out Settings", keys "Default Curve" and "Default Length").
//
// A fade owns a gain curve (`MInterpolator`) whose x axis runs from 0 to the fade length in the
// owning event's time units and whose y axis is the gain from 0 to 1. Setting the length to 0
// keeps the object and sets the curve aside, so the shape comes back with the next length.
// `splice` is where two crossfaded events meet, as a fraction of the fade length measured from
// the event's outer edge; it does not change the curve.
//
// Stored forms. `MFade` binary (class version 3): the curve as an archived object, then the
// splice as a 64-bit float; older versions are read (0: a dropped "AudioFile" object; 1: a 64-bit
// integer and, when positive, a dropped path; 2: nothing more) and keep splice 0.5. Attribute
// form: "Curve" only (the splice is not stored there). A stored curve of another class than
// `MInterpolator` counts as missing. `MCrossFade` is only read (versions 0 to 2, binary and
// attribute forms) and converted by the audio event that brings it. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MAudioEvent;
class MInterpolator;

class MFade : public CmObject {
public:
    FOBJECT_TYPE(MFade, CmObject)

    // The keys of a fade's attribute form.
    static constexpr const char8* kCurveKey = "Curve";
    static constexpr const char8* kDefaultCurveKey = "Default Curve";
    static constexpr const char8* kDefaultLengthKey = "Default Length";

    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    MFade() = default;
    // Adopts curve (the caller hands over its reference); null gives no curve.
    explicit MFade(MInterpolator* curve);
    // Clones the curve and the stashed curve (each when present) and copies the splice.
    MFade(const MFade& other);
    MFade& operator=(const MFade&) = delete;
    ~MFade() override;

    // Sets the curve to a clone of the group's "Default Curve", or the built-in linear curve
    // of the fade's direction with length 1, then rescales it to [0, length] x [0, 1] and tells
    // its dependents. Answers what that notification answers.
    virtual int32 createDefaultCurve(double length);
    // Where the fade starts in the time of the event's clip.
    virtual double getClipStart(const MAudioEvent& event) const = 0;
    // The settings group of the fade's direction.
    virtual const char8* getSettingsGroup() const = 0;

    // The curve's largest x; 0 without curve.
    double getLength() const;
    // The same length does nothing; a positive length brings back a stashed curve or makes the
    // default one and rescales; 0 or less stashes the curve (the fade's length then reads 0).
    void setLength(double length);
    // Adopts the new curve (the caller's reference), rescaled to the old curve's ranges when both
    // exist; the old curve is released. Null removes the curve.
    void setCurve(MInterpolator* curve);
    MInterpolator* getCurve() const { return curve; }
    MInterpolator* getStashedCurve() const { return stashedCurve; }

    double getSplice() const { return splice; }
    void setSplice(double value) { splice = value; }

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    MInterpolator* curve = nullptr;
    MInterpolator* stashedCurve = nullptr;
    double splice = 0.5;
};

class MFadeIn : public MFade {
public:
    CMOBJECT_CLASS(MFadeIn, MFade)

    MFadeIn() = default;
    explicit MFadeIn(MInterpolator* curve) : MFade(curve) {}
    MFadeIn(const MFadeIn&) = default;
    CmObject* clone() const override { return new MFadeIn(*this); }

    // The event's offset.
    double getClipStart(const MAudioEvent& event) const override;
    const char8* getSettingsGroup() const override { return kSettingsGroup; }
    // The defaults group of the fade-in settings.
    static constexpr const char8* kSettingsGroup = "Fade In Settings";
};

class MFadeOut : public MFade {
public:
    CMOBJECT_CLASS(MFadeOut, MFade)

    MFadeOut() = default;
    explicit MFadeOut(MInterpolator* curve) : MFade(curve) {}
    MFadeOut(const MFadeOut&) = default;
    CmObject* clone() const override { return new MFadeOut(*this); }

    // The event's offset plus its length minus the fade length.
    double getClipStart(const MAudioEvent& event) const override;
    const char8* getSettingsGroup() const override { return kSettingsGroup; }
    // The defaults group of the fade-out settings.
    static constexpr const char8* kSettingsGroup = "Fade Out Settings";
};

// The crossfade record of older archives: the left event's fade-out curve, the right event's
// fade-in curve and the right event. Never written: the binary save writes nothing (success),
// the attribute store writes nothing and fails.
class MCrossFade : public CmObject {
public:
    CMOBJECT_CLASS(MCrossFade, CmObject)

    MCrossFade() = default;
    // Clones both curves and takes its own reference to the linked event.
    MCrossFade(const MCrossFade& other);
    MCrossFade& operator=(const MCrossFade&) = delete;
    ~MCrossFade() override;
    CmObject* clone() const override { return new MCrossFade(*this); }

    MInterpolator* getLeftCurve() const { return leftCurve; }
    MInterpolator* getRightCurve() const { return rightCurve; }
    MAudioEvent* getLinkedEvent() const { return linkedEvent; }
    // Hand the curve over to the caller (with its reference); the record keeps none.
    MInterpolator* takeLeftCurve();
    MInterpolator* takeRightCurve();

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    MInterpolator* leftCurve = nullptr;
    MInterpolator* rightCurve = nullptr;
    MAudioEvent* linkedEvent = nullptr;
};

// The built-in straight curves with their range bounds: fade-in (0, 0)-(L, 1), fade-out
// (0, 1)-(L, 0). One reference for the caller.
MInterpolator* makeLinearFadeInCurve(double length);
MInterpolator* makeLinearFadeOutCurve(double length);
// A clone of the group's "Default Curve", else the built-in curve with length 1.
MInterpolator* getDefaultFadeInCurve();
MInterpolator* getDefaultFadeOutCurve();
// The group's "Default Length", 0 when missing.
double getDefaultFadeInLength();
double getDefaultFadeOutLength();

// `MAutoFadeSetting`, a project's default fades in its least form: whether automatic fades are on
// and their lengths in seconds. The root keeps one ("Auto Fade Settings"); the program default is a
// setting kept in the default pool (group "Auto Fade Settings", entry "Set"), which new and
// restored projects without their own setting copy. Attribute form: "Enabled" (0/1), "Fade In",
// "Fade Out" and "Crossfade" (seconds); binary form (class version 1): int8 enabled, then the
// three lengths as doubles. Lengths read from files that are not numbers or below 0 count as 0.
// Registered as "MAutoFadeSetting". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MAutoFadeSetting : public CmObject {
public:
    CMOBJECT_CLASS(MAutoFadeSetting, CmObject)

    // Off, with lengths of 10 ms.
    MAutoFadeSetting() = default;
    MAutoFadeSetting(const MAutoFadeSetting&) = default;
    MAutoFadeSetting& operator=(const MAutoFadeSetting&) = delete;

    // A copy of the default pool's setting with one reference; null when the pool holds none.
    static MAutoFadeSetting* copyDefault();

    bool enabled = false;
    double fadeIn = 0.01;
    double fadeOut = 0.01;
    double crossfade = 0.01;

    bool isEqual(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new MAutoFadeSetting(*this); }
};

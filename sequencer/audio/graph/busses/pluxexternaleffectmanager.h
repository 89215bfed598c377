// `PluxExternalEffectManager`: an empty device (no ports) that keeps the class name of the
// external-effect feature registered and reads the external-effect block of older mixer
// settings files, which the mixer settings reader hands to it.
//
// The stored block is untrusted: a count that is not below 1 fails the read, and a sub-chunk is
// skipped only as far as the stream holds it.
//
// Threads: main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

class CmArchive;

class PluxExternalEffectManager : public PDevice {
public:
    CMOBJECT_CLASS(PluxExternalEffectManager, PDevice)

    PluxExternalEffectManager() = default;
    PluxExternalEffectManager(const PluxExternalEffectManager& other) = default;

    CmObject* clone() const override { return new PluxExternalEffectManager(*this); }

    // The device has no ports: opening, closing and the restart (close, open, reset) do the
    // device's behaviour and report success, as `PDevice` does.

    // The block of format versions 0x60000004 and 0x60000005 (and 0x60000003 when the section
    // still has data left): an int32 count, which must be below 1. False on a short read.
    bool readLegacyState(CmArchive& archive);
    // The block of format versions above 0x60000005: an int32, then a sub-chunk (an int32 length
    // and that many bytes), which is skipped. False when the sub-chunk is not there whole.
    bool skipState(CmArchive& archive);

    // The one-time procedure "PluxExternalEffectManager" (level 54): nothing to do; true.
    static bool startUp();
};

// `PluxDeck`, the audio device "PLUX Multitrack": the hardware side the mixer engine asks about
// the rate it runs at, the disks and recording.
//
// This is the device's reading side only. The rate and pull factor are those of the driver the
// process graph runs on (ienginesides.h), so they are 44100 and 1 without a driver. Until the
// preloader and the recorder exist the disks carry no load, never overload, and nothing records.
//
// The first deck made is the process's deck (`instance`) until it goes. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class PluxDeck : public CmObject {
public:
    CMOBJECT_CLASS(PluxDeck, CmObject)

    PluxDeck();
    PluxDeck(const PluxDeck&) = delete;
    PluxDeck& operator=(const PluxDeck&) = delete;
    ~PluxDeck() override;

    // The process's deck, or null when none exists.
    static PluxDeck* instance();

    double getSampleRate() const;
    double getPullFactor() const;
    // Rate times pull factor: the rate the audio channels work with.
    double getEffectiveSampleRate() const;

    // 0..1, the share of the preloader's time spent on the disks.
    float getDiskLoad() const { return 0.f; }
    bool isDiskOverloaded() const { return false; }
    // True while any audio channel records.
    bool isRecordingInProgress() const { return false; }
};

// Constant maps that can be stored: a tempo map and a signature map registered by class name,
// with attribute and binary forms, so that musical times survive archives in tests. Each counts
// the conversions it is asked for.
#pragma once

#include "sequencer/model/time/tempo/tconstantmaps.h"

// Conversions go to the base class unchanged; the override only adds the count, so results are
// those of a plain constant tempo.
class StoredTempoMap : public TSingleTempoTrack {
public:
    CMOBJECT_CLASS(StoredTempoMap, TSingleTempoTrack)

    explicit StoredTempoMap(float tempo = 120.0f) : TSingleTempoTrack(tempo) {}
    // Copies the base part alone, so calls starts at 0 in a copy or clone however often the source
    // was asked.
    StoredTempoMap(const StoredTempoMap& other) : TSingleTempoTrack(other) {}
    CmObject* clone() const override { return new StoredTempoMap(*this); }

    // Both directions share one counter: a conversion there and back adds 2.
    double timeToPosition(double seconds) override {
        calls++;
        return TSingleTempoTrack::timeToPosition(seconds);
    }
    double positionToTime(double position) override {
        calls++;
        return TSingleTempoTrack::positionToTime(position);
    }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // Lets a test compare the tempo after a restore without adding to calls.
    float getTempo() const { return tempo; }
    int32 calls = 0;
};

// Works like the tempo map, for bars and beats: the base class answers and the override counts.
class StoredSignatureMap : public TSimpleSignatureTrack {
public:
    CMOBJECT_CLASS(StoredSignatureMap, TSimpleSignatureTrack)

    StoredSignatureMap(int32 numerator = 4, int32 denominator = 4)
        : TSimpleSignatureTrack(numerator, denominator) {}
    // As in the tempo map, a copy begins with its own count of 0.
    StoredSignatureMap(const StoredSignatureMap& other) : TSimpleSignatureTrack(other) {}
    CmObject* clone() const override { return new StoredSignatureMap(*this); }

    // Counted before the base class is asked, so a request that returns false counts too.
    bool getBarInfo(double position, TBarInfo& out) override {
        calls++;
        return TSimpleSignatureTrack::getBarInfo(position, out);
    }
    double getBarPosition(int64 bar, int32 beat, double ticks) override {
        calls++;
        return TSimpleSignatureTrack::getBarPosition(bar, beat, ticks);
    }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    int32 calls = 0;
};

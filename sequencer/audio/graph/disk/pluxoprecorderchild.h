// `PluxOpRecorderChild`: a sub-bus of a recorder for a subset of its speakers (for instance a
// stereo pair inside an eight-channel input bus). It owns no ring and mixes nothing: it shares the
// parent recorder's channel buffers and reads through the parent's ring with a channel map, its
// channels in ascending parent-channel order. Its parent (the node parent) is the recorder.
//
// Made by `PluxOpRecorder::createChildBus` (or by the recorder's restore); the recorder holds its
// reference. Threads as for the recorder: set-up on the main thread, the reading operations on
// the disk thread; its process does nothing.
#pragma once

#include "sequencer/audio/graph/disk/pluxoprecorder.h"

class PluxOpRecorderChild : public PluxOpRecorder {
public:
    CMOBJECT_CLASS(PluxOpRecorderChild, PluxOpRecorder)

    explicit PluxOpRecorderChild(const String& name = String(), int32 busType = kChannelRecorderBus);
    PluxOpRecorderChild(const PluxOpRecorderChild& other) = default;

    CmObject* clone() const override { return new PluxOpRecorderChild(*this); }

    // Does nothing; the parent writes the ring. True.
    bool process() override;
    // shareBuffers.
    bool connectBuffers() override;

    // Forwarded to the parent recorder; false without one.
    bool getRecordedRange(int64& first, int32& count) override;
    // The parent's read with one map entry per speaker of this bus (its index in the parent's
    // output arrangement), sorted ascending without repeats; false without a parent recorder.
    bool readRecorded(int64 position, int32 frames, float* destination) override;
    bool getClockOffset(int64& offset) override;
    // Forwarded to the parent recorder (nothing, or false, without one): the takes read its ring.
    void addTakeReader(ITakeReader* reader) override;
    void removeTakeReader(ITakeReader* reader) override;
    bool getRecordedGap(int64& gapStart, int64& gapEnd) override;
    // Nothing: a child owns no ring.
    void allocateRing() override;

    // Each speaker of this bus that the parent has takes the parent's output buffer and output
    // flag of that speaker (main thread, in the connect pass).
    void shareBuffers();

private:
    // The parent when it is a recorder, else null.
    PluxOpRecorder* getParentRecorder() const;
};

// `TCycleTransformer`, the inner transformer that folds eternal time into project time by the
// transport's cycle: between the left and right locators playback jumps back to the left one
// at the right one (cycle), or, with the right locator before the left one, jumps forward over
// the gap between them (skip).
//
// The fold (mode, locators, play start and offset as the last update read them) is one
// immutable record, published whole by `update` and read by `toProject` and `split` without a
// lock or an allocation from any thread; a replaced record is released only after every reader
// has left it (`FReclaimer`). Updates are serialised by the transformer's own writers' lock; the
// process-wide transformer also holds its own around them. Reference counted; the process-wide
// transformer and the transport hold it.
#pragma once

#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/base/threads/frwlock.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/ttime.h"

#include <atomic>

class TCycleTransformer : public CmObject, public ITimeTransformer {
public:
    FOBJECT_TYPE(TCycleTransformer, CmObject)

    enum Mode : int32 { kNoFolding = 0, kCycle = 1, kSkip = 2 };

    // What an update reads of the transport.
    struct Input {
        TTime left;
        TTime right;
        // Seconds.
        double eternal = 0.0;
        double position = 0.0;
        bool cycleEnabled = false;
        int32 transportMode = 0;
    };

    // No folding, times 0 seconds, counter 0.
    TCycleTransformer();
    // Copies the fold and the counter; the lock is its own.
    TCycleTransformer(const TCycleTransformer& other);
    TCycleTransformer& operator=(const TCycleTransformer&) = delete;
    ~TCycleTransformer() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new TCycleTransformer(*this); }

    // Reads the process-wide transport (nothing without one) and applies it as `updateFrom`.
    // The caller holds the transport's lock.
    void update(bool flag) override;
    int32 getChangeCount() override { return changeCount.load(std::memory_order_acquire); }
    bool split(double start, double end, const TTimeDomain& domain, TTimePieceList& pieces) override;
    double toProject(double eternal, const TTimeDomain& domain) override;
    void notifyLocate(const TTime&) override {}
    void notifyStep() override {}
    double getTimeOffset(const TTimeDomain&) override { return 0.0; }
    double getEndLimit(const TTimeDomain&) override { return -1.0; }
    void notifyPosition(const TTime&) override {}
    void notifyOther(int32, double, void*) override {}
    bool isBusy() override { return false; }

    // Works out the fold from input and publishes it; raises the counter when the range
    // changed while folding or the mode changed. flag: the transformer is being installed,
    // which with an active disk recorder and a machine-driven transport asks the cycle end to
    // lie beyond the recorder's preload.
    void updateFrom(const Input& input, bool flag);

    // The current mode (non-zero: the range is in force). Any thread.
    int32 getMode() const;
    bool isFolding() const { return getMode() != kNoFolding; }

private:
    struct Fold {
        int32 mode = kNoFolding;
        TTime left;
        TTime right;
        // Seconds.
        double playStart = 0.0;
        double offset = 0.0;
    };

    FRwLock lock{"CycleTransformerLock"};
    FPublished<Fold> fold;
    std::atomic<int32> changeCount{0};
};

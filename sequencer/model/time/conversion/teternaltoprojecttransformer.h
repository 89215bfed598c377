// `TEternalToProjectTransformer`, the one process-wide entry point that turns the transport's
// eternal time into project time for the transport, the audio engine and the timecode code. It
// forwards to a current inner transformer (the cycle transformer the transport installs) and,
// without one or while the transport follows an external source (`External` mode), uses a
// plain offset: project = eternal − offset.
//
// Readers (`toProject`, `split`, `getChangeCount`, `hasChanged`, the forwarders) take no lock
// and allocate nothing, so the audio and timer threads call them: the current inner
// transformer is an atomic pointer read inside an `FReadSection`, and one it replaces is
// released only after every reader has left it. Writers (`setTransformer`,
// `setDefaultTransformer`, `update`) hold "EtTransformerLock"; `setTransformer` takes the
// transport's lock before it. The global instance lives for the whole process.
#pragma once

#include "sequencer/base/threads/frwlock.h"
#include "sequencer/model/time/conversion/itimetransformer.h"

#include <atomic>

class TCycleTransformer;

class TEternalToProjectTransformer : public CmObject {
public:
    FOBJECT_TYPE(TEternalToProjectTransformer, CmObject)

    // The process-wide instance; made before the program's threads start.
    static TEternalToProjectTransformer* getGlobal();

    // No inner transformer, offset 0.
    TEternalToProjectTransformer();
    // Holds its own references to the two inner transformers and copies the offset.
    TEternalToProjectTransformer(const TEternalToProjectTransformer& other);
    TEternalToProjectTransformer& operator=(const TEternalToProjectTransformer&) = delete;
    ~TEternalToProjectTransformer() override;

    CmObject* clone() const override { return new TEternalToProjectTransformer(*this); }

    // Makes inner (or, for null, the default one) current, updates it with a jump, sets the
    // offset from the transport, and tells the dependents when inner was given. The previous
    // one is released once readers have left it.
    void setTransformer(ITimeTransformer* inner);
    // Replaces the default inner transformer; the current one stays.
    void setDefaultTransformer(ITimeTransformer* inner);
    // The current inner transformer when it is a `TCycleTransformer`, else null; no reference
    // added. Valid while the caller holds the transport's lock (which replacing needs) or until
    // its read section ends.
    TCycleTransformer* getCycleTransformer() const;
    // The current inner transformer, or null; no reference added. Valid as above.
    ITimeTransformer* getTransformer() const { return current.load(std::memory_order_seq_cst); }

    // Updates the current inner transformer with flag (a jump); without one the offset becomes
    // the transport's eternal time minus its position.
    void update(bool flag);

    // The project time of eternal, both in domain's units.
    double toProject(double eternal, const TTimeDomain& domain) const;
    // Appends the project pieces of the eternal span [start, end). False, adding nothing, for a
    // span that is reversed or shorter than one sample (samples) or 5e-6 seconds.
    bool split(double start, double end, const TTimeDomain& domain, TTimePieceList& pieces) const;
    // The inner transformer's counter; -1 without one.
    int32 getChangeCount() const;
    // True, storing the counter in last, when it differs from last.
    bool hasChanged(int32& last) const;

    // Forwarders; without an inner transformer: 0, -1, false, nothing.
    double getTimeOffset(const TTimeDomain& domain) const;
    double getEndLimit(const TTimeDomain& domain) const;
    bool isBusy() const;
    void notifyLocate(const TTime& time);
    void notifyStep();
    void notifyPosition(const TTime& time);
    void notifyOther(int32 what, double value, void* data);
    // Taken here and ignored: the cycle transformer ignores every notification.
    void notifyJump() {}

    // The fixed offset in seconds (eternal minus project time without an inner transformer).
    double getOffset() const { return offsetSeconds.load(std::memory_order_acquire); }
    void setOffset(double seconds) { offsetSeconds.store(seconds, std::memory_order_release); }

private:
    // Makes inner current and retires the one it replaces; writers' lock held.
    void replaceCurrent(ITimeTransformer* inner);
    // The current inner transformer unless the transport follows an external source.
    ITimeTransformer* activeInner() const;
    void takeOffsetFromTransport();

    std::atomic<ITimeTransformer*> current{nullptr};
    ITimeTransformer* defaultTransformer = nullptr;
    std::atomic<double> offsetSeconds{0.0};
    mutable FRwLock lock{"EtTransformerLock"};
};

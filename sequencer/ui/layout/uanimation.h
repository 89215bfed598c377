// `UAnimation`: the base of every time-driven animation that works on a target object (usually a
// view). `start` lets `prepare` refuse, then adds the animation's task interface to the shared
// animation timer (uanimationtimer.h) with the animation's interval; each due tick calls `step`
// with the milliseconds since the first tick. When `step` answers false the target gets
// "AnimationDone" (object attribute "Animation", this animation) and the dependents are told of the
// change; the timer drops the entry. Subclasses give the per-tick change and, when they draw
// themselves, the drawing.
//
// The flags hold the repeat field (bits 0 to 3), the direction field (bits 4 to 7) and the stopped
// bit; the skin's "animation-mode" words set them. The target is not referenced: its owner stops
// the animation before the target goes. Main thread.
#pragma once

#include "sequencer/ui/script/ianimation.h"

class UDrawDevice;
class URect;

class UAnimation : public CmObject {
public:
    FOBJECT_TYPE(UAnimation, CmObject)

    // The message a target gets when its animation ends, and the attribute naming the animation.
    static constexpr const char8* kAnimationDoneMessage = "AnimationDone";
    static constexpr const char8* kAnimationAttribute = "Animation";

    enum Flags : uint16 {
        kOnce = 0,
        kRepeat = 0x1,
        kRepeatMask = 0x0F,
        kForward = 0x10,
        kBackward = 0x20,
        kBackAndForth = 0x30,
        kInterrupt = 0x40,
        kDirectionMask = 0xF0,
        kDoneDrawDisable = 0x100,
        kDoneDrawNothing = 0x200,
        kStopped = 0x1000,
    };

    // Stopped.
    explicit UAnimation(CmObject* target = nullptr, int32 intervalMs = 0);
    UAnimation(const UAnimation& other);
    UAnimation& operator=(const UAnimation&) = delete;
    ~UAnimation() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UAnimation(*this); }

    // Draws the animation at the rectangle; the base draws nothing and answers false.
    virtual bool draw(UDrawDevice& port, const URect& rect);
    // Set-up before a start; false refuses it.
    virtual bool prepare() { return true; }
    // One due tick; true goes on. The base ends at once.
    virtual bool step(int32 /*elapsedMs*/) { return false; }

    // Only while stopped: `prepare`, then the timer entry; the stopped bit clears once both agreed.
    void start();
    // Sets the stopped bit and removes the animation's timer entries.
    void stop();
    // Sets the stopped bit only (for owners that remove the entry themselves, or to let a cycle end).
    void markStopped() { flags |= kStopped; }
    bool isStopped() const { return (flags & kStopped) != 0; }

    // The fields keep only their own bits of the argument and leave the others alone.
    void setRepeatField(uint16 value) { flags = uint16((flags & ~kRepeatMask) | (value & kRepeatMask)); }
    uint16 getRepeatField() const { return flags & kRepeatMask; }
    void setDirectionField(uint16 value) {
        flags = uint16((flags & ~kDirectionMask) | (value & kDirectionMask));
    }
    uint16 getDirectionField() const { return flags & kDirectionMask; }
    uint16 getFlags() const { return flags; }

    CmObject* getTarget() const { return target; }
    int32 getInterval() const { return interval; }

    // The task of the animation timer: `step`, and at the end "AnimationDone" and a change.
    bool onTimer(int32 elapsedMs);

protected:
    // Invalidates a target view; with updateNow its window draws at once.
    void invalidateTarget(bool updateNow);

    uint16 flags = kStopped;
    int32 interval;
    CmObject* target;

private:
    class TaskPart final : public IAnimationTask {
    public:
        explicit TaskPart(UAnimation* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool onTimer(int32 elapsedMs) override { return owner->onTimer(elapsedMs); }

    private:
        UAnimation* owner;
    };

    TaskPart taskPart{this};
};

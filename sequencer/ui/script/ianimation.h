// The interfaces of the shared animation timer (uanimationtimer.h): a task it steps, the finisher
// that jumps a task to its end state, the target a value animation delivers to and the curve that
// turns elapsed time into a value. Each is found by querying an object with its id. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IAnimationTask : public FUnknown {
public:
    // {F2EBCDFD-DC3A-4474-8E5B-D7B7D598FD1C}
    static constexpr TUID iid = makeTUID(0xF2EBCDFD, 0xDC3A4474, 0x8E5BD7B7, 0xD598FD1C);

    // One due tick, elapsedMs after the task's first tick; true keeps the task running.
    virtual bool onTimer(int32 elapsedMs) = 0;

protected:
    ~IAnimationTask() = default;
};

class IAnimationFinisher : public FUnknown {
public:
    // {36A59D9F-1031-4008-8F41-1B03D810B44B}
    static constexpr TUID iid = makeTUID(0x36A59D9F, 0x10314008, 0x8F411B03, 0xD810B44B);

    // Jumps to the end state; true when done.
    virtual bool finish() = 0;

protected:
    ~IAnimationFinisher() = default;
};

class IAnimationTarget : public FUnknown {
public:
    // {2A169CC5-C7F4-48F8-9E8D-392A5C968555}
    static constexpr TUID iid = makeTUID(0x2A169CC5, 0xC7F448F8, 0x9E8D392A, 0x5C968555);

    // False ends the animation.
    virtual bool setAnimatedValue(int32 parameter, double value) = 0;

protected:
    ~IAnimationTarget() = default;
};

class IValueTranslator : public FUnknown {
public:
    // {1AAEC320-E10D-4DAE-A0B6-E0004931B5E8}
    static constexpr TUID iid = makeTUID(0x1AAEC320, 0xE10D4DAE, 0xA0B6E000, 0x4931B5E8);

    enum Result : int32 { kInvalid = 0, kRunning = 1, kFinished = 2 };

    // The value at elapsedMs after the first tick, and whether the curve runs on.
    virtual int32 translate(int32 elapsedMs, double& value) = 0;

protected:
    ~IValueTranslator() = default;
};

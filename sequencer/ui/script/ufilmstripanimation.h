// `UFilmStripAnimation`: runs the frames of a film strip in a view, one frame per interval of the
// strip, and draws the frame reached. Its mode word holds the repeat field (bits 0 to 3: not 0
// repeats the cycles until stopped) and the direction field (bits 4 to 7: 0x10 forward, 0x20
// backward, 0x30 back and forth). A run that does not repeat ends after one cycle and sends
// "AnimationDone" to the view.
//
// Holds a reference on the film strip; the view is not referenced: its owner stops or destroys
// the animation before the view goes. Main thread; the frames advance on a `UTimer`.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FMessage;
class UDrawDevice;
class UFilmStrip;
class URect;
class UTimer;
class UView;

class UFilmStripAnimation : public CmObject {
public:
    CMOBJECT_CLASS(UFilmStripAnimation, CmObject)

    // The message the view gets when a run that does not repeat has ended.
    static constexpr const char8* kAnimationDoneMessage = "AnimationDone";

    enum Mode : int32 {
        kRepeatMask = 0x0F,
        kForward = 0x10,
        kBackward = 0x20,
        kBackAndForth = 0x30,
        kDirectionMask = 0xF0,
    };

    UFilmStripAnimation() = default;
    // Starts at the film strip's current frame, going forward, not repeating.
    UFilmStripAnimation(UView* view, UFilmStrip* filmStrip);
    // The strip and the modes, stopped, for another view.
    UFilmStripAnimation(const UFilmStripAnimation& other, UView* view);
    UFilmStripAnimation(const UFilmStripAnimation& other) : UFilmStripAnimation(other, other.view) {}
    UFilmStripAnimation& operator=(const UFilmStripAnimation&) = delete;
    ~UFilmStripAnimation() override;

    CmObject* clone() const override { return new UFilmStripAnimation(*this); }
    // "Timer": the next frame.
    int32 handleMessage(FMessage* message) override;

    // From the first frame of the direction (the last going backward only); nothing while
    // running. False without a film strip.
    bool start();
    void stop();
    // Lets the running cycle be the last: the run ends (as a run that does not repeat does) when
    // the cycle it is in ends. A new start clears it.
    void markStopped() { stopAtCycleEnd = true; }
    // The repeat field from the low four bits.
    void setPlayMode(int32 mode);
    // The direction field from bits 4 to 7.
    void setAnimationMode(int32 mode);
    // Draws the frame reached unscaled at the size rect's top-left; false when the frame lies
    // outside the strip or there is no strip.
    bool draw(UDrawDevice& port, const URect& update, const URect& size);
    // One frame on: the timer's tick. False when the run ended (it is stopped then).
    bool step();

    bool isRunning() const { return timer != nullptr; }
    int32 getFrame() const { return frame; }
    int32 getMode() const { return mode; }
    UFilmStrip* getFilmStrip() const { return filmStrip; }
    UView* getView() const { return view; }

private:
    void finish();

    UView* view = nullptr;
    UFilmStrip* filmStrip = nullptr;
    UTimer* timer = nullptr;
    int32 mode = kForward;
    int32 frame = 0;
    bool backward = false;
    bool stopAtCycleEnd = false;
};

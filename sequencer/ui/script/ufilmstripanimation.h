// `UFilmStripAnimation`: runs the frames of a film strip in a view on the shared animation timer,
// one frame per interval of the strip, and draws the frame reached. The repeat field (not 0
// repeats the cycles until stopped) and the direction field (0x10 forward, 0x20 backward, 0x30
// back and forth) come from the skin's mode words. A run that does not repeat ends after one
// cycle and sends "AnimationDone" to the view; `markStopped` lets the running cycle be the last
// and, with "interrupt", ends the run at its next step.
//
// Holds a reference on the film strip; the view is not referenced: its owner stops or destroys
// the animation before the view goes. Main thread.
#pragma once

#include "sequencer/ui/layout/uanimation.h"

class UFilmStrip;
class UView;

class UFilmStripAnimation : public UAnimation {
public:
    CMOBJECT_CLASS(UFilmStripAnimation, UAnimation)

    // The interval without a film strip.
    static constexpr int32 kDefaultInterval = 1000;

    UFilmStripAnimation() : UFilmStripAnimation(nullptr, nullptr) {}
    // At the film strip's current frame, going forward, not repeating, stopped.
    UFilmStripAnimation(UView* view, UFilmStrip* filmStrip);
    // The strip and the modes, stopped, for another view.
    UFilmStripAnimation(const UFilmStripAnimation& other, UView* view);
    UFilmStripAnimation(const UFilmStripAnimation& other) : UFilmStripAnimation(other, other.getView()) {}
    UFilmStripAnimation& operator=(const UFilmStripAnimation&) = delete;
    ~UFilmStripAnimation() override;

    CmObject* clone() const override { return new UFilmStripAnimation(*this); }

    // From the first frame of the direction (the last going backward only); false without a film
    // strip, which has no frames to run.
    bool prepare() override;
    bool step(int32 elapsedMs) override;
    // Draws the frame reached unscaled at the rectangle's top-left; false when the frame lies
    // outside the strip (the plain bitmap is drawn then).
    bool draw(UDrawDevice& port, const URect& rect) override;
    // The form of the animated image: the size rect places the frame.
    bool draw(UDrawDevice& port, const URect& /*update*/, const URect& size) { return draw(port, size); }

    // The repeat field from the low four bits.
    void setPlayMode(int32 mode) { setRepeatField(static_cast<uint16>(mode)); }
    // The direction field from bits 4 to 7.
    void setAnimationMode(int32 mode) { setDirectionField(static_cast<uint16>(mode)); }
    // The repeat and direction fields.
    int32 getMode() const { return getFlags() & (kRepeatMask | kDirectionMask); }

    // The timer steps it (started and not ended).
    bool isRunning() const;
    // The frame the next step shows (outside the strip when a turn is due).
    int32 getFrame() const { return frame; }
    // The frame the last step showed.
    int32 getShownFrame() const { return shownFrame; }
    UFilmStrip* getFilmStrip() const { return filmStrip; }
    UView* getView() const;

private:
    UFilmStrip* filmStrip = nullptr;
    int32 frame = 0;
    int32 shownFrame = -1;
    bool backward = false;
};

// `UFilmStrip`: one image holding several frames of equal size, stacked top to bottom or laid
// side by side, shown as a bitmap the size of one frame. Knobs, switches, meters, displays and
// frame animations pick a frame by index or by a value from 0 to 1 and draw it with the frame
// operations; the generic bitmap operations (drawing into it, copying out, keying) work on the
// frame chosen at construction. The plain draw finds no image of its own: it draws nothing and
// answers false, except in the disabled modes (5 and 8), which copy the current frame.
//
// Holds a reference on the strip bitmap, which it shares with the skin resource it came from.
// Reference counted; main thread.
#pragma once

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/win/plugview/utransform2d.h"

class UFilmStrip : public UBitmap {
public:
    CMOBJECT_CLASS(UFilmStrip, UBitmap)

    enum FrameAlign : int32 { kVertical = 0, kHorizontal = 1 };

    // frameCount 0 is taken as 1; frameAlign 1 lays frames side by side, 0 stacks them; interval
    // (milliseconds between frames) is kept for animations. Selects defaultFrame.
    UFilmStrip(UBitmap* strip = nullptr, int32 frameCount = 1, int32 frameAlign = kVertical,
               int32 interval = 100, int32 defaultFrame = 0);
    // The same strip (a reference of its own), frames, current frame, interval and transform.
    UFilmStrip(const UFilmStrip& other);
    ~UFilmStrip() override;
    CmObject* clone() const override { return new UFilmStrip(*this); }

    // Makes index the frame the bitmap operations address.
    void setFrame(int32 index);
    // The frame's part of the strip; an index outside the frames gives a rect outside the strip.
    URect getFrameRect(int32 index) const;
    // truncate((frameCount - 1) * value + 0.5), value clamped to 0 ... 1 (not a number: 0).
    int32 getFrameIndex(float value) const;
    // Draws frame index with its top-left at at, unscaled.
    void drawFrame(UDrawDevice* device, const UPoint& at, int32 index, int16 mode);
    void drawFrameForValue(UDrawDevice* device, const UPoint& at, float value, int16 mode);
    // The value's frame scaled into (at, at + size).
    void drawFrameForValue(UDrawDevice* device, const UPoint& at, const UPoint& size, float value,
                           int16 mode);
    // The alpha (0 ... 255) of frame index's pixel at at (frame coordinates); 0 outside the
    // frame and without an image.
    int32 getPixelAlpha(int32 index, const UPoint& at) const;
    // The first truncate(frameCount * value) frames as one part of the strip, from (0, 0); value
    // clamped to 0 ... 1 (not a number: 0).
    URect getPartRect(float value) const;
    // That part drawn unscaled at at, plainly.
    void drawPart(UDrawDevice* device, const UPoint& at, float value);

    int32 getWidth() const override;
    int32 getHeight() const override;
    UBitmap* resolveBitmap() override { return strip; }
    UBitmap* getDelegate() override { return this; }
    // Keys the whole strip.
    void setTransparentColor(const UColor& colour) override;
    // dst lies in the current frame: it is moved there before the strip draws.
    bool drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) override;
    // rect lies in the current frame.
    UBitmap* copyRect(const URect& rect) const override;
    // A new film strip whose frames are this one's scaled to size each, whatever the current
    // frame; null without strip.
    UBitmap* createScaled(const int32 size[2], int32 quality) override;

    UBitmap* getStrip() const { return strip; }
    int32 getFrameCount() const { return frameCount; }
    int32 getFrameAlign() const { return frameAlign; }
    int32 getCurrentFrame() const { return currentFrame; }
    int32 getInterval() const { return interval; }
    const UTransform2D& getFrameTransform() const { return frameTransform; }

private:
    int32 stripWidth() const;
    int32 stripHeight() const;
    // rect moved (and scaled) into the current frame.
    URect toStrip(const URect& rect) const;

    UBitmap* strip;
    int32 frameCount;
    int32 frameAlign;
    int32 currentFrame = 0;
    int32 interval;
    UTransform2D frameTransform;
};

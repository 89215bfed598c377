/*
 * Turns frame numbers and control values into rectangles of the strip and draws from there. The
 * frame and part drawing methods work from their arguments and ignore the current frame, while
 * copyRect and drawFrom go through frameTransform, which setFrame rebuilds. The size of a frame is
 * worked out from the strip at each call, not stored. A film strip holds one reference on its
 * strip from construction to destruction.
 */
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

#include <algorithm>

CMOBJECT_REGISTER(UFilmStrip, UBitmap, 0)

namespace {

// value clamped to 0 ... 1; a value that is not a number (a control or plug-in can send one)
// is 0, which no clamp would catch and no integer could hold.
float unitValue(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

} // namespace

// The frame count is kept at 1 or more because the size methods and setFrame divide by it.
UFilmStrip::UFilmStrip(UBitmap* stripBitmap, int32 frames, int32 align, int32 frameInterval,
                       int32 defaultFrame)
    : strip(stripBitmap), frameCount(frames < 1 ? 1 : frames), frameAlign(align), interval(frameInterval) {
    if (strip) strip->addRef();
    // Comes last, as setFrame reads the strip's size, the frame count and the alignment.
    setFrame(defaultFrame);
}

UFilmStrip::UFilmStrip(const UFilmStrip& other)
    : UBitmap(), strip(other.strip), frameCount(other.frameCount), frameAlign(other.frameAlign),
      currentFrame(other.currentFrame), interval(other.interval), frameTransform(other.frameTransform) {
    // The base is built by its default constructor, so its alpha has to be carried over by hand.
    alpha = other.alpha;
    if (strip) strip->addRef();
}

UFilmStrip::~UFilmStrip() {
    if (strip) strip->release();
}

int32 UFilmStrip::stripWidth() const {
    return strip ? strip->getWidth() : 0;
}

int32 UFilmStrip::stripHeight() const {
    return strip ? strip->getHeight() : 0;
}

int32 UFilmStrip::getWidth() const {
    // Whole pixels only: a strip 100 wide with 3 frames gives frames of 33, and the last column
    // belongs to none of them.
    return frameAlign == kHorizontal ? stripWidth() / frameCount : stripWidth();
}

int32 UFilmStrip::getHeight() const {
    return frameAlign == kHorizontal ? stripHeight() : stripHeight() / frameCount;
}

void UFilmStrip::setFrame(int32 index) {
    currentFrame = index;
    // Reset first, so the offset counts from the strip's origin and not from the frame chosen
    // before. In a strip 100 high with 5 stacked frames, index 3 moves rectangles down by 60.
    frameTransform.reset();
    if (frameAlign == kHorizontal)
        frameTransform.translate(FPoint(stripWidth() / frameCount * index, 0));
    else
        frameTransform.translate(FPoint(0, stripHeight() / frameCount * index));
}

URect UFilmStrip::getFrameRect(int32 index) const {
    if (frameAlign == kHorizontal) {
        const int32 w = getWidth();
        return URect(FRect(index * w, 0, (index + 1) * w, stripHeight()));
    }
    const int32 h = getHeight();
    return URect(FRect(0, index * h, stripWidth(), (index + 1) * h));
}

int32 UFilmStrip::getPixelAlpha(int32 index, const UPoint& at) const {
    // Tested against the frame's size, not the strip's, so a point beyond the frame cannot read a
    // pixel of its neighbour.
    if (!strip || at.x < 0 || at.y < 0 || at.x >= getWidth() || at.y >= getHeight()) return 0;
    const URect frame = getFrameRect(index);
    UBitmapAccessor pixels(strip->getNativeBitmap(), UBitmapAccessor::kReadStraight);
    if (!pixels.moveTo(uint32(frame.rect.left + at.x), int32(frame.rect.top + at.y)) || !pixels.getData())
        return 0;
    return int32(pixels.getPixel() >> 24);
}

int32 UFilmStrip::getFrameIndex(float value) const {
    // Rounds to the nearest frame, so the first and last frames get half the range of the others:
    // with 5 frames, values below 0.125 give 0, and 0.5 gives 2.
    return static_cast<int32>(float(frameCount - 1) * unitValue(value) + 0.5f);
}

void UFilmStrip::drawFrame(UDrawDevice* device, const UPoint& at, int32 index, int16 mode) {
    if (!device) return;
    device->drawBitmap(strip, getFrameRect(index),
                       URect(FRect(at.x, at.y, at.x + getWidth(), at.y + getHeight())), mode);
}

void UFilmStrip::drawFrameForValue(UDrawDevice* device, const UPoint& at, float value, int16 mode) {
    drawFrame(device, at, getFrameIndex(value), mode);
}

void UFilmStrip::drawFrameForValue(UDrawDevice* device, const UPoint& at, const UPoint& size, float value,
                                   int16 mode) {
    if (!device) return;
    device->drawBitmap(strip, getFrameRect(getFrameIndex(value)),
                       URect(FRect(at.x, at.y, at.x + size.x, at.y + size.y)), mode);
}

URect UFilmStrip::getPartRect(float value) const {
    // A value outside 0 ... 1 would give an inverted rect or one past the strip's end.
    const int32 frames = static_cast<int32>(float(frameCount) * unitValue(value));
    if (frameAlign == kHorizontal) return URect(FRect(0, 0, frames * getWidth(), stripHeight()));
    return URect(FRect(0, 0, stripWidth(), frames * getHeight()));
}

void UFilmStrip::drawPart(UDrawDevice* device, const UPoint& at, float value) {
    if (!device) return;
    const URect part = getPartRect(value);
    device->drawBitmap(
        strip, part, URect(FRect(at.x, at.y, at.x + part.rect.getWidth(), at.y + part.rect.getHeight())), 0);
}

URect UFilmStrip::toStrip(const URect& rect) const {
    FRect mapped = rect.rect;
    frameTransform.transform(mapped);
    return URect(mapped);
}

void UFilmStrip::setTransparentColor(const UColor& colour) {
    if (strip) strip->setTransparentColor(colour);
}

bool UFilmStrip::drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) {
    // Only dst is moved into the frame; src is in the source bitmap's own coordinates.
    return strip ? strip->drawFrom(source, src, toStrip(dst), mode) : false;
}

UBitmap* UFilmStrip::copyRect(const URect& rect) const {
    return strip ? strip->copyRect(toStrip(rect)) : nullptr;
}

UBitmap* UFilmStrip::createScaled(const int32 size[2], int32 quality) {
    if (!strip || !size) return nullptr;
    const int32 w = size[0], h = size[1];
    // Size is that of one frame: 4 stacked frames at 20 x 10 need a strip of 20 x 40, with frame 3
    // drawn at y 30.
    const UPoint stripSize =
        frameAlign == kHorizontal ? UPoint(w * frameCount, h) : UPoint(w, h * frameCount);
    auto* scaledStrip = new UBitmap(stripSize, 0);
    {
        // The inner block ends the offscreen device before the finished strip is handed on.
        UOffscreen device(scaledStrip, nullptr);
        for (int32 index = frameCount - 1; index >= 0; --index) {
            // Copied out of the strip itself, so the result does not depend on the current frame.
            UBitmap* frame = strip->copyRect(getFrameRect(index));
            if (!frame) continue;
            if (UBitmap* scaled = frame->createScaled(size, quality)) {
                device.drawBitmapAt(
                    scaled, frameAlign == kHorizontal ? UPoint(index * w, 0) : UPoint(0, index * h), 0);
                scaled->release();
            }
            frame->release();
        }
    }
    auto* made = new UFilmStrip(scaledStrip, frameCount, frameAlign, interval, currentFrame);
    // The new film strip has taken its own reference, so the one from creation is given up here
    // and the film strip is left as the owner.
    scaledStrip->release();
    return made;
}

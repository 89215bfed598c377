/*
 * Draws a button as one frame of a vertical bitmap strip and can cross-fade between frames. Value
 * group and visual state give the frame index, from which drawing, pixel hit tests and the optical
 * rectangle take their place in the strip. For a fade, the frame last shown is read before the
 * base class handles an event and compared with the current one afterwards. A difference starts an
 * animation whose steps set the blend position and invalidate the view; while the composed image
 * exists, it is drawn instead of the strip.
 */
#include "sequencer/ui/controls/buttons/uswitch.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(USwitch, USwitchBase, 0)

namespace {

// The end margins of the three-part stretches: a third of the source, at most this.
constexpr int32 kSwitchStretchMargin = 16;
// The control point of the forward fade's quadratic curve.
constexpr double kForwardControl = 192.0;
// Blend positions run from 0 to this. It is also full alpha, so the position and 255 minus the
// position are the two images' weights.
constexpr int32 kBlendEnd = 255;

// A client-sized rectangle at the origin.
URect switchClientBox(const UView& view) {
    return URect(FRect(0, 0, view.getClientWidth(), view.getClientHeight()));
}

} // namespace

// What a cross-fade needs; shared by the copies of a switch.
struct USwitch::BlendState {
    int32 references = 1;
    int32 position = 0;
    int32 rendered = -1;
    // Frame index last put on screen, -1 before one is known. It outlives a fade, since endBlend
    // leaves it alone.
    int32 lastShown = -1;
    // The forward fade runs linearly and is mapped through the quadratic curve here.
    bool quadratic = false;
    UBitmap* oldImage = nullptr;
    UBitmap* newImage = nullptr;
    UBitmap* composed = nullptr;

    void releaseImages() {
        for (UBitmap** image : {&oldImage, &newImage, &composed})
            if (*image) {
                (*image)->release();
                *image = nullptr;
            }
    }
    ~BlendState() { releaseImages(); }
};

USwitch::USwitch() = default;

USwitch::USwitch(const URect& size, UBitmap* bitmap, uint32 style) : USwitchBase(size, bitmap, style) {
    fitSize();
}

USwitch::USwitch(const URect& size, UValue* value, UBitmap* bitmap, uint32 style)
    : USwitchBase(size, value, bitmap, style) {
    fitSize();
}

// animationPart is not copied: its default initializer binds it to the new switch, so animation
// steps reach the copy that started them, while the blend state they change is common to both.
USwitch::USwitch(const USwitch& other) : USwitchBase(other), blend(other.blend) {
    if (blend) ++blend->references;
}

USwitch::~USwitch() {
    UAnimationTimer::remove(this);
    if (blend && --blend->references == 0) delete blend;
}

tresult USwitch::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTarget::iid) {
        // The target is a member, not a base class. Its addRef and release forward to the switch,
        // so the reference taken here can be given back through the target.
        addRef();
        *obj = static_cast<IAnimationTarget*>(&animationPart);
        return kResultOk;
    }
    return USwitchBase::queryInterface(iid, obj);
}

int32 USwitch::getStatesPerValue() const {
    return hasOption(kRollover) ? 3 : 2;
}

int32 USwitch::getValueCount() const {
    switch (getMode()) {
    case kOnOff:
    case kOn:
    case kMenu:
    case kCommandMenu:
        return 2;
    case kMultiple:
        // A maximum of 0 still makes one group.
        return std::max(1, getValue()->getMax());
    default:
        return 1;
    }
}

int32 USwitch::getValueIndex() const {
    UValue* value = getValue();
    // A disabled switch shows the first group, whatever its value; this return also skips the
    // inversion below.
    if (!value->plugIsEnabled()) return 0;
    int32 index = 0;
    const uint32 mode = getMode();
    if (mode == kOnOff || mode == kOn)
        index = value->getValue() != value->getMin() ? 1 : 0;
    else if (mode == kMultiple)
        index = value->getValue();
    // For "multiple" with maximum 4 there are groups 0 to 3: value 2 picks group 2 and value 4 is
    // clamped to 3. With "invert", value 1 gives 4 - 1 - 1 = 2.
    const int32 count = getValueCount();
    // The group of a value at its maximum ("multiple") would lie past the strip.
    index = std::clamp(index, 0, count - 1);
    if (hasOption(kInvert)) index = count - index - 1;
    return index;
}

int32 USwitch::getFrameIndex() const {
    return getStatesPerValue() * getValueIndex() + getVisualState();
}

int32 USwitch::getFrameHeight() const {
    if (!bitmap) return getClientHeight();
    // The divisor is at least 2. The division truncates: a strip 122 high with 4 frames gives 30,
    // and the last 2 rows belong to no frame.
    return bitmap->getHeight() / (getStatesPerValue() * getValueCount());
}

void USwitch::fitSize() {
    if (bitmap) {
        // Stretching comes first because the size set below is taken from the bitmap. A strip 20
        // wide and 120 high with 4 frames makes the switch 20 by 30; the top left corner stays.
        if (hasOption(kRespectWidth) || hasOption(kRespectHeight)) stretchBitmap();
        const FRect& old = frameRect.rect;
        setSize(URect(FRect(old.left, old.top, old.left + bitmap->getWidth(), old.top + getFrameHeight())),
                false);
        return;
    }
    if (frameRect.rect.getWidth() > 0 || frameRect.rect.getHeight() > 0) return;
    if (UScheme* scheme = getScheme()) {
        const FRect& old = frameRect.rect;
        setSize(URect(FRect(old.left, old.top, old.left + scheme->getMetric(UScheme::kButtonWidth),
                            old.top + scheme->getMetric(UScheme::kButtonHeight))),
                false);
    }
}

void USwitch::stretchBitmap() {
    if (!bitmap) return;
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    const int32 frames = getStatesPerValue() * getValueCount();
    if (width <= 0 || height <= 0) return;
    if (bitmap->getWidth() == width && bitmap->getHeight() == height * frames) return;
    // Every stretch starts from the bitmap first given.
    UBitmap* source = nullptr;
    if (FStringIDAttribute* kept = findAttributeValue(attributeList, kSourceBitmapKey))
        if (CmObject* object = kept->getObject(); object && object->isTypeOf("UBitmap"))
            source = static_cast<UBitmap*>(object);
    if (!source) {
        setAttributeValueObject(&attributeList, kSourceBitmapKey, bitmap, 2);
        source = bitmap;
    }
    // The extra references on source and current keep them alive through setBitmap, which releases
    // the old bitmap, and let each stage release current the same way whether it is the source or
    // an intermediate result.
    source->addRef();
    UBitmap* current = source;
    current->addRef();
    if (hasOption(kRespectHeight)) {
        const int32 sourceFrame = source->getHeight() / frames;
        // A frame 30 high keeps 10 rows at each end; one 60 high is limited to 16.
        const int32 margin = std::min(sourceFrame / 3, kSwitchStretchMargin);
        auto* stretched = new UBitmap(UPoint(source->getWidth(), height * frames), 0);
        {
            UOffscreen device(stretched, this);
            // Height is stretched frame by frame, since each frame needs its own top and bottom
            // margins; stretching the whole strip would protect only its outer ends.
            for (int32 i = 0; i < frames; ++i) {
                UBitmap* frame = source->copyRect(
                    URect(FRect(0, i * sourceFrame, source->getWidth(), (i + 1) * sourceFrame)));
                if (!frame) continue;
                const URect slot(FRect(0, i * height, source->getWidth(), (i + 1) * height));
                device.drawBitmapStretchedMargins(frame, slot, slot, URect(FRect(0, margin, 0, margin)));
                frame->release();
            }
        }
        current->release();
        current = stretched;
    }
    if (hasOption(kRespectWidth)) {
        const int32 margin = std::min(source->getWidth() / 3, kSwitchStretchMargin);
        auto* stretched = new UBitmap(UPoint(width, current->getHeight()), 0);
        {
            // Left and right margins are the same for all frames, so the whole strip is stretched
            // in one go. It reads current, which already has the new height when both options are
            // set.
            UOffscreen device(stretched, this);
            const URect all(FRect(0, 0, width, current->getHeight()));
            device.drawBitmapStretchedMargins(current, all, all, URect(FRect(margin, 0, margin, 0)));
        }
        current->release();
        current = stretched;
    }
    setBitmap(current);
    current->release();
    source->release();
}

USwitch::BlendState* USwitch::blendState() {
    if (!blend) blend = new BlendState;
    return blend;
}

UBitmap* USwitch::getBlendImage() const {
    return blend ? blend->composed : nullptr;
}

int32 USwitch::getBlendPosition() const {
    return blend ? blend->position : 0;
}

void USwitch::rememberFrame() {
    if (!hasOption(kBlend)) return;
    BlendState* state = blendState();
    if (state->lastShown < 0) {
        state->lastShown = getFrameIndex();
        return;
    }
    // On screen is the value group last shown in the visual state of now: a value change whose
    // notification is still on its way has not been shown, so a hover change before it arrives
    // fades to it instead of swallowing its fade.
    const int32 states = getStatesPerValue();
    // With three states, lastShown 4 lies in group 1; visual state 2 makes it 4 / 3 * 3 + 2 = 5,
    // still in group 1.
    state->lastShown = state->lastShown / states * states + getVisualState();
}

UBitmap* USwitch::frameImage(int32 index) const {
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    auto* image = new UBitmap(UPoint(width, height), 0);
    const int32 frameHeight = getFrameHeight();
    // Index -1 (no frame shown before) is an empty image.
    if (bitmap && index >= 0 && index * frameHeight < bitmap->getHeight())
        image->drawFrom(bitmap, URect(FRect(0, frameHeight * index, width, frameHeight * index + height)),
                        URect(FRect(0, 0, width, height)), 0);
    return image;
}

void USwitch::frameChanged(int32 oldIndex) {
    if (!hasOption(kBlend)) return;
    BlendState* state = blendState();
    const int32 newIndex = getFrameIndex();
    if (newIndex == oldIndex) return;
    state->lastShown = newIndex;
    UBitmap* oldImage = frameImage(oldIndex);
    UBitmap* newImage = frameImage(newIndex);
    if (state->composed) {
        // The new fade starts from what is visible now.
        oldImage->release();
        oldImage = new UBitmap(*state->composed);
    } else {
        // composed is a copy, not a second reference, because renderBlend clears and redraws it
        // while oldImage must stay intact.
        state->composed = new UBitmap(*oldImage);
    }
    if (state->oldImage) state->oldImage->release();
    if (state->newImage) state->newImage->release();
    state->oldImage = oldImage;
    state->newImage = newImage;
    state->rendered = -1;
    // The previous animation is stopped before the next begins; otherwise two would set the same
    // position in turn.
    UAnimationTimer::remove(this);
    // Frame 0 to 3 is a forward fade, 3 to 0 a backward one. The flag is set before the animation
    // starts, as setAnimatedValue reads it on each step.
    state->quadratic = newIndex > oldIndex;
    if (state->quadratic)
        animateLinear(&animationPart, kBlendProperty, 0, kBlendEnd, kBlendForwardMs, this);
    else
        animateEaseInOut(&animationPart, kBlendProperty, 0, kBlendEnd, kBlendBackwardMs, this);
}

bool USwitch::AnimationPart::setAnimatedValue(int32 parameter, double value) {
    if (owner->blend && owner->blend->quadratic) {
        // The quadratic curve from 0 through the control value to 255.
        const double t = value / kBlendEnd;
        value = 2 * (1 - t) * t * kForwardControl + t * t * kBlendEnd;
    }
    owner->setAnimationValue(parameter, value);
    return true;
}

void USwitch::setAnimationValue(int32, double value) {
    BlendState* state = blendState();
    // Rounded to the nearest whole step: 159.75 becomes 160. From 254.5 on the position is 255 and
    // the fade ends.
    state->position = std::clamp(static_cast<int32>(value + 0.5), 0, kBlendEnd);
    if (state->position >= kBlendEnd) {
        endBlend();
    } else {
        if (!state->composed && state->oldImage) state->composed = new UBitmap(*state->oldImage);
        renderBlend();
    }
    invalidate();
}

void USwitch::renderBlend() {
    BlendState* state = blend;
    if (!state || !state->composed || state->rendered == state->position) return;
    state->rendered = state->position;
    // Both images are drawn with partial alpha on top of what is there, so the remains of the
    // previous step have to be cleared first.
    state->composed->clear();
    UOffscreen device(state->composed, this);
    const URect box(FRect(0, 0, state->composed->getWidth(), state->composed->getHeight()));
    if (state->oldImage)
        device.drawBitmapAlpha(state->oldImage, box, box, uint8(kBlendEnd - state->position));
    if (state->newImage) device.drawBitmapAlpha(state->newImage, box, box, uint8(state->position));
}

void USwitch::endBlend() {
    if (!blend) return;
    blend->releaseImages();
    blend->position = 0;
    blend->rendered = -1;
}

void USwitch::notify(CmObject* sender, int32 message) {
    // Only changes of the own value can change the frame shown; other senders start no fade.
    const bool own = hasOption(kBlend) && sender == getValue();
    // The old index has to be lastShown, not getFrameIndex: the value has already changed when its
    // notification arrives.
    const int32 oldIndex = own ? blendState()->lastShown : -1;
    USwitchBase::notify(sender, message);
    if (own) frameChanged(oldIndex);
}

int32 USwitch::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    if (message && message->isMessage(kGetOpticalClientRectMessage)) {
        const double threshold = message->getFloat(kThresholdKey);
        auto* rect = new URect(switchClientBox(*this));
        if (bitmap) {
            URect visible(FRect(0, getFrameHeight() * getFrameIndex(), getClientWidth(),
                                getFrameHeight() * getFrameIndex() + getClientHeight()));
            const FRect before = visible.rect;
            bitmap->getOpaqueBounds(visible, static_cast<float>(threshold));
            if (!(visible.rect == before)) {
                // The bounds are in strip coordinates. For frame 2 of height 30, rows 64 to 85
                // become 4 to 25.
                const int32 dy = getFrameHeight() * getFrameIndex();
                rect->rect = FRect(visible.rect.left, visible.rect.top - dy, visible.rect.right,
                                   visible.rect.bottom - dy);
            }
        }
        message->setObject(kOpticalClientKey, rect, 1);
        return 1;
    }
    return USwitchBase::handleMessage(message);
}

bool USwitch::drawFrame(UDrawDevice& port, int32 drawFlags) {
    if (!bitmap) return false;
    UBitmap* source = (drawFlags & 5) ? getDimmedBitmap() : bitmap;
    if (!source) source = bitmap;
    const int32 top = getFrameHeight() * getFrameIndex();
    port.drawBitmap(source, URect(FRect(0, top, getClientWidth(), top + getClientHeight())),
                    switchClientBox(*this), 0);
    return true;
}

bool USwitch::drawSubViews(const URect& update) {
    const bool enabled = getValue()->plugIsEnabled();
    if (!enabled && hasOption(kHideInactive)) return true;
    {
        UDrawPort port(this);
        if (UBitmap* composed = getBlendImage()) {
            renderBlend();
            port.drawBitmapAt(composed, UPoint(0, 0), 0);
        } else {
            drawFrame(port, enabled ? 0 : 5);
        }
    }
    if (enabled && hasFocus()) drawFocus(true);
    return UView::drawSubViews(update);
}

bool USwitch::hitTestPixel(const UPoint& where) {
    if (!bitmap) return true;
    // From client point to bitmap pixel: the frame's top in the strip is added, then the bitmap's
    // offset, since the pixels are read from the image resolveBitmap returns.
    const UPoint origin = bitmap->getOffset();
    const int32 x = where.x + origin.x;
    const int32 y = where.y + getFrameHeight() * getFrameIndex() + origin.y;
    UBitmap* image = bitmap->resolveBitmap();
    if (!image || !image->getNativeBitmap()) return true;
    UBitmapAccessor pixels(image->getNativeBitmap(), UBitmapAccessor::kReadStraight);
    if (!pixels.getData() || x < 0 || y < 0 || x >= pixels.getWidth() || y >= pixels.getHeight()) return true;
    if (!pixels.moveTo(uint32(x), y)) return true;
    return pixels.getData()[pixels.getChannel(UBitmapAccessor::kAlpha)] != 0;
}

bool USwitch::onMouseDown(const UPoint& where) {
    if (isShaped() && !hitTestPixel(where)) return false;
    return USwitchBase::onMouseDown(where);
}

bool USwitch::onMouseMove(const UPoint& where) {
    if (isShaped() && !hitTestPixel(where)) {
        // Inside the view's rectangle the mouse can cross the edge of the shape, so enter and exit
        // are produced here from the pixel under it. kMouseOver keeps them from being repeated on
        // every move.
        if (flags & kMouseOver) onMouseExit(where);
        return false;
    }
    if (isShaped() && hasOption(kRollover) && !(flags & kMouseOver)) onMouseEnter(where);
    return USwitchBase::onMouseMove(where);
}

bool USwitch::onMouseEnter(const UPoint& where) {
    if (isShaped() && !hitTestPixel(where)) return false;
    rememberFrame();
    // Read after rememberFrame, which creates the blend state if fading is on. Without "blend" the
    // index does not matter, because frameChanged returns at once.
    const int32 oldIndex = blend ? blend->lastShown : -1;
    const bool answer = USwitchBase::onMouseEnter(where);
    frameChanged(oldIndex);
    return answer;
}

bool USwitch::onMouseExit(const UPoint& where) {
    rememberFrame();
    const int32 oldIndex = blend ? blend->lastShown : -1;
    const bool answer = USwitchBase::onMouseExit(where);
    frameChanged(oldIndex);
    return answer;
}

bool USwitch::getTooltip(String& out, const UPoint* where) {
    if (hasOption(kHideInactive) && !getValue()->plugIsEnabled()) return false;
    if (isShaped() && where && !hitTestPixel(*where)) return false;
    return USwitchBase::getTooltip(out, where);
}

void USwitch::removed(UView* parent) {
    if (hasOption(kBlend)) {
        // The timer is stopped before the images go, so no step of the old fade arrives for a
        // switch taken out of its parent.
        UAnimationTimer::remove(this);
        endBlend();
    }
    USwitchBase::removed(parent);
}

/*
 * Draws a knob whose value shows as a coloured arc, and turns presses on it into edits of its
 * values. A press is sorted by zone (inner disc, arc between the markers, marker, rest of the
 * ring), and trackValues then runs a local loop that writes positions until the button is up. A
 * notification from a value the ring shows drops the cached image, and the next background draw
 * rebuilds it. Drawing, hit zones and drags share one scale, the display position, with inversion
 * applied in positionOf and setPositionOf.
 */
#include "sequencer/ui/controls/knobs/uringknob.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(URingKnob, UBitmapKnob, 0)

namespace {

constexpr double kRingPi = 3.14159265358979323846;
// The ring covers 270 degrees from 135 degrees on, clockwise from 3 o'clock, which leaves the gap
// at the bottom.
constexpr double kRingTravel = 4.71238898038469;
constexpr double kRingStart = 2.356194490192345;
// 2.5 and 5 degrees in radians: the rollover markers' half width and width.
constexpr float kRingHalfMarker = 0.04363323f;
constexpr float kRingMarker = 0.08726646f;

// Without a controller no key counts as held, so drags still work, without Alt and Shift.
int32 ringModifiers() {
    const UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

// Takes a reference and, with a dependent, registers it for the value's notifications. The
// alternative value is held without one, since the ring does not show it.
void ringHold(UValue* value, CmObject* dependent) {
    if (!value) return;
    value->addRef();
    if (dependent) value->addDependent(dependent);
}

// Unregisters before the release, which may destroy the value. The pointer is taken by reference
// so that the field itself ends up null.
void ringDrop(UValue*& value, CmObject* dependent) {
    if (!value) return;
    if (dependent) value->removeDependent(dependent);
    value->release();
    value = nullptr;
}

void ringFirstEntrance(UValue* value) {
    FMessage message(URingKnob::kFirstEntranceMessage);
    value->handleMessage(&message);
}

// The highlight of the rollover markers: the ring colour a fifth of the way towards white, its
// lightness doubled.
UColor ringHighlight(const UColor& colour) {
    UColor out(colour, UColor(uint32(0xFFFFFFFF)), 0.2f);
    out.scaleLightness(2.0f);
    return out;
}

} // namespace

URingKnob::URingKnob() = default;

// One end alone does not make a range: singleRing stays true unless both left and right exist, and
// code that reads both positions relies on that.
URingKnob::URingKnob(const URect& frame, UValue* value, UValue* leftValue, UValue* rightValue,
                     UValue* alternativeValue, uint32 style, UBitmap* overlayBitmap, UBitmap* handleBitmap,
                     UBitmap* backgroundBitmap, UBitmap* strip)
    : UBitmapKnob(frame, style, value, handleBitmap, backgroundBitmap, UPoint(0, 0)), left(leftValue),
      right(rightValue), alternative(alternativeValue), overlay(overlayBitmap), filmStrip(strip),
      backColor(kBackColorIndex), ringColor(kRingColorIndex), reverseColor(kReverseColorIndex) {
    ringHold(left, this);
    ringHold(right, this);
    ringHold(alternative, nullptr);
    singleRing = !left || !right;
    if (style & kRollover) {
        rollover = new UIntValue(0, 1);
        rollover->setController(this, 0, false);
        rollover->addDependent(this);
    }
    // Comes last because it derives the radius, the inner radius and the bitmap sizes. During the
    // base constructor a virtual call could not reach this class's override.
    setBitmapSize(UPoint(frame.rect.getWidth(), frame.rect.getHeight()));
}

// The copy takes its own references and registers itself with the shared values. The ring image is
// not copied, so the clone renders its own and no bitmap is released twice. The rollover value is
// a new one, as hovering concerns a single view.
URingKnob::URingKnob(const URingKnob& other)
    : UBitmapKnob(other), left(other.left), right(other.right), alternative(other.alternative),
      overlay(other.overlay), filmStrip(other.filmStrip), backColor(other.backColor),
      ringColor(other.ringColor), reverseColor(other.reverseColor), innerRadius(other.innerRadius),
      innerPercent(other.innerPercent), singleRing(other.singleRing) {
    ringHold(left, this);
    ringHold(right, this);
    ringHold(alternative, nullptr);
    // Goes through the setter while the field is still null; copying the pointer in the
    // initializer list would make the setter return early and take no reference.
    setColorValue(other.colorValue);
    if (other.rollover) {
        rollover = new UIntValue(0, 1);
        rollover->setController(this, 0, false);
        rollover->addDependent(this);
    }
}

URingKnob::~URingKnob() {
    dropRingImage();
    ringDrop(left, this);
    ringDrop(right, this);
    ringDrop(alternative, nullptr);
    ringDrop(rollover, this);
    setColorValue(nullptr);
}

// The early return matters: with the same value passed again, releasing first could destroy it
// before addRef.
void URingKnob::setColorValue(UColorValue* colourValue) {
    if (colourValue == colorValue) return;
    if (colorValue) {
        colorValue->removeDependent(this);
        colorValue->release();
    }
    colorValue = colourValue;
    if (colorValue) {
        colorValue->addRef();
        colorValue->addDependent(this);
    }
}

UColor URingKnob::getRingColor() const {
    UColor colour;
    if (colorValue && colorValue->getColor(colour)) return colour;
    return ringColor;
}

// The result is cut to whole pixels. With radius 32 and 75 percent the inner radius is 24; a
// handle 10 high then gives a halfHandle of 32 - 24 + 5 = 13.
void URingKnob::recomputeInner() {
    innerRadius = static_cast<int32>(innerPercent * radius * 0.01);
    if (UBitmap* bitmap = handle.getSource()) halfHandle = radius - innerRadius + bitmap->getHeight() / 2;
}

// The size is stored as a whole percentage, so it survives resizing but loses fractions: 50 pixels
// of 64 are 78 percent, and with radius 32 the inner radius becomes 24, not 25.
void URingKnob::setInnerSize(int32 pixels) {
    const int32 width = getClientWidth();
    if (pixels > 0 && width > 0)
        innerPercent = static_cast<int32>(static_cast<float>(pixels) / static_cast<float>(width) * 100);
    recomputeInner();
}

void URingKnob::setBitmapSize(const UPoint& size) {
    if (isSameSize() && (getStyle() & kRotateHandle)) {
        dropRotatedHandle();
        handle.setSize(size.x, size.y);
    }
    background.setSize(size.x, size.y);
    overlay.setSize(size.x, size.y);
    // The radius follows the width alone. It must be set before recomputeInner, which in turn must
    // run before the strip size below is worked out.
    radius = size.x / 2;
    recomputeInner();
    // The strip fills the knob only when the inner disc does.
    const int32 n = radius > 0 ? innerRadius / radius : 0;
    // The factor comes from an integer division: 24 / 32 gives 0 and a strip size of 0 by 0, while
    // 32 / 32 gives 1 and the full size.
    filmStrip.setSize(size.x * n, size.y * n);
    dropRingImage();
}

void URingKnob::dropRingImage() {
    if (ringImage) ringImage->release();
    ringImage = nullptr;
}

// Turns the normalized value into the display position; with kInvert 0.25 shows as 0.75. The value
// must not be null.
float URingKnob::positionOf(UValue* value) const {
    const float p = value->plugGetNormalized();
    return (getStyle() & kInvert) ? 1.f - p : p;
}

// Applies the same flip as positionOf, so writing back a position that was read leaves the value
// where it was.
void URingKnob::setPositionOf(UValue* value, float position) {
    value->plugSetNormalizedWith((getStyle() & kInvert) ? 1.f - position : position, true);
}

// Position 0.5 gives 0.5 * 270 + 135 = 270 degrees, which is 12 o'clock.
float URingKnob::ringAngle(float position) {
    return static_cast<float>(position * kRingTravel + kRingStart);
}

void URingKnob::getRingPies(std::vector<Pie>& out, UColor& fill) const {
    out.clear();
    const bool hover = rollover && rollover->getValue() != 0;
    const float start = static_cast<float>(kRingStart);
    const float top = static_cast<float>(3 * kRingPi / 2);
    if (!singleRing) {
        const float l = positionOf(left);
        const float r = positionOf(right);
        // When the ends have crossed, the colour tells it; the arc itself runs from the lower to
        // the higher position, so its sweep does not turn negative here.
        fill = r < l ? reverseColor : getRingColor();
        const float a = ringAngle(std::min(l, r));
        const float b = ringAngle(std::max(l, r));
        if (!hover) {
            out.push_back({a, b - a, false});
        } else {
            // The arc gives up half a marker at both ends so that the pieces meet without
            // overlapping. For positions 0.25 and 0.75 (202.5 and 337.5 degrees) the arc runs from
            // 205 to 335, the markers from 200 to 205 and from 335 to 340.
            out.push_back({a + kRingHalfMarker, b - a - kRingMarker, false});
            out.push_back({ringAngle(l) - kRingHalfMarker, kRingMarker, true});
            out.push_back({ringAngle(r) - kRingHalfMarker, kRingMarker, true});
        }
        return;
    }
    fill = getRingColor();
    const float p = getDisplayPosition();
    const float angle = ringAngle(p);
    Pie pie{start, angle - start, false};
    bool shortenStart = false;
    // The arc lies between 12 o'clock and the value. At 0.75 it starts at 270 degrees and sweeps
    // 67.5; at 0.25 it starts at the value's 202.5 and sweeps up to 270, so there the moving end
    // is the start.
    if (getStyle() & kCentered) {
        if (p > 0.5f)
            pie = {top, angle - top, false};
        else {
            pie = {angle, top - angle, false};
            shortenStart = true;
        }
    }
    // Makes room for the marker at the moving end. If that is the start, the start moves on as
    // well, which leaves the end at 12 o'clock in place: 202.5 with sweep 67.5 becomes 205 with
    // sweep 65.
    if (hover) {
        if (shortenStart) pie.start += kRingHalfMarker;
        pie.sweep -= kRingHalfMarker;
    }
    out.push_back(pie);
    if (hover) out.push_back({angle - kRingHalfMarker, kRingMarker, true});
}

// Paints from back to front: ground, arcs, inner disc, overlay. With an empty client area no image
// is made, and drawBackground then draws nothing.
void URingKnob::buildRingImage() {
    dropRingImage();
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    if (w <= 0 || h <= 0) return;
    auto* image = new UBitmap(UPoint(w, h), 0);
    {
        // The port lives in its own block, so it is destroyed before the image is stored for
        // drawing.
        UOffscreen port(image, this);
        const URect all(FRect(0, 0, w, h));
        // With kShaped the ground is left unpainted; otherwise it is the background bitmap or,
        // without one, a full disc in the back colour.
        if (!(getStyle() & kShaped)) {
            if (UBitmap* face = background.getBitmap()) {
                port.drawBitmap(face, all, all, 0);
            } else {
                port.setBrush(UBrush(backColor));
                port.fillArc(all, 0.f, static_cast<float>(2 * kRingPi));
            }
        }
        std::vector<Pie> pies;
        UColor fill;
        getRingPies(pies, fill);
        // Derived from the ring colour even when the arc itself is filled with the reverse colour.
        const UColor highlight = ringHighlight(getRingColor());
        for (const Pie& pie : pies) {
            port.setBrush(UBrush(pie.highlight ? highlight : fill));
            port.fillArc(all, pie.start, pie.sweep);
        }
        // The disc covers the middle of the arcs and so leaves a ring. With radius 32 and inner
        // radius 24 the inset is 8, and a client of 64 gets a disc 48 wide.
        URect inner(all);
        inner.rect.inset(radius - innerRadius, radius - innerRadius);
        port.setBrush(UBrush(backColor));
        port.fillArc(inner, 0.f, static_cast<float>(2 * kRingPi));
        if (UBitmap* top = overlay.getBitmap())
            port.drawBitmap(top, URect(FRect(0, 0, top->getWidth(), top->getHeight())), all, 0);
    }
    ringImage = image;
}

void URingKnob::drawBackground(UDrawDevice& port, bool) {
    if (!ringImage) buildRingImage();
    if (ringImage) {
        const URect all(FRect(0, 0, getClientWidth(), getClientHeight()));
        port.drawBitmap(ringImage, URect(FRect(0, 0, ringImage->getWidth(), ringImage->getHeight())), all, 0);
    }
}

// The strip frame is chosen by position and drawn at the origin, not at the handle point. The
// point is still recorded here, because the base method runs only when there is a handle bitmap.
void URingKnob::drawHandle(UDrawDevice& port, const UPoint& point) {
    if (auto* strip = dynamic_cast<UFilmStrip*>(filmStrip.getBitmap())) {
        strip->drawFrameForValue(&port, UPoint(0, 0), getDisplayPosition(), 0);
        lastHandlePoint = point;
    }
    if (handle.getSource()) UBitmapKnob::drawHandle(port, point);
}

void URingKnob::notify(CmObject* sender, int32 message) {
    // The sender is tested for null first, since a null sender would otherwise equal any value the
    // knob lacks. The image is dropped before the repaint is requested; the base class gets the
    // message in either case.
    if (message == 1 && sender &&
        (sender == left || sender == right || sender == getValue() || sender == rollover ||
         sender == static_cast<CmObject*>(colorValue))) {
        dropRingImage();
        invalidateRect(getClientRect());
    }
    UBitmapKnob::notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// Hit zones

double URingKnob::distanceFromCentre(const UPoint& where) const {
    // Halves are kept as doubles, so a client 63 wide has its centre at 31.5.
    const FRect& client = getClientRect().rect;
    const double dx = where.x - (client.left + client.getWidth() / 2.0);
    const double dy = where.y - (client.top + client.getHeight() / 2.0);
    return std::sqrt(dx * dx + dy * dy);
}

bool URingKnob::insideRing(const UPoint& where) const {
    return distanceFromCentre(where) < radius;
}

bool URingKnob::insideInner(const UPoint& where) const {
    return distanceFromCentre(where) < innerRadius;
}

// The distance is measured in display positions: a marker at 0.5 answers from about 0.493 to
// 0.507. The inner disc is not excluded here, so onMouseDown tests that first.
bool URingKnob::nearMarker(const UPoint& where, UValue* marker) const {
    return marker && insideRing(where) && std::fabs(pointToValue(where) - positionOf(marker)) < kMarkerZone;
}

bool URingKnob::betweenMarkers(const UPoint& where) const {
    // The singleRing test must come first, as the positions below need both values. Ends closer
    // than two marker zones leave nothing between them.
    if (singleRing || insideInner(where)) return false;
    const float v = pointToValue(where);
    const float l = positionOf(left);
    const float r = positionOf(right);
    return v > std::min(l, r) + kMarkerZone && v < std::max(l, r) - kMarkerZone;
}

UValue* URingKnob::nearerMarker(float position) const {
    const float l = positionOf(left);
    const float r = positionOf(right);
    // With left 0.2 and right 0.6 the middle is 0.4: 0.5 picks right, 0.3 picks left. Once the
    // ends have crossed, the first comparison flips the choice. A position exactly in the middle
    // picks the higher end.
    return ((r < l) != (position >= (l + r) / 2)) ? right : left;
}

//------------------------------------------------------------------------------------------------
// Mouse

bool URingKnob::onMouseDown(const UPoint& where) {
    UValue* main = getValue();
    const int32 modifiers = ringModifiers();
    if (singleRing) {
        if (resetOnClickAsEdit()) return true;
        if (!insideRing(where)) return false;
        // On the ring the value jumps to the click; in the inner disc the knob mode decides.
        return trackValues(main, alternative, insideInner(where) ? kTrackInner : kTrackJump);
    }
    // The modifiers must equal Alt and Control exactly; with Shift held as well, this test does
    // not match.
    if (isResetClick() || modifiers == (IMainLoop::kAlt | IMainLoop::kControl)) {
        if (!insideInner(where))
            resetValueAsEdit(nearerMarker(pointToValue(where)));
        else
            resetValueAsEdit((alternative && (modifiers & IMainLoop::kAlt)) ? alternative : main);
        return true;
    }
    // The order decides where zones overlap: inner disc before everything, then the arc, then the
    // markers. Left is tried before right, so it is the one that moves when both markers coincide.
    if (insideInner(where)) return trackValues(main, alternative, kTrackInnerRange);
    if (betweenMarkers(where)) return trackValues(main, alternative, kTrackBetween);
    if (nearMarker(where, left)) return trackValues(left, right, kTrackMarker);
    if (nearMarker(where, right)) return trackValues(right, left, kTrackMarker);
    if (!insideRing(where)) return false;
    const float v = pointToValue(where);
    // With left 0.25, right 0.5 and a click at 0.9, the middle is 0.375, so right moves to 0.9.
    UValue* chosen = nearerMarker(v);
    UValue* other = chosen == left ? right : left;
    // The nearer end moves to the click as the first step of its drag: one edit bracket holds both.
    return trackValues(chosen, other, kTrackJump, &v);
}

// Both values are put in an edit bracket up front because Alt can switch between them at any
// moment of the drag. A null first value counts as handled and starts no edit.
bool URingKnob::trackValues(UValue* a, UValue* b, int32 mode, const float* jumpTo) {
    if (!a) return true;
    if (b) b->beginEdit();
    a->beginEdit();
    if (jumpTo) setPositionOf(a, *jumpTo);
    UPoint mouse;
    getMouseLocation(mouse);
    const bool alt = (ringModifiers() & IMainLoop::kAlt) != 0;
    switch (mode) {
    case kTrackJump:
        // With Alt held the drag is for the second value, so the first must not jump.
        if (!alt) setPositionOf(a, pointToValue(mouse));
        trackCircular(a, b, false);
        break;
    case kTrackMarker:
    case kTrackBetween:
        trackCircular(a, b, mode == kTrackBetween);
        break;
    // The inner disc modes end here. Circular jumps and then follows the angle, relative follows
    // without the jump, and any other knob mode drags linearly.
    default:
        switch (GApplication::knobMode) {
        case kModeCircular:
            if (!alt) setPositionOf(a, pointToValue(mouse));
            trackCircular(a, b, mode == kTrackInnerRange);
            break;
        case kModeRelative:
            trackCircular(a, b, mode == kTrackInnerRange);
            break;
        default:
            trackLinear(a, b);
            break;
        }
    }
    if (b) b->endEdit(true);
    a->endEdit(true);
    return true;
}

namespace {

// The rotation from the mouse angle to a value's handle angle, as a relative knob drag turns.
struct RingRotation {
    double cosine = 1;
    double sine = 0;
};

} // namespace

// Follows the mouse angle but keeps the offset between mouse and handle from the moment a value is
// taken up, so grabbing it off its handle causes no jump. The centre is at (radius, radius), and y
// is flipped so that angles grow counterclockwise.
void URingKnob::trackCircular(UValue* a, UValue* b, bool bLinear) {
    UController* ui = UController::instance();
    const double r = radius;
    auto rotationFor = [&](UValue* value, const UPoint& mouse) {
        const double a1 = std::atan2(r - mouse.y, mouse.x - r);
        const UPoint h = valueToPoint(value);
        const double a2 = std::atan2(r - h.y, h.x - r);
        const float delta = static_cast<float>(a2) - static_cast<float>(a1);
        return RingRotation{std::cos(double(delta)), std::sin(double(delta))};
    };
    // Turns the mouse position by the stored offset. With the handle at 12 o'clock and the mouse
    // 10 right of the centre, cosine is about 0 and sine 1, so the result lies about 10 above the
    // centre.
    auto rotated = [&](const UPoint& mouse, const RingRotation& rotation) {
        const double dx = mouse.x - r;
        const double dy = r - mouse.y;
        return UPoint(static_cast<int32>(r + dx * rotation.cosine - dy * rotation.sine),
                      static_cast<int32>(r - (dx * rotation.sine + dy * rotation.cosine)));
    };
    RingRotation rotationA, rotationB;
    UPoint anchor;
    float base = 0;
    bool first = true;
    bool altBefore = false;
    bool shiftBefore = false;
    do {
        UPoint mouse;
        getMouseLocation(mouse);
        const int32 modifiers = ringModifiers();
        const bool shift = (modifiers & IMainLoop::kShift) != 0;
        const bool alt = b && (modifiers & IMainLoop::kAlt);
        UValue* edited = a;
        float v;
        if (alt) {
            edited = b;
            // Taken afresh whenever Alt goes down, as the mouse may have moved far while the first
            // value was dragged.
            if (first || !altBefore) {
                rotationB = rotationFor(b, mouse);
                anchor = mouse;
                base = positionOf(b);
                ringFirstEntrance(b);
            } else if (shift != shiftBefore) {
                // A new step size starts from a new anchor; otherwise the distance already covered
                // would be rescaled and the value would leap.
                anchor = mouse;
                base = positionOf(b);
            }
            if (bLinear)
                v = static_cast<float>((mouse.x - anchor.x) + (anchor.y - mouse.y)) *
                        (shift ? kLinearFineStep : kLinearStep) +
                    base;
            else
                v = pointToValue(rotated(mouse, rotationB));
        } else {
            // On release of Alt the first value gets a new offset and so goes on from where it
            // stood.
            if (first || altBefore) {
                rotationA = rotationFor(a, mouse);
                ringFirstEntrance(a);
            }
            v = pointToValue(rotated(mouse, rotationA));
        }
        setPositionOf(edited, v);
        first = false;
        altBefore = alt;
        shiftBefore = shift;
        if (ui) ui->flushEvents();
    } while (isMouseStillDown());
}

// Rightward and upward movement add up: 10 right and 4 up count as 14 steps, 10 right and 4 down
// as 6. The body runs at least once, even if the button is already up.
void URingKnob::trackLinear(UValue* a, UValue* b) {
    UController* ui = UController::instance();
    UValue* editing = nullptr;
    UPoint anchor;
    float base = 0;
    bool shiftBefore = false;
    do {
        UPoint mouse;
        getMouseLocation(mouse);
        const int32 modifiers = ringModifiers();
        const bool shift = (modifiers & IMainLoop::kShift) != 0;
        UValue* edited = (b && (modifiers & IMainLoop::kAlt)) ? b : a;
        // The null start makes the first pass differ too, so one test covers both the start and a
        // switch by Alt. The anchor is the current mouse, so that pass writes back the position
        // just read.
        if (edited != editing) {
            editing = edited;
            anchor = mouse;
            base = positionOf(edited);
            ringFirstEntrance(edited);
        } else if (shift != shiftBefore) {
            anchor = mouse;
            base = positionOf(edited);
        }
        const float v = static_cast<float>((mouse.x - anchor.x) + (anchor.y - mouse.y)) *
                            (shift ? kLinearFineStep : kLinearStep) +
                        base;
        setPositionOf(edited, v);
        shiftBefore = shift;
        if (ui) ui->flushEvents();
    } while (isMouseStillDown());
}

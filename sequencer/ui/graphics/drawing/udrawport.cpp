/*
 * Maps a view's drawing calls into device coordinates and forwards them, keeping the clip inside
 * what the view shows. The constructor without an area sets the transform, saves the device's clip
 * and then lets applyVisible derive the visible rectangle from both, which setClipRect later cuts
 * against. Switching between client and frame coordinates moves the transform and runs
 * applyVisible again. Without a device, pen, brush and font go to the port's own fields, and the
 * getters and text measurements read them there. The second half shortens text: abbreviateText
 * picks a strategy, whose helpers try candidates measured in the port's current font.
 */
#include "sequencer/ui/graphics/drawing/udrawport.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/uscreen.h"

#include <algorithm>
#include <string>

CMOBJECT_REGISTER_ABSTRACT(UDrawPort, UDrawDevice, 0)

namespace {

// The part of a inside b, with right and bottom raised to left and top when nothing is left.
FRect cut(const FRect& a, const FRect& b) {
    FRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    // Spans 0 to 10 and 20 to 30 give left 20 and right 10; raising right to 20 makes the overlap
    // empty instead of negative in width.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Takes no reference: the result is the same object under another type. Null and objects of other
// types both give null.
UPhysicalDrawDevice* asPhysicalDevice(FObject* object) {
    if (!object || !object->isTypeOf("UPhysicalDrawDevice")) return nullptr;
    return static_cast<UPhysicalDrawDevice*>(object);
}

// A copy of the polygon moved by the port's origin (not scaled), as the device takes it.
UPolygon movedBy(const UPolygon& polygon, const FPoint& origin) {
    UPolygon moved(polygon);
    moved.offset(origin.x, origin.y);
    return moved;
}

} // namespace

UDrawPort::UDrawPort(UView* view) : view(view) {
    if (!view) return;
    UPoint client;
    // The port takes over the reference that comes with the found device: the destructor gives it
    // back, or the branch below does when the object is no physical device.
    FObject* found = view->getDrawDevice(client);
    device = asPhysicalDevice(found);
    if (!device) {
        // A view in no window: the port draws nothing.
        if (found) found->release();
        return;
    }
    UPoint origin = client;
    // Drawn over through a floating overlay: the overlay's origin is the client origin of the
    // parent of the view it covers.
    UWindow* deviceWindow = device->getWindow();
    if (deviceWindow && deviceWindow != view->getWindow() && deviceWindow->isTypeOf("UOverlayWindow")) {
        auto* overlay = static_cast<UOverlayWindow*>(deviceWindow);
        UPoint own;
        view->getWindowOffset(own);
        UPoint covered;
        if (UView* target = overlay->getTargetView())
            if (UView* parent = target->getParent()) parent->getWindowOffset(covered);
        // With the view at (140, 90) in its own window and the covered view's parent at (100, 50),
        // the origin on the overlay is (40, 40).
        origin = UPoint(own.x - covered.x, own.y - covered.y);
    }
    transform = UTransform2D(origin);
    // The clip must be read before applyVisible narrows it, because the destructor puts it back
    // and applyVisible cuts against it. The transform must be set by then too.
    device->getClipRect(savedClip);
    URect visible;
    view->getVisibleClientRect(visible);
    applyVisible(visible.rect);
}

UDrawPort::UDrawPort(UView* view, const URect* area) : view(view) {
    if (!view) return;
    UWindow* window = view->getWindow();
    if (!window) return;
    UPoint offset;
    view->getWindowOffset(offset);
    // Set before the area is mapped, since toDevice goes through the transform.
    transform = UTransform2D(offset);
    URect mapped;
    if (area) mapped.rect = toDevice(area->rect);
    ownScreen = new UScreen(window, nullptr, area ? &mapped : nullptr);
    if (area) ownScreen->setClipRect(mapped);
    device = ownScreen;
    // The screen is held twice, through device and through ownScreen, so the destructor can
    // release each field on its own.
    device->addRef();
}

// ownScreen stays null in the copy, so the original alone gives up that reference. The copy also
// puts the same saved clip back when it goes.
UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(other), view(other.view), flags(other.flags), savedClip(other.savedClip.rect),
      visibleRect(other.visibleRect.rect), transform(other.transform), device(other.device),
      noFont(other.noFont), noPen(other.noPen), noBrush(other.noBrush) {
    if (device) device->addRef();
}

UDrawPort::~UDrawPort() {
    if (device) {
        // The clip goes back before the release, which may end the device. Nested ports must go in
        // the reverse order of their making, or an outer port's clip is overwritten by an inner
        // one's. Pen, brush and font changes are not undone.
        device->setClipRect(savedClip);
        device->release();
    }
    // The screen made for drawing outside a paint goes with the port.
    if (ownScreen) ownScreen->release();
}

FRect UDrawPort::toDevice(const FRect& rect) const {
    FRect r = rect;
    transform.transform(r);
    return r;
}

UPoint UDrawPort::toDevice(const UPoint& p) const {
    UPoint q = p;
    transform.transform(q);
    return q;
}

void UDrawPort::translate(const FPoint& delta) {
    transform.translate(delta);
}

// Cuts against the saved clip, not the device's present one, so a later call can widen the area
// again, as the change from client to frame needs. The saved clip is in device coordinates and is
// first brought into the port's: with the origin at x 100 and scale 1, a clip from 100 to 180
// becomes 0 to 80, and a view visible from 0 to 120 keeps 0 to 80.
void UDrawPort::applyVisible(const FRect& visible) {
    FRect local = savedClip.rect;
    transform.toLocal(local);
    visibleRect.rect = cut(visible, local);
    if (device) device->setClipRect(URect(toDevice(visibleRect.rect)));
}

void UDrawPort::setFrameOrigin() {
    // The flag keeps a second call from moving the origin twice; restoreViewOrigin clears it and
    // reverses the move.
    if ((flags & kFrameOrigin) || !view) return;
    flags |= kFrameOrigin;
    // Frame coordinates: the frame's top-left lies the client rectangle's offset before the
    // client origin.
    const FRect& client = view->getClientRect().rect;
    // At scale 1 and with the client rectangle starting at (4, 20), an origin of (100, 50) moves
    // to (96, 30). This comes before applyVisible, which maps with the new transform.
    transform.translate(FPoint(-client.left, -client.top));
    URect visible;
    view->getVisibleFrameRect(visible);
    applyVisible(visible.rect);
}

void UDrawPort::restoreViewOrigin() {
    if (!(flags & kFrameOrigin) || !view) return;
    flags &= ~kFrameOrigin;
    const FRect& client = view->getClientRect().rect;
    // Undoes the move made by setFrameOrigin, provided the client rectangle has kept its offset in
    // between.
    transform.translate(FPoint(client.left, client.top));
    URect visible;
    view->getVisibleClientRect(visible);
    applyVisible(visible.rect);
}

void UDrawPort::lineTo(const UPoint& p) {
    if (device) device->lineTo(toDevice(p));
}

void UDrawPort::moveTo(const UPoint& p) {
    if (device) device->moveTo(toDevice(p));
}

void UDrawPort::moveBy(const UPoint& delta) {
    if (!device) return;
    // A delta is a distance, so the origin must stay out of it: at scale 2, (3, 2) becomes (6, 4)
    // wherever the view lies.
    const FPoint scale = transform.getScale();
    device->moveBy(UPoint(delta.x * scale.x, delta.y * scale.y));
}

void UDrawPort::drawLines(int32* values, int32 count) {
    if (!device || !values) return;
    // The values are x, y pairs, and the bound keeps an odd last value from being read as half a
    // point. A caller that passes the same array again has it mapped twice.
    for (int32 i = 0; i + 1 < count; i += 2) {
        FPoint p(values[i], values[i + 1]);
        transform.transform(p);
        values[i] = p.x;
        values[i + 1] = p.y;
    }
    device->drawLines(values, count);
}

void UDrawPort::clearRect(const URect& rect) {
    if (device) device->clearRect(URect(toDevice(rect.rect)));
}

void UDrawPort::frameRect(const URect& rect) {
    if (device) device->frameRect(URect(toDevice(rect.rect)));
}

void UDrawPort::fillRect(const URect& rect) {
    if (device) device->fillRect(URect(toDevice(rect.rect)));
}

void UDrawPort::frameRoundRect(const URect& rect, double radius) {
    if (device) device->frameRoundRect(URect(toDevice(rect.rect)), radius);
}

void UDrawPort::fillRoundRect(const URect& rect, double radius) {
    if (device) device->fillRoundRect(URect(toDevice(rect.rect)), radius);
}

void UDrawPort::drawRects(URectList& rects, bool fill) {
    if (!device) return;
    for (FRect& r : rects) transform.transform(r);
    device->drawRects(rects, fill);
}

void UDrawPort::frameArc(const URect& bounds, float start, float sweep) {
    if (device) device->frameArc(URect(toDevice(bounds.rect)), start, sweep);
}

void UDrawPort::fillArc(const URect& bounds, float start, float sweep) {
    if (device) device->fillArc(URect(toDevice(bounds.rect)), start, sweep);
}

void UDrawPort::framePolygon(const UPolygon& polygon) {
    if (device) device->framePolygon(movedBy(polygon, transform.getOffset()));
}

void UDrawPort::fillPolygon(const UPolygon& polygon) {
    if (device) device->fillPolygon(movedBy(polygon, transform.getOffset()));
}

void UDrawPort::drawPolyline(const UPolygon& polygon) {
    if (device) device->drawPolyline(movedBy(polygon, transform.getOffset()));
}

void UDrawPort::setStandardPen(int32 standardColorIndex) {
    // With a device the pen is set there and noPen stays untouched, so getPen reads from the place
    // that was written. Brush and font follow the same split.
    if (device)
        device->setStandardPen(standardColorIndex);
    else
        noPen = UPen(standardColorIndex);
}

void UDrawPort::setPen(const UPen& pen) {
    if (device)
        device->setPen(pen);
    else
        noPen = pen;
}

const UPen& UDrawPort::getPen() const {
    return device ? device->getPen() : noPen;
}

void UDrawPort::setStandardBrush(int32 standardColorIndex) {
    if (device)
        device->setStandardBrush(standardColorIndex);
    else
        noBrush = UBrush(standardColorIndex);
}

void UDrawPort::setBrush(const UBrush& brush) {
    if (device)
        device->setBrush(brush);
    else
        noBrush = brush;
}

const UBrush& UDrawPort::getBrush() const {
    return device ? device->getBrush() : noBrush;
}

void UDrawPort::setFillColor(const UColor& colour) {
    setBrush(UBrush(colour));
}

void UDrawPort::setFillColor(int32 schemeColorIndex) {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    // Without a view or a scheme the brush stays as it was.
    if (scheme) setFillColor(scheme->getColor(schemeColorIndex));
}

void UDrawPort::setFont(const UFont& font) {
    const int32 scaleY = transform.getScale().y;
    UFont scaled(font);
    // At a y scale of 2 a font of size 10 is set at 20, so text grows with the mapped coordinates.
    if (scaleY != 1) scaled.setSize(font.getSize() * scaleY);
    if (device)
        device->setFont(scaled);
    else
        noFont = scaled;
}

const UFont& UDrawPort::getFont() const {
    return device ? device->getFont() : noFont;
}

void UDrawPort::drawText(const char16* text, const UPoint& p) {
    if (device) device->drawText(text, toDevice(p));
}

void UDrawPort::drawString(const char16* text, const URect& box, int32 textFlags, int32 inset) {
    if (device) device->drawString(text, URect(toDevice(box.rect)), textFlags, inset);
}

void UDrawPort::drawChar(char16 c, const UPoint& p) {
    if (device) device->drawChar(c, toDevice(p));
}

// Measured with the font as setFont left it, its size already scaled, and returned undivided: at a
// scale other than 1 the width is in device units, not the port's.
int32 UDrawPort::getStringWidth(const char16* text) {
    return device ? device->getStringWidth(text) : noFont.getStringWidth(text);
}

int32 UDrawPort::getStringExtent(const char16* text, URect& out) {
    return device ? device->getStringExtent(text, out) : noFont.getStringExtent(text, out);
}

void UDrawPort::getFontMetrics(UFontMetrics& out) {
    if (device)
        device->getFontMetrics(out);
    else
        noFont.getFontMetrics(out);
}

void UDrawPort::drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16 mode) {
    if (device) device->drawBitmap(bitmap, source, URect(toDevice(destination.rect)), mode);
}

void UDrawPort::drawBitmapAt(UBitmap* bitmap, const UPoint& position, int16 mode) {
    if (device) device->drawBitmapAt(bitmap, toDevice(position), mode);
}

void UDrawPort::drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, uint8 alpha) {
    if (device) device->drawBitmapAlpha(bitmap, source, URect(toDevice(destination.rect)), alpha);
}

void UDrawPort::setClipRect(const URect& rect) {
    // The cut is made in port coordinates, before mapping. With 0 to 100 visible, a request for 80
    // to 150 becomes 80 to 100, and one wholly outside becomes empty.
    if (device) device->setClipRect(URect(toDevice(cut(rect.rect, visibleRect.rect))));
}

void UDrawPort::getClipRect(URect& out) const {
    if (!device) {
        out.rect = FRect();
        return;
    }
    URect deviceClip;
    device->getClipRect(deviceClip);
    out.rect = deviceClip.rect;
    // Mapped back so that the result can be handed to setClipRect again.
    transform.toLocal(out.rect);
}

// --- abbreviation ---

namespace {

// Covers the plain and no-break spaces, the run from en space to zero width space, and the narrow
// no-break, mathematical and ideographic spaces. Tabs and line breaks do not count.
bool isAbbreviationSpace(char16 c) {
    return c == 0x20 || c == 0xA0 || (c >= 0x2002 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Here y counts as a vowel; accented letters do not, so the vowel form keeps them.
bool isLowerVowel(char16 c) {
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'y';
}

// Measures with the port's font; a text fits when it is narrower than the width.
class AbbreviationFit {
public:
    AbbreviationFit(UDrawPort& port, int32 width) : port(port), width(width) {}
    // The comparison is strict: a text 90 wide does not fit a width of 90. The port's font must be
    // set beforehand.
    bool operator()(const std::u16string& text) const { return port.getStringWidth(text.c_str()) < width; }

private:
    UDrawPort& port;
    int32 width;
};

const std::u16string kAbbreviationDots = u"...";

// The first characters, "..." and the last two: the longest such form that fits.
bool abbreviateKeepingEnd(std::u16string& text, const AbbreviationFit& fits) {
    const int32 length = int32(text.size());
    const std::u16string tail = text.substr(size_t(length - 2));
    // A text of 12 characters tries heads of 7 down to 3: "abcdefghijkl" starts as "abcdefg...kl"
    // and ends as "abc...kl". The minimum of 8 in abbreviateText ensures at least one try. When
    // none fits, the text stays whole.
    for (int32 n = length - 5; n >= 3; --n) {
        std::u16string candidate = text.substr(0, size_t(n)) + kAbbreviationDots + tail;
        if (fits(candidate)) {
            text = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Spaces dropped from the end on while the text does not fit, then the middle cut out around
// "..." ever wider; the spaces stay dropped when no cut fits.
void abbreviateMiddle(std::u16string& text, const AbbreviationFit& fits) {
    if (fits(text)) return;
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (size_t i = text.size(); i-- > 0;) {
        if (!isAbbreviationSpace(text[i])) continue;
        text.erase(i, 1);
        if (fits(text)) return;
    }
    const int32 length = int32(text.size());
    if (length < 3) return;
    // Each step drops one more character on both sides of the middle: "abcdefghij" becomes
    // "abc...hij", "ab...ij", "a...j" and at last "...". An odd length ends with the dots and its
    // last character.
    for (int32 k = 2; k < length; ++k) {
        const int32 head = length / 2 - k;
        const int32 tailStart = length / 2 + k;
        if (head < 0 || tailStart > length) break;
        std::u16string candidate =
            text.substr(0, size_t(head)) + kAbbreviationDots + text.substr(size_t(tailStart));
        if (fits(candidate)) {
            text = std::move(candidate);
            return;
        }
    }
}

// first + "..." + the text from tailStart on, taking earlier components into the tail while it
// fits; false when even the first form does not fit. Components start at backslashes after
// limit.
bool abbreviatePathForm(std::u16string& text, const std::u16string& first, size_t tailStart, size_t limit,
                        const AbbreviationFit& fits) {
    std::u16string best = first + kAbbreviationDots + text.substr(tailStart);
    if (!fits(best)) return false;
    while (tailStart > 0) {
        // Searching from tailStart - 1 finds the backslash before the present tail. Stopping at
        // limit keeps the tail from repeating components that first already holds.
        const size_t earlier = text.rfind(u'\\', tailStart - 1);
        if (earlier == std::u16string::npos || earlier <= limit) break;
        std::u16string longer = first + kAbbreviationDots + text.substr(earlier);
        if (!fits(longer)) break;
        best = std::move(longer);
        tailStart = earlier;
    }
    text = std::move(best);
    return true;
}

void abbreviatePath(std::u16string& text, const AbbreviationFit& fits) {
    const size_t firstSlash = text.find(u'\\');
    const size_t secondSlash =
        firstSlash == std::u16string::npos ? firstSlash : text.find(u'\\', firstSlash + 1);
    const size_t lastSlash = text.rfind(u'\\');
    if (firstSlash != std::u16string::npos && secondSlash != std::u16string::npos) {
        const std::u16string prefix = text.substr(0, firstSlash + 1);
        const std::u16string withSecond = text.substr(0, secondSlash + 1);
        // For "C:\one\two\three\file" this tries "C:\one\...\file" and, if that fits,
        // "C:\one\...\three\file". If the short form is too wide, the next line starts over from
        // "C:\...\file".
        if (abbreviatePathForm(text, withSecond, lastSlash, secondSlash, fits)) return;
        if (abbreviatePathForm(text, prefix, lastSlash, firstSlash, fits)) return;
    }
    // Reached with fewer than two backslashes, or when no path form fits.
    abbreviateMiddle(text, fits);
}

void abbreviateVowels(std::u16string& text, const AbbreviationFit& fits) {
    // Three passes run from the end, each stopping as soon as the copy fits. Taken to the end,
    // "Lead Synth Pad" becomes "LeadSynthPad", then "LdSnthPd", then "LSP"; capitals and digits
    // stay.
    std::u16string copy = text;
    // The bound of 3 leaves spaces among the first three characters in place.
    for (size_t i = copy.size(); i-- > 3 && !fits(copy);)
        if (isAbbreviationSpace(copy[i])) copy.erase(i, 1);
    for (size_t i = copy.size(); i-- > 0 && !fits(copy);)
        if (isLowerVowel(copy[i])) copy.erase(i, 1);
    for (size_t i = copy.size(); i-- > 0 && !fits(copy);)
        if (copy[i] >= u'b' && copy[i] <= u'z') copy.erase(i, 1);
    // The middle cut starts from what the passes left, not from the full text.
    if (copy.empty() || !fits(copy)) abbreviateMiddle(copy, fits);
    text = std::move(copy);
}

} // namespace

bool UDrawPort::abbreviateText(String& text, const URect& rect, int32 mode) {
    // Comes first because the length and text16 are read afterwards, so the text is converted even
    // when false is returned.
    text.toWideString();
    if (text.length() < 8) return false;
    const int32 width = rect.rect.getWidth();
    const AbbreviationFit fits(*this, width);
    std::u16string shortened(text.text16(), size_t(text.length()));
    if (fits(shortened)) return true;
    // Automatic becomes a concrete mode before the switch: a width of 89 takes the vowel form, 90
    // the middle cut. An unknown mode leaves the wording alone and still returns true.
    if (mode == kAbbreviateAuto) mode = width < kAbbreviateVowelWidth ? kAbbreviateVowels : kAbbreviateMiddle;
    switch (mode) {
    case kAbbreviateKeepEnd:
        abbreviateKeepingEnd(shortened, fits);
        break;
    case kAbbreviateMiddle:
        abbreviateMiddle(shortened, fits);
        break;
    case kAbbreviatePath:
        abbreviatePath(shortened, fits);
        break;
    case kAbbreviateVowels:
        abbreviateVowels(shortened, fits);
        break;
    default:
        return true;
    }
    text.assign(shortened.c_str(), int32(shortened.size()));
    return true;
}

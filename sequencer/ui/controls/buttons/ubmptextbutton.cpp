/*
 * Implements a button that draws its title over a three-slice film strip frame, or over a plain
 * filled face when the strip has no such frame. The state bits link input and drawing: the mouse
 * handlers set them and invalidate, and getStateFont and drawSubViews choose font and frame from
 * them. A click or Return sets the value to its maximum through its plug. setShortcut stores an
 * underline rectangle that drawing reuses as it is, so title, font and size have to be in place
 * before the shortcut is set.
 */
#include "sequencer/ui/controls/buttons/ubmptextbutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <cwctype>

CMOBJECT_REGISTER_ABSTRACT(UBmpTextButton, UControl, 0)

namespace {

// Standard palette entries of the plain face: pressed, mouse over, normal; the underline and
// the enabled title.
constexpr int32 kBmpPressedFace = 1;
constexpr int32 kBmpOverFace = 15;
constexpr int32 kBmpNormalFace = 7;
constexpr int32 kBmpUnderlineColor = 31;
constexpr int32 kBmpTitleColor = 0;
// Scheme colour of a disabled title, and the scheme font of the size.
constexpr int32 kBmpDisabledTitle = 21;
constexpr int32 kBmpSizeFont = 1;
constexpr int32 kBmpUnderlineHeight = 2;

// The colour of the shortcut's underline under a skin font's title.
const UColor& skinFontUnderlineColour() {
    // The lambda parses the colour once, on first use; later calls return the stored result.
    static const UColor colour = [] {
        UColor parsed;
        UColor::fromString("$0,0,100,50", parsed);
        return parsed;
    }();
    return colour;
}

const UFont& bmpButtonFallbackFont() {
    static const UFont font;
    return font;
}

char16 lowerOf(char16 c) {
    return static_cast<char16>(std::towlower(static_cast<wint_t>(c)));
}

// An empty size is replaced by the scheme's button metrics. Without a scheme it stays empty.
URect defaultButtonSize(const URect& size) {
    if (!size.rect.isEmpty()) return size;
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    if (!scheme) return size;
    return URect(
        FRect(0, 0, scheme->getMetric(UScheme::kButtonWidth), scheme->getMetric(UScheme::kButtonHeight)));
}

} // namespace

UBmpTextButton::UBmpTextButton(const URect& size, const char16* title, UValue* value, uint32 style,
                               UFilmStrip* strip)
    : UControl(defaultButtonSize(size), title, value, style), bitmap(strip) {
    if (bitmap) bitmap->addRef();
    setFocusable(true);
}

// The pressed and mouse-over bits are left out, because they describe the pointer over the other
// button. The font is copied and owned by this button, while the film strip is shared and gets a
// reference of its own.
UBmpTextButton::UBmpTextButton(const UBmpTextButton& other)
    : UControl(other), font(other.font ? new UFont(*other.font) : nullptr), fontSet(other.fontSet),
      bitmap(other.bitmap), state(other.state & (kOn | kDefaultLook)), shortcut(other.shortcut),
      underline(other.underline) {
    if (bitmap) bitmap->addRef();
}

UBmpTextButton::~UBmpTextButton() {
    if (bitmap) bitmap->release();
    if (font) font->release();
}

// Looks for the button's own font first, then the scheme's, then a static default. The reference
// may point to the button's font, which setFont releases, so it must not be kept across that call.
const UFont& UBmpTextButton::plainFont() const {
    if (font) return *font;
    if (UScheme* scheme = getScheme()) return scheme->getFont(kBmpSizeFont);
    return bmpButtonFallbackFont();
}

void UBmpTextButton::setFont(const UFont& value) {
    // The copy is made before the old font is released, so value may refer to the button's own
    // font.
    UFont* copy = new UFont(value);
    if (font) font->release();
    font = copy;
    invalidate();
}

void UBmpTextButton::setFontSet(const USkinFontSet& fonts) {
    fontSet = fonts;
    invalidate();
}

// Pressed comes before mouse over, and the value is asked whether it is enabled when neither bit
// is set. A null result sends measuring and drawing to the plain font.
UBitmapFont* UBmpTextButton::getStateFont() const {
    if (state & kPressedState) return fontSet.pressed;
    if (state & kMouseOver) return fontSet.rollover;
    if (getValue()->plugIsEnabled()) return fontSet.normal;
    return fontSet.disabled;
}

// Where the locale's language has traits, the shortcut letter is added to the text: "Play" with
// "P" shows as "Play (P)". The stored title stays as it is; sizing and drawing both call this
// method, so they work with the same text.
String UBmpTextButton::getShownText() const {
    const String& title = getName();
    FLocale* locale = FLocale::instance();
    if (shortcut.character == 0 || !locale || !FLocale::getLanguageTraits(locale->getLanguageIndex()))
        return title;
    const char16 letter[2] = {shortcut.character, 0};
    String shown(title);
    shown.append(u" (").append(letter).append(u")");
    return shown;
}

// The right and bottom edges lie outside: at a width of 80, x = 79 is inside and x = 80 is not.
bool UBmpTextButton::inClient(const UPoint& where) const {
    return where.x >= 0 && where.y >= 0 && where.x < getClientWidth() && where.y < getClientHeight();
}

int32 UBmpTextButton::handleMessage(FMessage* message) {
    // Answers wheel messages with 0 here, so they do not reach UControl.
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    return UControl::handleMessage(message);
}

void UBmpTextButton::setName(const char16* text) {
    // The base class goes first, because sizeToContent reads the name stored by it.
    UControl::setName(text);
    sizeToContent(0, 0);
}

void UBmpTextButton::attached(UView* parent) {
    UControl::attached(parent);
    sizeToContent(0, 0);
}

// Widens the button to its title plus kTitleMargin and does not shrink it. An empty title leaves
// the size alone, and both parameters are ignored.
void UBmpTextButton::sizeToContent(int32, int32) {
    if (getName().isEmpty()) return;
    const String shown = getShownText();
    int32 wanted = kTitleMargin;
    if (UBitmapFont* skinFont = getStateFont()) {
        wanted += skinFont->getStringWidth(shown.text16());
    } else {
        UScheme* scheme = getScheme();
        const UFont& measure = scheme ? scheme->getFont(kBmpSizeFont) : bmpButtonFallbackFont();
        wanted += measure.getStringWidth(shown.text16());
    }
    FRect frame = getFrameRect().rect;
    if (frame.getWidth() >= wanted) return;
    // The attached side stays where it is. For a frame from 10 to 50 and a wanted width of 60,
    // left alone gives 10 to 70, right alone gives -10 to 50, and both or neither widen about the
    // centre to 0 to 60.
    const uint32 sides = getAttach() & (kAttachLeft | kAttachRight);
    if (sides == kAttachLeft) {
        frame.right = frame.left + wanted;
    } else if (sides == kAttachRight) {
        frame.left = frame.right - wanted;
    } else {
        frame.left = (frame.left + frame.right - wanted) / 2;
        frame.right = frame.left + wanted;
    }
    // With a parent, the new size goes through it; a button without one sizes itself.
    if (UView* parent = getParent())
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

void UBmpTextButton::setDefault(int32 on) {
    state = on ? (state | kDefaultLook) : (state & ~kDefaultLook);
    invalidate();
}

void UBmpTextButton::setShortcut(const UKeyCode& key) {
    shortcut = key;
    underline = FRect();
    // A stroke without a character counts as no shortcut, and getShortcut answers false for it.
    // UKeyCode::normalize sets the character of a letter to 0, so a normalized letter stroke ends
    // here too.
    if (key.character == 0) return;
    const String& title = getName();
    const char16* text = title.text16();
    int32 at = -1;
    // Finds the first occurrence, whatever its case: "e" in "Open" gives 2. The underline then
    // runs from the width of "Op" to the width of "Ope", both measured from the start of the
    // centred title.
    for (int32 i = 0; text && text[i]; ++i)
        if (lowerOf(text[i]) == lowerOf(key.character)) {
            at = i;
            break;
        }
    if (at >= 0) {
        if (UBitmapFont* skinFont = getStateFont()) {
            const String before(text, at);
            const String through(text, at + 1);
            const auto left = static_cast<int16>((getClientWidth() - skinFont->getStringWidth(text)) / 2);
            const int32 height = skinFont->getDisplayHeight();
            // The line lies directly below the centred font height: with a client height of 20 and
            // a font 12 high, it covers 16 to 18.
            const int32 top = (getClientHeight() - height) / 2 + height;
            underline = FRect(left + skinFont->getStringWidth(before.text16()), top,
                              left + skinFont->getStringWidth(through.text16()), top + kBmpUnderlineHeight);
            // Marks the underline as done, so that the plain font branch below does not measure it
            // again.
            at = -1;
        }
    }
    if (at >= 0) {
        const UFont& shown = plainFont();
        const int32 left = (getClientWidth() - shown.getStringWidth(text)) / 2;
        const String before(text, at);
        const String through(text, at + 1);
        UFontMetrics metrics;
        shown.getFontMetrics(metrics);
        // Centres ascent plus descent in the client area: a height of 22 with ascent 10 and
        // descent 4 puts the baseline at 10 + 4 = 14 and the underline at 16 to 18.
        const int32 baseline = metrics.ascent + (getClientHeight() - metrics.ascent - metrics.descent) / 2;
        underline = FRect(left + shown.getStringWidth(before.text16()), baseline + 2,
                          left + shown.getStringWidth(through.text16()), baseline + 2 + kBmpUnderlineHeight);
    }
    String keyText;
    key.toString(keyText);
    // An empty tooltip gives way to the title: "Play" with Ctrl and "p" gets the tooltip "Play
    // (Ctrl+P)".
    String tip(getTooltipText().isEmpty() ? title : getTooltipText());
    tip.append(u" (").append(keyText).append(u")");
    setTooltip(tip.text16());
}

bool UBmpTextButton::getShortcut(UKeyCode& out) const {
    if (shortcut.character == 0) return false;
    out = shortcut;
    return true;
}

bool UBmpTextButton::onMouseEnter(const UPoint&) {
    state |= kMouseOver;
    invalidate();
    return true;
}

bool UBmpTextButton::onMouseExit(const UPoint&) {
    state &= ~kMouseOver;
    invalidate();
    return true;
}

void UBmpTextButton::onFocusGained() {
    if (getValue()->plugIsEnabled()) invalidate();
}

void UBmpTextButton::onFocusLost() {
    invalidate();
}

bool UBmpTextButton::onMouseDown(const UPoint& where) {
    // The loop runs the controller's events, which could close the window holding the button.
    addRef();
    UController* ui = UController::instance();
    // Starts true, so a mouse button already released before the first pass still counts as a
    // click.
    bool inside = true;
    UPoint point = where;
    while (isMouseStillDown()) {
        // When no location can be read, the last known answer stands.
        if (getMouseLocation(point)) inside = inClient(point);
        const bool shown = (state & kPressedState) != 0;
        // Compares with the bit now shown, so the button is repainted when the pointer crosses its
        // edge and not on every pass.
        if (inside != shown) {
            state = inside ? (state | kPressedState) : (state & ~kPressedState);
            invalidate();
        }
        if (ui) ui->idle();
    }
    // Releasing outside the button cancels the click. The pressed bit is still set while the value
    // changes, so a redraw during the edit shows the pressed look.
    if (inside && getValue()->plugIsEnabled()) getValue()->getPlug()->setValueEdited(getValue()->getMax());
    // Mouse over is cleared as well, so the rollover look comes back with the next onMouseEnter.
    state &= ~(kPressedState | kMouseOver);
    invalidate();
    // Gives back the reference taken at the top. It may be the last one, so no member may be used
    // after this.
    release();
    return true;
}

bool UBmpTextButton::onKeyDown(const UKeyCode& key) {
    // Compares the virtual key alone, so held modifiers make no difference. Other keys answer
    // false.
    if (key.virtualKey != UKeyCode::kReturn && key.virtualKey != UKeyCode::kEnter) return false;
    getValue()->getPlug()->setValueEdited(getValue()->getMax());
    return true;
}

bool UBmpTextButton::drawSubViews(const URect& update) {
    {
        // The inner braces end the port's life before UView::drawSubViews runs for the views
        // inside.
        UDrawPort port(this);
        UValue* value = getValue();
        state = value->getValue() == 1 ? (state | kOn) : (state & ~kOn);
        const int32 w = getClientWidth();
        const int32 h = getClientHeight();
        // Frame 0 is normal, 1 pressed and 2 mouse over, with pressed tested first. Focus or the
        // default look moves the choice on by kFocusFrames.
        int32 frame = (state & kPressedState) ? 1 : (state & kMouseOver) ? 2 : 0;
        const bool marked = hasFocus() || (state & kDefaultLook);
        if (marked) frame += kFocusFrames;
        // A strip with too few frames is treated like no strip, and the plain face is drawn.
        if (bitmap && frame < bitmap->getFrameCount()) {
            // Three slices: the ends at their own width, the middle stretched between them.
            const FRect source = bitmap->getFrameRect(frame).rect;
            // Limits an end to half the frame, so the two ends cannot overlap in the source: a
            // frame 10 wide gives ends of at most 5.
            const int32 slice = std::min(kSliceWidth, source.getWidth() / 2);
            const int32 fh = source.getHeight();
            UBitmap* strip = bitmap->getStrip();
            port.drawBitmap(strip, URect(FRect(source.left, source.top, source.left + slice, source.bottom)),
                            URect(FRect(0, 0, slice, fh)), 0);
            port.drawBitmap(strip,
                            URect(FRect(source.right - slice, source.top, source.right, source.bottom)),
                            URect(FRect(w - slice, 0, w, fh)), 0);
            // With a client width of 100 and ends of 5, the middle fills 5 to 95. The height stays
            // that of the frame, so the slices stretch in width alone.
            port.drawBitmap(
                strip, URect(FRect(source.left + slice, source.top, source.right - slice, source.bottom)),
                URect(FRect(slice, 0, w - slice, fh)), 0);
        } else {
            port.setStandardBrush((state & kPressedState) ? kBmpPressedFace
                                  : (state & kMouseOver)  ? kBmpOverFace
                                                          : kBmpNormalFace);
            port.fillRect(URect(FRect(0, 0, w, h)));
            if (marked) port.frameRect(URect(FRect(1, 1, w - 1, h - 1)));
        }
        const bool enabled = value->plugIsEnabled();
        const String text = getShownText();
        if (UBitmapFont* skinFont = getStateFont()) {
            // The skin font writes the text centred, one pixel below the top.
            skinFont->drawText(text.text16(), &port, URect(FRect(0, 1, w, h + 1)), 0, 0, 0);
            if (!underline.isEmpty() && enabled) {
                port.setFillColor(skinFontUnderlineColour());
                port.fillRect(URect(underline));
            }
        } else {
            // Works on a copy, because colour and mode are changed below and plainFont may return
            // the scheme's shared font.
            UFont shown(plainFont());
            UScheme* scheme = getScheme();
            // A disabled title without a scheme keeps the font's own colour.
            if (enabled)
                shown.setColor(UColor(kBmpTitleColor));
            else if (scheme)
                shown.setColor(scheme->getColor(kBmpDisabledTitle));
            shown.setMode(UFont::kTransparent);
            port.setFont(shown);
            port.drawString(text.text16(), URect(FRect(0, 0, w, h)), 0, 0);
            if (!underline.isEmpty() && enabled) {
                port.setStandardBrush(kBmpUnderlineColor);
                port.fillRect(URect(underline));
            }
        }
    }
    return UView::drawSubViews(update);
}

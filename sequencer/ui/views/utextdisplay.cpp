/*
 * Keeps a text area, an optional caption beside it and an optional border in step with one bound
 * value. The layout rests on textWidth: updateClientRect turns it into the text rectangle, which
 * drawFrame, drawFocus and sizeToContent then build on, so a change of textWidth, border or
 * caption needs updateClientRect before the next paint. Painting has two halves, the caption and
 * border in frame coordinates and the background and text in client coordinates. Font and colours
 * are worked out afresh on each request from the style, the scheme and the value's state. Value
 * changes come back through notify, while clicks and drops go out to the controller, a command or
 * the value.
 */
#include "sequencer/ui/views/utextdisplay.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uitextelements.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/window/mstextedit.h"

#include <algorithm>
#include <string>

CMOBJECT_REGISTER(UTextDisplay, UControl, 0)

namespace {

// Scheme entries the display reads.
constexpr int32 kFrameMetric = 5;
constexpr int32 kDisabledTextColor = 14;
constexpr int32 kDisabledLabelColor = 21;
constexpr int32 kEnabledFrame = 7;
constexpr int32 kDisabledFrame = 8;
constexpr int32 kTransparentFrame = UScheme::kFrameRect;
// Not a scheme entry: onDrop returns it for a drop it took, and 0 for one it refused.
constexpr int32 kDropEffectCopy = 2;

// Calls found(word) for each word of a "style" text (separated by blanks, tabs, commas or '|').
template <class Found> void forEachDisplayStyleWord(const char8* text, Found&& found) {
    // The clamp of `end` to the text's size is what ends the loop: at the last word find_first_of
    // gives npos, and npos + 1 would wrap round to 0. For "border,,led" the words are found at 0
    // to 6 and 8 to 11; the empty piece at 7 is skipped, and at = 12 stops the loop.
    const std::string words(text);
    size_t at = 0;
    while (at <= words.size()) {
        const size_t end = std::min(words.find_first_of(" \t,|", at), words.size());
        if (end > at) found(words.substr(at, end - at));
        at = end + 1;
    }
}

// The result carries an extra reference only when it was made here, so a caller that passed null
// has to release it once the control holds its own.
UValue* valueOrEmptyText(UValue* value) {
    return value ? value : new UStringValue;
}

// Brightness over the 16-bit channels, 0 to 1.
float displayBrightnessOf(const UColor& c) {
    // The weights add up to 1, so a grey keeps its own level: 32768 in all three channels gives
    // 0.5, and full channels of 65535 stay just below 1.
    return (0.299f * c.red + 0.587f * c.green + 0.114f * c.blue) / 65536.0f;
}

UColor standardColor(int32 index) {
    UColor c;
    c.setStandardColor(index);
    return c;
}

// The two indexes belong to different tables: `index` is read from the scheme, `fallbackStandard`
// from the standard colours when there is no scheme.
UColor schemeColor(const UScheme* scheme, int32 index, int32 fallbackStandard) {
    return scheme ? scheme->getColor(index) : standardColor(fallbackStandard);
}

void toCapitals(String& text) {
    text.toUpper();
}

} // namespace

// Words are compared whole and case-sensitively. Bits are only ever added, so the order of words
// and repeated words make no difference.
uint32 UTextDisplay::styleOfWords(const char8* text, const StyleWord* table, int32 count) {
    if (!text || !table) return 0;
    uint32 style = 0;
    forEachDisplayStyleWord(text, [&](const std::string& word) {
        // There is no stop at the first match: a word listed twice in the table sets the bits of
        // both entries.
        for (int32 i = 0; i < count; ++i)
            if (word == table[i].word) style |= table[i].bits;
    });
    return style;
}

uint32 UTextDisplay::styleOfWords(const char8* text) {
    if (!text) return 0;
    uint32 style = 0;
    // The skin format's "text" words, whose values are the bits of `Style`.
    forEachDisplayStyleWord(text, [&](const std::string& word) {
        // This table has no count; an entry with a null keyword ends it.
        for (const UIKeyword* entry = UITextElement::kStyleKeywords; entry->keyword; ++entry)
            if (word == entry->keyword) style |= static_cast<uint32>(entry->value);
    });
    return style;
}

UTextDisplay::UTextDisplay() : UTextDisplay(URect(FRect(0, 0, 100, 20)), 0, nullptr, nullptr, -1) {}

// Calls to virtual methods from here, also those inside applyScheme, reach this class's versions
// and not a derived control's. A derived class that changes hasCaption or updateClientRect has to
// redo the layout in its own constructor.
UTextDisplay::UTextDisplay(const URect& frame, uint32 style, UValue* value, const char16* name, int32 width)
    : UControl(frame, name, valueOrEmptyText(value), style), textWidth(width) {
    // A value made here belongs to the control alone: the control took its own reference.
    if (!value) getValue()->release();
    gadgetColor = UColor("datafieldledgadget", standardColor(1));
    applyScheme(true);
}

UTextDisplay::UTextDisplay(const UTextDisplay& other)
    : UControl(other), font(other.font), textColor(other.textColor), alignment(other.alignment),
      styleState(other.styleState), textOffset(other.textOffset), textWidth(other.textWidth),
      unit(other.unit), gadgetColor(other.gadgetColor) {
    // Goes through the setter instead of copying the pointer, because the copy needs its own
    // reference and its own registration as a dependent. The destructor gives back both.
    setBackgroundColorValue(other.backgroundColorValue);
    updateClientRect();
}

UTextDisplay::~UTextDisplay() {
    if (backgroundColorValue) {
        // Unregistering comes before the release: a colour value that others still hold would
        // otherwise go on notifying a destroyed control.
        backgroundColorValue->removeDependent(this);
        backgroundColorValue->release();
    }
}

// The text width is worked out from the caption only when it is negative. A width of 0 is left
// alone and gives the whole client area.
void UTextDisplay::applyScheme(bool withCaption) {
    const UScheme* scheme = getScheme();
    if (scheme) font = scheme->getFont(UScheme::kSmallDataFont);
    font.setColor(schemeColor(scheme, UScheme::kDataFieldFore, 0));
    font.setMode(1);
    if (withCaption && hasCaption() && textWidth < 0) {
        computeTextWidth();
        alignment = kAlignLeft;
    }
    updateClientRect();
}

int32 UTextDisplay::frameMetric() const {
    const UScheme* scheme = getScheme();
    // The border's thickness on each side; 2 when there is no scheme.
    return scheme ? scheme->getMetric(kFrameMetric) : 2;
}

// Measures with the same font and capitals as drawFrame draws with. The two must change together,
// or the space kept for the caption no longer fits it.
int32 UTextDisplay::getCaptionWidth() const {
    String caption(getName());
    if (getStyle() & kAllCaps) toCapitals(caption);
    const UScheme* scheme = getScheme();
    const UFont labelFont = scheme ? scheme->getFont(UScheme::kLabelFont) : UFont();
    const char16* text = caption.text16();
    return text ? labelFont.getStringWidth(text) : 0;
}

// Under kSizeDisplay the text area gets what the caption, a gap of 6 and the border leave over.
// For a frame 100 wide, a caption of 40 and a border metric of 2, that is 100 - (40 + 4 + 6) = 50;
// without a border it is 54. sizeToContent adds the same amounts back, so the sums in both must
// match.
void UTextDisplay::computeTextWidth() {
    const uint32 style = getStyle();
    const int32 frameWidth = frameRect.rect.getWidth();
    const int32 caption = getCaptionWidth();
    if (style & kSizeDisplay) {
        int32 besides = caption + 6;
        if ((style & kBorder) && (style & kLed))
            besides = caption + 7;
        else if (style & kBorder)
            besides = caption + 2 * frameMetric() + 6;
        textWidth = frameWidth - besides;
    } else {
        textWidth = 100;
    }
    // Keeps at least 20 of the frame outside the text area. In a frame of 20 or less the result is
    // 0 or negative, which updateClientRect reads as "no text width".
    textWidth = std::min(textWidth, frameWidth - 20);
}

bool UTextDisplay::hasCaption() const {
    return !getName().isEmpty() && !(getStyle() & kNoTitle);
}

bool UTextDisplay::isValueEnabled() const {
    UValue* value = getValue();
    // A display without a value counts as disabled.
    return value && value->plugIsEnabled();
}

void UTextDisplay::setFont(const UFont& newFont) {
    font = newFont;
    font.setMode(1);
    // From here on getFont uses this font, with its own colour while the value is enabled, and no
    // longer takes the scheme's data font.
    styleState |= kOwnFont;
    const uint32 style = getStyle();
    if ((style & kAutoWidth) && !(style & (kFitPath | kFitString))) sizeToContent(0, 0);
    invalidate();
}

void UTextDisplay::setAlignment(uint8 value) {
    alignment = value;
    invalidate();
}

void UTextDisplay::setBackgroundColorValue(UColorValue* colorValue) {
    // More than a shortcut: releasing and then referencing the same object could destroy it in
    // between if this control held the last reference.
    if (colorValue == backgroundColorValue) return;
    if (backgroundColorValue) {
        backgroundColorValue->removeDependent(this);
        backgroundColorValue->release();
    }
    backgroundColorValue = colorValue;
    if (backgroundColorValue) {
        backgroundColorValue->addRef();
        backgroundColorValue->addDependent(this);
    }
    invalidate();
}

void UTextDisplay::setBackgroundColor(const UColor& color) {
    // The new colour value starts with the reference made here and gets a second one from the
    // setter. Dropping the first leaves the display as sole owner.
    if (!backgroundColorValue) {
        auto* made = new UColorValue(color);
        setBackgroundColorValue(made);
        made->release();
    }
    // Changes the colour value in place, so anything else that shares a value handed to
    // setBackgroundColorValue sees the new colour too.
    backgroundColorValue->setColor(color, false);
    invalidate();
}

void UTextDisplay::setTextWidth(int32 width) {
    // Only the upper end is limited. Zero or less is allowed and returns the display to the full
    // client area.
    textWidth = std::min(width, frameRect.rect.getWidth());
    updateClientRect();
    invalidate();
}

void UTextDisplay::getText(String& out) {
    UValue* value = getValue();
    // A disabled value still shows its text unless kHideInactive is set.
    if (!value || (!isValueEnabled() && (getStyle() & kHideInactive))) {
        out = String(u"");
        return;
    }
    value->toString(out);
}

void UTextDisplay::setText(const char16* text) {
    UValue* value = getValue();
    if (value && isValueEnabled()) value->plugSetText(text ? text : u"");
}

void UTextDisplay::setUnit(const char16* text) {
    unit = String(text ? text : u"");
    invalidate();
}

UColor UTextDisplay::getBackgroundColor() const {
    UColor color;
    // A colour value that cannot deliver a colour falls through to the scheme, just as a missing
    // one does.
    if (backgroundColorValue && backgroundColorValue->getColor(color)) return color;
    const UScheme* scheme = getScheme();
    return schemeColor(scheme, (getStyle() & kLed) ? UScheme::kDataFieldLedBack : UScheme::kDataFieldBack, 0);
}

const UFont& UTextDisplay::getFont() {
    // Shared by all displays, so the returned reference holds only until the next call on any of
    // them. Copy the font to keep it or to compare two.
    static UFont effective;
    const UScheme* scheme = getScheme();
    const uint32 style = getStyle();
    const bool enabled = isValueEnabled();
    // The steps from here run from weakest to strongest: each later colour replaces the earlier
    // one. A disabled value showing its default thus gets the default colour, and kAutoTextColor
    // overrides both.
    if (!enabled) {
        effective = (styleState & kOwnFont) || !scheme ? font : scheme->getFont(UScheme::kSmallDataFont);
        effective.setColor(schemeColor(scheme, kDisabledTextColor, 8));
    } else if (styleState & kOwnFont) {
        effective = font;
    } else {
        effective = scheme ? scheme->getFont(UScheme::kSmallDataFont) : font;
        effective.setColor(
            schemeColor(scheme, (style & kTransparent) ? UScheme::kLabelColor : UScheme::kDataFieldFore, 0));
    }
    if (style & kShowDefault) {
        UValue* value = getValue();
        int32 defaultValue = 0;
        if (value && value->getDefault(defaultValue) && value->getValue() == defaultValue)
            effective.setColor(UColor("datafielddefault", standardColor(1)));
    }
    effective.setMode(0);
    const UColor background = getBackgroundColor();
    // Picks by contrast: a background brighter than 0.5 gets standard colour 0, any other gets 1.
    if (style & kAutoTextColor)
        effective.setColor(standardColor(displayBrightnessOf(background) > 0.5f ? 0 : 1));
    // Text in exactly the background's colour would vanish, so it gets the contrasting colour even
    // without kAutoTextColor. Transparent displays are left out because they do not paint that
    // background.
    if (!(style & kTransparent) && effective.getColor() == background)
        effective.setColor(standardColor(displayBrightnessOf(background) > 0.5f ? 0 : 1));
    return effective;
}

void UTextDisplay::applyFont(UDrawDevice& port) {
    port.setFont(getFont());
}

int32 UTextDisplay::getTextInset() const {
    const uint32 style = getStyle();
    int32 inset = textOffset.x;
    // Without a border or a filled background there is no edge to keep away from, so only the
    // offset counts. With an offset of 2 and left alignment, a border gives 7, a plain filled
    // field 5 and this case 2.
    if ((style & kTransparent) && !(style & kBorder)) return inset;
    if (style & kBorder) return inset + ((alignment & kAlignLeft) ? 5 : 1);
    return inset + ((alignment & kAlignLeft) ? 3 : 0);
}

void UTextDisplay::setTextColor(const UColor& color) {
    textColor = color;
    styleState |= kOwnTextColor;
    // Only the caption uses this colour, and it is drawn in the frame; the value's text takes its
    // colour from getFont.
    invalidateFrame();
}

void UTextDisplay::setTextOffset(const UPoint& offset) {
    textOffset = offset;
    invalidate();
}

// Frame 100 by 20, metric 2 and a text width of 50: the border leaves 2 to 98, so the text area
// runs from 2 to 52, or from 48 to 98 under kTitleRight. That style puts the text area at the
// right end, with the caption to its left.
void UTextDisplay::updateClientRect() {
    FRect r(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
    const uint32 style = getStyle();
    if (style & kBorder) {
        const int32 m = frameMetric();
        r = FRect(r.left + m, r.top + m, r.right - m, r.bottom - m);
    }
    if (textWidth > 0) {
        if (style & kTitleRight)
            r.left = r.right - textWidth;
        else
            r.right = r.left + textWidth;
    } else if ((style & kTitleRight) && hasCaption()) {
        r.left += getCaptionWidth() + 6;
    }
    // A frame too narrow for border and caption gives an empty area instead of an inverted one.
    if (r.right < r.left) r.right = r.left;
    clientRect.rect = r;
}

void UTextDisplay::getShownText(String& out) {
    getText(out);
    // The same condition as in getText, so a hidden text does not leave its unit standing alone.
    // Capitals come last and therefore cover the unit too.
    if ((isValueEnabled() || !(getStyle() & kHideInactive)) && !unit.isEmpty()) {
        out.append(u" ");
        out.append(unit.text16());
    }
    if (getStyle() & kAllCaps) toCapitals(out);
}

void UTextDisplay::drawText(UDrawDevice& port, const URect& rect) {
    String text;
    getShownText(text);
    port.setFont(getFont());
    const char16* chars = text.text16();
    if (!chars) return;
    URect box(rect);
    // Only the vertical offset moves the box; the horizontal one is already part of getTextInset,
    // and adding it here would count it twice.
    box.rect.top += textOffset.y;
    box.rect.bottom += textOffset.y;
    port.drawString(chars, box, alignment, getTextInset());
}

bool UTextDisplay::drawSubViews(const URect& update) {
    const uint32 style = getStyle();
    if (!(style & kNoDraw)) {
        UDrawPort port(this);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (!(style & kTransparent)) {
            port.setBrush(UBrush(getBackgroundColor()));
            port.fillRect(box);
        }
        drawText(port, box);
    }
    // Runs after the background and text so that child views are not painted over, and also under
    // kNoDraw, which stops only the display's own drawing.
    return UControl::drawSubViews(update);
}

bool UTextDisplay::drawFrame(const URect& update) {
    const uint32 style = getStyle();
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    port.setFrameOrigin();
    const FRect client = getValuePart();
    if ((style & kBorder) && scheme) {
        const int32 m = frameMetric();
        const URect around(FRect(client.left - m, client.top - m, client.right + m, client.bottom + m));
        // Transparency wins over the enabled state: a transparent display has the same border in
        // both.
        const int32 element = (style & kTransparent) ? kTransparentFrame
                              : isValueEnabled()     ? kEnabledFrame
                                                     : kDisabledFrame;
        scheme->drawElement(port, around, element, nullptr);
    }
    if (hasCaption()) {
        String caption(getName());
        if (style & kAllCaps) toCapitals(caption);
        UFont label = scheme ? scheme->getFont(UScheme::kLabelFont) : UFont();
        // A caption colour of its own also stays when the control is disabled; only the scheme's
        // colours tell the two states apart.
        label.setColor(
            (styleState & kOwnTextColor)
                ? textColor
                : schemeColor(scheme, isEnabled() ? UScheme::kLabelColor : kDisabledLabelColor, 0));
        port.setFont(label);
        const char16* chars = caption.text16();
        if (chars) {
            if (style & kTitleRight) {
                const URect box(FRect(0, client.top, client.left - (5 - frameMetric()), client.bottom));
                port.drawString(chars, box, kAlignRight, 0);
            } else {
                const int32 right = frameRect.rect.getWidth();
                const URect box(FRect(client.right + 5, client.top, right, client.bottom));
                port.drawString(chars, box, kAlignLeft, 0);
            }
        }
    }
    return UControl::drawFrame(update);
}

void UTextDisplay::drawFocus(bool focused) {
    if (!hasCaption() || (getStyle() & kLed)) return;
    UDrawPort port(this);
    port.setFrameOrigin();
    const FRect client = getValuePart();
    const int32 width = getCaptionWidth() + 2;
    const int32 left = (getStyle() & kTitleRight) ? client.left - width - 3 : client.right + 3;
    const URect box(FRect(left, client.top, left + width, client.bottom));
    if (focused) {
        port.setPen(UPen(standardColor(0)));
        port.frameRect(box);
    }
}

void UTextDisplay::sizeToContent(int32 marginX, int32 marginY) {
    const uint32 style = getStyle();
    FRect frame = frameRect.rect;
    if (hasCaption()) {
        // The reverse of computeTextWidth: a text area of 50, a caption of 40, the gap of 6 and a
        // border of 2 on each side give 100 again. The text area keeps its width here, even with
        // kAutoWidth.
        int32 width = clientRect.rect.getWidth() + getCaptionWidth() + 6;
        if ((style & kBorder) && (style & kLed))
            width += 1;
        else if (style & kBorder)
            width += 2 * frameMetric();
        // The right edge stays in place under kTitleRight and the left edge otherwise, so the
        // control grows on the caption's side.
        if (style & kTitleRight)
            frame.left = frame.right - width;
        else
            frame.right = frame.left + width;
    } else if ((style & kAutoWidth) && !(style & (kFitPath | kFitString))) {
        String text;
        getShownText(text);
        const char16* chars = text.text16();
        URect extent;
        getFont().getStringExtent(chars ? chars : u"", extent);
        // Added on all four sides. A text of 40 by 12 with a metric of 2 and no margin gives a
        // frame of 44 by 16.
        int32 d = std::max(marginX, 0);
        if ((style & kBorder) && (style & kLed))
            d += 1;
        else if (style & kBorder)
            d += frameMetric();
        (void)marginY;
        frame.right = frame.left + extent.rect.getWidth() + 2 * d;
        frame.bottom = frame.top + extent.rect.getHeight() + 2 * d;
    } else {
        return;
    }
    // Stops here when the size already fits, so a value change that leaves the text's extent alone
    // causes no resize.
    if (frame == frameRect.rect) return;
    if (UView* parent = getParent())
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

bool UTextDisplay::setSize(const URect& frame, bool invalidateParent) {
    // With "size-display" a change of the frame's width goes to the text area.
    if ((getStyle() & kSizeDisplay) && textWidth > 0)
        textWidth += frame.rect.getWidth() - frameRect.rect.getWidth();
    return UControl::setSize(frame, invalidateParent);
}

bool UTextDisplay::resized(const URect& oldClient) {
    const uint32 style = getStyle();
    // The text area must be renewed first: the comparisons below set it against the old one to
    // decide what to repaint.
    updateClientRect();
    const bool result = UControl::resized(oldClient);
    if (clientRect.rect == oldClient.rect) return result;
    const bool widthChanged = clientRect.rect.getWidth() != oldClient.rect.getWidth();
    const bool heightChanged = clientRect.rect.getHeight() != oldClient.rect.getHeight();
    if (style & kSizeDisplay) {
        // Repaints only when the text would move. Left-aligned text stays put when just the width
        // changes, but text with no horizontal bit, or with the right bit, depends on the width,
        // and text without a vertical bit on the height. The fit styles may show a different text
        // at a new width.
        invalidateFrame();
    } else if (alignment == 0 ||
               (widthChanged && ((alignment & kAlignRight) || alignment == kAlignTop ||
                                 alignment == kAlignBottom || (style & (kFitString | kFitPath)))) ||
               (heightChanged && ((alignment & kAlignBottom) || alignment == 1 || alignment == 2))) {
        invalidate();
    }
    return result;
}

const UBrush* UTextDisplay::getBackgroundBrush(UView*) const {
    // One brush serves all displays, so the pointer is good only until the next call; it must not
    // be kept or deleted.
    static UBrush brush;
    brush = UBrush(getBackgroundColor());
    return &brush;
}

bool UTextDisplay::onMouseDown(const UPoint& where) {
    if (UControl::onMouseDown(where)) return true;
    UValue* value = getValue();
    if (!value || !isValueEnabled()) return false;
    // A controller settles the click alone: if it answers 0 or less the click counts as not
    // handled, and the command is not tried.
    if (CmObject* controller = value->getController()) {
        auto* message = new FMessage(kMouseDownMessage);
        message->setInt(kTagAttribute, value->getTag());
        message->setObject(kControlAttribute, this, 0);
        // Keeps this control alive while the controller runs, as the handler may close or remove
        // the view. After the matching release only the local `answer` is read, since the control
        // may be gone by then.
        addRef();
        const int32 answer = controller->handleMessage(message);
        message->release();
        release();
        if (answer > 0) return true;
        return false;
    }
    // Without a controller the view's command is performed.
    const auto textOf = [this](const char8* name) -> std::string {
        FStringIDAttribute* cell = findAttributeValue(*getAttributeList(), name);
        const char16* text = cell && cell->isString() ? cell->getString16() : nullptr;
        return text ? utf16ToUtf8(text) : std::string();
    };
    const std::string category = textOf(kCommandCategoryAttribute);
    const std::string name = textOf(kCommandNameAttribute);
    // Both names are needed; with either missing the click is reported as not handled.
    if (category.empty() || name.empty()) return false;
    GCommandManager* commands = GCommandManager::instance();
    GCommand* command = commands ? commands->findCommand(category.c_str(), name.c_str()) : nullptr;
    return command && command->perform(0) > 0;
}

int32 UTextDisplay::handleMessage(FMessage* message) {
    // The wheel stays with the parent.
    if (message && message->isMessage("Wheel")) return 0;
    return UControl::handleMessage(message);
}

void UTextDisplay::notify(CmObject* sender, int32 message) {
    // The background colour concerns this class alone, so its changes repaint and are not passed
    // to the base.
    if (sender && sender == backgroundColorValue) {
        invalidate();
        return;
    }
    UControl::notify(sender, message);
    const uint32 style = getStyle();
    if (sender == getValue() && message == UValue::kChanged && (style & kAutoWidth) &&
        !(style & (kFitPath | kFitString)))
        sizeToContent(0, 0);
}

bool UTextDisplay::hasTooltip() const {
    if (getStyle() & kAutoTooltip) return true;
    return UControl::hasTooltip();
}

// With the value text "440" and a base tooltip "Tuning" the result is "440 - Tuning"; without a
// base text it is "440". It uses getText, so the unit and kAllCaps do not show up here.
bool UTextDisplay::getTooltip(String& out, const UPoint* where) {
    if (!(getStyle() & kAutoTooltip)) return UControl::getTooltip(out, where);
    String base;
    UControl::getTooltip(base, where);
    String text;
    getText(text);
    if (base.isEmpty()) {
        out = text;
    } else {
        out = text;
        out.append(u" - ");
        out.append(base.text16());
    }
    return true;
}

bool UTextDisplay::textOfDrag(UDragPack* drag, String& out) {
    if (!drag) return false;
    const int32 count = drag->getObjectCount();
    for (int32 i = 0; i < count; ++i) {
        FObject* item = drag->getDragObject(i);
        auto* object = item ? castToCmObject(item) : nullptr;
        // The type check guards the static_cast below, which checks nothing itself.
        if (object && object->isTypeOf("CmString")) {
            out = static_cast<CmString*>(object)->getString();
            return true;
        }
        if (UValue* value = UValue::cast(object)) {
            value->toString(out);
            return true;
        }
    }
    // Text from another program, or made from the dragged objects.
    IDataSource* data = drag->getData();
    return data && data->hasText() && data->getText(out);
}

bool UTextDisplay::onDragEnter(const UPoint&, UDragPack* drag) {
    if (!(getStyle() & kAcceptsDrops)) return false;
    String text;
    if (textOfDrag(drag, text)) setCursor("copy");
    // The drag is accepted by style alone; whether it carries a text decides only the cursor.
    // onDrop looks for the text again and refuses if there is none.
    return true;
}

bool UTextDisplay::onDragLeave(const UPoint&, UDragPack*) {
    resetCursor();
    return true;
}

bool UTextDisplay::onDragInside(const UPoint&, UDragPack*) {
    return (getStyle() & kAcceptsDrops) != 0;
}

String UTextDisplay::cleanedOutsideText(const String& text, int32 room) {
    const char16* chars = text.text16();
    // The cleaning works on bytes, hence the way through UTF-8 and back.
    const std::string bytes = utf16ToUtf8(chars ? chars : u"", text.length());
    const std::u16string clean =
        MsTextEdit::cleanOutsideText(reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), room);
    return String(clean.c_str(), int32(clean.size()));
}

int32 UTextDisplay::onDrop(const UPoint&, UDragPack* drag) {
    if (!(getStyle() & kAcceptsDrops)) return 0;
    String text;
    if (!textOfDrag(drag, text)) return 0;
    // Dropped text comes from outside: one line, bounded.
    text = cleanedOutsideText(text, MsTextEdit::kDefaultMaxLength);
    setText(text.text16());
    invalidate();
    return kDropEffectCopy;
}

void UTextDisplay::setEnabled(bool enabled) {
    const bool before = isEnabled();
    UControl::setEnabled(enabled);
    // Compares the state actually reached, not the argument, so a call that changes nothing does
    // not repaint. Only the caption's colour depends on the control's own state; the text follows
    // the value's.
    if (before != isEnabled() && hasCaption() && isShowing()) invalidateFrame();
}

void UTextDisplay::setName(const char16* text) {
    // Invalidates on both sides of the change: before it for a caption that may disappear, after
    // it for one that may have just appeared.
    const bool caption = hasCaption();
    if (caption) invalidateFrame();
    UControl::setName(text);
    if (hasCaption()) invalidateFrame();
}

/*
 * Draws switches that carry text: one with a single title that can be edited in place, and one
 * that chooses between two texts by its state. Presses are left to the base switch classes. A new
 * title goes through setName, which stores it, may pass it on as the view's name, may resize the
 * switch and redraws. An edit in place starts with a double click, works on the switch's string
 * value and ends with a posted message, whose handler removes the editor and feeds the text back
 * into setName.
 */
#include "sequencer/ui/controls/buttons/utextswitch.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(UTextSwitch, USwitch, 0)
CMOBJECT_REGISTER(UStateTextSwitch, USwitch, 0)

namespace {

// Scheme fonts and colours of the text switches.
constexpr int32 kTextSwitchFont = 1;
constexpr int32 kStateTextFont = 8;
constexpr int32 kLabelColour = 20;
constexpr int32 kInactiveLabelColour = 21;
// The style bit of the first constructor that asks for the label colour.
constexpr uint32 kLabelColourStyle = 0x4000;
// Room around the title: always, and more without alignment flags.
constexpr int32 kTitleRoom = 10;
constexpr int32 kCentredRoom = 15;
// The inline editor's style.
constexpr uint32 kInlineEditorStyle = 32;
// The pressed shift of "push" and "button" titles, and the rollover text inset.
constexpr int32 kRolloverInset = 3;

UFont schemeFont(UView& view, int32 index) {
    if (UScheme* scheme = view.getScheme()) return scheme->getFont(index);
    return UFont();
}

UColor schemeColour(UView& view, int32 index) {
    if (UScheme* scheme = view.getScheme()) return scheme->getColor(index);
    return UColor(0);
}

bool isOpaqueBlack(const UColor& colour) {
    return colour.getARGB() == 0xFF000000u;
}

} // namespace

UTextSwitch::UTextSwitch() = default;

UTextSwitch::UTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style)
    : USwitch(size, bitmap, style) {
    init(nullptr, title);
    // init replaces the whole font, so the colour has to be set after it.
    if (style & kLabelColourStyle) font.setColor(schemeColour(*this, kLabelColour));
}

UTextSwitch::UTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style, UValue* value)
    : USwitch(size, value, bitmap, style) {
    init(nullptr, title);
}

UTextSwitch::UTextSwitch(const URect& size, UBitmap* bitmap, uint32 style, UValue* value, UStringValue* text)
    : USwitch(size, value, bitmap, style) {
    String title;
    if (text) text->toString(title);
    init(text, title.text16());
}

UTextSwitch::UTextSwitch(const UTextSwitch& other)
    : USwitch(other), font(other.font), textOffset(other.textOffset), title(other.title),
      textValue(other.textValue), alignment(other.alignment) {
    // The copy shares the string value and needs a reference of its own, since each destructor
    // releases one. Title and font are separate copies.
    if (textValue) textValue->addRef();
}

UTextSwitch::~UTextSwitch() {
    // The editor was built on the string value, so it goes before the reference on that value is
    // given up.
    if (editor) removeEditor();
    if (textValue) textValue->release();
}

void UTextSwitch::init(UStringValue* text, const char16* first) {
    font = schemeFont(*this, kTextSwitchFont);
    if (text) {
        // A value passed in gains a reference and a new one starts with its own, so the destructor
        // releases exactly one in both cases.
        text->addRef();
        textValue = text;
    } else {
        textValue = new UStringValue(first);
    }
    // The title starts empty so that the first one always counts as a change.
    title.assign(u"");
    name.assign(u"");
    setName(first);
}

void UTextSwitch::setFont(const UFont& newFont) {
    font = newFont;
    invalidate();
}

void UTextSwitch::setTextOffset(const UPoint& offset) {
    textOffset = offset;
    invalidate();
}

void UTextSwitch::setName(const char16* text) {
    // With the width option set, sizeToContent calls stretchBitmap after a resize. It is set
    // before the comparison, so an unchanged title sets it as well.
    if (hasOption(kAutoWidth)) setStyle(getStyle() | kRespectWidth);
    String shown;
    shown.assign(text ? text : u"");
    if (shown == title) return;
    title = shown;
    if (!namedApart) USwitch::setName(title.text16());
    // The width is measured from the stored title, so this has to follow the assignment.
    if (hasOption(kAutoWidth)) sizeToContent(0, 0);
    invalidate();
}

int32 UTextSwitch::getTextWidth() const {
    return font.getStringWidth(title.text16());
}

// A title 60 wide with no alignment flags and an x offset of 4 needs 60 + 10 + 15 + 8 = 93. The
// offset is counted twice; a negative one adds nothing.
int32 UTextSwitch::getNeededWidth() const {
    int32 width = getTextWidth() + kTitleRoom;
    if (alignment == 0) width += kCentredRoom;
    if (textOffset.x > 0) width += textOffset.x * 2;
    return width;
}

void UTextSwitch::sizeToContent(int32, int32) {
    // A bitmap fixes the size unless automatic width is on, and an empty title never resizes the
    // switch.
    if ((bitmap && !hasOption(kAutoWidth)) || title.isEmpty()) return;
    const int32 width = getNeededWidth();
    const FRect& old = frameRect.rect;
    const bool exact = hasOption(kAutoWidth) && !hasOption(kRespectWidth);
    // An exact fit resizes on any difference. Otherwise the switch only widens: with 93 needed, a
    // frame of 120 stays as it is.
    if (exact ? old.getWidth() == width : old.getWidth() >= width) return;
    const uint32 attach = getAttach();
    FRect frame = old;
    // For a frame from 10 to 50 that needs 60, attachment to both sides keeps the centre and gives
    // 0 to 60, the right side alone gives -10 to 50, and anything else keeps the left edge and
    // gives 10 to 70.
    if ((attach & kAttachLeft) && (attach & kAttachRight)) {
        frame.left = (old.left + old.right - width) / 2;
        frame.right = frame.left + width;
    } else if (attach & kAttachRight) {
        frame.left = old.right - width;
    } else {
        frame.right = old.left + width;
    }
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
    // This comes last so that the frame already has its new size.
    if (hasOption(kRespectWidth) || hasOption(kRespectHeight)) stretchBitmap();
}

bool UTextSwitch::isOn() const {
    UValue* value = getValue();
    // The invert option swaps the answer: a value at its minimum then counts as on.
    return hasOption(kInvert) != (value->getMin() < value->getValue());
}

bool UTextSwitch::isShownPressed() const {
    const bool highlighted = (flags & kPressed) != 0;
    const uint32 mode = getMode();
    // In these two modes a press shows the opposite of the current state, so holding a switch that
    // is on shows it released. In the other modes either condition is enough to show it pressed.
    if (mode == kOnOff || mode == kOn) return highlighted != isOn();
    return isOn() || highlighted;
}

bool UTextSwitch::drawSubViews(const URect& update) {
    UValue* value = getValue();
    const bool enabled = value->plugIsEnabled();
    // A hidden inactive switch draws nothing at all, its subviews included.
    if (!enabled && hasOption(kHideInactive)) return true;
    {
        UDrawPort port(this);
        const bool pressed = isShownPressed();
        const bool hovered = (flags & kMouseOver) != 0;
        UColor colour = font.getColor();
        if (!enabled)
            colour = schemeColour(*this, kInactiveLabelColour);
        else if (hasOption(kAutoTextColor) && (isOn() || hovered))
            // The automatic text colour is the shared colour mapping's; the font colour stands in.
            colour = font.getColor();
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (bitmap) {
            // A blend image takes the place of the plain frame; without one the frame is drawn.
            if (UBitmap* composed = getBlendImage())
                port.drawBitmapAt(composed, UPoint(0, 0), 0);
            else
                drawFrame(port, 0);
        } else if (hasOption(kRollover)) {
            if (enabled) {
                if (hovered || pressed) {
                    // The scheme's button face is the starting colour, and it stands unless the
                    // default scheme's lookup replaces it.
                    UColor back = schemeColour(*this, UScheme::kButtonFace);
                    if (UScheme* scheme = UScheme::getDefaultScheme())
                        scheme->findColor(kRolloverButtonColor, back);
                    port.setBrush(UBrush(back));
                    port.fillRect(box);
                    if (UScheme* scheme = getScheme())
                        scheme->drawEdge(port, URect(FRect(0, 0, box.rect.right - 1, box.rect.bottom - 1)),
                                         pressed);
                } else {
                    colour = schemeColour(*this, kLabelColour);
                }
                // Opaque black counts as no colour of its own. Any other font colour wins over the
                // label colour chosen above, but a disabled switch keeps the inactive colour.
                if (!isOpaqueBlack(font.getColor())) colour = font.getColor();
            }
        } else if (!hasOption(kNoDraw)) {
            if (UScheme* scheme = getScheme()) {
                int32 element = UScheme::kButton;
                // On/off switches have a pressed look of their own, and an "off" switch keeps the
                // plain button face even while pressed.
                if (getMode() == kOnOff)
                    element = pressed ? UScheme::kButtonPressedHighlighted : UScheme::kButton;
                else if (getMode() != kOff && pressed)
                    element = UScheme::kButtonPressed;
                scheme->drawElement(port, box, element, nullptr);
            }
        }
        // Both corners move by the offset, so the text box keeps its size and may reach past the
        // client area.
        FRect text(textOffset.x, textOffset.y, box.rect.right + textOffset.x, box.rect.bottom + textOffset.y);
        if (hasOption(kRollover)) text.left += kRolloverInset;
        // A held push or button title moves one pixel right and down along with the pressed face.
        if ((getMode() == kPush || getMode() == kButton) && pressed)
            text = FRect(text.left + 1, text.top + 1, text.right + 1, text.bottom + 1);
        drawText(port, URect(text), colour);
    }
    // The outline is drawn once the port above is gone, and only for the look drawn by the scheme.
    if (!bitmap && !hasOption(kRollover) && !hasOption(kNoDraw) && hasFocus()) drawFocus(true);
    return UView::drawSubViews(update);
}

void UTextSwitch::drawText(UDrawDevice& port, const URect& rect, const UColor& colour) {
    // The colour and mode go into a copy, so a disabled or hovered draw leaves the switch's own
    // font unchanged. Capitals likewise affect only the drawn string, not the stored title.
    UFont copy(font);
    copy.setColor(colour);
    copy.setMode(UFont::kTransparent);
    if (textOffset.x != 0) alignment |= UDrawDevice::kLeft;
    if (textOffset.y != 0) alignment |= UDrawDevice::kTop;
    String shown(title);
    if (hasOption(kAllCaps)) shown.toUpper();
    port.setFont(copy);
    port.drawString(shown.text16(), rect, alignment, 0);
}

bool UTextSwitch::onMouseDown(const UPoint& where) {
    if (getValue()->plugIsEnabled() && hasOption(kEdit)) {
        UController* ui = UController::instance();
        if (ui && ui->isDoubleClick()) {
            // A further double click while the editor is open is taken without making a second
            // one.
            if (editor) return true;
            editor = new UTextEdit(URect(FRect(0, 0, getClientWidth(), getClientHeight())),
                                   kInlineEditorStyle, textValue, nullptr);
            editor->setFont(font);
            editor->setBackgroundColor(UColor(1));
            // As a dependent, the switch learns in notify that the editor has changed.
            editor->addDependent(this);
            // The editor now carries two references, one for its place among the subviews and one
            // for the member; removeEditor gives back both.
            editor->addRef();
            addSubView(editor);
            editor->takeFocus();
            return true;
        }
    }
    // On a shaped switch, a press on a spot that fails the pixel test is declined before the press
    // handling starts.
    if (isShaped() && !hitTestPixel(where)) return false;
    return USwitchBase::onMouseDown(where);
}

void UTextSwitch::notify(CmObject* sender, int32 message) {
    if (editor && sender == editor) {
        // Removal is posted because the editor is still in the middle of its own notification
        // here; destroying it now would pull it away from the running call. Other messages from
        // the editor are dropped.
        if (message == UValue::kChanged)
            FMessenger::instance()->postMessage(this, new FMessage(kRemoveEditControlMessage), false, 0);
        return;
    }
    USwitch::notify(sender, message);
}

void UTextSwitch::removeEditor() {
    UTextEdit* gone = editor;
    // The member is cleared first, so code that runs during the removal already sees the switch
    // without an editor.
    editor = nullptr;
    gone->removeDependent(this);
    // The subview's reference is released only when the removal succeeded; the member's own is
    // released in either case.
    if (removeSubView(gone)) gone->release();
    gone->release();
}

int32 UTextSwitch::handleMessage(FMessage* message) {
    if (message && message->isMessage(kRemoveEditControlMessage)) {
        // Several changes can post several messages. The first one removes the editor and later
        // ones end here.
        if (!editor) return 1;
        removeEditor();
        String title;
        // The editor worked on textValue, while drawing uses the stored title, so the text has to
        // be carried over through setName.
        textValue->toString(title);
        setName(title.text16());
        return 1;
    }
    return USwitch::handleMessage(message);
}

// --- UStateTextSwitch ---

UStateTextSwitch::UStateTextSwitch() = default;

UStateTextSwitch::UStateTextSwitch(const URect& size, UBitmap* bitmap, const char16* offText,
                                   const char16* onText, uint32 style)
    : USwitch(size, bitmap, style) {
    init(size, offText, onText);
}

UStateTextSwitch::UStateTextSwitch(const URect& size, UBitmap* bitmap, const char16* offText,
                                   const char16* onText, UValue* value, uint32 style)
    : USwitch(size, value, bitmap, style) {
    init(size, offText, onText);
}

void UStateTextSwitch::init(const URect& size, const char16* off, const char16* on) {
    // The text box is in client coordinates: a frame from 10 to 60 gives 0 to 50.
    textRect = URect(FRect(0, 0, size.rect.getWidth(), size.rect.getHeight()));
    offFont = schemeFont(*this, kStateTextFont);
    offFont.setColor(UColor(0));
    offFont.setMode(UFont::kTransparent);
    onFont = offFont;
    offText.assign(off ? off : u"");
    onText.assign(on ? on : u"");
}

const char16* UStateTextSwitch::getShownText() const {
    // Null means that no text is drawn, which applies to a disabled value and to the modes not
    // listed below.
    if (!getValue()->plugIsEnabled()) return nullptr;
    switch (getMode()) {
    case kPush:
    case kButton:
        // Hovering counts too: with rollover, a state of 2 shows the on text without a press.
        return getVisualState() != kNormal ? onText.text16() : offText.text16();
    case kOnOff:
    case kOn: {
        const int32 frame = getFrameIndex();
        return frame == 1 || frame == 2 ? onText.text16() : offText.text16();
    }
    default:
        return nullptr;
    }
}

bool UStateTextSwitch::drawSubViews(const URect& update) {
    // The base class draws first so that the text lands on top of the frame.
    const bool drawn = USwitch::drawSubViews(update);
    if (const char16* text = getShownText()) {
        UDrawPort port(this);
        // This compares addresses, not characters, and relies on getShownText handing out the
        // buffer of one of the two members.
        const bool on = text == onText.text16();
        port.setFont(on ? onFont : offFont);
        port.drawString(text, textRect, 0, 0);
    }
    return drawn;
}

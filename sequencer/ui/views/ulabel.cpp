/*
 * Draws a view's name as text and keeps the frame fitted to it when an auto-size bit is set. New
 * text or a new font goes through fitIfAutoSized to sizeToContent, which measures with the current
 * font, so the font has to be in place before a fit. The blinking variant draws nothing itself: as
 * an idle listener of the UI controller it switches its visibility by the clock, and setBlinking
 * and the destructor both end that listening.
 */
#include "sequencer/ui/views/ulabel.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"

CMOBJECT_REGISTER(ULabel, UView, 0)

namespace {

constexpr int32 kLabelFont = 1;
constexpr int32 kLabelColor = 20;

} // namespace

ULabel::ULabel() = default;

ULabel::ULabel(const URect& frame, const char16* text, int32 alignment, int32 autoSize)
    : UView(frame, text), alignment(alignment), autoSize(autoSize) {
    if (UScheme* scheme = UScheme::getDefaultScheme()) {
        font = scheme->getFont(kLabelFont);
        font.setColor(scheme->getColor(kLabelColor));
    }
    if (autoSize & (kAutoWidth | kAutoHeight)) sizeToContent(0, 0);
}

ULabel::ULabel(const ULabel& other)
    : UView(other), font(other.font), alignment(other.alignment), autoSize(other.autoSize) {}

void ULabel::fitIfAutoSized() {
    if (autoSize & (kAutoWidth | kAutoHeight)) sizeToContent(0, 0);
}

bool ULabel::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        port.setFont(font);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        // An opaque label fills its text's background with its own background.
        if (font.getMode() == UFont::kOpaque)
            if (const UBrush* background = getBackgroundBrush(this)) {
                port.setBrush(*background);
                port.fillRect(box);
            }
        if (!name.isEmpty()) port.drawString(name.text16(), box, alignment, 0);
    }
    return UView::drawSubViews(update);
}

void ULabel::setName(const char16* text) {
    // Null counts as empty text, so clearing an already empty label neither fits nor redraws.
    if (name == (text ? text : u"")) return;
    UView::setName(text);
    fitIfAutoSized();
    invalidate();
}

bool ULabel::resized(const URect& oldClient) {
    const bool widthChanged = oldClient.rect.getWidth() != getClientWidth();
    const bool heightChanged = oldClient.rect.getHeight() != getClientHeight();
    // A lone kTop or kBottom has no horizontal bit, so comparing the whole value finds the centred
    // case. Alignment 0x10 (top, centred across) redraws on a width change only, 0x11 (top left)
    // on neither change, and 0 on every call.
    const bool centredH = alignment == kTop || alignment == kBottom;
    const bool centredV = alignment == kLeft || alignment == kRight;
    if (alignment == 0 || (widthChanged && ((alignment & kRight) || centredH)) ||
        (heightChanged && ((alignment & kBottom) || centredV)))
        invalidate();
    return UView::resized(oldClient);
}

void ULabel::sizeToContent(int32 marginX, int32 marginY) {
    if (name.isEmpty()) return;
    URect extent;
    const int32 width = font.getStringExtent(name.text16(), extent) + marginX;
    const int32 height = extent.rect.getHeight() + marginY;
    FRect r = frameRect.rect;
    if (r.getWidth() == width && r.getHeight() == height) return;
    if (autoSize & kAutoWidth) {
        if (alignment & kLeft) {
            r.right = r.left + width;
        } else if (alignment & kRight) {
            r.left = r.right - width;
        } else {
            // The left edge moves first, while r still has its old width. A frame from 10 to 110
            // with a text 60 wide moves it by (100 - 60) / 2 = 20, giving 30 to 90 around the same
            // middle.
            r.left += (r.getWidth() - width) / 2;
            r.right = r.left + width;
        }
    }
    if (autoSize & kAutoHeight) {
        if (alignment & kTop) {
            r.bottom = r.top + height;
        } else if (alignment & kBottom) {
            r.top = r.bottom - height;
        } else {
            r.top += (r.getHeight() - height) / 2;
            r.bottom = r.top + height;
        }
    }
    if (parent)
        parent->setSubViewSize(this, URect(r), isShowing());
    else
        setSize(URect(r), false);
}

void ULabel::setFont(int32 schemeFontIndex, const UColor& colour, int32 style) {
    // Without a default scheme the current font stays and takes just the new colour and style.
    // Both are set after this line because the scheme's font replaces the whole object.
    if (UScheme* scheme = UScheme::getDefaultScheme()) font = scheme->getFont(schemeFontIndex);
    font.setColor(colour);
    font.setStyle(static_cast<int16>(style));
    fitIfAutoSized();
}

void ULabel::setTextFont(const UFont& newFont) {
    font = newFont;
    fitIfAutoSized();
}

// The blinking flag is not copied: the copy is not registered as an idle listener, so it starts
// steady.
UBlinkingLabel::UBlinkingLabel(const UBlinkingLabel& other) : ULabel(other), period(other.period) {}

UBlinkingLabel::~UBlinkingLabel() {
    if (blinking)
        if (UController* ui = UController::instance()) ui->removeIdleListener(this);
}

void UBlinkingLabel::setBlinking(bool on) {
    if (on == blinking) return;
    blinking = on;
    UController* ui = UController::instance();
    if (on) {
        if (ui) ui->addIdleListener(this);
        return;
    }
    if (ui) ui->removeIdleListener(this);
    // The last idle step may have left the label hidden.
    show();
}

int32 UBlinkingLabel::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(IMainLoop::kIdleMessage)) return ULabel::handleMessage(message);
    // With the period of 500, phases 0 to 250 hide the label and 251 to 499 show it. The phase
    // comes from the shared tick count, not from the moment blinking began, so labels with equal
    // periods blink together. The period is a divisor and must not be 0.
    const uint32 phase = UController::getTickCount() % static_cast<uint32>(period);
    if (static_cast<uint32>(period / 2) < phase)
        show();
    else
        hide();
    return 1;
}

/*
 * Draws a titled or plain frame through the colour scheme and works out the area left inside it
 * for content. The style steers nearly everything: the client area, whose brush serves as
 * background, whether mouse or wheel input is taken here, and what `drawFrame` hands to the
 * scheme. In the dialog and group styles the title's height moves the client area down, so a new
 * name calls for new insets.
 */
#include "sequencer/ui/dialogs/uframe.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UFrame, UView, 0)

namespace {

constexpr int32 kFrameInset = 2;
// The scheme font a title is measured with.
constexpr int32 kTitleFont = 1;

bool setsPen(int32 style) {
    return style == UFrame::kFrameRoundRect || style == UFrame::kFrameRect || style == UFrame::kSeparator ||
           style == UFrame::kMenuArrow;
}

} // namespace

UFrame::UFrame() = default;

UFrame::UFrame(const URect& rect, int32 style, const char16* title)
    : UFrame(rect, style, kDefaultBrushIndex, title) {}

UFrame::UFrame(const URect& rect, int32 style, int32 schemeColorIndex, const char16* title)
    : UView(rect, title), style(style) {
    if (UScheme* scheme = getScheme()) {
        // A scheme subclass may have no brush for an index: the frame keeps the default one.
        if (const UBrush* schemeBrush = scheme->getBrush(schemeColorIndex)) brush = *schemeBrush;
    }
    updateInsets();
}

UFrame::UFrame(const URect& rect, int32 style, const UColor& colour, const char16* title)
    : UView(rect, title), style(style), brush(colour) {
    updateInsets();
}

UFrame::UFrame(const UFrame& other) : UView(other), style(other.style), brush(other.brush) {}

UFrame::~UFrame() = default;

void UFrame::setBrush(const UBrush& newBrush) {
    brush = newBrush;
}

void UFrame::updateClientRect() {
    const int32 width = frameRect.rect.getWidth();
    const int32 height = frameRect.rect.getHeight();
    // Relies on the order of the style values: one placed between these two gives its whole frame
    // to the content.
    if (style >= kFrameRoundRect && style <= kSolidRect) {
        clientRect.rect = FRect(0, 0, width, height);
        return;
    }
    int32 top = kFrameInset;
    if ((style == kDialogFrame || style == kGroupFrame) && !name.isEmpty()) {
        UScheme* scheme = getScheme();
        const UFont fallback;
        const UFont& font = scheme ? scheme->getFont(kTitleFont) : fallback;
        URect extent;
        font.getStringExtent(name.text16(), extent);
        top = extent.rect.getHeight() + kFrameInset;
    }
    // A frame of 100 by 50 without a title leaves (2, 2, 98, 48); in a dialog or group frame a
    // title 14 high moves the top to 16.
    clientRect.rect = FRect(kFrameInset, top, width - kFrameInset, height - kFrameInset);
}

void UFrame::setName(const char16* text) {
    UView::setName(text);
    updateInsets();
}

void UFrame::setClientSize(const URect& client, bool redraw) {
    // The insets must be current before the difference is taken. With an inset style, a frame 100
    // wide has 96 inside; asked for 120, it grows by 24 to 124, its left and top edges staying
    // put.
    updateInsets();
    const int32 dx = client.rect.getWidth() - getClientWidth();
    const int32 dy = client.rect.getHeight() - getClientHeight();
    URect frame(frameRect.rect);
    frame.rect.right += dx;
    frame.rect.bottom += dy;
    setSize(frame, redraw);
}

const UBrush* UFrame::getBackgroundBrush(UView* requester) const {
    // A style of 0 or above takes its background from the parent, which gets the same requester; a
    // negative style, or a frame without a parent, answers its own brush.
    if (style >= 0 && parent) return parent->getBackgroundBrush(requester);
    return &brush;
}

bool UFrame::onMouseDown(const UPoint& where) {
    if (style == kMouseDownTrue) return true;
    return UView::onMouseDown(where);
}

int32 UFrame::handleMessage(FMessage* message) {
    if (style == kWheelMoveTrue && message && message->isMessage(UDesktop::kWheelMessage)) return 1;
    return 0;
}

bool UFrame::drawFrame(const URect&) {
    UDrawPort port(this);
    port.setFrameOrigin();
    const URect rect(FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight()));
    port.setBrush(brush);
    if (setsPen(style)) port.setPen(UPen(brush.getColor()));
    // The scheme is not asked to draw this style, yet the answer is true as for a drawn frame.
    if (style == kInvisible) return true;
    if (UScheme* scheme = getScheme())
        scheme->drawElement(port, rect, style, name.isEmpty() ? nullptr : name.text16());
    return true;
}

#include "sequencer/ui/controls/displays/utextview.h"

#include "sequencer/base/strings/translatedliteral.h"

#include "sequencer/ui/controls/displays/textlayout.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"

#include <algorithm>

TRANSLATED(UTextView::kCopyText, "Copy");
TRANSLATED(UTextView::kEditText, "Edit");

namespace {

UFont messageFontOfDialogs() {
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    return scheme ? scheme->getFont(UScheme::kMessageFont) : UFont();
}

} // namespace

UTextView::UTextView(const URect& frame, const char16* message, int32 textStyle, int32 widthLimit)
    : UView(frame, nullptr), text(message ? message : u""), style(textStyle), maxWidth(widthLimit),
      font(messageFontOfDialogs()), madeFrame(frame.rect) {
    fitToText();
}

void UTextView::setFont(const UFont& value) {
    font = value;
    fitToText();
    invalidate();
}

void UTextView::fitToText() {
    if (!(style & kWrap)) return;
    const int32 limit = std::max(maxWidth, madeFrame.getWidth());
    TextLayout lines(text.text16(), FRect(0, 0, limit, 0), &font);
    const int32 width = std::clamp(lines.getWidestLine(), madeFrame.getWidth(), limit);
    const int32 height = std::max(lines.getHeight(), madeFrame.getHeight());
    setSize(URect(FRect(madeFrame.left, madeFrame.top, madeFrame.left + width, madeFrame.top + height)),
            false);
}

bool UTextView::drawSubViews(const URect& update) {
    UDrawPort port(this);
    port.setFont(font);
    const FRect& frame = getFrameRect().rect;
    TextLayout lines(text.text16(), FRect(0, 0, frame.getWidth(), frame.getHeight()), &font);
    lines.draw(port,
               TextLayout::kLeft | TextLayout::kTop | ((style & kMultiLine) ? TextLayout::kMultiLine : 0));
    return UView::drawSubViews(update);
}

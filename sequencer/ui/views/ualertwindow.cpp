#include "sequencer/ui/views/ualertwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/textlayout.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/views/ulabel.h"

#include <algorithm>

namespace {

constexpr int32 kAlertMargin = UModalDialog::kButtonMargin;
constexpr int32 kAlertButtonGap = 8;
constexpr int32 kAlertMinTextWidth = 200;
// The text wraps at this width; the box never grows wider.
constexpr int32 kAlertMaxTextWidth = 520;
// A text of more lines is cut by the box's lower edge instead of growing it off the screen.
constexpr int32 kMaxTextHeight = 600;

const UFont& alertMessageFont(UScheme* scheme, const UFont& fallback) {
    return scheme ? scheme->getFont(UScheme::kMessageFont) : fallback;
}

const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

UAlertWindow::UAlertWindow(const char16* message, int32 alertKind, const char16* button1,
                           const char16* button2, const char16* button3)
    : UModalDialog(URect(FRect(0, 0, 300, 120)), kTitle | kFrame | kCloseButton, kWindowName),
      text(message ? message : u""), kind(alertKind) {
    FTranslator* translator = FTranslator::instance();
    const char16* titles[kMaxButtons] = {button1 ? button1 : u"OK", button2, button3};
    for (const char16* title : titles) {
        if (!title) break;
        buttons.push_back(Button{String(translator->translate(title)), FRect()});
    }
    layout();
    addNamedViews();
}

void UAlertWindow::addNamedViews() {
    // The box draws its text and buttons itself; these views only name their places. The text
    // place holds a label of no height whose name is the text (a label's name is its text).
    auto* textPlace = new UView(URect(textRect), kTextViewName);
    auto* textLabel = new ULabel(URect(FRect(0, 0, textRect.getWidth(), 0)), text.text16(),
                                 ULabel::kLeft | ULabel::kTop, 0);
    if (!textPlace->addSubView(textLabel)) textLabel->release();
    if (!addSubView(textPlace)) textPlace->release();
    static constexpr const char16* kButtonNames[kMaxButtons] = {u"alertButton1", u"alertButton2",
                                                                u"alertButton3"};
    for (int32 number = 1; number <= countButtons(); number++) {
        auto* place = new UView(URect(getButtonRect(number)), kButtonNames[number - 1]);
        if (!addSubView(place)) place->release();
    }
}

void UAlertWindow::layout() {
    const UFont fallback;
    const UFont& font = alertMessageFont(getScheme(), fallback);
    int32 buttonWidth = kButtonWidth;
    for (const Button& button : buttons)
        buttonWidth = std::max(buttonWidth, font.getStringWidth(button.title.text16()) + 2 * kAlertMargin);
    const int32 count = countButtons();
    const int32 rowWidth = count * buttonWidth + (count - 1) * kAlertButtonGap;

    TextLayout lines(text.text16(), FRect(0, 0, kAlertMaxTextWidth, 0), &font);
    const int32 textWidth = std::clamp(lines.getWidestLine(), kAlertMinTextWidth, kAlertMaxTextWidth);
    const int32 textHeight = std::min(lines.getHeight(), kMaxTextHeight);
    const int32 width = std::max(textWidth, rowWidth) + 2 * kAlertMargin;
    textRect = FRect(kAlertMargin, kAlertMargin, width - kAlertMargin, kAlertMargin + textHeight);
    const int32 height = textRect.bottom + kAlertMargin + kButtonHeight + kAlertMargin;
    // The buttons sit in their order at the right of the bottom row.
    int32 x = width - kAlertMargin - rowWidth;
    const int32 y = height - kAlertMargin - kButtonHeight;
    for (Button& button : buttons) {
        button.rect = FRect(x, y, x + buttonWidth, y + kButtonHeight);
        x += buttonWidth + kAlertButtonGap;
    }
    setSize(UPoint(width, height));
}

const String& UAlertWindow::getButtonTitle(int32 number) const {
    if (number < 1 || number > countButtons()) return emptyText();
    return buttons[size_t(number - 1)].title;
}

FRect UAlertWindow::getButtonRect(int32 number) const {
    if (number < 1 || number > countButtons()) return FRect();
    return buttons[size_t(number - 1)].rect;
}

void UAlertWindow::press(int32 number) {
    endDialog(number >= 1 && number <= countButtons() ? number : 0);
}

bool UAlertWindow::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0) {
        switch (key.virtualKey) {
        case UKeyCode::kReturn:
        case UKeyCode::kEnter:
            press(defaultButton);
            return true;
        case UKeyCode::kEscape:
            press(0);
            return true;
        case UKeyCode::kLeft:
        case UKeyCode::kRight: {
            const int32 count = countButtons();
            const int32 step = key.virtualKey == UKeyCode::kLeft ? count - 1 : 1;
            defaultButton = (defaultButton - 1 + step) % count + 1;
            invalidate();
            return true;
        }
        default:
            break;
        }
    }
    return UModalDialog::onKeyDown(key);
}

bool UAlertWindow::onMouseDown(const UPoint& where) {
    for (int32 number = 1; number <= countButtons(); number++) {
        if (!getButtonRect(number).pointInside(where.toPoint())) continue;
        press(number);
        return true;
    }
    return UModalDialog::onMouseDown(where);
}

bool UAlertWindow::drawFrame(const URect&) {
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    const URect all(FRect(0, 0, getClientWidth(), getClientHeight()));
    if (scheme) port.setBrush(*scheme->getBrush(UScheme::kDialogBack));
    port.fillRect(all);

    const UFont fallback;
    const UFont& font = alertMessageFont(scheme, fallback);
    port.setFont(font);
    TextLayout lines(text.text16(), textRect, &font);
    lines.draw(port, TextLayout::kLeft | TextLayout::kTop | TextLayout::kMultiLine);
    for (int32 number = 1; number <= countButtons(); number++) {
        const FRect& rect = getButtonRect(number);
        if (scheme) scheme->drawElement(port, URect(rect), UScheme::kButton, getButtonTitle(number).text16());
        if (number != defaultButton) continue;
        // The default button carries a ring of the text colour.
        port.setPen(UPen(font.getColor()));
        port.frameRect(URect(FRect(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2)));
    }
    return true;
}

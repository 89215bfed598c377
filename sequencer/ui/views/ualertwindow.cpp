#include "sequencer/ui/views/ualertwindow.h"

#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"

#include <algorithm>

namespace {

constexpr int32 kAlertMargin = UModalDialog::kButtonMargin;
// The template's sizes: the icon's place, the message's least size, the gaps between the icon and
// the message, between the rows and between the buttons, and the check box's band.
constexpr int32 kIconPlace = 50;
constexpr int32 kMessageMinWidth = 180;
constexpr int32 kMessageMinHeight = 50;
constexpr int32 kIconGap = 10;
constexpr int32 kRowGap = 10;
constexpr int32 kButtonGap = 5;
constexpr int32 kBandHeight = 20;
constexpr int32 kBandMinWidth = kMessageMinWidth + kIconPlace;
constexpr int32 kCheckBoxInset = 2;
// A message taller than this is cut by the box's lower edge instead of growing it off the screen.
constexpr int32 kMaxMessageHeight = 600;

const String& emptyAlertText() {
    static const String empty;
    return empty;
}

UFont alertFontOf(UScheme* scheme) {
    return scheme ? scheme->getFont(UScheme::kMessageFont) : UFont();
}

// A named place for outside drivers holding view at its origin; the place is added to parent.
UView* addPlace(UView* parent, const FRect& rect, const char16* name, UView* view) {
    auto* place = new UView(URect(rect), name);
    if (view) {
        const FRect& frame = view->getFrameRect().rect;
        view->setSize(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), false);
        if (!place->addSubView(view)) view->release();
    }
    if (!parent->addSubView(place)) {
        place->release();
        return nullptr;
    }
    return place;
}

// The view the skin's class makes for the element over the controller's value, titled by the
// controller as the skin builder would.
UView* makeBoundControl(UAlertController* controller, const char8* viewClass, const char8* valueName,
                        const FRect& rect) {
    UIViewClasses::Factory factory = UIViewClasses::find(viewClass);
    UValue* value = controller->findValue(valueName);
    if (!factory || !value) return nullptr;
    UIViewElement element(viewClass, valueName, rect);
    UView* view = factory(element, value, controller->getController());
    if (!view) return nullptr;
    UView* offered = controller->onViewCreated(view, &element);
    if (offered != view) view->release();
    return offered;
}

} // namespace

UAlertWindow::UAlertWindow(UAlertController* alertController)
    : UModalDialog(URect(FRect(0, 0, 300, 120)), kTitle | kFrame | kCloseButton, kWindowName),
      controller(alertController) {
    controller->addRef();
    setController(controller);
    if (controller->getMessage()) text.assign(controller->getMessage());
    build();
}

UAlertWindow::~UAlertWindow() {
    controller->release();
}

void UAlertWindow::build() {
    UScheme* scheme = getScheme();
    const UFont font = alertFontOf(scheme);

    // The icon and the message, side by side.
    UIViewElement iconElement("View", UAlertController::kIconView, FRect(0, 0, kIconPlace, kIconPlace));
    UIViewElement messageElement("View", UAlertController::kMessageView,
                                 FRect(0, 0, kMessageMinWidth, kMessageMinHeight));
    UView* icon = controller->createView(UAlertController::kIconView, &iconElement);
    UView* message = controller->createView(UAlertController::kMessageView, &messageElement);
    int32 x = kAlertMargin;
    if (icon) {
        iconRect = FRect(x, kAlertMargin, x + kIconPlace, kAlertMargin + kIconPlace);
        addPlace(this, iconRect, kIconViewName, icon);
        x += kIconPlace + kIconGap;
    }
    const FRect messageFrame = message ? message->getFrameRect().rect : FRect();
    const int32 messageWidth = std::max(messageFrame.getWidth(), kMessageMinWidth);
    const int32 messageHeight =
        std::min(std::max(messageFrame.getHeight(), kMessageMinHeight), kMaxMessageHeight);
    const FRect textRect(x, kAlertMargin, x + messageWidth, kAlertMargin + messageHeight);
    if (UView* place = addPlace(this, textRect, kTextViewName, message)) {
        // A label of no height whose name is the text: outside drivers read the text by it.
        auto* textLabel =
            new ULabel(URect(FRect(0, 0, messageWidth, 0)), text.text16(), ULabel::kLeft | ULabel::kTop, 0);
        if (!place->addSubView(textLabel)) textLabel->release();
    }
    int32 contentWidth = textRect.right - kAlertMargin;
    int32 y = kAlertMargin + std::max(icon ? kIconPlace : 0, messageHeight) + kRowGap;

    // The check box on its band.
    if (controller->hasNotAgainOption()) {
        const int32 bandWidth = std::max(kBandMinWidth, contentWidth);
        bandRect = FRect(kAlertMargin, y, kAlertMargin + bandWidth, y + kBandHeight);
        UView* box = makeBoundControl(controller, "CheckBox", UAlertController::kNotAgainValue,
                                      FRect(kCheckBoxInset, 0, bandWidth, kBandHeight));
        if (box && box->isTypeOf("UControl", true)) notAgainBox = static_cast<UControl*>(box);
        notAgainRect = FRect(bandRect.left + kCheckBoxInset, bandRect.top, bandRect.right, bandRect.bottom);
        addPlace(this, notAgainRect, kNotAgainViewName, box);
        contentWidth = std::max(contentWidth, bandWidth);
        y += kBandHeight + kRowGap;
    }

    // The buttons, centred in a row.
    buttonCount = controller->countButtons();
    int32 rowWidth = 0;
    for (int32 i = 0; i < buttonCount; ++i) {
        const char16* title = controller->getButtonTitle(i + 1);
        buttons[i].title.assign(title ? title : u"");
        const int32 width =
            std::max(kButtonWidth, font.getStringWidth(buttons[i].title.text16()) + 2 * kAlertMargin);
        buttons[i].rect = FRect(0, 0, width, kButtonHeight);
        rowWidth += width + (i > 0 ? kButtonGap : 0);
    }
    contentWidth = std::max(contentWidth, rowWidth);
    x = kAlertMargin + (contentWidth - rowWidth) / 2;
    for (int32 i = 0; i < buttonCount; ++i) {
        const int32 width = buttons[i].rect.getWidth();
        buttons[i].rect = FRect(x, y, x + width, y + kButtonHeight);
        UView* button = makeBoundControl(controller, "TextButton", UAlertController::kButtonValues[i],
                                         FRect(0, 0, width, kButtonHeight));
        addPlace(this, buttons[i].rect, kButtonViewNames[i], button);
        x += width + kButtonGap;
    }
    setSize(UPoint(contentWidth + 2 * kAlertMargin, y + kButtonHeight + kAlertMargin));
}

int32 UAlertWindow::getAnswer() const {
    return controller->getResult();
}

int32 UAlertWindow::getKind() const {
    return controller->getType();
}

int32 UAlertWindow::countButtons() const {
    return buttonCount;
}

const String& UAlertWindow::getButtonTitle(int32 number) const {
    if (number < 1 || number > countButtons()) return emptyAlertText();
    return buttons[number - 1].title;
}

FRect UAlertWindow::getButtonRect(int32 number) const {
    if (number < 1 || number > countButtons()) return FRect();
    return buttons[number - 1].rect;
}

void UAlertWindow::press(int32 number) {
    UValue* value = number >= 1 && number <= countButtons()
                        ? controller->findValueByTag(UAlertController::kButton1Tag + number - 1)
                        : nullptr;
    if (!value) {
        endDialog(0);
        return;
    }
    // As a click of the button: an edit of its value, which the controller answers by closing.
    addRef();
    value->setValueWith(1, true);
    release();
}

bool UAlertWindow::open() {
    assignShortcuts(this, FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex()));
    return UWindow::open();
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
            if (count < 1) return true;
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

bool UAlertWindow::drawFrame(const URect&) {
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    const URect all(FRect(0, 0, getClientWidth(), getClientHeight()));
    if (scheme) port.setBrush(*scheme->getBrush(UScheme::kDialogBack));
    port.fillRect(all);
    if (!bandRect.isEmpty()) {
        UColor band(kBandStandardColour);
        if (scheme) scheme->findColorOrStandard(kBandColourName, kBandStandardColour, band);
        port.setBrush(UBrush(band));
        port.fillRect(URect(bandRect));
    }
    if (defaultButton >= 1 && defaultButton <= countButtons()) {
        // The default button carries a ring of the text colour.
        const FRect& rect = getButtonRect(defaultButton);
        port.setPen(UPen(alertFontOf(scheme).getColor()));
        port.frameRect(URect(FRect(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2)));
    }
    return true;
}

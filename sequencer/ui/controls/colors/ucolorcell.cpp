/*
 * Draws colour swatches from the outside in and turns a mouse press into a message or a palette
 * index. `UColorCell` reads its colour from a `UColorValue` when it draws, and a press travels as
 * an `FMessage` to that value's controller. `UColorCellArray` builds framed cells from the
 * standard palette and writes the index under the mouse into its own integer value. `startUp`
 * registers `makeColorCell`, which turns skin elements into cells, and loads the margin colour
 * that the cells share.
 */
#include "sequencer/ui/controls/colors/ucolorcell.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>

CMOBJECT_REGISTER(UColorCell, UControl, 0)
CMOBJECT_REGISTER(UColorCellArray, UControl, 0)

namespace {

// Standard palette entries of the decoration.
constexpr int32 kBlack = 0;
constexpr int32 kCellWhite = 1;
constexpr int32 kGray30 = 5;
constexpr int32 kGray40 = 6;
constexpr int32 kGray70 = 9;
constexpr int32 kGray90 = 11;

UColor dialogBackground;

// The null entry ends the table. The word "schemelookup" is no style bit and so is not listed;
// `makeColorCell` tests for it separately.
const UIKeyword kStyleWords[] = {
    {"border", UColorCell::kBorder},
    {"outline", UColorCell::kOutline},
    {"selection", UColorCell::kSelection},
    {"dblclick", UColorCell::kDoubleClick},
    {"clickthrough", UColorCell::kClickThrough},
    {"hide-inactive", UColorCell::kHideInactive},
    {nullptr, 0},
};

// A "control" element of class "colorcell": the colour value named by the element (or, with
// "schemelookup", a value of its own holding the default scheme's colour of that name), the
// style keywords and "radius". Nothing without such a value.
UView* makeColorCell(UIViewElement& element, IController* controller) {
    if (!element.isKindOf(UIElement::kControl)) return nullptr;
    const auto& control = static_cast<const UIControlElement&>(element);
    const char8* words = control.getXmlAttribute("style");
    UColorValue* value = nullptr;
    if (words && containsKeywordWord(words, "schemelookup")) {
        UScheme* scheme = UScheme::getDefaultScheme();
        UColor colour;
        if (!scheme || !scheme->findColor(element.getName().text8(), colour)) return nullptr;
        value = new UColorValue(colour);
    } else {
        UValue* found = controller ? controller->findValue(element.getName().text8()) : nullptr;
        if (!found || !found->isTypeOf("UColorValue")) return nullptr;
        value = static_cast<UColorValue*>(found);
        value->addRef();
    }
    int32 radius = 0;
    control.getAttributeInt("radius", radius);
    auto* cell = new UColorCell(URect(element.getSizeRect()), value, UColorCell::styleOfWords(words), radius);
    // Either branch leaves this function holding one reference: a new value starts with its own, a
    // found one got `addRef`. The cell takes another, so this single `release` serves both cases.
    value->release();
    return cell;
}

const OneTimeProcedure colorCellStartUp(true, &UColorCell::startUp, "UColorCell", 50);

// One ring of the sunken border: the top and left edges in one pen, the bottom and right edges in
// the other.
void drawRing(UDrawPort& port, const FRect& r, int32 topLeftPen, int32 bottomRightPen) {
    // `right` and `bottom` lie one past the last pixel. For a 10 by 10 rectangle at the origin the
    // first pen runs (0,9), (0,0), (8,0) and the second (9,0), (9,9), (1,9), so the two paths
    // share no corner.
    port.setStandardPen(topLeftPen);
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 2, r.top));
    port.setStandardPen(bottomRightPen);
    port.moveTo(UPoint(r.right - 1, r.top));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.left + 1, r.bottom - 1));
}

} // namespace

UColorCell::UColorCell() : UColorCell(URect(), UColorValue::kDefaultColor, 0, 0) {}

UColorCell::UColorCell(const URect& size, uint32 packedColor, uint32 style, int32 cornerRadius)
    : UColorCell(size, nullptr, style, cornerRadius) {
    setColor(packedColor);
}

UColorCell::UColorCell(const URect& size, UColorValue* value, uint32 style, int32 cornerRadius)
    : UControl(size, nullptr, value, style), cornerRadius(cornerRadius) {
    if (!value) {
        auto* own = new UColorValue;
        setValue(own);
        own->release();
    }
    setFocusable(!(style & kClickThrough));
}

void UColorCell::setColor(uint32 packedColor) {
    if (UColorValue* value = getColorValue()) value->setPackedColor(packedColor, false);
}

UColor UColorCell::getColor() const {
    UColor colour;
    if (UColorValue* value = getColorValue()) value->getColor(colour);
    return colour;
}

void UColorCell::setSelected(bool state) {
    if (selected == state) return;
    selected = state;
    redraw();
}

UColorValue* UColorCell::getColorValue() const {
    UValue* value = getValue();
    return value->isTypeOf("UColorValue") ? static_cast<UColorValue*>(value) : nullptr;
}

bool UColorCell::draw(const URect& update) {
    const FRect& client = clientRect.rect;
    // Cuts the update area to the client area and moves it to client coordinates: with a client
    // from 10 to 50 and an update from 4 to 30, the result runs from 0 to 20.
    FRect inClient(std::max(update.rect.left, client.left) - client.left,
                   std::max(update.rect.top, client.top) - client.top,
                   std::min(update.rect.right, client.right) - client.left,
                   std::min(update.rect.bottom, client.bottom) - client.top);
    const uint32 style = getStyle();
    if ((style & kHideInactive) && !getValue()->plugIsEnabled()) return drawSubViews(URect(inClient));

    UDrawPort port(this);
    // `r` is the area still to be painted; each decoration shrinks it for the next one, so the
    // order of the blocks matters.
    FRect r(0, 0, getClientWidth(), getClientHeight());
    if (style & kSelection) {
        port.setBrush(UBrush(dialogBackground));
        port.fillRect(URect(r));
        if (selected) {
            port.setStandardPen(kBlack);
            port.frameRect(URect(r));
        }
        r.inset(1);
    }
    if (style & kBorder) {
        drawRing(port, r, kGray70, kCellWhite);
        r.inset(1);
        drawRing(port, r, kGray90, kGray30);
        r.inset(1);
    } else if (cornerRadius == 0) {
        port.setStandardBrush(kGray40);
        port.fillRect(URect(r));
    }
    if (style & kOutline) {
        port.setStandardPen(kBlack);
        port.frameRect(URect(r));
        r.inset(1);
    }
    // Selection without a border leaves one more pixel around the colour, where the grey base of a
    // square cell shows. Without an outline, a 20 by 20 cell is down to 18 by 18 after the margin
    // and 16 by 16 here.
    if ((style & (kSelection | kBorder)) == kSelection) r.inset(1);
    port.setBrush(UBrush(getColor()));
    if (cornerRadius != 0)
        port.fillRoundRect(URect(r), cornerRadius);
    else
        port.fillRect(URect(r));
    return drawSubViews(URect(inClient));
}

bool UColorCell::onMouseDown(const UPoint& where) {
    if (getStyle() & kClickThrough) return UView::onMouseDown(where);
    UValue* value = getValue();
    CmObject* controller = value ? value->getController() : nullptr;
    if (!controller) return true;
    auto* message = new FMessage(kSelectedMessage);
    message->setObject(kCellAttribute, this, 0);
    UPoint corner(0, getClientHeight());
    clientToScreen(corner);
    message->setObject(kWhereAttribute, new UPoint(corner), 1);
    if (getStyle() & kDoubleClick) {
        UController* ui = UController::instance();
        message->setInt(kDoubleClickAttribute, ui && ui->isDoubleClick() ? 1 : 0);
    }
    // The handler may drop the last other reference to this cell; this one keeps the object alive
    // until the call has returned. No member may be touched after the `release` below.
    addRef();
    controller->handleMessage(message);
    message->release();
    release();
    return true;
}

int32 UColorCell::handleMessage(FMessage* message) {
    if (message && message->isMessage("Wheel")) return -1;
    return UControl::handleMessage(message);
}

uint32 UColorCell::styleOfWords(const char8* words) {
    return uint32(parseFlagWords(words, kStyleWords));
}

bool UColorCell::startUp() {
    UControlClass::registerClass(kSkinClass, &makeColorCell);
    // The result is ignored: without such a skin colour the start-up still succeeds and the margin
    // keeps the colour it had.
    readDialogBackground();
    return true;
}

const UColor& UColorCell::getDialogBackground() {
    return dialogBackground;
}

bool UColorCell::readDialogBackground(const UIDescription* description) {
    // A description passed in wins over the loaded skin's. With neither, the `&&` below stops
    // before the lookup and the answer is false.
    if (!description)
        if (UIWizard* wizard = UIWizard::instance()) description = wizard->getDescription();
    return description &&
           description->findColor(UScheme::getColorName(UScheme::kDialogBack), dialogBackground);
}

void UColorCell::resetDialogBackground() {
    dialogBackground = UColor();
}

// --- UColorCellArray ---

UColorCellArray::UColorCellArray() : UColorCellArray(URect(), nullptr) {}

UColorCellArray::UColorCellArray(const URect& size, UIntValue* value) : UControl(size, nullptr, value, 0) {
    const int32 width = getClientWidth();
    const int32 rowHeight = getClientHeight() / 2;
    // `indexAt` divides by this same width, so the two must change together or clicks miss the
    // cells laid out here.
    cellWidth = width * 2 / UColor::kStandardColorCount;
    for (int32 i = 0; i < UColor::kStandardColorCount; ++i) {
        // The first 16 colours go to the upper row and the others to the lower one: index 20 lands
        // in column 4 of the lower row.
        const int32 column = i < kFirstRowCount ? i : i - kFirstRowCount;
        const int32 top = i < kFirstRowCount ? 0 : rowHeight;
        auto* frame =
            new UFrame(URect(FRect(column * cellWidth, top, (column + 1) * cellWidth, top + rowHeight)),
                       UScheme::kGroupFrame, nullptr);
        auto* cell =
            new UColorCell(URect(FRect(0, 0, std::max(0, cellWidth - 5), std::max(0, rowHeight - 5))),
                           UColor::getStandardColor(i), 0, 0);
        // On success the parent takes over the reference from `new`; a refused view is released
        // here so that it does not leak.
        if (!frame->addSubView(cell)) cell->release();
        if (!addSubView(frame)) frame->release();
    }
}

int32 UColorCellArray::indexAt(const UPoint& where) const {
    // Guards the division below: an array without a size has cells of width 0.
    if (cellWidth <= 0) return 0;
    // With cells 20 wide and a client height of 40, the point (50, 25) gives 50 / 20 = 2, plus 16
    // for the lower row: 18. Points left of the array count as column 0, and the final `min` holds
    // points far to the right at the last colour.
    int32 index = std::max(0, where.x) / cellWidth;
    if (where.y >= getClientHeight() / 2) index += kFirstRowCount;
    return std::min(index, UColor::kStandardColorCount - 1);
}

bool UColorCellArray::onMouseDown(const UPoint& where) {
    if (UValue* value = getValue()) value->setValueWith(indexAt(where), true);
    return true;
}

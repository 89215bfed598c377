/*
 * Shows a value's current choice as text beside a drop-down arrow and turns presses, keys and the
 * wheel into edits of that value. A press goes through onMouseDown to runPopup, which takes one of
 * four popups by the style bits and by whether the value has a menu: a tree, a list, a temporary
 * menu of titles or the value's own menu. What was picked comes back as an integer, which
 * chooseValue writes between begin and end edit. The client rectangle leaves out the arrow, so
 * code that needs the whole inner area adds the arrow's width again. Menus and values made here
 * are reference counted by hand.
 */
#include "sequencer/ui/window/popups/uoptionmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/trees/window/upopuplisttracker.h"
#include "sequencer/ui/trees/window/upopupmenutreecontroller.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

CMOBJECT_REGISTER(UOptionMenu, UTextDisplay, 0)

namespace {

// Scheme metric 5 frames a framed control; metric 6 widens a list popup.
constexpr int32 kOptionFrameMetric = 5;
constexpr int32 kOptionListWidthMetric = 6;
// The temporary menu of the choices: no mnemonics (0x400) and made for a popup (0x40).
constexpr uint32 kOptionChoicesMenuFlags = 0x440;
// Menu flag 4: the menu breaks into columns itself.
constexpr uint32 kOptionColumnsMenuFlag = 0x4;

// A value made here carries its creation reference, which the caller has to release once the
// control holds its own.
UValue* optionValueOrNew(UValue* value) {
    return value ? value : new UMenuValue(nullptr, 0);
}

// The scheme's metric, 0 without a scheme.
int32 optionMetric(const UView& view, int32 index) {
    UScheme* scheme = view.getScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

// Separators are recognised by their text, so this also works for a value that has no menu items
// to ask.
bool isOptionSeparatorTitle(const String& text) {
    return text == String(UMenuItem::kSeparatorTitle);
}

// At most this many rows of a choices list show at once; the rest scrolls.
constexpr int32 kOptionListRows = 20;

// The rows of a choices list: the titles, a separator's row empty.
class OptionChoicesDef : public UMatrixDef {
public:
    bool getCellText(int32, int32 row, String& out) override {
        // A row out of range leaves out untouched. The column is ignored because the list has just
        // one.
        if (row < 0 || row >= int32(titles.size())) return false;
        out = titles[size_t(row)];
        return true;
    }
    // Row numbers here equal the item indexes of the choices menu, so a separator must keep its
    // slot even though it shows nothing.
    std::vector<String> titles;
};

} // namespace

UOptionMenu::UOptionMenu() : UOptionMenu(URect(), 0, nullptr, nullptr, 0) {}

UOptionMenu::UOptionMenu(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle)
    : UTextDisplay(size, style, optionValueOrNew(value), title), textStyle(textStyle) {
    // A value made here belongs to the control alone: the control took its own reference.
    if (!value) getValue()->release();
    // A virtual call from a base constructor cannot reach this class's override, so the arrow's
    // width is first taken off here.
    updateClientRect();
    if (!getName().isEmpty() && !(style & kTitleNotFocusable)) {
        setFocusable(true);
        if (!(style & kNoSizeToContent)) sizeToContent(0, 0);
    }
}

UOptionMenu::UOptionMenu(const URect& size, uint32 style, UMenu* menu, const char16* title, int32 textStyle,
                         int32 initialValue)
    : UOptionMenu(size, style, nullptr, title, textStyle) {
    // The flag is set on the menu object passed in, not on a copy, so it remains set for other
    // users of that menu.
    if (menu && (style & kMenuColumns)) menu->setFlags(menu->getFlags() | kOptionColumnsMenuFlag);
    auto* value = new UMenuValue(menu, 0);
    // The start value is written before the control gets the value object, so it does not arrive
    // as a change of the control's value.
    value->setValue(initialValue);
    setValue(value);
    value->release();
    if (!getName().isEmpty() && !(style & kTitleNotFocusable) && !(style & kNoSizeToContent))
        sizeToContent(0, 0);
}

UOptionMenu::UOptionMenu(const UOptionMenu& other)
    : UTextDisplay(other), popupSize(other.popupSize), textStyle(other.textStyle) {
    updateClientRect();
}

UMenu* UOptionMenu::getMenu() const {
    UMenuValue* value = UMenuValue::asMenuValue(getValue());
    return value ? value->getMenu() : nullptr;
}

void UOptionMenu::setMenu(UMenu* menu) {
    const int32 current = getValue() ? getValue()->getValue() : 0;
    // A new value object is made instead of changing the old one, so other holders of the old
    // value keep their menu. The number is handed on as it is: a control at 3 asks the new value
    // for 3, whichever entry that is there.
    auto* value = new UMenuValue(menu, 0);
    value->setValue(current);
    setValue(value);
    value->release();
    invalidate();
}

int32 UOptionMenu::arrowWidth() const {
    // kNoArrow wins over kCompactArrow. updateClientRect, getValuePart and drawFrame take the
    // width from here, which keeps text area, border and triangle in line.
    if (getStyle() & kNoArrow) return 0;
    return (getStyle() & kCompactArrow) ? kCompactArrowWidth : kArrowWidth;
}

bool UOptionMenu::valueEnabled() const {
    UValue* value = getValue();
    // A null value counts as disabled, so callers that have passed this test use getValue()
    // without a null check of their own.
    return value && value->plugIsEnabled();
}

// --- text and size -----------------------------------------------------------------------------

void UOptionMenu::updateClientRect() {
    const uint32 style = getStyle();
    if (style & (kButtonLook | kInvisible)) {
        clientRect.rect = FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
        return;
    }
    UTextDisplay::updateClientRect();
    FRect r = clientRect.rect;
    // The lower bound keeps a narrow control from getting a negative width: 8 pixels less an arrow
    // of 12 gives an empty text area, not one of -4.
    r.right = std::max(r.left, r.right - arrowWidth());
    clientRect.rect = r;
}

FRect UOptionMenu::getValuePart() const {
    FRect r = clientRect.rect;
    // This test must match the one in updateClientRect. Otherwise the arrow's width would be added
    // where it was never taken off.
    if (!(getStyle() & (kButtonLook | kInvisible))) r.right += arrowWidth();
    return r;
}

void UOptionMenu::getText(String& out) {
    if (getStyle() & kCommandMenu) {
        UMenuValue* value = UMenuValue::asMenuValue(getValue());
        UMenuItem* chosen = value ? value->getChosenItem() : nullptr;
        out = chosen ? chosen->getTitle() : getName();
        return;
    }
    UTextDisplay::getText(out);
}

const UFont& UOptionMenu::getFont() {
    const UFont& shown = UTextDisplay::getFont();
    if (!(getStyle() & kButtonLook)) return shown;
    // Refilled on each call, as the text display's own font is.
    static UFont buttonFont;
    // One font object serves all option menus with the button look, so the returned reference
    // keeps this colour only until the next such call.
    buttonFont = shown;
    if (UScheme* scheme = getScheme())
        buttonFont.setColor(
            scheme->getColor(valueEnabled() ? UScheme::kLabelColor : UScheme::kLabelColor + 1));
    return buttonFont;
}

void UOptionMenu::sizeToContent(int32, int32) {
    const uint32 style = getStyle();
    if (!hasCaption() || (style & kCommandMenu)) return;
    updateClientRect();
    // A text area of 40, a caption of 30 and the normal arrow give 40 + 30 + 18 = 88. A framed
    // control adds twice the frame metric, or a single pixel with the compact arrow. Both margin
    // arguments are ignored.
    int32 width = clientRect.rect.getWidth();
    if (getScheme()) width += getCaptionWidth();
    width += (style & kCompactArrow) ? kCompactContentAllowance : kContentAllowance;
    if (style & kFramed) width += (style & kCompactArrow) ? 1 : 2 * optionMetric(*this, kOptionFrameMetric);
    // A control that already fits is left alone, which spares the parent a resize without effect.
    if (frameRect.rect.getWidth() == width) return;
    FRect frame = frameRect.rect;
    frame.right = frame.left + width;
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

bool UOptionMenu::resized(const URect& oldClient) {
    const bool result = UTextDisplay::resized(oldClient);
    if (oldClient.rect != clientRect.rect) invalidate();
    return result;
}

// --- drawing -----------------------------------------------------------------------------------

bool UOptionMenu::drawSubViews(const URect& update) {
    const uint32 style = getStyle();
    if (style & kInvisible) return UControl::drawSubViews(update);
    // The pressed flag counts as well as the hover flag, so the control stays lit while its popup
    // is open and the mouse is elsewhere.
    if ((style & kButtonLook) && (getFlags() & (kMouseOver | kPressed))) {
        {
            // The port lives only in this block, so its destructor has run before the sub views
            // draw.
            UDrawPort port(this);
            port.setStandardBrush(UScheme::kButtonHilight);
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
            drawText(port, URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UControl::drawSubViews(update);
    }
    return UTextDisplay::drawSubViews(update);
}

bool UOptionMenu::drawFrame(const URect& update) {
    const uint32 style = getStyle();
    if (style & kInvisible) return UControl::drawFrame(update);
    const bool result = UTextDisplay::drawFrame(update);
    if (!(style & kButtonLook) && arrowWidth() > 0) {
        // The drop-down arrow right of the text area: a small triangle pointing down.
        UDrawPort port(this);
        // clientRect is given in frame coordinates, so the port's origin has to move to the frame
        // before the triangle is placed from it.
        port.setFrameOrigin();
        const FRect client = clientRect.rect;
        const int32 w = arrowWidth();
        const int32 cx = client.right + w / 2;
        const int32 cy = (client.top + client.bottom) / 2;
        // An arrow area of 12 gives half = 4: with client.right at 88 the centre is 94 and the
        // triangle runs from 90 to 99. The compact 7 would give 1, so the minimum of 2 applies and
        // keeps the triangle visible.
        const int32 half = std::max(2, w / 2 - 2);
        UPolygon arrow;
        const double corners[3][2] = {{double(cx - half), double(cy - half / 2)},
                                      {double(cx + half + 1), double(cy - half / 2)},
                                      {double(cx), double(cy + half / 2 + 1)}};
        for (const auto& corner : corners) arrow.addPoint(corner);
        port.setStandardBrush(valueEnabled() ? UScheme::kFrame : UScheme::kFrameBottom);
        port.fillPolygon(arrow);
    }
    return result;
}

// --- focus and hover ---------------------------------------------------------------------------

void UOptionMenu::onFocusGained() {
    UTextDisplay::onFocusGained();
    if ((getStyle() & kFramed) && !getName().isEmpty()) drawFocus(true);
}

void UOptionMenu::onFocusLost() {
    UTextDisplay::onFocusLost();
    // The focus mark is drawn straight onto the frame, so repainting the frame is what takes it
    // off again.
    invalidateFrame();
}

bool UOptionMenu::onMouseEnter(const UPoint& where) {
    if (getStyle() & kButtonLook) {
        // The flag draws nothing itself; drawSubViews reads it in the repaint that the next line
        // asks for.
        setMouseOver(true);
        invalidate();
    }
    return UTextDisplay::onMouseEnter(where);
}

bool UOptionMenu::onMouseExit(const UPoint& where) {
    if (getStyle() & kButtonLook) {
        setMouseOver(false);
        invalidate();
    }
    return UTextDisplay::onMouseExit(where);
}

bool UOptionMenu::onMouseMove(const UPoint&) {
    return true;
}

// --- choosing ----------------------------------------------------------------------------------

void UOptionMenu::chooseValue(int32 newValue, bool always) {
    UValue* value = getValue();
    if (!value) return;
    // Picking the current entry again makes no edit unless always is set. runPopup sets it for
    // kReselect and kCommandMenu, so that the same command can be picked twice in a row.
    if (!always && value->getValue() == newValue) return;
    // Observers of the edit may give the control another value. This reference keeps the edited
    // one alive until its own endEdit has run.
    value->addRef();
    value->beginEdit();
    value->setValueWith(newValue, true);
    value->endEdit(true);
    value->release();
    invalidate();
}

UPoint UOptionMenu::popupPoint() {
    if (getStyle() & kPopupAtMouse) {
        UPoint mouse;
        // When the mouse position cannot be had, the popup opens below the control as usual.
        if (getMousePosition(mouse)) {
            clientToScreen(mouse);
            return mouse;
        }
    }
    // This is the lower left corner of the frame, in frame coordinates, hence frameToScreen here
    // and clientToScreen for the mouse.
    UPoint below(0, frameRect.rect.getHeight());
    frameToScreen(below);
    return below;
}

UMenu* UOptionMenu::makeChoicesMenu(int32& currentIndex) const {
    UValue* value = getValue();
    // The caller owns the returned menu and must release it. A null value gives an empty menu, not
    // null.
    auto* menu = new UMenu(String(), kOptionChoicesMenuFlags);
    // The index stays -1 under kCommandMenu, or when the current value is not among the entries
    // offered.
    currentIndex = -1;
    if (!value) return menu;
    const int32 low = value->getMin();
    const int32 high = value->getMax();
    const bool commands = (getStyle() & kCommandMenu) != 0;
    // A range too wide for a menu offers its first choices.
    const int64 count = std::clamp<int64>(int64(high) - int64(low) + 1, 0, 512);
    for (int64 i = 0; i < count; ++i) {
        const int32 at = int32(int64(low) + i);
        String title;
        value->textForValue(at, title);
        if (isOptionSeparatorTitle(title)) {
            // A separator takes up an index like any other entry, which keeps index = value -
            // minimum true. With minimum 10 and a separator at 12, the entry for 13 still has
            // index 3, and runPopup turns 3 back into 13.
            menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
            continue;
        }
        UMenuItem* item = menu->addItem(title, commands ? 0 : int32(i) + 1, nullptr);
        if (!commands && at == value->getValue()) {
            currentIndex = int32(i);
            if (item) item->setChecked(true);
        }
    }
    return menu;
}

int32 UOptionMenu::runChoicesList(UMenu* choices, int32 current, const UPoint& at, int32 width) {
    const int32 count = choices->countItems();
    if (count < 1) return -1;
    auto* definition = new OptionChoicesDef;
    for (int32 i = 0; i < count; ++i) {
        UMenuItem* item = choices->getItem(i);
        definition->titles.push_back(item && !item->isSeparator() ? item->getTitle() : String());
    }
    auto* columns = new UColumnList(0);
    columns->addColumn(width, u"", width, UColumnList::kUntranslated);
    // The height of 10 is provisional: the row height can only be asked of an existing view, and
    // the real size follows below.
    auto* list =
        new UMatrixView(URect(FRect(0, 0, width, 10)), UMatrixView::kMatrixSelect, definition, columns);
    const int32 rowHeight = list->getRowHeight();
    list->setRowCount(count);
    int32 height = popupSize.rect.getHeight();
    // With rows 16 high, 5 choices give 80 and 35 choices give 20 * 16 = 320. A height from
    // setPopupSize goes before this and is not limited to 20 rows.
    if (height < 1) height = std::min(count, kOptionListRows) * rowHeight;
    list->setSize(URect(FRect(0, 0, width, height)), false);
    if (current >= 0) list->selectRow(current, true);
    int32 row = -1;
    int32 column = -1;
    UMatrixPopupList tracker(list, this);
    const bool chosen = tracker.run(at, row, column, 0);
    list->release();
    // A separator is no choice.
    if (!chosen || row < 0 || row >= count || choices->getItem(row)->isSeparator()) return -1;
    return row;
}

void UOptionMenu::runPopup() {
    UValue* value = getValue();
    const uint32 style = getStyle();
    const UPoint at = popupPoint();
    UMenuValue* menuValue = UMenuValue::asMenuValue(value);
    UMenu* valueMenu = menuValue ? menuValue->getMenu() : nullptr;
    const bool always = (style & (kReselect | kCommandMenu)) != 0;

    MenuPopupOptions options;
    options.minimumWidth = frameRect.rect.getWidth();
    options.refreshStates = false;

    // The value's own menu pops up when there is one, unless the list or tree style asks for
    // another popup. kUpdateMenu overrides both styles and leads back to the own menu.
    if (!valueMenu || ((style & (kListPopup | kTreePopup)) && !(style & kUpdateMenu))) {
        // A tree needs a menu. Without one, kTreePopup falls through to the list, if that bit is
        // set too, or to the menu of titles.
        if ((style & kTreePopup) && valueMenu) {
            // The menu tree selector over the value's menu: the chosen leaf's tag, else its
            // index plus the value's minimum.
            UMenuValue::PopupScope scope(menuValue);
            if (UMenuItem* chosen = runMenuTreeSelector(valueMenu, getWindow(), nullptr, at))
                chooseValue(menuValue->isTagMode() ? chosen->getTag()
                                                   : valueMenu->getLeafIndex(chosen) + value->getMin(),
                            always);
            return;
        }
        int32 current = -1;
        UMenu* choices = makeChoicesMenu(current);
        if (style & kListPopup) {
            // The list's width: metric 6 plus the preferred width, else the text width, else the
            // control's.
            int32 width = popupSize.rect.getWidth();
            if (width < 1) width = getTextWidth();
            if (width < 1) width = frameRect.rect.getWidth();
            const int32 index =
                runChoicesList(choices, current, at, optionMetric(*this, kOptionListWidthMetric) + width);
            if (index >= 0) chooseValue(value->getMin() + index, always);
            choices->release();
            return;
        }
        options.highlighted = current >= 0 ? choices->getItem(current) : nullptr;
        if (UMenuItem* chosen = trackMenuPopup(choices, at, options)) {
            // The index is looked up while both chosen and choices are still held. With minimum 10
            // the third entry has index 2 and sets 12.
            const int32 index = choices->indexOf(chosen);
            chosen->release();
            if (index >= 0) chooseValue(value->getMin() + index, always);
        }
        choices->release();
        return;
    }

    // The value's own menu.
    UMenuValue::PopupScope scope(menuValue);
    UMenuItem* current = nullptr;
    if (!(style & kCommandMenu)) {
        current = menuValue->getChosenItem();
        // current stays set only if the check mark is put on here, so that the popup's end removes
        // this mark and never one the item already had.
        if (current && current->isChecked()) current = nullptr; // checked already: left as it is
        if (current) current->setChecked(true);
    }
    options.highlighted = menuValue->getChosenItem();
    options.refreshStates = (style & kUpdateMenu) != 0;
    UMenuItem* chosen = trackMenuPopup(valueMenu, at, options);
    // The temporary mark goes before the new choice is written, whether or not something was
    // picked.
    if (current) current->setChecked(false);
    if (chosen) {
        const int32 choice = menuValue->isTagMode() ? chosen->getTag() : valueMenu->getLeafIndex(chosen);
        chosen->release();
        // A negative leaf index is no choice and is dropped, but a tag may be any number, so tag
        // mode lets negative ones pass.
        if (choice >= 0 || menuValue->isTagMode()) chooseValue(choice, always);
    }
}

bool UOptionMenu::onMouseDown(const UPoint&) {
    if (!valueEnabled()) return true;
    // The control and its window stay alive while the popup runs; a choice may close them.
    addRef();
    // The window is remembered now because the control may have left it when the popup ends, and
    // the release must reach the object that got the reference.
    UWindow* window = getWindow();
    if (window) window->addRef();
    const uint32 style = getStyle();
    const bool showPressed = !(style & kNoArrow) && !((style & kTransparent) && !(style & kButtonLook));
    setPressed(true);
    // The popup's loop runs before this handler returns, so the pressed look is painted at once.
    // Afterwards a normal invalidation is enough.
    if (showPressed) redraw();
    runPopup();
    setPressed(false);
    if (showPressed) invalidate();
    if (window) window->release();
    // This may delete the control, so no member may be touched after it.
    release();
    return true;
}

bool UOptionMenu::activateControl() {
    // onMouseDown returns true even when it opens nothing, so the cases that must answer false are
    // sorted out before the call.
    if ((getStyle() & kButtonLook) || !valueEnabled()) return false;
    if (isFocusable()) takeFocus();
    return onMouseDown(UPoint(0, 0));
}

// --- keys and the wheel ------------------------------------------------------------------------

bool UOptionMenu::onKeyDown(const UKeyCode& key) {
    if (key.modifiers != 0 || (getStyle() & kCommandMenu) || !valueEnabled())
        return UTextDisplay::onKeyDown(key);
    UValue* value = getValue();
    const int32 current = value->getValue();
    UMenuValue* menuValue = UMenuValue::asMenuValue(value);
    switch (key.virtualKey) {
    case UKeyCode::kSpace:
        if (!isFocusable()) return false;
        onMouseDown(UPoint(0, 0));
        return true;
    case UKeyCode::kEnd:
        chooseValue(value->getMax(), false);
        return true;
    case UKeyCode::kHome:
        chooseValue(value->getMin(), false);
        return true;
    case UKeyCode::kUp:
    case UKeyCode::kPageUp:
    case UKeyCode::kPadMinus:
        if (menuValue) {
            // The menu value's own step skips separators and stops at the ends.
            value->beginEdit();
            menuValue->decrement();
            value->endEdit(true);
            invalidate();
        } else if (current > value->getMin()) {
            chooseValue(current - 1, false);
        }
        return true;
    case UKeyCode::kDown:
    case UKeyCode::kPageDown:
    case UKeyCode::kPadPlus:
        if (menuValue) {
            value->beginEdit();
            menuValue->increment();
            value->endEdit(true);
            invalidate();
        } else if (current < value->getMax()) {
            chooseValue(current + 1, false);
        }
        return true;
    default:
        return UTextDisplay::onKeyDown(key);
    }
}

int32 UOptionMenu::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kWheelMessage)) return UTextDisplay::handleMessage(message);
    if (message->getInt(kAxisAttribute) == 2) return 1;
    if (!valueEnabled() || (getStyle() & (kCommandMenu | kNoWheel))) return 1;
    // A distance of 1 becomes -1 and steps back to the previous choice; with the inverted
    // attribute it steps forward. Only the sign is used, so a large distance steps no further than
    // a small one.
    double d = -message->getFloat(kDistanceAttribute);
    if (message->getInt(kInvertedAttribute) != 0) d = -d;
    // A distance of practically zero has no direction, so it returns before an edit is begun.
    if (std::fabs(d) <= 0.0001) return 1;
    UValue* value = getValue();
    // A value oriented with code 4 steps the other way round.
    if ((value->getFlags() & 0xF) == 4) d = -d;
    const bool back = d < 0;
    value->addRef();
    value->beginEdit();
    // From A in the entries A, separator, B the first pass lands on the separator and the second
    // on B. Two passes are the limit, and both lie in one edit.
    for (int32 step = 0; step < 2; ++step) {
        const int32 before = value->getValue();
        if (back)
            value->decrement();
        else
            value->increment();
        String shown;
        getText(shown);
        // Stepping onto a separator steps once more; at an end nothing moves.
        if (!isOptionSeparatorTitle(shown) || value->getValue() == before) break;
    }
    value->endEdit(true);
    value->release();
    invalidate();
    return 1;
}

// --- the popup of any value --------------------------------------------------------------------

int32 UOptionMenu::popupValueMenu(const UPoint& where, UValue* value, bool noCheck, bool) {
    if (!value) return -1;
    // The menu is made for this call and released at its end, so the choice has to be read from it
    // before that.
    UMenu* menu = UMenuValue::makeMenu(value, nullptr, 0, noCheck);
    if (!menu) return -1;
    UMenuValue* menuValue = UMenuValue::asMenuValue(value);
    const bool tagMode = menuValue && menuValue->isTagMode();
    MenuPopupOptions options;
    options.refreshStates = false;
    options.highlighted = tagMode ? menuValue->getChosenItem() : nullptr;
    int32 index = -1;
    if (UMenuItem* chosen = trackMenuPopup(menu, where, options)) {
        index = menu->getLeafIndex(chosen);
        value->addRef();
        value->beginEdit();
        // The value and the returned index can differ: with minimum 5, index 2 sets 7, while in
        // tag mode an entry with tag 40 sets 40. Both calls return 2.
        value->setValueWith(tagMode ? chosen->getTag() : value->getMin() + index, true);
        value->endEdit(true);
        value->release();
        chosen->release();
    }
    menu->release();
    return index;
}

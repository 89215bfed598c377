#include "sequencer/ui/controls/menus/umenupopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UMenuPopupView, UView, 0)

namespace {

// Space left and right of an entry's text, and between its title and its key.
constexpr int32 kMenuPadding = 8;
constexpr int32 kKeyGap = 24;
// Width of the submenu mark.
constexpr int32 kMenuMarkWidth = 12;

const UColor& highlightColour() {
    static const UColor colour(uint32(0xFF3465A4));
    return colour;
}
const UColor& disabledColour() {
    static const UColor colour(uint32(0xFF8C8C8C));
    return colour;
}
const UColor& textColour() {
    static const UColor colour(uint32(0xFF000000));
    return colour;
}
const UColor& highlightTextColour() {
    static const UColor colour(uint32(0xFFFFFFFF));
    return colour;
}

String keyText(const UMenuItem& item) {
    String text;
    UKeyCode key;
    if (item.getKey(key)) key.toString(text);
    return text;
}

int32 widthOf(const String& text) {
    if (text.isEmpty()) return 0;
    URect extent;
    return UFont().getStringExtent(text.text16(), extent);
}

// The popup of a menu: a press outside its rows (it holds the pointer, so presses anywhere
// arrive here) ends it without a choice.
class MenuPopupWindow : public UPopupWindow {
public:
    // It never takes the keyboard focus: the keys keep going to the window they went to, and the
    // focus never falls to the root when the popup goes.
    MenuPopupWindow(const URect& frame, UMenuPopupView* list)
        : UPopupWindow(frame, kNoActivate, nullptr), list(list) {}
    bool onMouseDown(const UPoint& where) override {
        const FRect own = getFrameRect().rect;
        const bool inside =
            where.x >= 0 && where.y >= 0 && where.x < own.getWidth() && where.y < own.getHeight();
        if (!inside) {
            list->cancel();
            return true;
        }
        return UPopupWindow::onMouseDown(where);
    }

private:
    UMenuPopupView* list; // a subview of this window
};

// Every key goes to the running list while it is shown.
class ListKeys : public IKeyHook {
public:
    explicit ListKeys(UMenuPopupView* list) : list(list) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool onKeyDown(const UKeyCode& key) override {
        list->onKeyDown(key);
        return true;
    }
    bool onKeyUp(const UKeyCode&) override { return true; }

private:
    UMenuPopupView* list;
};

// Shows the menu with its top left at a screen point; the chosen entry (a reference for the
// caller) after the submenus it led through, or null.
UMenuItem* trackAt(UMenu* menu, const UPoint& screen, const MenuPopupOptions& options, int32 depth) {
    UController* controller = UController::instance();
    UDesktop* desktop = UDesktop::instance();
    if (!menu || !controller || !desktop || depth > 8) return nullptr;
    if (options.refreshStates) menu->canSelect();
    auto* list = new UMenuPopupView(menu, options.minimumWidth);
    if (list->countRows() == 0) {
        list->release();
        return nullptr;
    }
    if (depth == 0 && options.highlighted)
        for (int32 row = 0; row < list->countRows(); ++row)
            if (list->getRowItem(row) == options.highlighted) list->setHighlight(row);
    const FRect size = list->getFrameRect().rect;
    FRect frame(screen.x, screen.y, screen.x + size.getWidth(), screen.y + size.getHeight());
    frame.moveInside(desktop->getScreenRect().rect);
    auto* popup = new MenuPopupWindow(URect(frame), list);
    popup->setBackground(UBrush(highlightTextColour()));
    list->addRef(); // kept for its answer after the window let it go
    popup->addSubView(list);
    popup->addRef();
    if (!popup->open()) {
        popup->release();
        popup->release();
        list->release();
        return nullptr;
    }
    ListKeys keys(list);
    controller->addKeyHook(&keys);
    UWindow* previousCapture = desktop->getCaptureWindow();
    desktop->setCaptureWindow(popup);
    UPopupWindow::runPopup(popup);
    desktop->setCaptureWindow(previousCapture);
    controller->removeKeyHook(&keys);
    if (popup->isWindowOpen()) popup->close();
    popup->release();

    UMenuItem* chosen = list->getChosen();
    if (chosen) chosen->addRef();
    URect row;
    const bool placed = list->getRowRect(list->getChosenRow(), row);
    const UPoint beside(static_cast<int32>(frame.right),
                        static_cast<int32>(frame.top + (placed ? row.rect.top : 0)));
    list->release();
    controller->deliverDeferredUpdates();
    if (!chosen) return nullptr;
    UMenu* sub = UMenu::subMenuOf(chosen);
    if (!sub) return chosen;
    MenuPopupOptions inner = options;
    inner.minimumWidth = 0;
    UMenuItem* leaf = trackAt(sub, beside, inner, depth + 1);
    chosen->release();
    return leaf;
}

} // namespace

UMenuPopupView::UMenuPopupView(UMenu* menu, int32 minimumWidth)
    : UView(URect(FRect(0, 0, 10, 10)), nullptr), menu(menu) {
    if (menu) menu->addRef();
    int32 width = std::max(0, minimumWidth);
    int32 y = 0;
    for (int32 i = 0; menu && i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item || !item->isVisible()) continue;
        const int32 height = item->isSeparator() ? kSeparatorHeight : kRowHeight;
        rows.push_back({item, y, y + height});
        y += height;
        if (item->isSeparator()) continue;
        const String key = keyText(*item);
        int32 rowWidth =
            2 * kMenuPadding + widthOf(UCustomMenuBar::shownTitle(item->getTitle())) + kMenuMarkWidth;
        if (!key.isEmpty()) rowWidth += kKeyGap + widthOf(key);
        width = std::max(width, rowWidth);
    }
    width = std::max(width, 40);
    setSize(URect(FRect(0, 0, width, std::max(y, 1))), false);
    // Each entry's row is a named view, so that the desktop's view map shows where it is; the
    // list itself takes the mouse and draws the rows.
    for (const Row& row : rows)
        if (!row.item->isSeparator())
            addSubView(new UView(URect(FRect(0, row.top, width, row.bottom)),
                                 UCustomMenuBar::shownTitle(row.item->getTitle()).text16()));
}

UMenuPopupView::~UMenuPopupView() {
    if (menu) menu->release();
}

UMenuItem* UMenuPopupView::getRowItem(int32 row) const {
    return row >= 0 && row < countRows() ? rows[static_cast<size_t>(row)].item : nullptr;
}

int32 UMenuPopupView::findRowAt(const UPoint& where) const {
    if (where.x < 0 || where.x >= getClientWidth()) return -1;
    for (int32 i = 0; i < countRows(); ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        if (where.y >= row.top && where.y < row.bottom) return i;
    }
    return -1;
}

bool UMenuPopupView::getRowRect(int32 row, URect& out) const {
    if (row < 0 || row >= countRows()) return false;
    const Row& r = rows[static_cast<size_t>(row)];
    out.rect = FRect(0, r.top, getClientWidth(), r.bottom);
    return true;
}

bool UMenuPopupView::isChoosable(int32 row) const {
    UMenuItem* item = getRowItem(row);
    return item && !item->isSeparator() && item->isEnabled();
}

void UMenuPopupView::setHighlight(int32 row) {
    const int32 next = isChoosable(row) ? row : -1;
    if (next == highlight) return;
    highlight = next;
    invalidate();
}

void UMenuPopupView::choose(int32 row) {
    if (done || !isChoosable(row)) return;
    chosenRow = row;
    chosen = getRowItem(row);
    finish();
}

void UMenuPopupView::cancel() {
    if (done) return;
    chosen = nullptr;
    chosenRow = -1;
    finish();
}

void UMenuPopupView::finish() {
    done = true;
    // Deferred: the window never goes inside its own handler.
    if (UWindow* window = getWindow()) UWindow::postClose(window);
}

bool UMenuPopupView::onMouseEnter(const UPoint& where) {
    setHighlight(findRowAt(where));
    return true;
}

bool UMenuPopupView::onMouseExit(const UPoint&) {
    setHighlight(-1);
    return true;
}

bool UMenuPopupView::onMouseMove(const UPoint& where) {
    setHighlight(findRowAt(where));
    return true;
}

bool UMenuPopupView::onMouseDown(const UPoint& where) {
    const int32 row = findRowAt(where);
    if (row < 0) {
        cancel();
        return true;
    }
    // A separator or a disabled entry takes the click and the popup stays.
    choose(row);
    return true;
}

bool UMenuPopupView::onKeyDown(const UKeyCode& key) {
    if (done) return true;
    switch (key.virtualKey) {
    case UKeyCode::kEscape:
        cancel();
        return true;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        choose(highlight);
        return true;
    case UKeyCode::kUp:
    case UKeyCode::kDown: {
        const int32 step = key.virtualKey == UKeyCode::kDown ? 1 : -1;
        const int32 count = countRows();
        int32 row = highlight;
        // From no highlight Down goes to the first choosable row and Up to the last.
        if (row < 0) row = step > 0 ? -1 : count;
        for (int32 i = 0; i < count; ++i) {
            row = (row + step + count) % count;
            if (isChoosable(row)) {
                setHighlight(row);
                break;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool UMenuPopupView::drawSubViews(const URect& update) {
    UDrawPort port(this);
    const URect whole(FRect(0, 0, getClientWidth(), getClientHeight()));
    port.setFillColor(highlightTextColour());
    port.fillRect(whole);
    port.setPen(UPen(disabledColour()));
    port.frameRect(whole);
    UFont font;
    for (int32 i = 0; i < countRows(); ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        URect box(FRect(0, row.top, getClientWidth(), row.bottom));
        if (row.item->isSeparator()) {
            port.setFillColor(disabledColour());
            const int32 middle = (row.top + row.bottom) / 2;
            port.fillRect(
                URect(FRect(kMenuPadding / 2, middle, getClientWidth() - kMenuPadding / 2, middle + 1)));
            continue;
        }
        if (i == highlight) {
            port.setFillColor(highlightColour());
            port.fillRect(box);
        }
        font.setColor(i == highlight          ? highlightTextColour()
                      : row.item->isEnabled() ? textColour()
                                              : disabledColour());
        port.setFont(font);
        URect text(FRect(kMenuPadding, row.top, getClientWidth() - kMenuPadding, row.bottom));
        port.drawString(UCustomMenuBar::shownTitle(row.item->getTitle()).text16(), text, 1, 0);
        const String key = keyText(*row.item);
        const bool hasSub = UMenu::subMenuOf(row.item) != nullptr;
        if (!key.isEmpty()) {
            const int32 width = port.getStringWidth(key.text16());
            URect keyBox(FRect(getClientWidth() - kMenuPadding - kMenuMarkWidth - width, row.top,
                               getClientWidth() - kMenuPadding - kMenuMarkWidth, row.bottom));
            port.drawString(key.text16(), keyBox, 1, 0);
        }
        if (hasSub) {
            URect mark(FRect(getClientWidth() - kMenuPadding - kMenuMarkWidth, row.top, getClientWidth(),
                             row.bottom));
            port.drawString(u"\u25B8", mark, 1, 0);
        }
    }
    return UView::drawSubViews(update);
}

UMenuItem* trackMenuPopup(UMenu* menu, const UPoint& screen, const MenuPopupOptions& options) {
    return trackAt(menu, screen, options, 0);
}

bool runMenuPopup(UMenu* menu, UView* bar, const URect& anchor) {
    if (!menu || !bar) return false;
    UWindow* window = bar->getWindow();
    if (!window) return false;
    UPoint below(static_cast<int32>(anchor.rect.left), static_cast<int32>(anchor.rect.bottom));
    window->windowToScreen(below);
    UMenuItem* chosen = trackMenuPopup(menu, below, MenuPopupOptions());
    if (!chosen) return false;
    chosen->select();
    chosen->release();
    return true;
}

/*
 * Shows a menu as rows in a popup window and answers the entry picked, performing nothing itself.
 * trackAt drives it: it turns the menu into a list view, puts that into a window, sends all keys
 * and the pointer there and runs the window until the list has an outcome. The list keeps that
 * outcome (entry, row, step) in its own fields, and trackAt reads them after the window has gone,
 * so it holds a reference of its own on the list. A chosen entry with a submenu starts the same
 * run one level deeper, after the first popup has closed. Row texts pass through a marked form
 * that entryText writes and splitRowText reads, so those two must change together.
 */
#include "sequencer/ui/controls/menus/umenupopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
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

// Built on the first call and kept, like the three below, so drawRow can hold a reference to
// whichever colour it picks.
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
// Also the background of the popup and of the list, so a change here recolours more than the lit
// text.
const UColor& highlightTextColour() {
    static const UColor colour(uint32(0xFFFFFFFF));
    return colour;
}

// Empty for an entry without a key; entryText then adds no tab.
String keyText(const UMenuItem& item) {
    String text;
    UKeyCode key;
    if (item.getKey(key)) key.toString(text);
    return text;
}

// Measures in a default font, the one drawRow starts from. Column widths rest on this, so the two
// fonts belong together.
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
        // The point counts from the window's own corner, so only the frame's width and height
        // matter: in a window 100 wide, x 99 is inside, while x 100 and x -1 cancel.
        const bool inside =
            where.x >= 0 && where.y >= 0 && where.x < own.getWidth() && where.y < own.getHeight();
        if (!inside) {
            list->cancel();
            return true;
        }
        return UPopupWindow::onMouseDown(where);
    }

private:
    // A bare pointer, with no reference taken.
    UMenuPopupView* list; // a subview of this window
};

// Every key goes to the running list while it is shown.
class ListKeys : public IKeyHook {
public:
    // Lives on trackAt's stack, which is why addRef and release count nothing: the hook must be
    // removed before trackAt returns.
    explicit ListKeys(UMenuPopupView* list) : list(list) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool onKeyDown(const UKeyCode& key) override {
        // The list's answer is dropped: a key it refuses, such as Control with a letter, is still
        // reported as handled and goes no further while the popup runs.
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
    // depth is 0 for the first menu and 8 for the deepest one that opens, so a chain of submenus
    // stops after nine. The early returns from here to the failed open leave options.step
    // untouched.
    if (!menu || !controller || !desktop || depth > 8) return nullptr;
    // Has to come before the rows are built: rowsOf copies the enabled and checked states, and a
    // later change would not show.
    if (options.refreshStates) menu->canSelect();
    // A menu shown without its own shown form takes its mnemonics here.
    if (!options.rows) menu->assignMnemonics();
    auto* list = options.rows ? new UMenuPopupView(menu, options.rows(menu), options.minimumWidth)
                              : new UMenuPopupView(menu, options.minimumWidth);
    // A menu with no visible entry opens no window and counts as no choice.
    if (list->countRows() == 0) {
        list->release();
        return nullptr;
    }
    // The options are copied for submenus with highlighted still in them, so the depth test keeps
    // this to the first menu. A disabled entry or a separator leaves nothing highlighted.
    if (depth == 0 && options.highlighted)
        for (int32 row = 0; row < list->countRows(); ++row)
            if (list->getRowItem(row) == options.highlighted) list->setHighlight(row);
    const FRect size = list->getFrameRect().rect;
    FRect frame(screen.x, screen.y, screen.x + size.getWidth(), screen.y + size.getHeight());
    // Changes frame in place; the submenu's position is taken from it further down, so the submenu
    // opens beside the place where this list really stood.
    frame.moveInside(desktop->getScreenRect().rect);
    auto* popup = new MenuPopupWindow(URect(frame), list);
    popup->setBackground(UBrush(highlightTextColour()));
    list->addRef(); // kept for its answer after the window let it go
    popup->addSubView(list);
    // Keeps the window object usable after the run, when its close may already have been carried
    // out.
    popup->addRef();
    if (!popup->open()) {
        // A window that never opened still has both references, the first one and the one added
        // above, hence two releases here and one after a normal run.
        popup->release();
        popup->release();
        list->release();
        return nullptr;
    }
    ListKeys keys(list);
    controller->addKeyHook(&keys);
    // Remembered and put back after the run, so a window that held the pointer before the popup
    // gets it again.
    UWindow* previousCapture = desktop->getCaptureWindow();
    desktop->setCaptureWindow(popup);
    // Comes back when the popup has ended; from here on the outcome is read from the list.
    UPopupWindow::runPopup(popup);
    desktop->setCaptureWindow(previousCapture);
    controller->removeKeyHook(&keys);
    if (popup->isWindowOpen()) popup->close();
    popup->release();

    UMenuItem* chosen = list->getChosen();
    // The list holds the entry as a bare pointer that lives through the menu, so the caller's
    // reference must be taken before the list and its hold on the menu are released.
    if (chosen) chosen->addRef();
    // A submenu's run writes this again. Right on an entry with a submenu gives 0 here; Left
    // inside that submenu then gives -1 with no entry, and the caller sees the -1.
    if (options.step) *options.step = chosen ? 0 : list->getStep();
    URect row;
    // After a cancel the chosen row is -1 and nothing is placed. Otherwise the submenu starts at
    // the list's right edge, level with the row: a frame from 100 to 300 across with top 50 and a
    // row at 40 give the point (300, 90).
    const bool placed = list->getRowRect(list->getChosenRow(), row);
    const UPoint beside(static_cast<int32>(frame.right),
                        static_cast<int32>(frame.top + (placed ? row.rect.top : 0)));
    list->release();
    controller->deliverDeferredUpdates();
    if (!chosen) return nullptr;
    // An entry with a submenu is never the answer itself: the result is what the submenu's run
    // gives, and a cancel there gives null for the whole chain.
    UMenu* sub = UMenu::subMenuOf(chosen);
    if (!sub) return chosen;
    MenuPopupOptions inner = options;
    // The minimum width is meant for the first menu alone.
    inner.minimumWidth = 0;
    UMenuItem* leaf = trackAt(sub, beside, inner, depth + 1);
    // Released only after the inner run, since the submenu hangs on this entry.
    chosen->release();
    return leaf;
}

} // namespace

// Writes a title in the marked form: "&" doubled, one "&" before the mnemonic, then a tab and the
// key. "Save & Exit" with mnemonic E becomes "Save && &Exit". The match is exact in case, so the
// "e" of "Save" is passed over, and only the first match is marked.
String UMenuPopupView::entryText(const UMenuItem& item, bool noMnemonic, bool eastAsian) {
    std::u16string text;
    const char16 mnemonic = item.getMnemonic();
    // Starting as marked switches off the mark inside the title; for East Asian languages the
    // suffix below carries it instead.
    bool marked = noMnemonic || mnemonic == 0 || eastAsian;
    for (const char16* p = item.getTitle().text16(); p && *p; ++p) {
        if (*p == u'&') {
            text += u"&&";
            continue;
        }
        if (!marked && *p == mnemonic) {
            text.push_back(u'&');
            marked = true;
        }
        text.push_back(*p);
    }
    if (!noMnemonic && mnemonic != 0 && eastAsian) {
        // With mnemonic F this adds "(&F)", which is shown as "(F)" with the F underlined.
        char16 suffix[] = {u'(', u'&', mnemonic, u')', 0};
        text += suffix;
    }
    String result(text.c_str());
    const String key = keyText(item);
    if (!key.isEmpty()) {
        result.append(u"\t");
        result.append(key);
    }
    return result;
}

bool UMenuPopupView::eastAsianMnemonics() {
    return FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex());
}

// Hidden entries are left out, so a row's index is not the entry's index in the menu. The rows
// take no references. A null menu gives no rows.
std::vector<MenuPopupRow> UMenuPopupView::rowsOf(UMenu* menu) {
    std::vector<MenuPopupRow> rows;
    for (int32 i = 0; menu && i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item || !item->isVisible()) continue;
        MenuPopupRow row;
        row.item = item;
        row.separator = item->isSeparator();
        row.enabled = item->isEnabled();
        row.checked = item->isChecked();
        // A column break on an entry with a submenu is ignored.
        row.columnBreak = item->hasFlag(UMenuItem::kItemColumnBreak) && !item->getSubMenu();
        row.subMenu = item->getSubMenu();
        row.icon = item->getIcon();
        row.iconImage = item->getIconImage();
        // The no-mnemonic flag is asked of the menu and so holds for all its rows.
        row.text = entryText(*item, menu->hasFlag(UMenuItem::kItemNoMnemonic), eastAsianMnemonics());
        rows.push_back(row);
    }
    return rows;
}

// Undoes entryText: "Save && &Exit", a tab and "Ctrl+E" give the title "Save & Exit", mnemonic
// index 7 and the key "Ctrl+E". The index counts in the shown title, without the marks. Everything
// after the first tab belongs to the key, "&" included.
void UMenuPopupView::splitRowText(const String& text, String& title, int32& mnemonicAt, String& key) {
    std::u16string shown;
    std::u16string keyPart;
    mnemonicAt = -1;
    bool inKey = false;
    for (const char16* p = text.text16(); p && *p; ++p) {
        if (inKey) {
            keyPart.push_back(*p);
            continue;
        }
        if (*p == u'\t') {
            inKey = true;
            continue;
        }
        if (*p == u'&') {
            if (p[1] == u'&') {
                shown.push_back(u'&');
                ++p;
                continue;
            }
            // Only the first single "&" sets the mnemonic. One at the end or right before the tab
            // is dropped and marks nothing.
            if (p[1] && p[1] != u'\t' && mnemonicAt < 0) mnemonicAt = static_cast<int32>(shown.size());
            continue;
        }
        shown.push_back(*p);
    }
    title = String(shown.c_str());
    key = String(keyPart.c_str());
}

UMenuPopupView::UMenuPopupView(UMenu* menu, int32 minimumWidth)
    : UView(URect(FRect(0, 0, 10, 10)), nullptr), menu(menu) {
    // Keeps the menu, and through it the entries the rows point to, for as long as the list lives.
    if (menu) menu->addRef();
    layout(rowsOf(menu), minimumWidth);
}

UMenuPopupView::UMenuPopupView(UMenu* menu, const std::vector<MenuPopupRow>& source, int32 minimumWidth)
    : UView(URect(FRect(0, 0, 10, 10)), nullptr), menu(menu) {
    if (menu) menu->addRef();
    layout(source, minimumWidth);
}

void UMenuPopupView::layout(const std::vector<MenuPopupRow>& source, int32 minimumWidth) {
    // Rows stack from the top; a breaking row starts a new column to the right. Each column is
    // as wide as its widest row.
    std::vector<int32> columnWidths(1, 0);
    int32 y = 0;
    int32 height = 0;
    for (const MenuPopupRow& shown : source) {
        // Skipping these means that every valid row index has an entry behind it.
        if (!shown.item) continue;
        Row row;
        row.shown = shown;
        splitRowText(shown.text, row.title, row.mnemonicAt, row.key);
        // A break on the very first row would leave an empty column at the left, so it is ignored.
        if (shown.columnBreak && !rows.empty()) {
            columnWidths.push_back(0);
            y = 0;
        }
        const int32 rowHeight = shown.separator ? kSeparatorHeight : kRowHeight;
        row.left = static_cast<int32>(columnWidths.size()) - 1; // the column, for now
        row.top = y;
        row.bottom = y + rowHeight;
        y += rowHeight;
        // The list is as high as its tallest column.
        height = std::max(height, y);
        if (!shown.separator) {
            // Matches the positions in drawRow. A title 60 wide needs the gutter plus 8 + 60 + 12
            // + 8 = 88; a key 40 wide adds 24 + 40, so 152 beside the gutter. Changing one side
            // alone makes title and key overlap or drift apart.
            int32 rowWidth = kGutterWidth + kMenuPadding + widthOf(row.title) + kMenuMarkWidth + kMenuPadding;
            if (!row.key.isEmpty()) rowWidth += kKeyGap + widthOf(row.key);
            columnWidths.back() = std::max(columnWidths.back(), rowWidth);
        }
        rows.push_back(row);
    }
    columns = static_cast<int32>(columnWidths.size());
    int32 total = 0;
    for (int32& width : columnWidths) {
        // A column holding nothing but separators has width 0 until here.
        width = std::max(width, 40);
        total += width;
    }
    // The last column takes all that is missing: widths 100 and 80 with a minimum of 200 become
    // 100 and 100.
    if (total < minimumWidth) columnWidths.back() += minimumWidth - total;
    std::vector<int32> lefts;
    int32 x = 0;
    for (int32 width : columnWidths) {
        lefts.push_back(x);
        x += width;
    }
    for (Row& row : rows) {
        // left held the column's index until all widths were known; now it becomes a position.
        const size_t column = static_cast<size_t>(row.left);
        row.left = lefts[column];
        row.right = lefts[column] + columnWidths[column];
    }
    // With no rows the height would be 0, so it is raised to 1.
    setSize(URect(FRect(0, 0, std::max(x, 1), std::max(height, 1))), false);
    // Each entry's row is a named view, so that the desktop's view map shows where it is; the
    // list itself takes the mouse and draws the rows.
    for (const Row& row : rows)
        if (!row.shown.separator)
            addSubView(new UView(URect(FRect(row.left, row.top, row.right, row.bottom)), row.title.text16()));
}

UMenuPopupView::~UMenuPopupView() {
    if (menu) menu->release();
}

UMenuItem* UMenuPopupView::getRowItem(int32 row) const {
    return row >= 0 && row < countRows() ? rows[static_cast<size_t>(row)].shown.item : nullptr;
}

int32 UMenuPopupView::findRowAt(const UPoint& where) const {
    for (int32 i = 0; i < countRows(); ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        // Right and bottom edges are excluded, so a point on the border of two rows belongs to one
        // of them. The space below a shorter column gives -1.
        if (where.x >= row.left && where.x < row.right && where.y >= row.top && where.y < row.bottom)
            return i;
    }
    return -1;
}

bool UMenuPopupView::getRowRect(int32 row, URect& out) const {
    if (row < 0 || row >= countRows()) return false;
    const Row& r = rows[static_cast<size_t>(row)];
    out.rect = FRect(r.left, r.top, r.right, r.bottom);
    return true;
}

// The one test that highlight, click and keys share; it also accepts -1 and other indexes outside
// the list.
bool UMenuPopupView::isChoosable(int32 row) const {
    if (row < 0 || row >= countRows()) return false;
    const MenuPopupRow& shown = rows[static_cast<size_t>(row)].shown;
    return shown.item && !shown.separator && shown.enabled;
}

void UMenuPopupView::setHighlight(int32 row) {
    // Moving onto a separator or a disabled entry clears the highlight instead of keeping the last
    // one.
    const int32 next = isChoosable(row) ? row : -1;
    if (next == highlight) return;
    highlight = next;
    invalidate();
}

void UMenuPopupView::choose(int32 row) {
    // The first outcome stands: the close is only posted, so clicks and keys can still arrive
    // before the window goes, and they change nothing.
    if (done || !isChoosable(row)) return;
    chosenRow = row;
    chosen = getRowItem(row);
    finish();
}

void UMenuPopupView::cancel() {
    // step is left as it is, so the Left or Right that led here can still be read.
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
    // Reached inside the list too, in the empty space below a shorter column.
    if (row < 0) {
        cancel();
        return true;
    }
    // A separator or a disabled entry takes the click and the popup stays.
    choose(row);
    return true;
}

bool UMenuPopupView::onKeyDown(const UKeyCode& key) {
    // Keys that arrive before the posted close is carried out are swallowed.
    if (done) return true;
    switch (key.virtualKey) {
    case UKeyCode::kEscape:
        cancel();
        return true;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        // Without a highlight this does nothing and the popup stays open.
        choose(highlight);
        return true;
    case UKeyCode::kLeft:
    case UKeyCode::kRight: {
        const bool right = key.virtualKey == UKeyCode::kRight;
        // Right on an entry with a submenu chooses it, and trackAt then opens that submenu. In
        // every other case Left and Right end the popup with a step.
        if (right && isChoosable(highlight) && rows[static_cast<size_t>(highlight)].shown.subMenu) {
            choose(highlight);
            return true;
        }
        step = right ? 1 : -1;
        cancel();
        return true;
    }
    case UKeyCode::kUp:
    case UKeyCode::kDown: {
        const int32 delta = key.virtualKey == UKeyCode::kDown ? 1 : -1;
        const int32 count = countRows();
        int32 row = highlight;
        // From no highlight Down goes to the first choosable row and Up to the last.
        if (row < 0) row = delta > 0 ? -1 : count;
        for (int32 i = 0; i < count; ++i) {
            // Adding count keeps the sum from going negative, and the remainder wraps it. With 5
            // rows, Down from row 4 gives 10 % 5 = 0 and Up from row 0 gives 4 % 5 = 4. At most
            // count steps are made, so a menu with nothing choosable keeps its highlight, and an
            // empty list never reaches the division.
            row = (row + delta + count) % count;
            if (isChoosable(row)) {
                setHighlight(row);
                break;
            }
        }
        return true;
    }
    default:
        break;
    }
    // A letter or digit chooses the first entry it is the mnemonic of.
    const char16 typed = toUpper(key.character);
    // Control and Meta combinations are refused; Shift passes, as case plays no part in the
    // comparison below.
    if (!typed || (key.modifiers & (UKeyCode::kControl | UKeyCode::kMeta))) return false;
    for (int32 i = 0; i < countRows(); ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        // A disabled entry does not use up its letter: a later enabled entry with the same
        // mnemonic is chosen.
        if (row.mnemonicAt < 0 || !isChoosable(i)) continue;
        if (toUpper(row.title.text16()[row.mnemonicAt]) != typed) continue;
        setHighlight(i);
        choose(i);
        return true;
    }
    // A letter that matches nothing is taken all the same and the popup stays.
    return true;
}

void UMenuPopupView::drawRow(UDrawPort& port, int32 index) {
    const Row& row = rows[static_cast<size_t>(index)];
    if (row.shown.separator) {
        port.setFillColor(disabledColour());
        const int32 middle = (row.top + row.bottom) / 2;
        port.fillRect(
            URect(FRect(row.left + kMenuPadding / 2, middle, row.right - kMenuPadding / 2, middle + 1)));
        return;
    }
    const URect box(FRect(row.left, row.top, row.right, row.bottom));
    const bool lit = index == highlight;
    if (lit) {
        port.setFillColor(highlightColour());
        port.fillRect(box);
    }
    // The highlight comes first; a disabled row is never highlighted, so the order hides no
    // disabled look.
    const UColor& colour = lit ? highlightTextColour() : row.shown.enabled ? textColour() : disabledColour();
    UFont font;
    if (row.shown.isDefault) font.setStyle(UFont::kBold);
    font.setColor(colour);
    port.setFont(font);
    // The gutter: the entry's icon, or the check mark.
    const URect gutter(FRect(row.left, row.top, row.left + kGutterWidth, row.bottom));
    UBitmap* icon = dynamic_cast<UBitmap*>(row.shown.iconImage);
    // The entry's own image wins; its icon name is looked up in the skin only without one.
    if (!icon && !row.shown.icon.isEmpty())
        if (UIWizard* wizard = UIWizard::current()) icon = wizard->findBitmap(row.shown.icon.text8());
    if (icon) {
        const int32 x = row.left + (kGutterWidth - icon->getWidth()) / 2;
        const int32 y = row.top + (kRowHeight - icon->getHeight()) / 2;
        port.drawBitmapAt(icon, UPoint(x, y), row.shown.enabled ? UBitmap::kPlain : UBitmap::kDisabled);
        // The icon sits where the check mark would go, so a checked entry gets a frame around the
        // gutter instead.
        if (row.shown.checked) port.frameRect(gutter);
    } else if (row.shown.checked) {
        port.drawString(u"\u2713", gutter, 0, 0);
    }
    const int32 textLeft = row.left + kGutterWidth + kMenuPadding;
    URect text(FRect(textLeft, row.top, row.right - kMenuPadding, row.bottom));
    port.drawString(row.title.text16(), text, 1, 0);
    if (row.mnemonicAt >= 0) {
        // The mnemonic is underlined: a line under its character, from the width of the text before it.
        std::u16string before(row.title.text16(), static_cast<size_t>(row.mnemonicAt));
        const char16 mark[2] = {row.title.text16()[row.mnemonicAt], 0};
        // For "Exit" with index 1 the text before is "E": if that is 8 wide, the line starts 8
        // right of the title and is as wide as the "x".
        const int32 x = textLeft + (before.empty() ? 0 : port.getStringWidth(before.c_str()));
        const int32 width = port.getStringWidth(mark);
        const int32 y = row.top + kRowHeight / 2 + 7;
        port.setFillColor(colour);
        port.fillRect(URect(FRect(x, y, x + std::max(width, 1), y + 1)));
    }
    if (!row.key.isEmpty()) {
        const int32 width = port.getStringWidth(row.key.text16());
        // The key ends 20 short of the row's right edge (8 + 12), which keeps the submenu mark's
        // place free and lines the keys up in a column.
        URect keyBox(FRect(row.right - kMenuPadding - kMenuMarkWidth - width, row.top,
                           row.right - kMenuPadding - kMenuMarkWidth, row.bottom));
        port.drawString(row.key.text16(), keyBox, 1, 0);
    }
    if (row.shown.subMenu) {
        URect markBox(FRect(row.right - kMenuPadding - kMenuMarkWidth, row.top, row.right, row.bottom));
        port.drawString(u"\u25B8", markBox, 1, 0);
    }
}

bool UMenuPopupView::drawSubViews(const URect& update) {
    UDrawPort port(this);
    const URect whole(FRect(0, 0, getClientWidth(), getClientHeight()));
    port.setFillColor(highlightTextColour());
    port.fillRect(whole);
    port.setPen(UPen(disabledColour()));
    port.frameRect(whole);
    // Every row is painted whatever the update area is. The rows come after the border, so a lit
    // row covers the border at its sides.
    for (int32 i = 0; i < countRows(); ++i) drawRow(port, i);
    return UView::drawSubViews(update);
}

UMenuItem* trackMenuPopup(UMenu* menu, const UPoint& screen, const MenuPopupOptions& options) {
    return trackAt(menu, screen, options, 0);
}

UMenuItem* runMenuPopup(UMenu* menu, const UPoint& screen, UView*, int32* step) {
    // Cleared first, because a run that opens no window never writes it.
    if (step) *step = 0;
    if (!menu) return nullptr;
    MenuPopupOptions options;
    // The bar brought the entries' states up to date before it asked.
    options.refreshStates = false;
    options.step = step;
    return trackMenuPopup(menu, screen, options);
}

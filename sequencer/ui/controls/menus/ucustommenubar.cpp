/*
 * Shows the menus of a UMenuBar as a row of buttons inside a window and opens them by press,
 * pointer or Alt key. buildButtons throws the old buttons away and makes one per visible menu, so
 * titles, font and flags are applied again there. A press, openMenu or a posted kPopupMessage
 * leads to popupMenu, which runs popupOnce for one button after another. While a menu is open
 * shownMenu holds it, and onIdle uses it to notice the pointer on another button. Requests made
 * during a popup travel as posted messages, which popupOnce collects once its own menu has
 * returned.
 */
#include "sequencer/ui/controls/menus/ucustommenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"

#include <algorithm>
#include <cstdio>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(UCustomMenuBar, UView, 0)
CMOBJECT_REGISTER_ABSTRACT(UMenuBarButton, UTextSwitch, 0)

namespace {

UCustomMenuBar::MenuPopup theMenuBarPopup = nullptr;

// The in-window bars that exist, for the key handling of their menu bars.
std::vector<UCustomMenuBar*>& customMenuBars() {
    static std::vector<UCustomMenuBar*> bars;
    return bars;
}

// The menus a bar shows a button for: the visible ones of the menu bar, in order.
std::vector<UMenu*> shownMenusOf(UMenuBar* menuBar) {
    std::vector<UMenu*> shown;
    const int32 count = menuBar ? menuBar->countMenus() : 0;
    for (int32 i = 0; i < count; ++i)
        if (UMenu* menu = menuBar->getMenu(i))
            if (menu->isVisible()) shown.push_back(menu);
    return shown;
}

// The skin bitmap named after the title's translation key (the title itself when it has none).
UBitmap* buttonBitmapOf(const String& title) {
    UIWizard* wizard = UIWizard::current();
    if (!wizard) return nullptr;
    // The key does not depend on the language shown, so one bitmap serves the translations of a
    // title; a key "&File" gives the name "File".
    const char16* key = FTranslator::instance()->findKey(title.text16());
    String name(UCustomMenuBar::shownTitle(key ? String(key) : title));
    name.toMultiByte();
    char8 bitmapName[256];
    std::snprintf(bitmapName, sizeof(bitmapName), UCustomMenuBar::kButtonBitmapName,
                  name.text8() ? name.text8() : "");
    return wizard->findBitmap(bitmapName);
}

// The point in screen coordinates, read from the platform.
bool mouseOnScreen(UPoint& out) {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform && platform->getMousePosition(out);
}

} // namespace

// ---- UCustomMenuBar ----

String UCustomMenuBar::shownTitle(const String& title) {
    // "&File" becomes "File" and "A && B" becomes "A & B"; a lone & at the end is dropped.
    std::u16string text;
    const char16* p = title.text16();
    for (; p && *p; ++p) {
        if (*p == u'&') {
            if (p[1] != u'&') continue;
            ++p;
        }
        text.push_back(*p);
    }
    return String(text.c_str());
}

UCustomMenuBar::MenuPopup UCustomMenuBar::setMenuPopup(MenuPopup popup) {
    MenuPopup previous = theMenuBarPopup;
    theMenuBarPopup = popup;
    return previous;
}

UCustomMenuBar::MenuPopup UCustomMenuBar::getMenuPopup() {
    return theMenuBarPopup;
}

UCustomMenuBar::UCustomMenuBar(const URect& frame, UMenuBar* menu, UBitmap* bitmap, int32 style,
                               int32 spacing, bool passFlag8)
    : UView(frame, nullptr), buttonBitmap(bitmap), gap(spacing) {
    if (buttonBitmap) buttonBitmap->addRef();
    if (style & 0x1) barFlags |= kBitmapButtons;
    if (passFlag8) barFlags |= kPassFlag8;
    customMenuBars().push_back(this);
    if (!menu)
        if (UController* controller = UController::instance()) menu = controller->getMenuBar();
    setMenu(menu);
}

UCustomMenuBar::~UCustomMenuBar() {
    auto& bars = customMenuBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    if (shownMenu) shownMenu->release();
    if (buttonBitmap) buttonBitmap->release();
    if (menuBar) menuBar->release();
}

void UCustomMenuBar::setMenu(UMenuBar* menu) {
    // The same menu bar again changes nothing; titles that changed inside it are taken over by
    // updateTitles.
    if (menu == menuBar) return;
    if (menu) menu->addRef();
    if (menuBar) menuBar->release();
    menuBar = menu;
    buildButtons();
}

void UCustomMenuBar::updateTitles() {
    buildButtons();
}

void UCustomMenuBar::rebuildWhenChanged() {
    // Only the number of menus is compared, hidden ones included; a renamed or newly hidden menu
    // needs updateTitles.
    if (menuBar && menuBar->countMenus() != takenMenuCount) buildButtons();
}

void UCustomMenuBar::buildButtons() {
    removeAllSubViews();
    // Taken before the early return and before hidden menus are filtered out, so that
    // rebuildWhenChanged compares like with like.
    takenMenuCount = menuBar ? menuBar->countMenus() : 0;
    if (!menuBar) return;
    if (barFlags & kPassFlag8)
        menuBar->setFlags(menuBar->getFlags() | UMenuBar::kBarNoNativeBar);
    else
        menuBar->setFlags(menuBar->getFlags() & ~UMenuBar::kBarNoNativeBar);
    std::vector<UMenu*> shown = shownMenusOf(menuBar);
    // The titles' mnemonics are the bar's: each menu gets the first letter no title before took.
    std::vector<UMenuItem*> entries(shown.begin(), shown.end());
    UMenuItem::assignMnemonics(entries.data(), static_cast<int32>(entries.size()));

    FRect place(0, 0, 0, getClientHeight());
    UMenuBarButton* previous = nullptr;
    for (UMenu* menu : shown) {
        if (previous) {
            const FRect& last = previous->getFrameRect().rect;
            // The next button starts gap pixels after the last one with that one's width, as a
            // first guess: after 0 to 60 with a gap of 4 comes 64 to 124. sizeToContent then
            // corrects a titled button's right edge.
            place = FRect(last.right + gap, last.top, last.right + gap + last.getWidth(), last.bottom);
        }
        const String title = menu->getTitle();
        UMenuBarButton* button = nullptr;
        UBitmap* skinBitmap = (barFlags & kBitmapButtons) ? buttonBitmapOf(title) : nullptr;
        if (skinBitmap) {
            button = new UMenuBarButton(URect(place), skinBitmap, menu, nullptr);
        } else {
            button = new UMenuBarButton(URect(place), buttonBitmap, menu, shownTitle(title).text16());
            if (barFlags & kOwnFont) button->setFont(font);
            // Set before sizeToContent, which reads it to keep the left edge and move the right
            // one.
            button->setAttach(kAttachLeft);
            button->sizeToContent(0, 0);
        }
        addSubView(button);
        if (skinBitmap || buttonBitmap) button->setTooltip(shownTitle(title).text16());
        previous = button;
    }
    sizeToContent(0, 0);
    invalidate();
}

void UCustomMenuBar::setFont(const UFont& value) {
    font = value;
    // The flag makes buildButtons give the font to buttons made later; the loop serves those that
    // exist now.
    barFlags |= kOwnFont;
    for (int32 i = 0; i < countSubViews(); ++i)
        if (UView* view = getSubViewAt(i))
            if (view->isTypeOf("UTextSwitch")) static_cast<UTextSwitch*>(view)->setFont(value);
}

void UCustomMenuBar::hookMenuBar(bool on) {
    if (UWindow* window = getWindow()) window->setMenuBar(on ? menuBar : nullptr);
}

void UCustomMenuBar::setActive(bool active) {
    if (active)
        barFlags |= kActive;
    else
        barFlags &= ~kActive;
    // Without a window this has no effect yet; the flag stays, and attached hooks the menu bar
    // then.
    hookMenuBar(active);
}

void UCustomMenuBar::setOpenMenu(UMenu* menu) {
    // The new reference comes first, so that handing in the menu already held cannot destroy it.
    // Idle calls are enabled only while a menu is open.
    if (menu) menu->addRef();
    if (shownMenu) shownMenu->release();
    shownMenu = menu;
    enableIdle(shownMenu != nullptr);
}

void UCustomMenuBar::removed(UView* parent) {
    if (barFlags & kActive) hookMenuBar(false);
    UView::removed(parent);
}

void UCustomMenuBar::attached(UView* parent) {
    if (barFlags & kActive) hookMenuBar(true);
    UView::attached(parent);
}

void UCustomMenuBar::onIdle(int64) {
    UWindow* window = getWindow();
    if (!shownMenu || !window || !window->isWindowOpen()) return;
    UPoint where;
    if (!mouseOnScreen(where)) return;
    screenToClient(where);
    if (where.x < 0 || where.y < 0 || where.x >= getClientWidth() || where.y >= getClientHeight()) return;
    UView* view = findSubViewAt(where, false, nullptr);
    if (!view || !view->isTypeOf("UMenuBarButton")) return;
    auto* button = static_cast<UMenuBarButton*>(view);
    if (button->getItem() == shownMenu) return;
    FMessenger* messenger = FMessenger::instance();
    // A button with a message still waiting is left alone, or repeated idle steps during the
    // switch would queue further popups.
    if (!messenger || messenger->isMessagePending(button)) return;
    // Cancelling makes the running popup return; popupOnce then finds the message posted here and
    // opens this button's menu next.
    if (UController* controller = UController::instance()) controller->cancelMenu();
    messenger->postMessage(button, new FMessage(UMenuBarButton::kPopupMessage));
}

bool UCustomMenuBar::onMouseDown(const UPoint& where) {
    rebuildWhenChanged();
    return UView::onMouseDown(where);
}

bool UCustomMenuBar::drawSubViews(const URect& update) {
    rebuildWhenChanged();
    return UView::drawSubViews(update);
}

int32 UCustomMenuBar::countTitles() const {
    int32 count = 0;
    for (int32 i = 0; i < countSubViews(); ++i)
        if (UView* view = getSubViewAt(i); view && view->isTypeOf("UMenuBarButton")) ++count;
    return count;
}

UMenuBarButton* UCustomMenuBar::getButton(int32 index) const {
    if (index < 0) return nullptr;
    for (int32 i = 0; i < countSubViews(); ++i) {
        UView* view = getSubViewAt(i);
        if (!view || !view->isTypeOf("UMenuBarButton")) continue;
        // index counts down over the buttons alone: with a button, another view and a button,
        // index 1 finds the third view. Past the last button the answer is null, which ends the
        // loops that count up through getButton.
        if (index-- == 0) return static_cast<UMenuBarButton*>(view);
    }
    return nullptr;
}

UMenuBarButton* UCustomMenuBar::findButton(const UMenu* menu) const {
    const int32 index = indexOfMenu(menu);
    return index >= 0 ? getButton(index) : nullptr;
}

int32 UCustomMenuBar::indexOfMenu(const UMenu* menu) const {
    // The position among the buttons, not in the menu bar: with the first menu hidden, the second
    // one has index 0.
    if (!menu) return -1;
    for (int32 i = 0; UMenuBarButton* button = getButton(i); ++i)
        if (button->getItem() == menu) return i;
    return -1;
}

int32 UCustomMenuBar::getMnemonicIndex(int32 index) const {
    UMenuBarButton* button = getButton(index);
    UMenu* menu = button ? button->getItem() : nullptr;
    if (!menu || !menu->getMnemonic()) return -1;
    const String shown = shownTitle(menu->getTitle());
    const char16* text = shown.text16();
    // The first matching character, compared with case: the mnemonic x in "Exit" gives 1.
    for (int32 at = 0; text && text[at]; ++at)
        if (text[at] == menu->getMnemonic()) return at;
    return -1;
}

bool UCustomMenuBar::openMenu(int32 index) {
    UMenuBarButton* button = getButton(index);
    if (!button) return false;
    if (shownMenu) {
        // A menu opened from inside a running popup would nest, so the button is only asked;
        // popupMenu's loop opens it after the present one returns.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(button, new FMessage(UMenuBarButton::kPopupMessage), true);
        return true;
    }
    button->popupMenu();
    return true;
}

bool UCustomMenuBar::openByKey(const UKeyCode& key) {
    if (!isActive() || !isEnabled()) return false;
    // Alt must be down without Control or Meta; Shift is not looked at, so Alt+Shift+F works like
    // Alt+F.
    if ((key.modifiers & (UKeyCode::kAlternate | UKeyCode::kControl | UKeyCode::kMeta)) !=
        UKeyCode::kAlternate)
        return false;
    const char16 typed = toUpper(key.character);
    if (!typed) return false;
    rebuildWhenChanged();
    for (int32 i = 0; UMenuBarButton* button = getButton(i); ++i) {
        const int32 at = getMnemonicIndex(i);
        if (at < 0) continue;
        const String shown = shownTitle(button->getItem()->getTitle());
        if (toUpper(shown.text16()[at]) != typed) continue;
        openMenu(i);
        return true;
    }
    return false;
}

bool UCustomMenuBar::openByKey(UMenuBar* bar, const UKeyCode& key) {
    if (!bar) return false;
    // A bar may go while its menu runs: ask a copy of the list.
    const std::vector<UCustomMenuBar*> bars = customMenuBars();
    // The first active bar in an open window decides, also when it answers false; returning at
    // once also means that no entry is touched after a menu has run.
    for (UCustomMenuBar* custom : bars)
        if (custom->menuBar == bar && custom->isActive() && custom->getWindow() &&
            custom->getWindow()->isWindowOpen())
            return custom->openByKey(key);
    return false;
}

// ---- UMenuBarButton ----

UMenuBarButton::UMenuBarButton(const URect& frame, UBitmap* bitmap, UMenu* menu, const char16* title)
    : UTextSwitch(frame, bitmap, title, kButtonStyle), item(menu) {
    setAlignment(kTitleAlignment);
}

UCustomMenuBar* UMenuBarButton::getBar() const {
    UView* bar = getParent();
    return bar && bar->isTypeOf("UCustomMenuBar") ? static_cast<UCustomMenuBar*>(bar) : nullptr;
}

int32 UMenuBarButton::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kPopupMessage)) return 0;
    UCustomMenuBar* bar = getBar();
    if (bar && bar->getOpenMenu()) {
        // The open menu closes first: this popup starts once that one has returned.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(this, new FMessage(kPopupMessage));
    } else {
        popupMenu();
    }
    return 1;
}

bool UMenuBarButton::onMouseDown(const UPoint& where) {
    UTextSwitch::onMouseDown(where);
    popupMenu();
    return true;
}

bool UMenuBarButton::onMouseEnter(const UPoint& where) {
    resetCursor();
    return UTextSwitch::onMouseEnter(where);
}

void UMenuBarButton::sizeToContent(int32, int32) {
    // A button without a title, such as one with a skin bitmap, keeps the size it has.
    if (getTitle().isEmpty()) return;
    const int32 width = getTextWidth();
    FRect frame = getFrameRect().rect;
    const uint32 attach = getAttach();
    if (attach & kAttachLeft) {
        frame.right = frame.left + width + kTitlePadding;
    } else if (attach & kAttachRight) {
        frame.left = frame.right - width - kTitlePadding;
    } else {
        // Keeps the middle: in a frame of 0 to 100, text and padding of 60 together give 20 to 80.
        frame.left = (frame.left + frame.right - width - kTitlePadding) / 2;
        frame.right = frame.left + width + kTitlePadding;
    }
    if (UView* parent = getParent())
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

void UMenuBarButton::popupMenu() {
    UCustomMenuBar* bar = getBar();
    if (!item || !bar) return;
    // A chosen command can rebuild the bar or take it away, so the bar and the button whose turn
    // it is are held by references.
    bar->addRef();
    // A switch to another button (the pointer moved onto it, or Left and Right) posts that
    // button a "popup" while this popup runs. It is taken here, once this popup has returned, so
    // that the next menu opens from this same call, right after the one before and never inside
    // it, without waiting for the next idle step to deliver the request.
    UMenuBarButton* button = this;
    addRef();
    while (button) {
        UMenuBarButton* next = button->popupOnce(*bar);
        // Each turn gives back one reference: the one added above for the first button, the one
        // popupOnce added for a later one.
        button->release();
        button = next;
    }
    bar->release();
}

UMenuBarButton* UMenuBarButton::popupOnce(UCustomMenuBar& bar) {
    UMenu* menu = item;
    if (!menu) return nullptr;
    menu->addRef();
    getValue()->setValue(1);
    // The popup call below blocks, so the pressed look is painted at once.
    redrawNow();
    bar.setOpenMenu(menu);
    menu->canSelect();
    UPoint where(0, getClientHeight() - 1);
    clientToScreen(where);
    int32 step = 0;
    UMenuItem* chosen = nullptr;
    // The installed popup routine hands over the item with a reference; for the menu's own popup
    // it is added here, so the release after select fits both. Only the routine can set step.
    if (UCustomMenuBar::MenuPopup popup = UCustomMenuBar::getMenuPopup()) {
        chosen = popup(menu, where, this, &step);
    } else {
        menu->popup(where, -1, nullptr, UMenu::kNoDefaultTag, &chosen, this);
        if (chosen) chosen->addRef();
    }
    // Cleared before the chosen command runs: an openMenu called from it then opens directly
    // instead of posting to a popup that is over.
    bar.setOpenMenu(nullptr);
    getValue()->setValue(0);
    invalidate();
    if (getStyle() & kDragTransparent) {
        UPoint now;
        // The pointer may have left while the menu was open, so the hover state is checked afresh.
        if (mouseOnScreen(now)) {
            screenToClient(now);
            if (!isInside(now)) setMouseOver(false);
        }
    }
    FMessenger* messenger = FMessenger::instance();
    if (chosen) {
        chosen->select();
        chosen->release();
    } else if (step != 0 && bar.countTitles() > 1 && messenger) {
        // Left or Right: the neighbouring button opens its menu next.
        const int32 count = bar.countTitles();
        // Adding count keeps the remainder from going negative: of four buttons, step -1 from 0
        // gives 3 and step 1 from 3 gives 0.
        const int32 next = (bar.indexOfMenu(menu) + step + count) % count;
        if (UMenuBarButton* neighbour = bar.getButton(next))
            messenger->postMessage(neighbour, new FMessage(kPopupMessage), true);
    }
    menu->release();
    // The button asked to pop up next, its request taken out of the queue.
    if (!messenger) return nullptr;
    for (int32 i = 0; UMenuBarButton* other = bar.getButton(i); ++i) {
        if (!messenger->isMessagePending(other, kPopupMessage)) continue;
        auto* filter = new FMessage(kPopupMessage);
        // Taken out of the queue, or it would be delivered later and open the menu a second time.
        messenger->cancelMessages(other, filter);
        filter->release();
        other->addRef();
        return other;
    }
    return nullptr;
}

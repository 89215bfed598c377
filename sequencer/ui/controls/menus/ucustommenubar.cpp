#include "sequencer/ui/controls/menus/ucustommenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UCustomMenuBar, UView, 0)

namespace {

UCustomMenuBar::MenuPopup thePopup = nullptr;

// The in-window bars that exist, for the key handling of their menu bars.
std::vector<UCustomMenuBar*>& customBars() {
    static std::vector<UCustomMenuBar*> bars;
    return bars;
}

// Space left and right of a title's text.
constexpr int32 kMenuBarPadding = 6;
// Space between an icon and the title.
constexpr int32 kIconGap = 3;

} // namespace

String UCustomMenuBar::shownTitle(const String& title) {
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

struct UCustomMenuBar::Title {
    UMenu* menu = nullptr; // kept by the bar
    String text;
    int32 mnemonicAt = -1;
    UBitmap* icon = nullptr; // borrowed from the skin
    FRect rect;
};

UCustomMenuBar::MenuPopup UCustomMenuBar::setMenuPopup(MenuPopup popup) {
    MenuPopup previous = thePopup;
    thePopup = popup;
    return previous;
}

UCustomMenuBar::UCustomMenuBar(const URect& frame, UMenuBar* menuBar, bool titledBitmaps, int32 spacing)
    : UView(frame, nullptr), menuBar(menuBar), titledBitmaps(titledBitmaps), spacing(std::max(0, spacing)) {
    if (menuBar) menuBar->addRef();
    customBars().push_back(this);
}

UCustomMenuBar::~UCustomMenuBar() {
    auto& bars = customBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    if (font) font->release();
    if (menuBar) menuBar->release();
}

void UCustomMenuBar::setActive(bool on) {
    if (on == active) return;
    active = on;
    if (on) updateTitles();
    invalidate();
}

void UCustomMenuBar::setFont(const UFont& value) {
    UFont* copy = new UFont(value);
    if (font) font->release();
    font = copy;
    layoutTitles();
    invalidate();
}

void UCustomMenuBar::updateTitles() {
    titles.clear();
    openIndex = -1;
    takenMenuCount = menuBar ? menuBar->countMenus() : 0;
    std::vector<UMenuItem*> shown;
    for (int32 i = 0; i < takenMenuCount; ++i)
        if (UMenu* menu = menuBar->getMenu(i))
            if (menu->isVisible()) shown.push_back(menu);
    // The titles' mnemonics are the bar's: each menu gets the first letter no title before took.
    UMenuItem::assignMnemonics(shown.data(), static_cast<int32>(shown.size()));
    for (UMenuItem* entry : shown) {
        auto* menu = static_cast<UMenu*>(entry);
        Title title;
        title.menu = menu;
        title.text = shownTitle(menu->getTitle());
        const char16 mnemonic = menu->getMnemonic();
        for (int32 at = 0; mnemonic && at < title.text.length(); ++at)
            if (title.text.text16()[at] == mnemonic) {
                title.mnemonicAt = at;
                break;
            }
        if (titledBitmaps && !menu->getIcon().isEmpty())
            if (UIWizard* wizard = UIWizard::current())
                title.icon = wizard->findBitmap(menu->getIcon().text8());
        titles.push_back(title);
    }
    layoutTitles();
    invalidate();
}

void UCustomMenuBar::layoutTitles() {
    const UFont shown = font ? *font : UFont();
    const int32 height = getClientHeight();
    int32 x = 0;
    for (Title& title : titles) {
        URect extent;
        int32 width = shown.getStringExtent(title.text.text16(), extent) + 2 * kMenuBarPadding;
        if (title.icon) width += title.icon->getWidth() + kIconGap;
        title.rect = FRect(x, 0, x + width, height);
        x += width + spacing;
    }
}

int32 UCustomMenuBar::countTitles() const {
    return static_cast<int32>(titles.size());
}

UMenu* UCustomMenuBar::getTitleMenu(int32 index) const {
    return index >= 0 && index < countTitles() ? titles[static_cast<size_t>(index)].menu : nullptr;
}

const String* UCustomMenuBar::getTitleText(int32 index) const {
    return index >= 0 && index < countTitles() ? &titles[static_cast<size_t>(index)].text : nullptr;
}

bool UCustomMenuBar::getTitleRect(int32 index, URect& out) const {
    if (index < 0 || index >= countTitles()) return false;
    out.rect = titles[static_cast<size_t>(index)].rect;
    return true;
}

int32 UCustomMenuBar::getMnemonicIndex(int32 index) const {
    return index >= 0 && index < countTitles() ? titles[static_cast<size_t>(index)].mnemonicAt : -1;
}

int32 UCustomMenuBar::indexOfMenu(const UMenu* menu) const {
    for (int32 i = 0; i < countTitles(); ++i)
        if (titles[static_cast<size_t>(i)].menu == menu) return i;
    return -1;
}

void UCustomMenuBar::showOpen(int32 index) {
    if (index == openIndex) return;
    openIndex = index;
    invalidate();
}

bool UCustomMenuBar::openByKey(const UKeyCode& key) {
    if (!active || !isEnabled()) return false;
    if ((key.modifiers & (UKeyCode::kAlternate | UKeyCode::kControl | UKeyCode::kMeta)) !=
        UKeyCode::kAlternate)
        return false;
    const char16 typed = toUpper(key.character);
    if (!typed) return false;
    if (menuBar && menuBar->countMenus() != takenMenuCount) updateTitles();
    for (int32 i = 0; i < countTitles(); ++i) {
        const Title& title = titles[static_cast<size_t>(i)];
        if (title.mnemonicAt < 0 || toUpper(title.text.text16()[title.mnemonicAt]) != typed) continue;
        openMenu(i);
        return true;
    }
    return false;
}

bool UCustomMenuBar::openByKey(UMenuBar* bar, const UKeyCode& key) {
    if (!bar) return false;
    // A bar may go while its menu runs: ask a copy of the list.
    const std::vector<UCustomMenuBar*> bars = customBars();
    for (UCustomMenuBar* custom : bars)
        if (custom->menuBar == bar && custom->isActive() && custom->getWindow() &&
            custom->getWindow()->isWindowOpen())
            return custom->openByKey(key);
    return false;
}

int32 UCustomMenuBar::findTitleAt(const UPoint& where) const {
    for (int32 i = 0; i < countTitles(); ++i) {
        const FRect& rect = titles[static_cast<size_t>(i)].rect;
        if (where.x >= rect.left && where.x < rect.right && where.y >= rect.top && where.y < rect.bottom)
            return i;
    }
    return -1;
}

bool UCustomMenuBar::openMenu(int32 index) {
    UMenu* menu = getTitleMenu(index);
    if (!menu) return false;
    openIndex = index;
    invalidate();
    if (!thePopup) return false;
    URect anchor(titles[static_cast<size_t>(index)].rect);
    UPoint topLeft(anchor.rect.left, anchor.rect.top);
    clientToWindow(topLeft);
    anchor.rect.moveTo(FPoint(topLeft.x, topLeft.y));
    // The menu may change the bar (a recent-files entry, a closed window): keep it alive.
    addRef();
    menu->addRef();
    const bool chosen = thePopup(menu, this, anchor);
    menu->release();
    openIndex = -1;
    invalidate();
    release();
    return chosen;
}

bool UCustomMenuBar::onMouseDown(const UPoint& where) {
    if (!active || !isEnabled()) return UView::onMouseDown(where);
    if (menuBar && menuBar->countMenus() != takenMenuCount) updateTitles();
    const int32 index = findTitleAt(where);
    if (index >= 0) openMenu(index);
    return true;
}

bool UCustomMenuBar::drawSubViews(const URect& update) {
    if (active) {
        if (menuBar && menuBar->countMenus() != takenMenuCount) updateTitles();
        UDrawPort port(this);
        if (font) port.setFont(*font);
        for (int32 i = 0; i < countTitles(); ++i) {
            const Title& title = titles[static_cast<size_t>(i)];
            URect box(title.rect);
            if (i == openIndex) port.frameRect(box);
            box.rect.left += kMenuBarPadding;
            if (title.icon) {
                const int32 top = (box.rect.getHeight() - title.icon->getHeight()) / 2;
                port.drawBitmapAt(title.icon, UPoint(box.rect.left, box.rect.top + top), 0);
                box.rect.left += title.icon->getWidth() + kIconGap;
            }
            port.drawString(title.text.text16(), box, 1, 0);
            if (title.mnemonicAt >= 0) {
                // The mnemonic is underlined.
                const std::u16string before(title.text.text16(), static_cast<size_t>(title.mnemonicAt));
                const char16 mark[2] = {title.text.text16()[title.mnemonicAt], 0};
                const int32 x = static_cast<int32>(box.rect.left) +
                                (before.empty() ? 0 : port.getStringWidth(before.c_str()));
                const int32 y = static_cast<int32>(box.rect.top + box.rect.getHeight() / 2) + 7;
                port.fillRect(URect(FRect(x, y, x + std::max(1, port.getStringWidth(mark)), y + 1)));
            }
        }
    }
    return UView::drawSubViews(update);
}

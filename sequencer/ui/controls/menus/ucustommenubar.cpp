#include "sequencer/ui/controls/menus/ucustommenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UCustomMenuBar, UView, 0)

namespace {

UCustomMenuBar::MenuPopup thePopup = nullptr;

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
}

UCustomMenuBar::~UCustomMenuBar() {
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
    for (int32 i = 0; i < takenMenuCount; ++i) {
        UMenu* menu = menuBar->getMenu(i);
        if (!menu || !menu->isVisible()) continue;
        Title title;
        title.menu = menu;
        title.text = shownTitle(menu->getTitle());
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
        }
    }
    return UView::drawSubViews(update);
}

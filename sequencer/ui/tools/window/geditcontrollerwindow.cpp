// The window side of the edit controller: the editor window with its content and tool bar, and
// the command items of its context menu.
#include "sequencer/ui/tools/window/geditcontroller.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/tools/window/gtoolpopup.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/uinterpretablemenuitems.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/win/urect.h"

#include <vector>

namespace {

// This text is both the name attachToolbar gives the bar and the name findToolbar searches for.
// Reading it from two different places would leave an old bar unrecognised, and a second one would
// be added beside it.
FTranslatedString toolbarName = {GEditController::kToolbarName, nullptr};

} // namespace

// The content is made before the window because its resulting frame, not the requested size,
// decides how large the window becomes; only the requested top left corner is kept. A request from
// 100 to 500 across asks for content 400 wide, and if the content comes out 420 wide the window
// spans 100 to 520.
UWindow* GEditController::createWindow(const URect& rect, uint32 style) {
    // The window is built in the application's main look (what the views and the skin read of the
    // current scheme while they are made); the previous current scheme comes back afterwards.
    SchemeOverrideScope building(UScheme::getApplicationScheme());
    const FRect& requested = rect.rect;
    UView* content = createContentView(URect(FRect(0, 0, requested.getWidth(), requested.getHeight())));
    FRect frame = content->getFrameRect().rect;
    frame = FRect(requested.left, requested.top, requested.left + frame.getWidth(),
                  requested.top + frame.getHeight());
    // The type test guards the cast: content of another type contributes no style bits, and the
    // window then gets the caller's style alone.
    const uint32 contentStyle =
        content->isTypeOf("UBaseView") ? static_cast<UBaseView*>(content)->getWindowStyle() : 0;
    auto* window = new UDocWindow(URect(frame), style | contentStyle, nullptr);
    window->setController(static_cast<FObject*>(this));
    String title;
    if (getTitle(title))
        window->setName(title.text16());
    else
        window->setName(content->getName().text16());
    String windowTitle;
    if (getWindowTitle(windowTitle)) window->setTitle(windowTitle.text16());
    content->setAttach(UView::kAttachAll);
    window->addSubView(content);
    // The limits start out as the window's own frame, so getSizeLimits receives a filled
    // rectangle; they are applied only if it returns true.
    URect limits(frame);
    if (getSizeLimits(limits)) window->setSizeLimits(limits);
    takeWindowKey(*window);
    return window;
}

// Without a key, or with an empty one, the window's persistence name and version stay untouched
// and the result is false.
bool GEditController::takeWindowKey(UWindow& window) {
    String key;
    int32 index = 0;
    if (!getWindowKey(key, index) || key.isEmpty()) return false;
    window.setPersistenceName(key.text16());
    window.setPersistenceVersion(index);
    return true;
}

// Stacks the tool bar above the unit view. In a client area of 400 by 300 with a bar whose bottom
// is at 30, the unit view gets the rectangle from (0, 30) to (400, 300). Without a bar it starts
// at 0, and without a unit view the content is still returned.
UView* GEditController::createContentView(const URect& rect) {
    String title;
    getTitle(title);
    auto* content = new UBaseView(rect, kContentWindowStyle, title.text16());
    content->setController(static_cast<FObject*>(this));
    int32 top = 0;
    if (UView* toolbar = getToolbar()) {
        attachToolbar(toolbar, content);
        // Must be read after attachToolbar, which may give the bar a new position and height.
        top = toolbar->getFrameRect().rect.bottom;
    }
    const int32 width = content->getClientWidth();
    const int32 height = content->getClientHeight();
    if (UView* view = createUnitView(URect(FRect(0, top, width, height)))) {
        view->setAttach(UView::kAttachAll);
        content->addSubView(view);
    }
    return content;
}

// Looks at the direct children only and returns the first whose name matches, so a bar nested
// deeper is not found.
UView* GEditController::findToolbar(UView* content) {
    if (!content || content->countSubViews() == 0) return nullptr;
    const char16* name = FTranslatedString::get(toolbarName);
    for (int32 i = 0; i < content->countSubViews(); ++i)
        if (UView* view = content->getSubViewAt(i); view && view->getName() == name) return view;
    return nullptr;
}

// Makes the given bar the content's only named tool bar. A null bar just removes the present one
// and still counts as success; the result is false only without content.
bool GEditController::attachToolbar(UView* toolbar, UView* content) {
    if (!content) return false;
    // A bar that is already in place is exempt, otherwise attaching it again would release the
    // very view used below. The old bar is released only once its removal has succeeded, since
    // until then the content still holds it.
    if (UView* old = findToolbar(content); old && old != toolbar && content->removeSubView(old))
        old->release();
    if (!toolbar) return true;
    const int32 own = toolbar->getFrameRect().rect.getHeight();
    toolbar->setSize(URect(FRect(0, 0, content->getClientWidth(), own > 0 ? own : kDefaultToolbarHeight)),
                     false);
    toolbar->setAttach(UView::kAttachLeft | UView::kAttachRight);
    toolbar->setName(FTranslatedString::get(toolbarName));
    // Index 0 puts the bar ahead of the other children. A bar that already belongs to the content
    // is only resized and renamed.
    if (toolbar->getParent() != content) content->insertSubView(0, toolbar);
    return true;
}

namespace {

// The bitmap the "ToolBarSwitches" property names, or null.
UBitmap* switchBitmap(const UPropertyCollection& switches, const char8* part) {
    const String* name = switches.findPropertyValue(part);
    return name && !name->isEmpty() ? GTool::skinBitmap(name->text8()) : nullptr;
}

// The cell of a switch: the bitmap's width and a quarter of its height (four frames).
URect switchCell(const UBitmap* bitmap) {
    if (!bitmap || bitmap->getWidth() <= 0)
        return URect(FRect(0, 0, GEditController::kDefaultSwitchSize, GEditController::kDefaultSwitchSize));
    // A bitmap 30 wide and 88 high gives a cell of 30 by 22; a height that four does not divide
    // loses its remainder.
    return URect(FRect(0, 0, bitmap->getWidth(), bitmap->getHeight() / 4));
}

} // namespace

// Makes one button per tool, in the order of the tools list, because the group works on toolIndex
// and a button's position must equal its tool's index. Returns null without tools or without the
// switches' property collection, so callers must expect no group.
UView* GEditController::buildToolGroup(const URect& rect) {
    if (tools.empty()) return nullptr;
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UPropertyCollection* switches =
        description ? description->findPropertyCollection(kToolBarSwitches) : nullptr;
    if (!switches) return nullptr;
    auto* group = new URadioGroup(rect, nullptr, toolIndex, 1, -1);
    const int32 count = int32(tools.size());
    int32 visible = 0;
    GToolButton* last = nullptr;
    for (GTool* tool : tools) {
        // The position counts visible switches, while count includes hidden tools. With four tools
        // and the second hidden, the loop hands out left, middle and middle, and the step after
        // the loop turns the last into right. A hidden first tool leaves visible at 0, so the next
        // one still gets the left bitmap.
        const char8* part =
            visible == 0 ? kLeftSwitch : (visible + 1 == count ? kRightSwitch : kMiddleSwitch);
        UBitmap* bitmap = switchBitmap(*switches, part);
        tool->addRef();
        auto* button = new GToolButton(switchCell(bitmap), bitmap, tool, 0, nullptr);
        if (tool->getFlags() & GTool::kHidden) {
            // It takes no room and shows nothing, but keeps the positions equal to the tool indexes.
            button->setSize(URect(FRect(0, 0, 0, 0)), false);
            button->updateClientRect();
            group->addSubView(button);
            continue;
        }
        group->addSubView(button);
        last = button;
        ++visible;
    }
    // Hidden tools kept the last visible switch from being counted as the last one: it takes the
    // last switch's bitmap now. (Every tool visible, the last one has it already; a single tool
    // keeps the first switch's.)
    if (last && visible != count)
        if (UBitmap* right = switchBitmap(*switches, kRightSwitch)) last->setBitmap(right);
    // Comes last because the group's size depends on the buttons added above.
    group->sizeToContent(0, 0);
    return group;
}

// Whether the popup opened is known only after its construction. An open popup is left to run on
// its own and no pointer to it is kept here; one without a window is released at once.
bool GEditController::openToolPopup(bool fromMouse) {
    auto* popup = new GToolPopup(this, fromMouse);
    if (popup->isWindowOpen()) return true;
    popup->release();
    return false;
}

// Puts the question to this controller's own message handler, with a temporary action carrying the
// category and name. Only a positive answer means yes; zero and negative results both mean no. The
// action must live until handleMessage has returned.
bool GEditController::canInterpretCommand(const char8* category, const char8* name) {
    auto* action = new GAction(category, name);
    FMessage message(GAction::kCanInterpretMessage);
    message.setObject(GAction::kActionAttribute, action, 0);
    const int32 answer = handleMessage(&message);
    action->release();
    return answer > 0;
}

// Takes the commands from a menu bar if there is one, otherwise from the command manager, and
// returns how many were added.
int32 GEditController::addCommandItems(UMenu& menu, bool separator, UWindow* window) {
    UController* ui = UController::instance();
    UMenuBar* bar = nullptr;
    // In mode 1 the bar belongs to the window, so a null window leads to the command manager
    // below.
    if (ui && ui->getApplicationMode() == 1)
        bar = window ? window->getMenuBar() : nullptr;
    else if (ui)
        bar = ui->getMenuBar();
    // An existing bar settles the matter: even if it yields nothing, the command manager is not
    // asked.
    if (bar) {
        int32 added = 0;
        for (int32 i = 0; i < bar->countMenus(); ++i)
            if (UMenu* barMenu = bar->getMenu(i))
                added += addInterpretableMenuItems(menu, *barMenu, *this, separator);
        return added;
    }
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return 0;
    int32 added = 0;
    for (int32 c = 0; c < manager->categories.count(); ++c) {
        auto* category = static_cast<GCommandCategory*>(manager->categories.at(c));
        if (!category || category->getName() == GCommand::kFileCategory) continue;
        std::vector<GCommand*> taken;
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            if (command && canInterpretCommand(category->getName().text8(), command->getName().text8()))
                taken.push_back(command);
        }
        // Skipping here, before the separator and the submenu, keeps a category without usable
        // commands from leaving either behind.
        if (taken.empty()) continue;
        // The separator waits for the first category that has something to show and is then
        // switched off, so at most one is added and none ends up under an otherwise unchanged
        // menu.
        if (separator) {
            menu.addItem(String(UMenu::kSeparatorTitle), 0, nullptr);
            separator = false;
        }
        // A lone command goes straight into the menu, with the category's title in front to tell
        // where it belongs; two or more share a submenu titled after the category.
        if (taken.size() == 1) {
            String title(category->getTitle());
            title.append(kInterpretableTitleJoin);
            title.append(taken.front()->getTitle());
            menu.insertCommandItem(category->getName().text8(), taken.front()->getName().text8(),
                                   title.text16());
        } else {
            auto* sub = new UMenu(category->getTitle());
            for (GCommand* command : taken)
                sub->insertCommandItem(category->getName().text8(), command->getName().text8(),
                                       command->getTitle().text16());
            menu.addItem(sub);
        }
        // Counts commands, not menu items: a submenu of three adds 3, and the separator adds
        // nothing.
        added += int32(taken.size());
    }
    return added;
}

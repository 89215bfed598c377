/*
 * Builds, places and runs a popup that shows a menu as a searchable tree. runMenuTreeSelector
 * drives it: it makes the controller, whose constructor registers the tagged values and creates
 * the informer, then the content view, the frame and the popup window, and it reads the choice
 * once the popup's loop has ended. While the popup runs, changes of the tagged values reach
 * notify, which turns them into calls on the informer or its tree. The tree view, the height
 * measurement and the final choice all go through that one informer, so the controller must
 * outlive the popup.
 */
#include "sequencer/ui/trees/window/upopupmenutreecontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/trees/window/umenutreeinformer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(UPopupMenuTreeController, UValueContainer, 0)

namespace {

// The selector's template for skins that have none.
constexpr char8 kBuiltInMenuTreeSelector[] =
    "<skin><templates>"
    "<template name=\"MenuTreeSelector\" size=\"0,0,230,320\" attach=\"all\">"
    "<label title=\"Search\" size=\"8,8,60,18\" style=\"autowidth\"/>"
    "<edit name=\"filter\" size=\"64,8,150,18\" style=\"led|immediate\" just=\"left\" attach=\"left|right\"/>"
    "<view name=\"tree\" size=\"0,32,230,287\" attach=\"all\"/>"
    "</template>"
    "</templates></skin>";

// The skin loader that holds the built-in template, made on first use and kept.
UIWizard* builtInMenuTreeWizard() {
    static UIWizard* wizard = [] {
        auto* made = new UIWizard;
        // The size passed is one less than the array's, which leaves out the terminating zero.
        made->loadSkinText(kBuiltInMenuTreeSelector, int32(sizeof kBuiltInMenuTreeSelector - 1));
        return made;
    }();
    return wizard;
}

// The first tree view in view (view itself included), or null.
GTreeViewBase* findMenuTreeView(UView* view) {
    if (!view) return nullptr;
    if (view->isTypeOf("GTreeViewBase")) return static_cast<GTreeViewBase*>(view);
    CmArray found;
    view->collectSubViewsOfClass("GTreeViewBase", found, true);
    return found.count() > 0 ? static_cast<GTreeViewBase*>(found.at(0)) : nullptr;
}

// The work area of the monitor holding point, else the screen; empty without a desktop.
URect menuTreeMonitorArea(const UPoint& point) {
    URect area;
    UDesktop* desktop = UDesktop::instance();
    // The area stays empty here, and placePopup takes a monitor height of 0 to mean no limits: the
    // popup then keeps its preferred height and has its top left corner at the point.
    if (!desktop) return area;
    const int32 monitor = desktop->findMonitor(point);
    if (monitor < 0 || !desktop->getMonitorRect(monitor, area, true)) desktop->getScreenRect(area);
    return area;
}

} // namespace

UPopupMenuTreeController::UPopupMenuTreeController() : UPopupMenuTreeController(nullptr) {}

UPopupMenuTreeController::UPopupMenuTreeController(UMenu* menu) {
    addStringValue(this, kFilterTag, kFilterName);
    addBoolValue(this, kResetFilterTag, kResetFilterName);
    addBoolValue(this, kExpandAllTag, kExpandAllName);
    addBoolValue(this, kCollapseAllTag, kCollapseAllName);
    addBoolValue(this, kCloseWindowTag, kCloseWindowName);
    UValue* choose = addBoolValue(this, kChooseSelectedTag, kChooseSelectedName);
    // Disabled before the informer receives the value, so choosing starts out unavailable.
    choose->plugSetEnabled(false);
    informer = new UMenuTreeInformer(menu, choose);
}

UPopupMenuTreeController::~UPopupMenuTreeController() {
    informer->release();
}

UView* UPopupMenuTreeController::createView(const char8* name, UIViewElement* element) {
    if (!name || std::strcmp(name, kTreeViewName) != 0) return nullptr;
    // Without an element the view gets the size that "tree" has in the built-in template.
    const URect frame(element ? element->getSizeRect() : FRect(0, 0, 230, 287));
    return new GTreeView(frame, informer, GTreeViewerBase::kHideRoot, kTreeScrollStyle, kTreeBarWidth);
}

void UPopupMenuTreeController::notify(CmObject* sender, int32 message) {
    if (message != UValue::kChanged || !sender || !sender->isTypeOf("UValue")) {
        UValueContainer::notify(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    const int32 tag = value->getTag();
    // A button acts when it is pressed (turns on).
    const bool pressed = value->getValue() != 0;
    GTree* tree = informer->getTree();
    switch (tag) {
    case kFilterTag:
        if (value->isTypeOf("UStringValue"))
            informer->setFilter(static_cast<UStringValue*>(value)->getString().text16());
        break;
    case kResetFilterTag:
        // A button's return to 0 arrives here as a change too, and must not act a second time.
        if (!pressed) break;
        if (auto* filter = static_cast<UStringValue*>(findValueByTag(kFilterTag));
            filter && !filter->getString().isEmpty()) {
            // The value and the informer are reset separately, so the tree loses its filter
            // whether or not setStringValue reports a change.
            setStringValue(kFilterTag, u"");
            informer->setFilter(u"");
        }
        break;
    case kExpandAllTag:
    case kCollapseAllTag:
        if (!pressed || !tree) break;
        // Expanding needs the sub-menu entries to be there first; collapsing works on what has
        // been fetched so far.
        if (tag == kExpandAllTag) tree->fetchAll();
        // Collapsing leaves the root expanded.
        tree->setAllExpanded(tag == kExpandAllTag);
        tree->invalidateRows();
        informer->entryChanged(tree->getRoot(), true, false);
        break;
    case kCloseWindowTag:
        // The window is reached through the first viewer, so without a view there is nothing to
        // close.
        if (!pressed || informer->countViews() == 0) break;
        if (auto* view = dynamic_cast<UView*>(informer->getViewer(0)))
            if (UWindow* window = view->getWindow()) UWindow::postClose(window);
        break;
    case kChooseSelectedTag:
        if (pressed) informer->chooseSelected();
        break;
    default:
        UValueContainer::notify(sender, message);
        return;
    }
}

// Measures by really expanding the tree, so it changes the shared tree and not just reads it. With
// a template 320 high, a tree view 287 high and expanded content of 200, around is 33 and the
// result is 200 + 33 + 20 = 253.
int32 UPopupMenuTreeController::getPreferredHeight(UView* templateView) {
    if (!templateView) return 0;
    GTreeViewBase* treeView = findMenuTreeView(templateView);
    GTreeViewerBase* viewer = treeView ? treeView->getViewer() : nullptr;
    GTree* tree = informer->getTree();
    if (!viewer || !tree) return templateView->getClientHeight();
    tree->fetchAll();
    tree->setAllExpanded(true);
    tree->invalidateRows();
    URect content;
    viewer->computeContentSize(content);
    // The tree is left collapsed whatever its state was before, so measure before the popup opens,
    // as runMenuTreeSelector does; later it would undo the user's expanding.
    tree->setAllExpanded(false);
    tree->invalidateRows();
    const int32 around = templateView->getClientHeight() - treeView->getFrameRect().rect.getHeight();
    return content.rect.getHeight() + around + kPreferredHeightAllowance;
}

UView* UPopupMenuTreeController::createSelectorView(UPopupMenuTreeController* controller) {
    if (!controller) return nullptr;
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    // A missing wizard, a missing description and a skin without the template all end in the
    // built-in wizard.
    if (!description || !description->findTemplate(kTemplateName)) wizard = builtInMenuTreeWizard();
    return wizard ? wizard->createViewFromTemplate(kTemplateName, controller->getController()) : nullptr;
}

// The point must lie inside the monitor area. On a monitor from 0 to 1000 with a preferred height
// of 800, the height is first cut to 500. At y 600 the room is 400, at least 30 percent, so the
// popup shrinks to 400 and stays below. At y 800 the room is only 200, so it keeps 500 and its top
// goes to 800 - 18 - 500 = 282.
URect UPopupMenuTreeController::placePopup(const URect& monitor, const UPoint& point, int32 width,
                                           int32 preferredHeight) {
    const FRect& area = monitor.rect;
    const int32 monitorHeight = area.getHeight();
    int32 height = preferredHeight;
    if (monitorHeight > 0) height = std::min(height, monitorHeight / 2);
    int32 top = point.y;
    const int32 room = area.bottom - point.y;
    if (monitorHeight > 0 && height > room) {
        // Enough room below is used as it is; too little opens the popup above the point.
        if (int64(room) * 100 >= int64(monitorHeight) * kMinBelowPercent)
            height = room;
        else
            top = point.y - kAbovePointGap - height;
    }
    int32 left = point.x;
    if (monitorHeight > 0) {
        // The left edge is checked last, so a popup wider than the monitor starts at the left edge
        // and runs over the right one. In an area from 0 to 1000, a width of 230 at x 900 moves to
        // 770.
        if (left + width > area.right) left = area.right - width;
        if (left < area.left) left = area.left;
    }
    return URect(FRect(left, top, left + width, top + height));
}

// Blocks until the popup's loop is over. The item is returned as a plain pointer with no reference
// added here, so the caller must keep the menu alive while using it.
UMenuItem* runMenuTreeSelector(UMenu* menu, UWindow* ownerWindow, CmObject* chooser, const UPoint& point) {
    // The same refresh a native popup menu makes; a menu that refuses is not shown.
    if (!menu || !menu->canSelect()) return nullptr;
    auto* controller = new UPopupMenuTreeController(menu);
    UMenuTreeInformer* informer = controller->getInformer();
    informer->setChooser(chooser);
    UMenuItem* chosen = nullptr;
    if (UView* content = UPopupMenuTreeController::createSelectorView(controller)) {
        UPoint ownerPoint = point;
        if (ownerWindow) {
            // The owner's own origin, turned into screen coordinates, selects the monitor; the
            // popup itself is still placed at point.
            ownerPoint = UPoint(0, 0);
            ownerWindow->frameToScreen(ownerPoint);
        }
        const URect area = menuTreeMonitorArea(ownerPoint);
        const int32 width = content->getFrameRect().rect.getWidth();
        const URect frame =
            UPopupMenuTreeController::placePopup(area, point, width, controller->getPreferredHeight(content));
        auto* popup = new UPopupWindow(frame, 0, nullptr);
        popup->setController(controller->getController());
        // placePopup may have shortened the height, so the content is fitted to the final frame
        // and not to its template size.
        content->setSize(URect(FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight())), true);
        GTreeViewBase* treeView = findMenuTreeView(content);
        if (!popup->addSubView(content)) content->release();
        if (treeView)
            if (GTreeViewerBase* viewer = treeView->getViewer()) popup->setFocusView(viewer);
        // The creation reference goes to the window system when the popup opens; this one keeps
        // the popup until its loop is over.
        popup->addRef();
        if (popup->open()) {
            informer->prepareOpen();
            UPopupWindow::runPopup(popup);
        } else {
            popup->release();
        }
        // Read before the controller is released below, since the informer that holds the choice
        // belongs to it.
        chosen = informer->getChosenItem();
        popup->release();
    }
    controller->release();
    return chosen;
}

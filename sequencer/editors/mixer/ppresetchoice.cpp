/*
 * Shows a node's current preset in a value field and lets the user pick another from a menu or a
 * popup tree browser. A click goes through onMouseDown to openChoice, which takes the menu for a
 * short flat bank and the browser for a large or nested one. The menu writes the chosen flat index
 * straight into the bound value, whereas the browser works through an informer that has this field
 * as its host. bindValue ties the field to the target's value and drops an informer made for an
 * earlier one; getInformer makes the next on demand. The field holds its own reference to the open
 * popup until forgetBrowser.
 */
#include "sequencer/editors/mixer/ppresetchoice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(PPresetChoice, UValueBox, 0)

namespace {

// The browser's template for skins that have none: the filter field over the tree.
constexpr char8 kBuiltInPresetBrowser[] =
    "<skin><templates>"
    "<template name=\"PopupPresetBrowser\" size=\"0,0,230,320\" attach=\"all\">"
    "<edit name=\"filter\" size=\"4,4,222,18\" style=\"led|immediate\" just=\"left\" attach=\"left|right\"/>"
    "<view name=\"tree\" size=\"0,26,230,294\" attach=\"all\"/>"
    "</template>"
    "</templates></skin>";

// Parsed once, on first use, and kept for the rest of the program. The length passed leaves out
// the terminating zero that sizeof counts.
UIWizard* builtInPresetBrowserWizard() {
    static UIWizard* wizard = [] {
        auto* made = new UIWizard;
        made->loadSkinText(kBuiltInPresetBrowser, int32(sizeof kBuiltInPresetBrowser - 1));
        return made;
    }();
    return wizard;
}

// The skin bitmaps the preset informers show.
UBitmap* presetChoiceIcon(const char8* name) {
    // Looked up at each call, so icons are found as soon as a skin exists, even if an earlier call
    // got null.
    UIWizard* wizard = UIWizard::instance();
    return wizard ? wizard->findBitmap(name) : nullptr;
}

// The window side answers the informers' icons from the skin once it is loaded.
const bool presetIconsInstalled = [] {
    // Runs during static initialisation and just hands over the function; the wizard is not
    // touched until an icon is asked for.
    PPresetInformerBase::setIconLookup(presetChoiceIcon);
    return true;
}();

// Null for a missing view or one of another type, which lets callers pass treeView unchecked.
GTreeViewBase* presetChoiceTreeView(UView* view) {
    return view && view->isTypeOf("GTreeViewBase") ? static_cast<GTreeViewBase*>(view) : nullptr;
}

} // namespace

// The popup template's sub-view source: the tree view over the informer, and the filter text
// whose controller is the informer.
class PPresetChoice::SubViews : public UValueContainer {
public:
    explicit SubViews(PPresetChoice* owner) : owner(owner) {
        filter = addStringValue(this, kFilterTag, kFilterName);
    }
    CmObject* clone() const override { return nullptr; }

    // Fills the filter with the shared text and hands its changes to the informer.
    void attach(PPresetChoiceInformer* informer) {
        // Filled before the informer becomes the controller, so on the first opening the shared
        // text does not reach it as an edit.
        filter->setString(PPresetChoiceInformer::getFilterText().text16());
        filter->setController(informer, kFilterTag, false);
    }

    UView* createView(const char8* name, UIViewElement* element) override {
        if (!name || std::strcmp(name, kTreeViewName) != 0) return nullptr;
        PPresetChoiceInformer* informer = owner->getInformer();
        if (!informer) return nullptr;
        // The fallback height of 294 equals that of the tree in the built-in template: 320 less
        // the 26 above it.
        const URect frame(element ? element->getSizeRect() : FRect(0, 0, kBrowserWidth, 294));
        auto* view = new GTreeView(frame, informer, 0, kTreeScrollStyle, kTreeBarWidth);
        // Remembered so that selectAndReveal and focusTrees can reach the viewer; forgetBrowser
        // clears it.
        owner->treeView = view;
        return view;
    }

    static constexpr int32 kFilterTag = 100;

private:
    PPresetChoice* owner;
    UStringValue* filter = nullptr;
};

PPresetChoice::PPresetChoice() : PPresetChoice(URect(FRect(0, 0, 100, 18)), 0, nullptr) {}

// Takes a reference on target and forces kNoArrows into the style. The base gets no value at
// first; bindValue supplies one at the end.
PPresetChoice::PPresetChoice(const URect& frame, uint32 style, CmObject* target)
    : UValueBox(frame, style | kNoArrows, nullptr, nullptr), target(target) {
    if (target) target->addRef();
    subViews = new SubViews(this);
    bindValue();
}

PPresetChoice::~PPresetChoice() {
    if (browser && browser->isWindowOpen()) UWindow::postClose(browser);
    forgetBrowser();
    if (informer) {
        // The informer may outlive this reference, so its way back to the field is cut before the
        // release.
        informer->setHost(nullptr);
        informer->release();
    }
    subViews->release();
    if (target) target->release();
}

// Prefers the node's parameter node when it has one and it can be had, else the node itself. Null
// when the target is no device node.
PDeviceNode* PPresetChoice::getPresetTarget() const {
    PDeviceNode* node = PDeviceNode::cast(target);
    if (node && node->hasParameterNode())
        if (PDeviceNode* editor = node->getParameterNode(false)) return editor;
    return node;
}

// Can be called again at any time: a field that already shows the right value is left alone.
// Without a preset choice the field gets a plain string value, so it still has one to show.
void PPresetChoice::bindValue() {
    PDeviceNode* node = getPresetTarget();
    PPresetChoiceValue* choice = node ? node->getPresetChoiceValue() : nullptr;
    if (choice) {
        if (getValue() == choice) return;
        setValue(choice);
        // The informer was built for the node of the previous value, so it goes too; getInformer
        // makes a new one when needed.
        if (informer) {
            informer->setHost(nullptr);
            informer->release();
            informer = nullptr;
        }
        return;
    }
    if (getValue() && getValue()->isTypeOf("UStringValue", true)) return;
    auto* text = new UStringValue;
    setValue(text);
    // Gives up the creation reference, leaving the value to the field.
    text->release();
}

PPresetChoiceInformer* PPresetChoice::getInformer() {
    if (informer) return informer;
    PDeviceNode* node = getPresetTarget();
    // A missing bank is not remembered, so a later call can still succeed once the node has one.
    if (!node || !node->getPresetBank(false)) return nullptr;
    informer = new PPresetChoiceInformer(node);
    informer->setHost(this);
    return informer;
}

IController* PPresetChoice::getSubViewSource() {
    return subViews->getController();
}

bool PPresetChoice::onMouseDown(const UPoint& where) {
    if (!getClientRect().rect.pointInside(FPoint(where.x, where.y))) return UValueBox::onMouseDown(where);
    if (PPresetChoiceValue* choice = PPresetChoiceValue::cast(getValue())) {
        // The click is swallowed: a disabled choice opens neither the menu nor the browser.
        if (!choice->plugIsEnabled()) return true;
        int32 local = -1;
        PPresetBank* holder = choice->locateCurrent(local);
        // Renaming in place: Alt-click on a field whose bank renames its presets.
        if (holder && holder->canRenamePresets()) {
            UController* controller = UController::instance();
            if (controller && (controller->getModifiers() & IMainLoop::kAlt))
                return UValueBox::onMouseDown(where);
        }
    }
    openChoice();
    return true;
}

bool PPresetChoice::openChoice() {
    PDeviceNode* node = getPresetTarget();
    PPresetBank* bank = node ? node->getPresetBank(false) : nullptr;
    if (!bank) return false;
    // The bottom left corner of the field, in screen coordinates after the next line.
    UPoint anchor(0, getClientRect().rect.getHeight());
    clientToScreen(anchor);
    if (opensBrowser(bank)) {
        openBrowser(anchor);
        return browser != nullptr;
    }
    // Binds again in case the target's choice value has changed since the last call; openMenu
    // refuses a value of another type, for which the cast gives null.
    bindValue();
    return openMenu(PPresetChoiceValue::cast(getValue()), anchor);
}

bool PPresetChoice::opensBrowser(PPresetBank* bank) {
    // A bank with exactly kMenuLimit presets and no sub-banks still gets the menu.
    return bank && (bank->countSubBanks() > 0 || bank->countPresets() > kMenuLimit);
}

bool PPresetChoice::openMenu(PPresetChoiceValue* value, const UPoint& anchor) {
    PDeviceNode* node = getPresetTarget();
    PPresetBank* bank = node ? node->getPresetBank(false) : nullptr;
    if (!bank || !value) return false;
    auto* menu = new UMenu;
    for (int32 i = 0; i < bank->countPresets(); ++i) {
        // Tags start at 1 so that 0 can mean no choice: the preset at index 4 gets tag 5, and the
        // subtraction after the popup leads back to 4.
        UMenuItem* item = menu->addItem(ConstString(bank->getPresetName(i)), i + 1, nullptr);
        if (item && bank->getFlatIndex(i) == value->getValue()) item->setChecked(true);
    }
    int32 tag = 0;
    // With no current preset the value may be -1; it is raised to 0, so tag 1, the first item,
    // becomes the default.
    const int32 current = std::max(0, value->getValue());
    const int32 chosen = menu->popup(anchor, -1, &tag, current + 1, nullptr, this);
    menu->release();
    if (chosen < 0 || tag <= 0) return false;
    // The value holds flat indexes, so the position in this bank is converted before it is stored.
    value->plugSetValueEdited(bank->getFlatIndex(tag - 1));
    return true;
}

// Opens below the anchor when at least 0.3 of the screen height is free there, and above it
// otherwise. With a height of 1000, an anchor at 200 gives 500 pixels from 200 down, and one at
// 600 gives the remaining 400. At 800 just 200 are left, so the height becomes 500 and the top 300
// less kAboveGap.
URect PPresetChoice::browserFrame(int32 screenHeight, const UPoint& anchor) {
    const int32 below = screenHeight - anchor.y;
    const int32 half = int32(screenHeight * 0.5);
    const int32 third = int32(screenHeight * 0.3);
    const int32 h = std::min(below, half);
    const int32 height = h >= third ? h : half;
    const int32 top = h < third ? anchor.y - height - kAboveGap : anchor.y;
    return URect(FRect(anchor.x, top, anchor.x + kBrowserWidth, top + height));
}

void PPresetChoice::openBrowser(const UPoint& anchor) {
    closeBrowser();
    // closeBrowser returns early when no window is held, so this clears a tree view left from an
    // opening that failed.
    forgetBrowser();
    // Fetched after closeBrowser, whose bindValue can drop the informer.
    PPresetChoiceInformer* made = getInformer();
    if (!made) return;
    subViews->attach(made);
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    // Falls back to the built-in template when no skin is loaded or the skin lacks this one.
    if (!description || !description->findTemplate(kTemplateName)) wizard = builtInPresetBrowserWizard();
    treeView = nullptr;
    UView* content = wizard ? wizard->createViewFromTemplate(kTemplateName, getSubViewSource()) : nullptr;
    if (!content) return;
    UDesktop* desktop = UDesktop::instance();
    const int32 screenHeight = desktop ? desktop->getScreenRect().rect.getHeight() : 0;
    const URect frame = browserFrame(screenHeight, anchor);
    auto* popup = new UPopupWindow(frame, kBrowserStyle, nullptr);
    popup->setController(getSubViewSource());
    // The template has its own size, so the content is fitted to the computed frame first.
    content->setSize(URect(FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight())), true);
    if (!popup->addSubView(content)) content->release();
    if (UWindow* owner = getWindow()) owner->addChildWindow(popup);
    // The creation reference goes to the window system when the popup opens; this one is the
    // field's while the browser is open.
    popup->addRef();
    browser = popup;
    if (!popup->open()) {
        // Both references go on failure: forgetBrowser drops the field's, and the release after it
        // the creation reference.
        forgetBrowser();
        popup->release();
        return;
    }
    made->prepareOpen();
}

void PPresetChoice::forgetBrowser() {
    treeView = nullptr;
    if (!browser) return;
    UWindow* was = browser;
    // Cleared before the release, so code that runs during it no longer sees the old window.
    browser = nullptr;
    was->release();
}

void PPresetChoice::selectAndReveal(GTreeEntry* entry) {
    GTreeViewBase* view = presetChoiceTreeView(treeView);
    GTreeViewerBase* viewer = view ? view->getViewer() : nullptr;
    if (!viewer || !entry) return;
    // The entry's banks open so that its row exists.
    if (GTree* tree = entry->getTree())
        for (GTreeEntry* up = entry->getParentEntry(); up; up = up->getParentEntry())
            tree->setExpanded(up, true);
    // Must follow the expansion above, since an entry in a closed bank has no row to focus.
    viewer->setFocusEntry(entry, true, true, true);
}

void PPresetChoice::focusTrees() {
    GTreeViewBase* view = presetChoiceTreeView(treeView);
    GTreeViewerBase* viewer = view ? view->getViewer() : nullptr;
    if (!viewer || !browser) return;
    UDesktop* desktop = UDesktop::instance();
    // The viewer takes the focus at once if the popup is the active window; otherwise it is set as
    // the popup's focus view.
    if (desktop && desktop->getActiveWindow() == browser)
        viewer->takeFocus();
    else
        browser->setFocusView(viewer);
}

// Does nothing without a held window. A window that is no longer open is not posted for closing
// again, but the field's reference is still dropped.
void PPresetChoice::closeBrowser() {
    if (!browser) return;
    if (browser->isWindowOpen()) UWindow::postClose(browser);
    // The informer forgets the tree's views when they go with the window; the field lets go of
    // the window now.
    forgetBrowser();
    // Picks up a choice value that changed while the browser was open, then repaints the field
    // with it.
    bindValue();
    invalidate();
}

void PPresetChoice::removed(UView* parent) {
    // The popup is a window of its own and would otherwise stay on screen after the field has left
    // its parent.
    closeBrowser();
    UValueBox::removed(parent);
}

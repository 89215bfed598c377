/*
 * Hosts the subviews that a settings object builds, and passes view events on to it. The
 * constructor hands the settings this view, the controller and the layout record; the first
 * attachment then loads the stored setup and has the subviews built, and each removal saves it.
 * Right clicks and context menu messages end in the settings' menu, with isExtended deciding which
 * of the two ways applies. Changes of a subview's size run the layout record again, which the
 * settings also use.
 */
#include "sequencer/ui/layout/ucustomview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/layout/ucustomviewsizehandle.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <vector>

CMOBJECT_REGISTER(UCustomView, UView, 0)

namespace {

constexpr uint32 kRowStyle = URowColumnLayout::kHorizontal | URowColumnLayout::kEqualSize;
constexpr uint32 kColumnStyle = URowColumnLayout::kVertical | URowColumnLayout::kEqualSize;
constexpr int32 kRightButton = 4;

// Goes depth first and lists a view before the views inside it, so a search from the front meets
// the outer one first.
void collectNestedCustomViews(const UView& root, std::vector<UCustomView*>& found) {
    for (int32 i = 0; i < root.countSubViews(); i++) {
        UView* child = root.getSubViewAt(i);
        if (!child) continue;
        if (auto* nested = dynamic_cast<UCustomView*>(child)) found.push_back(nested);
        collectNestedCustomViews(*child, found);
    }
}

} // namespace

UCustomView::UCustomView(UCustomViewSettings* settings, IController* controller, const URect& rect)
    : UView(rect, nullptr), settings(settings) {
    if (settings) {
        settings->addRef();
        layoutRecord.setStyle(settings->isVertical() ? kColumnStyle : kRowStyle);
        // The settings keep plain pointers to this view and to its layout record, which is why the
        // destructor has to detach them.
        settings->attachView(this, controller, &layoutRecord);
        setTakesRightClicks(!settings->isExtended());
    }
}

UCustomView::UCustomView(const UCustomView& other)
    : UView(other), layoutRecord(other.layoutRecord), settings(other.settings),
      setupPending(other.setupPending) {
    // The copy shares the settings but does not attach itself to them; they go on pointing to the
    // view they had.
    if (settings) settings->addRef();
}

UCustomView::~UCustomView() {
    if (settings) {
        // The settings may have been attached to another view since then, and that attachment must
        // stay.
        if (settings->getView() == this) settings->detachView();
        settings->release();
    }
}

void UCustomView::attached(UView* parent) {
    UView::attached(parent);
    if (setupPending && settings) {
        // The flag is cleared first, so the stored setup is read once. Loading comes before the
        // layout because the subviews are built from the restored order, sizes and hidden flags.
        setupPending = false;
        settings->loadSetup();
        settings->updateLayout();
    }
}

void UCustomView::removed(UView* parent) {
    // Saving comes before the base call, while the subviews are there to be measured for the sizes
    // that are stored.
    if (settings) settings->saveSetup();
    UView::removed(parent);
    if (IController* controller = settings ? settings->getDelegate() : nullptr) {
        FMessage close(kCloseStateMessage);
        controller->handleMessage(&close);
    }
}

int32 UCustomView::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kContextMenuMessage)) {
        auto* menu = dynamic_cast<UMenu*>(message->getObject(kContextMenuKey));
        // Without extended settings the menu opens from onMouseDown instead, so nothing is added
        // here.
        if (!menu || !settings || !settings->isExtended() || settings->hasNoMenu()) return 0;
        menu->addItem(settings->buildMenu());
        return kContextMenuAdded;
    }
    if (message->isMessage(UExpandView::kRackAwareMessage)) return 1;
    if (message->isMessage(UCustomViewSettings::kShowFamilyMessage))
        return settings ? settings->handleMessage(message) : 0;
    return 0;
}

bool UCustomView::onMouseDown(const UPoint& where) {
    const UController* ui = UController::instance();
    const int32 buttons = ui ? ui->getMouseEventButtons() : 0;
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    const bool altControl = (modifiers & IMainLoop::kAlt) && (modifiers & IMainLoop::kControl);
    // Anything but a plain right click on a view with non-extended settings goes the normal way,
    // as does a right click with Alt and Control held together.
    if (!settings || settings->isExtended() || buttons != kRightButton || altControl)
        return UView::onMouseDown(where);
    UPoint local(where.x, where.y);
    // A subview that takes right clicks itself gets the click first; the menu follows if the click
    // was not handled.
    if (UView* under = findSubViewAt(local, true, nullptr))
        if ((under->getFlags() & kTakesRightClicks) && UView::onMouseDown(where)) return true;
    UPoint inWindow(where.x, where.y);
    // Nested views can lie at any depth, so the point goes through window coordinates, which each
    // of them can convert to its own.
    clientToWindow(inWindow);
    std::vector<UCustomView*> nested;
    collectNestedCustomViews(*this, nested);
    for (UCustomView* view : nested) {
        UPoint there(inWindow.x, inWindow.y);
        view->windowToClient(there);
        if (FRect(0, 0, view->getClientWidth(), view->getClientHeight()).pointInside(there.toPoint())) {
            view->clientToScreen(there);
            if (view->settings) view->settings->popupMenu(there);
            // The click ends here even when the nested view has no settings, so this view's menu
            // does not open in its place.
            return true;
        }
    }
    UPoint screen(where.x, where.y);
    clientToScreen(screen);
    settings->popupMenu(screen);
    return true;
}

bool UCustomView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    UView::setSubViewSize(subView, frame, invalidate);
    // The base call has to set the new size first; the layout then arranges the neighbours around
    // it.
    layoutRecord.layout(*this);
    if (settings && (settings->getStyle() & UCustomViewSettings::kSizeWindow))
        if (UWindow* window = getWindow()) window->sizeToContent(0, 0);
    return true;
}

void UCustomView::addSizeHandle(UView* view, bool vertical) {
    if (!view) return;
    const int32 w = view->getClientWidth();
    const int32 h = view->getClientHeight();
    view->setAttach(vertical ? (kAttachTop | kAttachBottom) : (kAttachLeft | kAttachRight));
    // The pad and the handle share this value, which links hovering over the item to the handle.
    // The function gives up its own reference at the end.
    auto* hover = new UValue;
    auto* pad = new UHoverPad(URect(FRect(0, 0, w, h)), hover, 0, -1, -1, 1);
    pad->setAttach(kAttachAll);
    view->addSubView(pad);
    // The strip is 4 units thick and stops 1 unit short of the edge: in a column, an item 100 high
    // gets its handle from 95 to 99.
    const FRect handleRect = vertical ? FRect(0, h - 5, w, h - 1) : FRect(w - 5, 0, w - 1, h);
    auto* handle = new UCustomViewSizeHandle(URect(handleRect), hover);
    handle->setAttach(vertical ? (kAttachLeft | kAttachRight | kAttachBottom)
                               : (kAttachTop | kAttachRight | kAttachBottom));
    view->addSubView(handle);
    hover->release();
}

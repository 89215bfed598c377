/*
 * Keeps a single subview in step with a value: the value's number picks an entry of the template
 * list, the skin manager builds that entry's template for the controller, and the result takes the
 * place of the old subview. The work is done in exchange(), reached from notify when the value
 * changes and from attached when there is no subview yet. The style bits decide whether the view
 * takes the size of the new subview or the reverse, and whether ancestors hear of the exchange.
 */
#include "sequencer/ui/layout/uexchangeableview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ulayoutswitch.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER(UExchangeableView, UControl, 0)

namespace {

// A new list value without strings when none is given; the view's reference then is the only one.
UValue* exchangeValueOrNew(UValue* value) {
    return value ? value : new UStringListValue;
}

} // namespace

// The new value arrives with its creator's reference and the base class holds another; dropping
// the first one here leaves the view as the sole holder.
UExchangeableView::UExchangeableView() : UControl(URect(), nullptr, exchangeValueOrNew(nullptr), 0) {
    getValue()->release();
}

UExchangeableView::UExchangeableView(UTagList* templateList, const URect& frame, UValue* value, uint32 style,
                                     IController* controller, UIWizard* wizard)
    : UControl(frame, nullptr, exchangeValueOrNew(value), style), controller(controller),
      wizard(wizard ? wizard : UIWizard::instance()), templateList(templateList) {
    if (!value) getValue()->release();
    if (this->controller) this->controller->addRef();
    if (this->wizard) this->wizard->addRef();
    if (this->templateList) this->templateList->addRef();
    if (style & kAlwaysActive) UView::setEnabled(true);
    UValue* bound = getValue();
    if (templateList && bound->isTypeOf("UStringListValue")) {
        auto* list = static_cast<UStringListValue*>(bound);
        // Strings are filled in just when the counts differ: a value that already has as many
        // strings as there are templates keeps its own texts.
        if (list->countStrings() != templateList->count()) templateList->fillStringList(*list);
    }
}

UExchangeableView::UExchangeableView(const UExchangeableView& other)
    : UControl(other), controller(other.controller), wizard(other.wizard), templateList(other.templateList) {
    if (controller) controller->addRef();
    if (wizard) wizard->addRef();
    if (templateList) templateList->addRef();
}

UExchangeableView::~UExchangeableView() {
    if (templateList) templateList->release();
    if (wizard) wizard->release();
    if (controller) controller->release();
}

void UExchangeableView::notify(CmObject* sender, int32 message) {
    if (sender != getValue() || message != UValue::kChanged) {
        UControl::notify(sender, message);
        return;
    }
    // An always active view skips the base class here, so its enabled state does not follow the
    // value; the exchange takes place either way.
    if (!(getStyle() & kAlwaysActive)) UControl::notify(sender, message);
    exchange();
}

int32 UExchangeableView::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    return UControl::handleMessage(message);
}

void UExchangeableView::attached(UView* parent) {
    // A view whose value changed before the attach can have its subview already, and that one is
    // kept.
    if (countSubViews() == 0) exchange();
    UControl::attached(parent);
}

bool UExchangeableView::isEnabled() const {
    if (getStyle() & kAlwaysActive) return UView::isEnabled();
    return UControl::isEnabled();
}

void UExchangeableView::exchange() {
    // Asked before the old subviews go, because afterwards the focus view could no longer be
    // traced to this view through its ancestors.
    UView* focus = UDesktop::instance() ? UDesktop::instance()->getFocusView() : nullptr;
    const bool focusLost = focus && (focus == this || focus->hasAncestor(this));
    UView* made = nullptr;
    if (templateList && wizard) {
        const UTagListEntry* entry = templateList->getEntry(getValue()->getValue());
        if (entry && !entry->name.isEmpty())
            made =
                UIWizard::unwrapSingleChild(wizard->createViewFromTemplate(entry->name.text8(), controller));
    }
    // A missing entry, an empty name or a template that yields no view empties this view and ends
    // here: no resize, no message to ancestors and no new focus.
    if (!made) {
        removeAllSubViews();
        return;
    }
    const uint32 style = getStyle();
    if (style & kAnimated) startLayoutTransition(*this, kTransitionMs);
    removeAllSubViews();
    if (style & kResizeToChild) {
        // A successful addSubView takes over the reference on the new view; after a failure it is
        // still held here and has to be released.
        if (!addSubView(made)) {
            made->release();
            return;
        }
        sizeToContentUpwards(*this, (style & kResizeParents) != 0);
    } else {
        // Without the resize-to-child style the size goes the other way: the subview fills the
        // client area and, attached on all sides, follows later size changes.
        made->setSize(URect(FRect(0, 0, getClientWidth(), getClientHeight())), true);
        made->setAttach(kAttachAll);
        if (!addSubView(made)) {
            made->release();
            return;
        }
    }
    if ((style & kRequestParentResize) && isWindowOpen())
        if (UView* parent = getParent()) {
            if (parent->isTypeOf("UBaseView"))
                static_cast<UBaseView*>(parent)->setViewFlags(UBaseView::kAlwaysResizeToContent, true);
            parent->setSubViewSize(made, made->getFrameRect(), true);
        }
    if (style & kNotifyParentsOnResize) {
        FMessage message(kDescendantResizedMessage);
        message.setObject(kDescendantViewKey, this, 0);
        for (UView* up = getParent(); up; up = up->getParent())
            if (up->handleMessage(&message) == -1) break;
    }
    // Focus moves into the new subview just when it was inside this view before, so an exchange
    // does not pull it away from another view.
    if (focusLost) takeFirstFocus(*this);
}

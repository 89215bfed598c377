/*
 * Ties an edit context and its track list to the project manager's listeners and to a process-wide
 * list of living controllers. Both constructors join through enter() and the destructor leaves
 * again. The listener member passes reference counting on to its owner, so a reference taken
 * through that interface keeps the whole controller alive.
 */
#include "sequencer/editors/project/parrangecontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(PArrangeController, FController, 1)

namespace {

// The living arrange controllers in order of creation (no references). Never destroyed, so that
// a controller released late at exit still finds it.
std::vector<PArrangeController*>& living() {
    static auto* controllers = new std::vector<PArrangeController*>;
    return *controllers;
}

MRoot* rootOf(MEditContext* context) {
    return context ? context->getRoot() : nullptr;
}

} // namespace

PArrangeController::PArrangeController(MEditContext* context)
    : editContext(context), trackList(rootOf(context)) {
    if (editContext) editContext->addRef();
    enter();
}

// A copy shares the context but starts with a track list that has no views. It also listens on its
// own account, even if the original has stopped.
PArrangeController::PArrangeController(const PArrangeController& other)
    : FController(other), editContext(other.editContext), trackList(rootOf(other.editContext)) {
    if (editContext) editContext->addRef();
    enter();
}

void PArrangeController::enter() {
    living().push_back(this);
    if (MProject* manager = MProject::instance()) {
        manager->addListener(&listener);
        listening = true;
    }
}

PArrangeController::~PArrangeController() {
    stopListening();
    // findForRoot dereferences the entries of this list, so the controller must be off it before
    // its memory goes.
    auto& list = living();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (editContext) editContext->release();
}

MRoot* PArrangeController::getRoot() const {
    return rootOf(editContext);
}

void PArrangeController::stopListening() {
    if (!listening) return;
    listening = false;
    if (MProject* manager = MProject::instance()) manager->removeListener(&listener);
}

tresult PArrangeController::Listener::queryInterface(const TUID& iid, void** obj) {
    // The listener answers for its own interface only; other requests go to the owner, which also
    // does the counting for this one.
    if (iid == IProjectListener::iid) {
        addRef();
        *obj = static_cast<IProjectListener*>(this);
        return kResultOk;
    }
    return owner.queryInterface(iid, obj);
}

void PArrangeController::Listener::projectRemoved(IRoot* root) {
    MRoot* own = owner.getRoot();
    if (own && root == own->getRootInterface()) owner.stopListening();
}

// Looks at two levels: first the controller itself and the content of its time edit controller,
// then the same for its "project" object. The depth limit ends the walk even if "project" objects
// refer to each other in a circle.
PArrangeController* PArrangeController::findInController(FUnknown* unknown) {
    FController* controller = FController::fromInterface(unknown);
    for (int32 depth = 0; controller && depth < 2; ++depth) {
        if (controller->isTypeOf("PArrangeController", true))
            return static_cast<PArrangeController*>(controller);
        if (MTimeEditController* editor = MTimeEditController::fromUnknown(controller->getController())) {
            FController* content = editor->getContentController();
            if (content && content->isTypeOf("PArrangeController", true))
                return static_cast<PArrangeController*>(content);
        }
        controller = FController::fromInterface(controller->getObject("project"));
    }
    return nullptr;
}

PArrangeController* PArrangeController::findInWindow(UWindow* window) {
    return window ? findInController(window->getController()) : nullptr;
}

PArrangeController* PArrangeController::findForRoot(MRoot* root) {
    if (!root) {
        MProject* manager = MProject::instance();
        root = manager ? manager->getActiveProject() : nullptr;
    }
    if (!root) return nullptr;
    // The list is in creation order, so when a controller and its clone share a root, the older
    // one is found.
    for (PArrangeController* controller : living())
        if (controller->getRoot() == root) return controller;
    return nullptr;
}

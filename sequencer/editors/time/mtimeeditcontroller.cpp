/*
 * Stands between a project window and the controller of its content. Window messages arrive in
 * handleMessage, which keeps the open state and passes them on to the content controller before
 * the base class. The project itself is reached through the edit context: getRoot asks the
 * context, and getDocument and appendTitle build on getRoot, so without a context they find
 * nothing. Context and content are reference-counted and held until they are replaced or the
 * controller dies.
 */
#include "sequencer/editors/time/mtimeeditcontroller.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/window/core/windowmessages.h"

CMOBJECT_REGISTER_ABSTRACT(MTimeEditController, FController, 1)

namespace {

// The application finds the project of a window through its controller.
MRoot* editorProject(FUnknown* controller) {
    MTimeEditController* editor = MTimeEditController::fromUnknown(controller);
    return editor ? editor->getRoot() : nullptr;
}

struct ProjectHookInstaller {
    ProjectHookInstaller() { PSequencerApplication::setEditorProjectHook(&editorProject); }
} installProjectHook;

} // namespace

MTimeEditController::MTimeEditController(MEditContext* context) : editContext(context) {
    if (editContext) editContext->addRef();
}

// The copy shares context and content, hence a reference of its own to both. The state is not
// copied, so a copy starts as kClosed.
MTimeEditController::MTimeEditController(const MTimeEditController& other)
    : FController(other), editContext(other.editContext), content(other.content), timeScale(other.timeScale),
      options(other.options) {
    if (editContext) editContext->addRef();
    if (content) content->addRef();
}

MTimeEditController::~MTimeEditController() {
    if (content) content->release();
    if (editContext) editContext->release();
}

MRoot* MTimeEditController::getRoot() const {
    return editContext ? editContext->getRoot() : nullptr;
}

PArrangement* MTimeEditController::getDocument() const {
    MRoot* root = getRoot();
    PSequencerApplication* application = PSequencerApplication::instance();
    return root && application ? application->findDocumentOfRoot(root) : nullptr;
}

void MTimeEditController::setOption(int32 bits, bool on) {
    if (on)
        options |= bits;
    else
        options &= ~bits;
}

void MTimeEditController::setContentController(FController* controller) {
    if (controller == content) return;
    // The new controller is referenced before the old one is released, because the old one may
    // hold the last other reference to it.
    if (controller) controller->addRef();
    if (content) content->release();
    content = controller;
}

void MTimeEditController::appendTitle(String& title) const {
    MRoot* root = getRoot();
    if (!root) return;
    String name;
    // The qualified call runs GDocument's version even if the document's class overrides getTitle.
    // An empty title falls back to the root's name, and if that is empty too, title stays as it
    // was, without a dangling dash.
    if (PArrangement* document = getDocument()) name.assign(document->GDocument::getTitle());
    if (name.isEmpty()) name.assign(root->getName());
    if (name.isEmpty()) return;
    title.append(u" - ");
    title.append(name);
}

int32 MTimeEditController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(WindowMessage::kBeforeOpen)) {
        state = kOpen;
        if (content) content->handleMessage(message);
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        state = kClosing;
        if (content) content->handleMessage(message);
        return 1;
    }
    if (message->isMessage(WindowMessage::kCloseRequest)) {
        // Only -1 from the content stops the close; other answers, 0 included, let it go on.
        if (content && content->handleMessage(message) == -1) return -1;
        return 1;
    }
    if (content) {
        const int32 answer = content->handleMessage(message);
        // A non-zero answer ends the search; 0 passes the message on to the base class.
        if (answer != 0) return answer;
    }
    return FController::handleMessage(message);
}

FUnknown* MTimeEditController::getObject(const char8* name) {
    if (name && content && FObject::classNameIs(name, "content")) return content->getController();
    return FController::getObject(name);
}

UView* MTimeEditController::createView(const char8* name, UIViewElement* element) {
    if (name && FObject::classNameIs(name, "TrackView")) {
        URect frame;
        if (element) frame.rect = element->getSizeRect();
        auto* view = new PTrackView(frame, this);
        if (element) view->setAttach(element->getAttach());
        return view;
    }
    return FController::createView(name, element);
}

MTimeEditController* MTimeEditController::fromUnknown(FUnknown* unknown) {
    FController* controller = FController::fromInterface(unknown);
    // The cast relies on the type test before it: other controllers give null, which editorProject
    // turns into no project.
    return controller && controller->isTypeOf("MTimeEditController", true)
               ? static_cast<MTimeEditController*>(controller)
               : nullptr;
}

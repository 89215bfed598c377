/*
 * Turns the start-up view's buttons and recent list into application actions. Button edits arrive
 * in notify, the list's own action in handleMessage, and both can end in performSelected, which
 * reads the selected row. The list pointer links these paths: createView sets it, and it stays set
 * until the definition reports that its view let it go. Actions that make or open a document check
 * for the application before telling the main controller, so the start-up view is not hidden for
 * nothing.
 */
#include "sequencer/app/live/rlstartupcontroller.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/live/ppathlistdef.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>

RLStartupController::RLStartupController(FController* main) : main(main), values(new UValueContainer) {
    values->addBoolValue(this, kLoadSelected, "loadSelected");
    values->addBoolValue(this, kOpenOther, "openOther");
    values->addBoolValue(this, kNewProject, "newProject");
    values->addBoolValue(this, kSettings, "settings");
    values->addBoolValue(this, kQuitProgram, "quitProgram");
}

RLStartupController::RLStartupController(const RLStartupController& other)
    : FController(other), main(other.main), values(static_cast<UValueContainer*>(other.values->clone())) {
    // The cloned values still name the other controller, so each is pointed at this one under its
    // old tag; otherwise a click in the copy's view would not act here. The list pointer is not
    // copied, so the copy can create its own view.
    for (int32 i = 0; i < values->countValues(); ++i)
        if (UValue* value = values->getValueAt(i)) value->setController(this, value->getTag(), false);
}

RLStartupController::~RLStartupController() {
    // The view holds the definition and may outlive this controller, so the back pointer is
    // cleared. The owner test leaves a definition alone that has passed to another owner.
    if (list && list->getOwner() == this) list->setOwner(nullptr);
    values->release();
}

UValue* RLStartupController::findValue(const char8* name) {
    return values->findValue(name);
}

int32 RLStartupController::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Answers 0 although the list was refreshed, so the idle message does not count as used up
    // here.
    if (message->isMessage(UController::kIdleMessage)) {
        if (list) list->refresh();
        return 0;
    }
    if (message->isMessage(PPathListDef::kPerformMessage)) {
        performSelected();
        return 1;
    }
    return 0;
}

void RLStartupController::notify(CmObject* sender, int32 message) {
    // All messages from the list end here. Once the pointer is cleared, createView can build a new
    // list.
    if (sender && list && sender == static_cast<CmObject*>(list)) {
        if (message == PPathListDef::kUnboundMessage) list = nullptr;
        return;
    }
    auto* value = dynamic_cast<UValue*>(sender);
    // Tags are small numbers other controllers may use too, so membership is checked: a foreign
    // value with tag 0 would otherwise load the selected row. Values returning to 0 are ignored.
    if (!value || message != UValue::kChanged || values->indexOfValue(value) < 0 || value->getValue() == 0)
        return;
    switch (value->getTag()) {
    case kLoadSelected:
        performSelected();
        break;
    case kOpenOther:
        openOther();
        break;
    case kNewProject:
        newProject();
        break;
    case kSettings:
        openSettings();
        break;
    case kQuitProgram:
        quitProgram();
        break;
    default:
        break;
    }
}

UView* RLStartupController::createView(const char8* name, UIViewElement* element) {
    if (!name || std::strcmp(name, "recentList") != 0 || !element) return nullptr;
    GApplication* application = GApplication::instance();
    // One list at a time: while a view still holds the definition, another request gets null.
    if (!application || list) return nullptr;
    list = new PPathListDef(application, this);
    FRect size = element->getSizeRect();
    // With a skin width of 200, content of 250 gives 250 and content of 350 gives 290, the limit.
    // A skin width of 320 stays 320 even for content of 400.
    const int32 wanted = list->contentWidth();
    // Widened to its content up to the list's largest width, never narrowed below the skin's own.
    if (size.getWidth() < wanted)
        size.right = size.left + std::max(size.getWidth(), std::min(wanted, kMaxListWidth));
    // The view takes over the definition's reference; the controller keeps a plain pointer
    // until the definition reports that its view let it go.
    auto* view = new UMatrixView(URect(size), kListStyle, list, nullptr, kListScrollBarWidth);
    view->setAttach(UView::kAttachAll);
    return view;
}

// ---- Actions ----

void RLStartupController::tellMain() {
    // Without a main controller only the message is skipped; the caller still makes or opens the
    // document.
    if (!main) return;
    FMessage* message = new FMessage(kStartupPerformMessage);
    main->handleMessage(message);
    message->release();
}

void RLStartupController::newProject() {
    GApplication* application = GApplication::instance();
    if (!application) return;
    tellMain();
    application->newDocument();
}

void RLStartupController::openOther() {
    GApplication* application = GApplication::instance();
    if (!application) return;
    tellMain();
    // The null path means no file has been named yet, unlike in openPath.
    application->openDocument(static_cast<const FNPath*>(nullptr), 0);
}

void RLStartupController::openPath(const FNPath& path) {
    GApplication* application = GApplication::instance();
    if (!application) return;
    // The check may take the path out of the recent list: work on a copy.
    FNPath copy(path);
    // On refusal the main controller has not been told yet, so the start-up view stays up.
    if (!application->checkRecentDocument(&copy)) return;
    tellMain();
    application->openDocument(&copy, 0);
}

void RLStartupController::performSelected() {
    UMatrixView* view = list ? list->getMatrixView() : nullptr;
    const int32 row = view ? view->getFirstSelectedRow() : -1;
    FPath* entry = list ? list->getEntry(row) : nullptr;
    // Covers a missing list and a row without an entry, such as when nothing is selected.
    if (!entry) return;
    if (auto* special = dynamic_cast<SpecialPath*>(entry)) {
        if (special->getKey() == ConstString(PPathListDef::kNewProjectKey)) newProject();
        // Returns for every special entry, also one with another key, so none is treated as a
        // file.
        return;
    }
    if (FNPath* path = castToFNPath(entry)) {
        // Holds the path for the whole call, because the check in openPath may make the recent
        // list drop its entry.
        path->addRef();
        openPath(*path);
        path->release();
    }
}

void RLStartupController::openSettings() {
    if (!GApplication::instance()) return;
    // Goes through the command, and the main controller is not told, since no document is about to
    // open.
    auto* command = new GCommand(GCommand::kProjectCategory, PLiveCommandTable::kSettings);
    command->perform(0);
    command->release();
}

void RLStartupController::quitProgram() {
    if (UController* ui = UController::instance()) ui->postQuit();
}

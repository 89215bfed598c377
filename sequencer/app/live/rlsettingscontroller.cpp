/*
 * Decides once, in the constructor, which pages the settings dialog holds, from the document given
 * and from whether the audio device records; the set of children is then fixed until destruction.
 * Edits come back through notify: "ok" and "cancel" close the window, and "ok" then sends the
 * apply message through the children. While a project page exists, the port handler's
 * notifications keep the "adjustTrackCount" button's enable state current. The registered factory
 * chooses the document and creates the controller.
 */
#include "sequencer/app/live/rlsettingscontroller.h"

#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/audio/device/pluxaudiosetupcontroller.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstring>

CMOBJECT_REGISTER(RLSettingsController, FController, 1)

namespace {

// One maker for the whole process. Children are made in the constructor, so installing another
// maker affects only controllers constructed afterwards.
RLSettingsController::ChildMaker childMaker = &makeLiveSettingsChild;

constexpr int32 kMaxInstances = 0x7FFFFFFF;

// The document of the active project, when it is a project document.
PArrangement* activeDocument() {
    // A missing manager, no active project or a document of another type all give null, which the
    // constructor takes as "no project".
    MProject* projects = MProject::instance();
    MRoot* root = projects ? projects->getActiveProject() : nullptr;
    return root ? dynamic_cast<PArrangement*>(root->getOwnerDocument()) : nullptr;
}

FUnknown* createSettingsController(FObject* target, FComponentDescription*) {
    PArrangement* document = nullptr;
    // The main controller is tested first, so it takes the active project even if it would also
    // pass the cast below. A null target, or an editor without a root, leaves the document null; a
    // controller is still made, without the project page.
    if (target && target->isTypeOf("RLMainController")) {
        // Made for the main controller: the dialog edits the active project.
        document = activeDocument();
    } else if (auto* editor = dynamic_cast<FController*>(target)) {
        // Made for a project's editor: the dialog edits the project that editor shows.
        IEditorHooks* hooks = EditorHooks::get();
        MRoot* root = hooks ? hooks->getEditorRoot(editor) : nullptr;
        if (root) document = dynamic_cast<PArrangement*>(root->getOwnerDocument());
    }
    return static_cast<FObject*>(new RLSettingsController(document));
}

// The timecode reader's port choice comes with the MIDI ports: until then nothing is made.
FUnknown* createMtcSettings(FObject*, FComponentDescription*) {
    return nullptr;
}

bool registerSettingsController() {
    return RLSettingsController::registerComponents();
}
const OneTimeProcedure setupProcedure(true, &registerSettingsController, "PRLiveSetup", 50);

} // namespace

void RLSettingsController::setChildMaker(ChildMaker maker) {
    childMaker = maker ? maker : &makeLiveSettingsChild;
}

bool RLSettingsController::registerComponents() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    // A component already found under the name is kept, so calling this again does not register it
    // twice.
    if (!registry.findComponent(kComponentCategory, String(kSettingsComponent)))
        registry.registerCompiledIn(kComponentCategory, kSettingsComponent, kMaxInstances,
                                    &createSettingsController);
    if (!registry.findComponent(kComponentCategory, String(kMtcSettingsComponent)))
        registry.registerCompiledIn(kComponentCategory, kMtcSettingsComponent, kMaxInstances,
                                    &createMtcSettings);
    return true;
}

RLSettingsController::RLSettingsController(PArrangement* document)
    : document(document), values(new UValueContainer) {
    // Recording is sampled only here. A dialog opened during a take stays without these pages
    // after the take ends; one opened before a take keeps them, which is why apply tests again.
    if (!RLAudioPortHandler::isRecording()) {
        if (document) {
            document->syncSetup();
            if (childMaker)
                addChild(PArrangeSetupController::kChildName,
                         childMaker(PArrangeSetupController::kChildName, document));
            // Must be set before updateAdjustState, which returns at once while this pointer is
            // null.
            adjustTrackCount = values->addBoolValue(this, kTagAdjustTrackCount, kAdjustTrackCountValue);
            projectPart = true;
            updateAdjustState();
            if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(true)) {
                handler->addDependent(this);
                // Remembers that addDependent ran, so the destructor undoes it only in that case.
                dependsOnHandler = true;
            }
        }
        addChild("audioSystem", new PAudioSystemController);
        if (childMaker)
            addChild(RLPortSettingsController::kChildName,
                     childMaker(RLPortSettingsController::kChildName, document));
    }
    // Outside the recording test, so the dialog can be closed during a take as well.
    values->addBoolValue(this, kTagOk, "ok");
    values->addBoolValue(this, kTagCancel, "cancel");
    // "mtcReaderPorts" comes with the MIDI ports: without a port controller there is none.
}

RLSettingsController::~RLSettingsController() {
    // The dependency goes first: a notification arriving after the values are released would reach
    // adjustTrackCount, which points into them.
    if (dependsOnHandler)
        if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(false)) handler->removeDependent(this);
    values->release();
    for (auto& child : children) child.second->release();
}

void RLSettingsController::addChild(const char8* name, FController* child) {
    // Takes over the caller's reference and drops null, so the loops over children need no null
    // test. Indexes therefore shift: without a project page, "audioSystem" is child 0. The name is
    // stored as a bare pointer, so pass a literal or constant.
    if (child) children.emplace_back(name, child);
}

const char8* RLSettingsController::getChildName(int32 index) const {
    return index >= 0 && index < countChildren() ? children[size_t(index)].first : nullptr;
}

FController* RLSettingsController::getChild(int32 index) const {
    return index >= 0 && index < countChildren() ? children[size_t(index)].second : nullptr;
}

UValue* RLSettingsController::findValue(const char8* name) {
    return values->findValue(name);
}

bool RLSettingsController::checkCondition(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, "isRecording") == 0) return RLAudioPortHandler::isRecording();
    // Tells whether the page was built, not whether a project is open: with a project open during
    // a take this is false. Both names are settled here, so a child cannot override them.
    if (std::strcmp(name, kHasProjectCondition) == 0) return projectPart;
    for (auto& child : children)
        if (child.second->checkCondition(name)) return true;
    return false;
}

FUnknown* RLSettingsController::getObject(const char8* name) {
    // The first child of that name answers with its getController() result rather than the child
    // itself. A null name skips the search and goes to the base class.
    if (name)
        for (auto& child : children)
            if (std::strcmp(child.first, name) == 0) return child.second->getController();
    return FController::getObject(name);
}

int32 RLSettingsController::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Answers 1 even during a take, when apply does nothing, so the message counts as handled
    // either way.
    if (message->isMessage(kApplyMessage)) {
        apply();
        return 1;
    }
    for (auto& child : children)
        if (const int32 result = child.second->handleMessage(message); result != 0) return result;
    return FController::handleMessage(message);
}

void RLSettingsController::apply() {
    if (RLAudioPortHandler::isRecording()) return;
    // Results are ignored, unlike in handleMessage, so a child that handles the message does not
    // keep it from the next. Each child gets a fresh message on the stack and must not hold on to
    // it after returning.
    for (auto& child : children) {
        FMessage message(kApplyMessage);
        child.second->handleMessage(&message);
    }
}

void RLSettingsController::updateAdjustState() {
    if (!adjustTrackCount) return;
    RLAudioPortHandler* handler = RLAudioPortHandler::instance(true);
    MRoot* root = document ? document->getRoot() : nullptr;
    // Disabled as well when the handler or the document's root is missing, since there is then
    // nothing to compare.
    adjustTrackCount->plugSetEnabled(handler && root && !handler->tracksMatchBusses(root));
}

void RLSettingsController::closeWindow() {
    UDesktop* desktop = UDesktop::instance();
    // Without a window for this controller nothing is closed, and "ok" still applies.
    if (UWindow* window = desktop ? desktop->findWindowByController(getController()) : nullptr)
        window->close();
}

void RLSettingsController::notify(CmObject* sender, int32 message) {
    // Any message from the handler leads here, whatever its number. Testing sender first keeps a
    // null sender from matching an absent handler.
    if (sender && sender == RLAudioPortHandler::instance(false)) {
        updateAdjustState();
        return;
    }
    if (!sender || message != UValue::kChanged || !sender->isTypeOf("UValue")) {
        FController::notify(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    // Only the change to a nonzero value acts: setting "ok" to 1 runs the case below, setting it
    // back to 0 ends here.
    if (value->getValue() == 0) return;
    const int32 tag = value->getTag();
    switch (tag) {
    case kTagCancel:
    case kTagOk: {
        // The window's view may hold the last reference: closing the window would end this
        // controller (and the value being changed) before the apply when the change comes from
        // outside the window's own event dispatch.
        addRef();
        closeWindow();
        if (tag == kTagOk) apply();
        // May drop the last reference and destroy this controller, so no member may be touched
        // from here to the return.
        release();
        break;
    }
    case kTagAdjustTrackCount:
        if (MProject* projects = MProject::instance())
            if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(true))
                handler->adjustTrackCount(projects->getActiveProject());
        // Reads the state again at once, so the button does not depend on a notification from the
        // handler.
        updateAdjustState();
        break;
    default:
        break;
    }
}

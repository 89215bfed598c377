#include "sequencer/ui/tools/window/geditunitcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(GEditUnitController, FController, 0)

GEditUnitController::GEditUnitController() = default;

GEditUnitController::~GEditUnitController() {
    if (frame) {
        frame->removeDependent(this);
        if (frame->isTypeOf("GEditFrame")) static_cast<GEditFrame*>(frame)->forgetUnit();
    }
    for (GViewer* viewer : viewers) {
        viewer->setEditUnit(nullptr);
        viewer->release();
    }
    viewers.clear();
    if (currentTool) currentTool->release();
    for (GTool* tool : tools) tool->release();
    tools.clear();
    if (editUnit) editUnit->release();
}

void GEditUnitController::notify(CmObject* sender, int32 message) {
    if (sender && sender == frame) {
        if (message == UpdateHandler::kDestroyed) {
            // The update handler keeps what a dependent does not take back itself.
            frame->removeDependent(this);
            frame = nullptr;
        }
        return;
    }
    // A viewer may leave the unit while it hears the change.
    const std::vector<GViewer*> told = viewers;
    for (GViewer* viewer : told) viewer->notify(sender, message);
}

bool GEditUnitController::storeAttributes(FAttributes&) {
    return true;
}

bool GEditUnitController::restoreAttributes(FAttributes&) {
    return true;
}

int32 GEditUnitController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kContextMenuMessage) || message->isMessage(UDesktop::kWheelMessage)) return 0;
    if (message->isMessage(IMainLoop::kIdleMessage)) return 1;
    return routeToEach(message, getActiveViewer(), viewers);
}

UView* GEditUnitController::createView(const URect&) {
    return nullptr;
}

bool GEditUnitController::getMinimumSize(int32&, int32&) {
    return false;
}

UView* GEditUnitController::getToolbar() {
    return nullptr;
}

bool GEditUnitController::getTitle(String&) {
    return false;
}

bool GEditUnitController::getWindowTitle(String&) {
    return false;
}

bool GEditUnitController::getWindowKey(String& out, int32& index) {
    out = String(getClassName());
    index = 0;
    return true;
}

void GEditUnitController::setActive(bool) {
    if (!editController) return;
    UWindow* window = editController->getWindow();
    String title;
    if (window && getTitle(title)) window->setName(title.text16());
}

bool GEditUnitController::activate() {
    return editController ? editController->setActiveUnit(this) : false;
}

bool GEditUnitController::isActive() const {
    return editController && editController->getActiveUnit() == this;
}

void GEditUnitController::windowActivated(bool) {}

void GEditUnitController::setActiveViewer(GViewer* viewer) {
    const auto it = std::find(viewers.begin(), viewers.end(), viewer);
    if (it == viewers.end() || it == viewers.begin()) return;
    viewers.erase(it);
    viewers.insert(viewers.begin(), viewer);
}

bool GEditUnitController::canClose() {
    return true;
}

void GEditUnitController::handOutTool(GViewer& viewer) {
    if (!(viewer.getViewerFlags() & GViewer::kTakesUnitTool)) return;
    if (!currentTool) {
        viewer.setTool(nullptr);
        return;
    }
    auto* copy = static_cast<GTool*>(currentTool->clone());
    viewer.setTool(copy);
    if (copy) copy->release();
}

bool GEditUnitController::setTool(GTool* tool) {
    if (tool) tool->addRef();
    if (currentTool) currentTool->release();
    currentTool = tool;
    const std::vector<GViewer*> given = viewers;
    for (GViewer* viewer : given) handOutTool(*viewer);
    return true;
}

bool GEditUnitController::addViewer(GViewer* viewer) {
    if (!viewer) return false;
    if (std::find(viewers.begin(), viewers.end(), viewer) != viewers.end()) return true;
    viewer->addRef();
    viewers.push_back(viewer);
    viewer->setEditUnit(this);
    if (currentTool) handOutTool(*viewer);
    return true;
}

void GEditUnitController::removeViewer(GViewer* viewer) {
    const auto it = std::find(viewers.begin(), viewers.end(), viewer);
    if (it == viewers.end()) return;
    viewers.erase(it);
    viewer->setEditUnit(nullptr);
    viewer->release();
}

GViewer* GEditUnitController::getViewerAt(int32 index) const {
    return index >= 0 && index < countViewers() ? viewers[size_t(index)] : nullptr;
}

GViewer* GEditUnitController::getActiveViewer() const {
    for (GViewer* viewer : viewers)
        if (viewer->isFocusable() && viewer->isEnabled()) return viewer;
    return nullptr;
}

bool GEditUnitController::invalidateViewers() {
    for (GViewer* viewer : viewers) viewer->invalidate();
    return true;
}

namespace {

// Tells each viewer of the unit but from the point, mapped from from's coordinates to its own
// (through the window's); a viewer may leave the unit while it is told.
template <typename Tell>
void tellOtherViewers(const std::vector<GViewer*>& viewers, GViewer& from, const UPoint& point, Tell tell) {
    UPoint inWindow(point);
    from.clientToWindow(inWindow);
    const std::vector<GViewer*> others = viewers;
    for (GViewer* other : others) {
        if (other == &from) continue;
        UPoint there(inWindow);
        other->windowToClient(there);
        tell(*other, there);
    }
}

} // namespace

void GEditUnitController::crossHairShown(const UPoint& point, CmObject* source, GViewer* viewer) {
    if (!viewer) return;
    tellOtherViewers(viewers, *viewer, point, [source](GViewer& other, const UPoint& there) {
        other.showCrossHair(there, source, true, true, false);
    });
}

void GEditUnitController::crossHairMoved(const UPoint& point, CmObject* source, GViewer* viewer) {
    if (!viewer) return;
    tellOtherViewers(viewers, *viewer, point, [source](GViewer& other, const UPoint& there) {
        other.moveCrossHair(there, source, true);
    });
}

void GEditUnitController::crossHairHidden(GViewer* viewer) {
    const std::vector<GViewer*> others = viewers;
    for (GViewer* other : others)
        if (other != viewer) other->hideCrossHair(true);
}

void GEditUnitController::manipulationStarted(GManipulator*) {}

UWindow* GEditUnitController::getWindow() const {
    if (frame)
        if (UWindow* window = frame->getWindow()) return window;
    if (GViewer* viewer = getActiveViewer()) return viewer->getWindow();
    return nullptr;
}

void GEditUnitController::setFrame(UView* view) {
    if (view == frame) return;
    if (frame) frame->removeDependent(this);
    frame = view;
    if (frame) frame->addDependent(this);
}

void GEditUnitController::addTool(GTool* tool) {
    if (!tool) return;
    tools.push_back(tool);
    if (editController) editController->unitToolsChanged();
}

GTool* GEditUnitController::getToolAt(int32 index) const {
    return index >= 0 && index < countTools() ? tools[size_t(index)] : nullptr;
}

void GEditUnitController::setEditUnit(CmObject* object) {
    if (object) object->addRef();
    if (editUnit) editUnit->release();
    editUnit = object;
}

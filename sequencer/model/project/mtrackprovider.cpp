#include "sequencer/model/project/mtrackprovider.h"

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

PTrackProvider::PTrackProvider(MTrackEvent* track) : track(track) {}

PTrackProvider::~PTrackProvider() {
    if (controller) controller->release();
}

CmObject* PTrackProvider::clone() const {
    auto* copy = new PTrackProvider(track);
    copy->controller = controller;
    if (controller) controller->addRef();
    return copy;
}

tresult PTrackProvider::queryInterface(const TUID& iid, void** obj) {
    if (iid == ITrackProvider::iid) {
        addRef();
        *obj = static_cast<ITrackProvider*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FUnknown* PTrackProvider::getTrackEventInterface() {
    // The track's own answer: its selection setter goes through the project window's track list.
    void* found = nullptr;
    if (!track || track->queryInterface(IEventObject::iid, &found) != kResultOk || !found) return nullptr;
    auto* object = static_cast<IEventObject*>(found);
    object->release(); // borrowed: the interface lives inside the track
    return object;
}

FUnknown* PTrackProvider::getEditContextInterface() {
    if (!track) return nullptr;
    MRoot* root = track->getRoot();
    if (!root) return nullptr;
    // The root makes the context with a reference, which goes to the caller.
    MContext* context = root->getRootInterface()->getContext(getTrackEventInterface());
    return context ? static_cast<FUnknown*>(static_cast<CmObject*>(context)) : nullptr;
}

FUnknown* PTrackProvider::getEventControllerInterface() {
    if (!controller && track) controller = track->getEventController();
    return controller ? static_cast<FUnknown*>(controller) : nullptr;
}

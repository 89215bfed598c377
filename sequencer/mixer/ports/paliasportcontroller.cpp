/*
 * Sorts the alias ports of a container into rows and keeps those rows current through messages.
 * Each idle message removes rows that have nothing left to map and clears choices the registry no
 * longer contains; "modal apply" moves the connections. Both paths run the same check of the
 * choices, because a row holds only a plain pointer to its chosen port.
 */
#include "sequencer/mixer/ports/paliasportcontroller.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pportmapping.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <vector>

PAliasPortController::PAliasPortController(const CmContainer& ports) {
    rows.setOwnership(CmContainer::kOwning);
    // Each alias port goes after every entry it is not less than: equal ones keep their order.
    std::vector<PAliasPort*> ordered;
    CmIterator* walk = ports.newIterator();
    while (walk && !walk->isDone()) {
        CmObject* object = walk->next();
        if (!object || !object->isTypeOf("PAliasPort")) continue;
        auto* alias = static_cast<PAliasPort*>(static_cast<PPort*>(object));
        // The search runs from the end: with entries 1 and 3 and a new 2, at falls from 2 to 1 and
        // stops there, since 2 is not less than 1.
        size_t at = ordered.size();
        while (at > 0 && PPortRegistry::comparePorts(alias, ordered[at - 1]) < 0) at--;
        ordered.insert(ordered.begin() + long(at), alias);
    }
    delete walk;
    for (PAliasPort* alias : ordered) rows.add(new PPortMapping(alias));
    listenToIdle();
}

PAliasPortController::PAliasPortController(const PAliasPortController& other) : FController(other) {
    rows.setOwnership(CmContainer::kOwning);
    // Both arrays own their rows, so the copy needs clones; shared pointers would have two owners.
    for (int32 i = 0; i < other.rows.count(); i++) rows.add(other.rows.at(i)->clone());
    listenToIdle();
}

PAliasPortController::~PAliasPortController() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
}

void PAliasPortController::listenToIdle() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->addIdleListener(this);
}

PPortMapping* PAliasPortController::getRow(int32 index) const {
    return index >= 0 && index < rows.count() ? static_cast<PPortMapping*>(rows.at(index)) : nullptr;
}

int32 PAliasPortController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage("modal apply")) {
        apply();
        return 1;
    }
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        // Rows whose alias port was replaced meanwhile have nothing left to map.
        for (int32 i = rows.count() - 1; i >= 0; i--) {
            // The walk runs backwards because a removal shifts only the entries behind i, which
            // have been checked already.
            PAliasPort* alias = getRow(i)->getAliasPort();
            if (!alias || alias->countConnections() == 0) rows.removeAtIndex(i);
        }
        forgetUnregisteredChoices();
        return 1;
    }
    return FController::handleMessage(message);
}

// A chosen port is not retained: once its device let it go it must not be followed.
void PAliasPortController::forgetUnregisteredChoices() {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    for (int32 i = 0; i < rows.count(); i++) {
        PPortMapping* row = getRow(i);
        // Without a registry no choice can be confirmed, so every one is cleared.
        if (row->getChosenPort() && !(registry && registry->containsPort(row->getChosenPort())))
            row->setChosenPort(nullptr);
    }
}

void PAliasPortController::apply() {
    // A port may have been unregistered since the last idle message, so the choices are checked
    // again before one is followed.
    forgetUnregisteredChoices();
    for (int32 i = 0; i < rows.count(); i++) {
        PPortMapping* row = getRow(i);
        PAliasPort* alias = row->getAliasPort();
        PPort* chosen = row->getChosenPort();
        if (!alias || !chosen) continue;
        chosen->takeOverConnections(alias);
        if (!row->isMapAlways()) continue;
        String aliasID;
        String chosenID;
        PPortRegistry* registry = PPortRegistry::instance();
        // When either port has no ID, no mapping is added, but the connections have moved all the
        // same.
        if (registry && alias->getPortID(aliasID) && chosen->getPortID(chosenID))
            registry->addIDMapping(aliasID, chosenID);
    }
}

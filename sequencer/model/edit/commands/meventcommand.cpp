/*
 * Appends the changed node and event to the caller's lists, skipping whichever list is passed as
 * null.
 */
#include "sequencer/model/edit/commands/meventcommand.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

void MEventCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

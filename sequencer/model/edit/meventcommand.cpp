/*
 * Reports the node and the event a command works on, filling just the containers the caller
 * passes.
 */
#include "sequencer/model/edit/meventcommand.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/edit/mevent.h"

void MEventCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

/*
 * Swaps a held value with the one in the target's additional list. The base checks target and
 * name, passes the list to the typed swapValue, then marks and notifies the medium. As running the
 * step twice turns it round, undo needs no state of its own: with 5 held and 3 stored, the first
 * run leaves 5 in the list and 3 in the command, and the second puts both back. An entry the first
 * run created stays after undo, holding the empty value.
 */
#include "sequencer/model/media/pmediaattribcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/media/pmediadescriptor.h"

CMOBJECT_REGISTER_ABSTRACT(PMediaAttribCommandBase, MCommand, 0)
CMOBJECT_REGISTER(PMediaFloatAttribCommand, PMediaAttribCommandBase, 0)
CMOBJECT_REGISTER(PMediaLongAttribCommand, PMediaAttribCommandBase, 0)
CMOBJECT_REGISTER(PMediaStringAttribCommand, PMediaAttribCommandBase, 0)

PMediaAttribCommandBase::PMediaAttribCommandBase(PMediaDescriptor* target, const char8* name)
    : target(target), name(name ? name : "") {
    if (target) target->addRef();
}

PMediaAttribCommandBase::PMediaAttribCommandBase(const PMediaAttribCommandBase& other)
    : MCommand(other), target(other.target), name(other.name) {
    // The copy counts a reference of its own, since each command's destructor releases the target
    // once.
    if (target) target->addRef();
}

PMediaAttribCommandBase::~PMediaAttribCommandBase() {
    if (target) target->release();
}

void PMediaAttribCommandBase::getObjects(CmContainer* nodes, CmContainer*) {
    if (nodes && target) nodes->add(target);
}

bool PMediaAttribCommandBase::swapWithTarget() {
    if (!target || name.empty()) return false;
    swapValue(target->getAdditional());
    target->setDirty(MDataNode::UpdateEvents);
    target->notifyChanged(1);
    return true;
}

void PMediaFloatAttribCommand::swapValue(FAttributes& list) {
    double stored = 0.0;
    list.getFloat(getAttributeName(), stored);
    list.setFloat(getAttributeName(), value);
    value = stored;
}

void PMediaLongAttribCommand::swapValue(FAttributes& list) {
    int64 stored = 0;
    list.getInt(getAttributeName(), stored);
    list.setInt(getAttributeName(), value);
    value = stored;
}

void PMediaStringAttribCommand::swapValue(FAttributes& list) {
    String stored;
    list.getString(getAttributeName(), stored);
    list.setString(getAttributeName(), value);
    value = stored;
}

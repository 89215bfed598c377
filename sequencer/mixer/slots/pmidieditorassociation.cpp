/*
 * Keeps editor link records in a process-wide list and, for a linked record, watches the node as
 * its dependent. Linking drops the previous watch first, and the node's end and the record's own
 * end both go through the same unlink step. A record destroyed while linked then tells the
 * device's MIDI inputs, and by that time it is out of the list and holds no node.
 */
#include "sequencer/mixer/slots/pmidieditorassociation.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/ports/pport.h"

CMOBJECT_REGISTER(PMidiEditorAssociation, CmObject, 0)

namespace {

// The records made by the creator; made on first use and kept for the program's life (records
// may still go while static data is released).
CmLinkedList& associationRecords() {
    static CmLinkedList* records = new CmLinkedList;
    return *records;
}

} // namespace

PMidiEditorAssociation::PMidiEditorAssociation() {
    associationRecords().add(this);
    listed = true;
}

// `listed` and `watching` keep their default false, so the copy's destructor leaves the list and
// the node alone and sends no message.
PMidiEditorAssociation::PMidiEditorAssociation(const PMidiEditorAssociation& other)
    : CmObject(other), node(other.node), nodePath(other.nodePath), editorReference(other.editorReference) {}

PMidiEditorAssociation::~PMidiEditorAssociation() {
    if (listed) associationRecords().removeObject(this);
    if (!node || !watching) return;
    PDeviceNode* linked = node;
    unlink();
    nodePath.assign(u"");
    auto* device = PDeviceNode::cast(linked->getDevice());
    if (!device || !device->isTypeOf("PDevice", true)) return;
    auto* owner = static_cast<PDevice*>(device);
    // One message object serves all the inputs and is released once, after the loop.
    auto* message = new FMessage(kUpdateMessage);
    for (int32 i = 0; i < owner->countInputs(kMidiPortType); ++i)
        if (PPort* port = owner->getInput(i, kMidiPortType); port && port->isTypeOf(kMidiInputClass, true))
            port->handleMessage(message);
    message->release();
}

void PMidiEditorAssociation::unlink() {
    if (node && watching) node->removeDependent(this);
    node = nullptr;
    watching = false;
}

void PMidiEditorAssociation::link(PDeviceNode* target) {
    // This also covers linking the same node again: the watch is removed once and added once, not
    // doubled.
    unlink();
    node = target;
    if (node) {
        node->addDependent(this);
        watching = true;
    }
}

void PMidiEditorAssociation::notify(CmObject* sender, int32 message) {
    if (node && sender == static_cast<CmObject*>(node) && message == PDeviceNode::kDestroyed) {
        unlink();
        return;
    }
    CmObject::notify(sender, message);
}

bool PMidiEditorAssociation::storeAttributes(FAttributes& attributes) {
    attributes.setString(kNodePathKey, nodePath.text16());
    return true;
}

bool PMidiEditorAssociation::restoreAttributes(FAttributes& attributes) {
    String stored;
    if (attributes.getString(kNodePathKey, stored))
        nodePath = stored;
    else
        nodePath.assign(u"");
    return true;
}

int32 PMidiEditorAssociation::countRecords() {
    return associationRecords().count();
}

// Compares addresses without reading through `record`, so the caller may ask about a pointer whose
// record might be gone.
bool PMidiEditorAssociation::isListed(const PMidiEditorAssociation* record) {
    CmLinkedList& records = associationRecords();
    for (int32 i = 0; i < records.count(); ++i)
        if (records.at(i) == record) return true;
    return false;
}

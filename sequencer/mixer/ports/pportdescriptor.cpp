/*
 * Reduces a port to six saved texts and later decides whether a present port may stand in for that
 * record. A descriptor is filled from a live port, from a stored connection or from saved
 * attributes, and matches() then weighs it against a candidate: direction, type and recorded
 * subtype are conditions, after which one agreeing name is enough. For audio ports the role can
 * replace a name when the caller allows it. The list part owns its descriptors and copies them
 * deeply.
 */
#include "sequencer/mixer/ports/pportdescriptor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/paliasport.h"

CMOBJECT_REGISTER(PPortDescriptor, CmObject, 0)

namespace {

bool sameDescriptorText(const ConstString& a, const ConstString& b) {
    return a.compare(b, ConstString::kCaseSensitive) == 0;
}

void clear(String& text) {
    text.assign(static_cast<const char8*>(nullptr));
}

// The role name the port gives through its role interface, null when it offers none.
bool readRoleName(PPort* port, String& out) {
    clear(out);
    void* found = nullptr;
    // A successful query hands over a reference, which is given back below once the name is
    // copied; the text pointer is not used after that.
    if (port->queryInterface(IPortRole::iid, &found) != kResultOk || !found) return false;
    IPortRole* role = static_cast<IPortRole*>(found);
    const char8* text = role->getRoleName();
    if (text) out.assign(text);
    role->release();
    return true;
}

void storeIfSet(FAttributes& attributes, const char8* key, const String& value) {
    if (!value.isEmpty()) attributes.setString(key, value);
}

// An absent key leaves the value as it is, so a descriptor that already holds texts would keep
// them; the registry restores into new ones.
void restoreIfPresent(FAttributes& attributes, const char8* key, String& value) {
    String restored;
    if (attributes.getString(key, restored)) value = restored;
}

} // namespace

PPortDescriptor::PPortDescriptor(const PPortDescriptor& other)
    : CmObject(other), id(other.id), type(other.type), subtype(other.subtype), sysName(other.sysName),
      userName(other.userName), role(other.role) {}

bool PPortDescriptor::storeAttributes(FAttributes& attributes) {
    if (!id.isValid()) return false;
    attributes.setString("ID", id);
    storeIfSet(attributes, "Type", type);
    storeIfSet(attributes, "Subtype", subtype);
    storeIfSet(attributes, "SysName", sysName);
    storeIfSet(attributes, "UserName", userName);
    storeIfSet(attributes, "Role", role);
    return true;
}

bool PPortDescriptor::restoreAttributes(FAttributes& attributes) {
    String restored;
    if (!attributes.getString("ID", restored)) return false;
    id = restored;
    restoreIfPresent(attributes, "Type", type);
    restoreIfPresent(attributes, "Subtype", subtype);
    restoreIfPresent(attributes, "SysName", sysName);
    restoreIfPresent(attributes, "UserName", userName);
    restoreIfPresent(attributes, "Role", role);
    return true;
}

// The fields are emptied first, so a reused descriptor keeps nothing of the port it described
// before, and a null port leaves it blank.
void PPortDescriptor::assignFromPort(PPort* port) {
    clear(id);
    clear(sysName);
    clear(userName);
    clear(type);
    clear(subtype);
    clear(role);
    if (!port) return;
    String builtID;
    if (port->getPortID(builtID)) id = builtID;
    // Equal names leave sysName empty, and matches() then passes over its system name test.
    if (!sameDescriptorText(port->getSystemName(), port->getName())) sysName = port->getSystemName();
    userName = port->getUserName();
    if (const char8* portType = port->getPortType()) type.assign(portType);
    // An alias port records the subtype of the port it stands for; that is the one to keep.
    if (port->isSubtype("alias") && port->isTypeOf("PAliasPort")) {
        if (const char8* recorded = static_cast<PAliasPort*>(port)->getRecordedSubtype())
            subtype.assign(recorded);
    } else if (const char8* portSubtype = port->getPortSubtype()) {
        subtype.assign(portSubtype);
    }
    readRoleName(port, role);
}

// The role is not touched, and the names are left empty, so a port can later match by the port
// part of the ID.
bool PPortDescriptor::assignFromConnection(const PDeviceConnection& record, const char8* portType,
                                           bool isSource) {
    if (record.getKind() != PDeviceConnection::kPort) return false;
    id.build(record.getName(), record.getSecondName(), isSource);
    type.assign(portType);
    clear(subtype);
    clear(sysName);
    clear(userName);
    return true;
}

// Direction, type and subtype can each rule a port out; the names after them can each let it in. A
// descriptor without a type matches nothing.
bool PPortDescriptor::matches(PPort* port, bool byRole) {
    if (!port || !id.isValid()) return false;
    if (port->isSource() != id.isSourceID()) return false;
    if (type.isEmpty() || !port->isType(type.text8())) return false;
    if (!subtype.isEmpty()) {
        // An alias port answers to the subtype "alias", so the subtype it recorded is compared
        // instead.
        if (port->isTypeOf("PAliasPort")) {
            const char8* recorded = static_cast<PAliasPort*>(port)->getRecordedSubtype();
            if (!recorded || !sameDescriptorText(ConstString(recorded), subtype)) return false;
        } else if (!port->isSubtype(subtype.text8())) {
            return false;
        }
    }
    // The device part is not compared here: a record for port "In 1" of one device accepts a port
    // "In 1" of another, given equal direction, type and subtype.
    String portPart;
    if (id.getPortPart(portPart) && (sameDescriptorText(port->getName(), portPart) ||
                                     sameDescriptorText(port->getSystemName(), portPart)))
        return true;
    if (!userName.isEmpty() && sameDescriptorText(userName, port->getUserName())) return true;
    if (!sysName.isEmpty() && sameDescriptorText(sysName, port->getSystemName())) return true;
    if (!byRole || role.isEmpty() || type.compare(ConstString("audio"), ConstString::kCaseInsensitive) != 0)
        return false;
    // A port on the recorded device that has none of the recorded names is some other channel.
    String devicePart;
    String portDevice;
    // If either device name cannot be read, this exclusion does not apply and the role alone
    // decides.
    if (id.getDevicePart(devicePart) && port->getDeviceName(portDevice) &&
        sameDescriptorText(devicePart, portDevice))
        return false;
    String portRole;
    return readRoleName(port, portRole) && sameDescriptorText(portRole, role);
}

// --- PPortDescriptorList ----------------------------------------------------------------------

PPortDescriptorList::PPortDescriptorList() : descriptors(new CmArray(0, 10)) {
    descriptors->ownership = CmContainer::kOwning;
}

// Clones each descriptor, so changing one in the copy leaves the source list as it was; the
// clone's first reference goes to the new list.
PPortDescriptorList::PPortDescriptorList(const PPortDescriptorList& other)
    : CmObject(other), descriptors(new CmArray(0, 10)) {
    descriptors->ownership = CmContainer::kOwning;
    for (int32 i = 0; i < other.count(); i++)
        descriptors->add(static_cast<PPortDescriptor*>(other.at(i)->clone()));
}

// Letting go of the array also releases the descriptors, since it owns them.
PPortDescriptorList::~PPortDescriptorList() {
    descriptors->release();
}

bool PPortDescriptorList::add(PPortDescriptor* descriptor) {
    return descriptor && descriptors->add(descriptor);
}

int32 PPortDescriptorList::count() const {
    return descriptors->count();
}

PPortDescriptor* PPortDescriptorList::at(int32 index) const {
    return static_cast<PPortDescriptor*>(descriptors->at(index));
}

PPortDescriptor* PPortDescriptorList::findByID(const ConstString& wanted) const {
    for (int32 i = 0; i < descriptors->count(); i++) {
        PPortDescriptor* descriptor = at(i);
        if (sameDescriptorText(descriptor->getID(), wanted)) return descriptor;
    }
    return nullptr;
}

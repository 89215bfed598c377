// Ports and port descriptors read from outside: a port's binary form (`PPort::load`: the name,
// a reserved int32, the stored connection count and that many placeholder pairs), a port's
// settings (`PPort::restoreSettings`: "UserName", "Hidden") and a descriptor's attribute form
// (`PPortDescriptor::restoreAttributes`), with an alias port made from the descriptor. The first
// input byte chooses the reader. What was read is written and read again and must come back
// the same; the alias port must answer every question without reaching outside its descriptor.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportdescriptor.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

bool same(const ConstString& a, const ConstString& b) {
    return a.compare(b, ConstString::kCaseSensitive) == 0;
}

void readPort(FMemoryStream& input) {
    auto* port = new PMultiOutput(nullptr, "Unread");
    auto* peer = new PInput(nullptr, "Peer");
    port->connect(peer);
    CmBinaryArchive reader(&input, false);
    const bool loaded = port->load(reader);
    // Loading never makes connections, whatever the stored count says.
    if (port->countConnections() != 1) fuzz::fail("load changed the connections");
    if (!loaded && !same(port->getName(), String("Unread"))) fuzz::fail("a failed load changed the name");
    FMemoryStream saved;
    if (fuzz::saveInto(saved, *port)) {
        auto* again = new PMultiOutput(nullptr, "Again");
        CmBinaryArchive againReader(&saved, false);
        if (!again->load(againReader)) fuzz::fail("a saved port does not load");
        if (!same(again->getName(), port->getName())) fuzz::fail("the name did not come back");
        again->release();
    }
    port->disconnectAll();
    peer->release();
    port->release();
}

void readSettings(FMemoryStream& input) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* port = new PInput(nullptr, "In 1");
    port->restoreSettings(*tree);
    tree->release();
    auto* stored = new FAttributes;
    port->storeSettings(*stored);
    auto* again = new PInput(nullptr, "In 1");
    again->restoreSettings(*stored);
    if (again->isVisible() != port->isVisible()) fuzz::fail("visibility did not come back");
    const bool keptName = !port->getUserName().isEmpty() && !same(port->getUserName(), port->getName());
    if (keptName && !same(again->getUserName(), port->getUserName()))
        fuzz::fail("user name did not come back");
    String display;
    again->getDisplayName(display);
    stored->release();
    again->release();
    port->release();
}

void readDescriptor(FMemoryStream& input) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* descriptor = new PPortDescriptor;
    const bool restored = descriptor->restoreAttributes(*tree);
    tree->release();
    auto* stored = new FAttributes;
    if (descriptor->storeAttributes(*stored)) {
        if (!restored) fuzz::fail("a descriptor that did not restore was stored");
        auto* again = new PPortDescriptor;
        if (!again->restoreAttributes(*stored)) fuzz::fail("a stored descriptor does not restore");
        if (!same(again->getID(), descriptor->getID()) || !same(again->getRole(), descriptor->getRole()) ||
            !same(again->getType(), descriptor->getType()))
            fuzz::fail("the descriptor did not come back");
        again->release();
    }
    stored->release();

    auto* alias = new PAliasPort(descriptor);
    String value;
    alias->getPortID(value);
    alias->getDeviceName(value);
    alias->getDisplayName(value);
    alias->getIPort()->getDisplayName();
    alias->getIPort()->getDeviceName();
    alias->isType(alias->getPortType());
    auto* copy = new PPortDescriptor;
    copy->assignFromPort(alias);
    if (descriptor->getID().isValid() && !same(copy->getID(), descriptor->getID()))
        fuzz::fail("an alias port lost its ID");
    descriptor->matches(alias, true);
    copy->release();
    alias->release();
    descriptor->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        readPort(input);
        break;
    case 1:
        readSettings(input);
        break;
    default:
        readDescriptor(input);
        break;
    }
    return 0;
}

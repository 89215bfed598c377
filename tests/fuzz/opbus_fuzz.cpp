// The bus descriptions of the process graph read from outside: the binary archive form
// (`PluxOpBus::load`: id, type, two arrangements, the name, the device-node version fields, the
// child count and the child records) and the attribute form (`PluxOpBus::restoreAttributes` from
// an attribute tree in its binary form: "Name", "Bus UID", "Bus Type", the two arrangements and
// the "Child Bus" entries). The first input byte chooses: bit 0 the attribute form, bit 1 a child
// bus as the reader (which takes no children of its own).
//
// Properties: a binary record never makes more children than its bytes can hold; every child is
// a child bus on speakers the bus has; the description stored as attributes restores to the same
// name, id, type, speakers and children.
#include "sequencer/audio/graph/pluxopbus.h"
#include "sequencer/audio/graph/pluxopchildbus.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/win/editionstore.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/speakertypes.h"

#include <string>

namespace {

// The fewest bytes one stored bus record takes (see PluxOpBus::load).
constexpr size_t kMinRecordBytes = 25;

bool covers(const ASpeakerArrangement& whole, const ASpeakerArrangement& part) {
    for (int32 i = 0; i < part.getSpeakerCount(); ++i)
        if (!whole.hasSpeaker(part.getSpeakerTypeAt(i))) return false;
    return true;
}

void checkChildren(PluxOpBus& bus, size_t binarySize) {
    if (binarySize && static_cast<size_t>(bus.countChildBusses()) * kMinRecordBytes > binarySize)
        fuzz::fail("more child busses than the record's bytes can hold");
    if (bus.isTypeOf("PluxOpChildBus") && bus.countChildBusses() > 0) fuzz::fail("a child bus with children");
    for (int32 i = 0; i < bus.countChildBusses(); ++i) {
        PluxOpBus* child = bus.getChildBus(i);
        if (!child || !child->isTypeOf("PluxOpChildBus") || child->getParent() != &bus)
            fuzz::fail("a child that is no child bus of this bus");
        if (!covers(*bus.getInputArrangement(0), *child->getInputArrangement(0)))
            fuzz::fail("a child on a speaker the bus lacks");
        if (child->countChildBusses() > 0) fuzz::fail("a child bus with children");
    }
}

std::string nameOf(PluxOpBus& bus) {
    return bus.getName().text8() ? bus.getName().text8() : "";
}

void roundTrip(PluxOpBus& bus) {
    auto stored = SharedPtr<FAttributes>::adopt(new FAttributes);
    bus.storeAttributes(*stored);
    auto again = SharedPtr<PluxOpBus>::adopt(new PluxOpBus);
    if (!again->restoreAttributes(*stored)) fuzz::fail("a stored description did not restore");
    if (nameOf(*again) != nameOf(bus) || again->getBusId() != bus.getBusId() ||
        again->getBusType() != bus.getBusType())
        fuzz::fail("a stored description restored another name, id or type");
    if (speakerTypesOf(*again->getInputArrangement(0)) != speakerTypesOf(*bus.getInputArrangement(0)))
        fuzz::fail("a stored description restored other speakers");
    if (again->countChildBusses() != bus.countChildBusses())
        fuzz::fail("a stored description restored other children");
    for (int32 i = 0; i < bus.countChildBusses(); ++i)
        if (speakerTypesOf(*again->getChildBus(i)->getInputArrangement(0)) !=
            speakerTypesOf(*bus.getChildBus(i)->getInputArrangement(0)))
            fuzz::fail("a stored child restored other speakers");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    // Surround on without a channel limit: arrangements are read as they are stored.
    EditionStore::clear();
    const EditionRow table[] = {{"SURROUND", 1}};
    EditionStore::loadEditionTable(table, 1);

    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto bus = SharedPtr<PluxOpBus>::adopt((choice & 2) ? new PluxOpChildBus : new PluxOpBus);
    if (choice & 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        if (!bus->restoreAttributes(*tree)) fuzz::fail("restoring attributes answered false");
        tree->release();
        checkChildren(*bus, 0);
    } else {
        CmBinaryArchive reader(&input, false);
        bus->load(reader);
        checkChildren(*bus, size - 1);
    }
    roundTrip(*bus);
    EditionStore::clear();
    return 0;
}

// The bus descriptions of the process graph read from outside: the binary archive form
// (`PluxOpBus::load`: id, type, two arrangements, the name, the device-node version fields, the
// child count and the child records) and the attribute form (`PluxOpBus::restoreAttributes` from
// an attribute tree in its binary form: "Name", "Bus UID", "Bus Type", the two arrangements and
// the "Child Bus" entries). The first input byte chooses: bit 0 the attribute form, bit 1 a child
// bus as the reader (which takes no children of its own), bit 2 a routing snapshot instead
// (`PluxOpBus::restoreRouting` from an attribute tree: "Connections" entries with "DevicePath").
//
// Properties: a routing snapshot routes only nodes it names whose value is still 0, each to the
// bus's id, and asks for no more nodes than it has entries. A binary record never makes more
// children than its bytes can hold; every child is
// a child bus on speakers the bus has; the description stored as attributes restores to the same
// name, id, type, speakers and children.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxopchildbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/speakertypes.h"

#include <map>
#include <memory>
#include <string>

namespace {

// A mixer node behind every path asked for: paths of odd length are routed elsewhere already.
class RoutedNode : public IRoutingNode {
public:
    explicit RoutedNode(std::string path) : path(std::move(path)), value(this->path.size() % 2 ? 5 : 0) {}
    std::string getDevicePath() const override { return path; }
    bool hasOutputBusValue() const override { return true; }
    int32 getOutputBusValue() const override { return value; }
    void setOutputBusValue(int32 id) override {
        if (value != 0) fuzz::fail("a node routed elsewhere was routed again");
        value = id;
    }
    std::string path;
    int32 value;
};

class AnyNodeLookup : public IRoutingNodeLookup {
public:
    IRoutingNode* findRoutingNode(const char8* path) override {
        ++asked;
        auto& node = nodes[path ? path : ""];
        if (!node) node = std::make_unique<RoutedNode>(path ? path : "");
        return node.get();
    }
    std::map<std::string, std::unique_ptr<RoutedNode>> nodes;
    int32 asked = 0;
};

void restoreRoutes(PluxOpBus& bus, FAttributes& tree) {
    const int32 entries = tree.getListCount("Connections");
    AnyNodeLookup lookup;
    if (!bus.restoreRouting(&tree, lookup)) fuzz::fail("a snapshot tree did not restore");
    if (lookup.asked > entries) fuzz::fail("more nodes asked for than the snapshot has entries");
    for (const auto& [path, node] : lookup.nodes)
        if (node->value != (path.size() % 2 ? 5 : bus.getBusId())) fuzz::fail("a node routed to another bus");
    if (bus.restoreRouting(&bus, lookup)) fuzz::fail("a bus restored as a snapshot");
}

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
    if (choice & 4) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        restoreRoutes(*bus, *tree);
        tree->release();
        EditionStore::clear();
        return 0;
    }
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

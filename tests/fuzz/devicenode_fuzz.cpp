// Device nodes read from outside: the binary form (`PDeviceNode::load`: the title, a version byte
// and the preset fields, or one archived object of the oldest form) and the attribute form
// (`PDeviceNode::restoreAttributes` from an attribute tree in its binary form: title, class name,
// children made by class name, flags and class ids), and the same tree applied as a parameter
// snapshot. The first input byte chooses: bit 0 the attribute form, bit 1 a node with a preset
// bank.
//
// Properties: skip stops where load stopped; a node that loaded writes a form that loads back to
// the same title and preset; a restored tree stores attributes that restore to the same title,
// name, flags and class ids; a snapshot of the restored tree applies back to it.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdevicesnapshot.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/mixer/devices/persisttestnodes.h"

#include <string>

CMOBJECT_REGISTER(PersistNode, PDeviceNode, 0)
CMOBJECT_REGISTER(PersistEmptyNode, PDeviceNode, 0)
CMOBJECT_REGISTER(PersistPresetNode, PersistNode, 0)

namespace {

std::string titleOf(PDeviceNode& node) {
    String title(node.getTitle());
    title.toMultiByte();
    return title.text8() ? title.text8() : "";
}

int32 presetOf(PDeviceNode& node) {
    return node.getPresetChoice() ? node.getPresetChoice()->getValue() : -1;
}

void readBinary(FMemoryStream& input) {
    auto* node = new PersistPresetNode;
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = node->load(reader);
    }
    const int64 stoppedAt = input.tell();
    input.rewind();
    {
        CmBinaryArchive reader(&input, false);
        auto* scratch = new PersistPresetNode;
        const bool skipped = scratch->skip(reader);
        scratch->release();
        if (loaded && (!skipped || input.tell() != stoppedAt))
            fuzz::fail("skip did not stop where load stopped");
    }
    if (loaded) {
        FMemoryStream saved;
        if (!fuzz::saveInto(saved, *node)) fuzz::fail("a loaded node could not be saved");
        auto* again = new PersistPresetNode;
        {
            CmBinaryArchive reader(&saved, false);
            if (!again->load(reader)) fuzz::fail("a saved node did not load");
        }
        if (titleOf(*again) != titleOf(*node) || presetOf(*again) != presetOf(*node))
            fuzz::fail("a saved node loaded back differently");
        again->release();
    }
    node->release();
}

void readAttributes(FMemoryStream& input) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* node = new PersistPresetNode;
    node->restoreAttributes(*tree);

    auto* stored = new FAttributes;
    if (node->storeAttributes(*stored)) {
        auto* again = new PersistPresetNode;
        again->restoreAttributes(*stored);
        if (titleOf(*again) != titleOf(*node) || std::string(again->getName() ? again->getName() : "") !=
                                                     std::string(node->getName() ? node->getName() : ""))
            fuzz::fail("stored attributes restored to another title or name");
        if (again->getNodeFlags() != node->getNodeFlags() || again->countClassIds() != node->countClassIds())
            fuzz::fail("stored attributes restored to other flags or class ids");
        again->release();
    }
    stored->release();

    auto* snapshot = new FAttributes;
    if (node->storeSnapshot(snapshot, nullptr, 0) && !node->applySnapshot(snapshot))
        fuzz::fail("a snapshot of a node did not apply back to it");
    snapshot->release();

    // The outside tree as a snapshot: bad pairs and entries must only answer false.
    node->applySnapshot(tree);
    tree->release();
    node->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    auto* bank = new FakeBank;
    bank->add(new FakePreset);
    bank->add(new FakePreset);
    PersistPresetNode::bank = (choice & 2) ? bank : nullptr;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice & 1)
        readAttributes(input);
    else
        readBinary(input);
    PersistPresetNode::bank = nullptr;
    bank->release();
    return 0;
}

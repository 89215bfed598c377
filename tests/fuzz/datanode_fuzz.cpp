// Data nodes read from outside: the node part of the binary form (`MDataNode::load`: the name,
// then the time domain, in its archive form or in the process-local form of an in-memory clone)
// and the attribute form (`MDataNode::restoreAttributes` from an attribute tree in its binary
// form). The first input byte chooses: bit 0 sets the in-memory clone flag, bit 1 reads the
// attribute form. What was read is converted, cloned, written and read once more; a time
// measured in the loaded domain must stay finite.
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkDomain(const MDataNode& node) {
    if (!std::isfinite(TTimeDomain::convert(node.getTimeDomain(), gSecondsDomain, 1.0))) __builtin_trap();
}

void readBinary(FMemoryStream& input) {
    auto* node = new MDataNode;
    fuzz::loadFrom(input, *node);
    checkDomain(*node);
    CmObject* copy = node->clone();
    copy->release();
    FMemoryStream saved;
    const bool written = fuzz::saveInto(saved, *node);
    node->release();
    if (written) {
        auto* again = new MDataNode;
        fuzz::loadFrom(saved, *again);
        checkDomain(*again);
        again->release();
    }
}

void readAttributes(FMemoryStream& input) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* node = new MDataNode;
    node->restoreAttributes(*tree);
    tree->release();
    checkDomain(*node);
    auto* stored = new FAttributes;
    if (node->storeAttributes(*stored)) {
        auto* again = new MDataNode;
        again->restoreAttributes(*stored);
        checkDomain(*again);
        again->release();
    }
    stored->release();
    node->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    CopyModeFlags::restoreMode = (choice & 1) ? CopyModeFlags::kCopy : 0;
    if (choice & 2)
        readAttributes(input);
    else
        readBinary(input);
    CopyModeFlags::restoreMode = 0;
    return 0;
}

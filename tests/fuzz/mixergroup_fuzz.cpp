// Link groups restored from stored attribute trees (`PMixerGroup::restoreAttributes`), as the
// project keeps them: the input is the tree in its binary form, as far as it reads.
//
// Properties: a restored group has at least one and at most kMaxIncludes categories (none read
// gives the defaults), "always" links in it whatever was read, and what it stores restores to the
// same name and categories in the same order.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstring>

namespace {

bool sameGroup(const PMixerGroup& a, const PMixerGroup& b) {
    if (a.getName().compare(b.getName()) != 0 || a.countIncludes() != b.countIncludes()) return false;
    for (int32 i = 0; i < a.countIncludes(); ++i)
        if (std::strcmp(a.getInclude(i), b.getInclude(i)) != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* group = new PMixerGroup;
    group->restoreAttributes(*tree);
    tree->release();
    if (group->countIncludes() < 1 || group->countIncludes() > PMixerGroup::kMaxIncludes)
        fuzz::fail("a restored group has no categories or more than it may");
    if (!group->includesCategory(PMixerGroup::kAlways)) fuzz::fail("a group does not link \"always\"");

    auto* stored = new FAttributes;
    group->storeAttributes(*stored);
    auto* again = new PMixerGroup(u"Other");
    again->restoreAttributes(*stored);
    if (!sameGroup(*group, *again)) fuzz::fail("a stored group restored differently");
    stored->release();
    again->release();
    group->release();
    return 0;
}

// Project roots from outside data: the input is read as a root in its binary archive form (as the
// "ARCH" chunk of a project file holds it) and, separately, as an attribute tree in its binary
// form whose values are restored into a bare root. Whatever was taken must have every member a
// restored root always has, bound to it, and an event-ID table whose IDs ascend and name each
// event once; it is then written again and read back.
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>

namespace {

void check(const MRoot& root) {
    if (!root.getPool() || root.getPool()->getRoot() != &root) fuzz::fail("root without its pool");
    if (!root.getTempoTrackEvent() || !root.getSignatureTrackEvent()) fuzz::fail("root without time tracks");
    if (root.getTempoTrackEvent()->getRoot() != &root) fuzz::fail("tempo track of another root");
    if (!(root.getLength() >= 0.0 && root.getLength() <= MRoot::kMaxLength))
        fuzz::fail("length out of range");
    int32 last = 0;
    std::set<const MEvent*> seen;
    for (const MRoot::EventID& entry : root.getEventIDs()) {
        if (entry.id <= last) fuzz::fail("event IDs out of order");
        if (!entry.event || !seen.insert(entry.event).second) fuzz::fail("event named twice");
        last = entry.id;
    }
}

void writeAndReadBack(MRoot* root) {
    fuzz::writeAndReadBack<MRoot>(root, "MRoot", [](const MRoot& back) { check(back); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MRoot>(
        data, size, "MRoot", [] { return new MRoot; },
        [](MRoot& root) {
            check(root);
            writeAndReadBack(&root);
        },
        [](MRoot& root) {
            check(root);
            writeAndReadBack(&root);
        });
    return 0;
}

// Media pools from outside data, with their media trees: the input is read as a pool in its
// binary archive form and, separately, as an attribute tree in its binary form restored into a
// bare pool. Whatever was taken has the fixed folders, holds only media and folder paths in its
// tree, names a record folder entry only of that tree and a physical record folder only of its
// list; it is then written again and read back.
#include "sequencer/model/media/ppool.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void checkPool(PPool& pool) {
    GTree* tree = pool.getMediaTree();
    if (!tree || !tree->getRoot()) fuzz::fail("pool without tree");
    if (!pool.getAudioFolder() || pool.getAudioFolder()->getID() != PPool::kAudioFolderID)
        fuzz::fail("pool without its Audio folder");
    if (!pool.getTrashFolder() || pool.getTrashFolder()->getID() != PPool::kTrashFolderID)
        fuzz::fail("pool without its Trash folder");
    if (pool.getRecordFolderEntry() && pool.getRecordFolderEntry()->getTree() != tree)
        fuzz::fail("record folder entry of another tree");
    if (pool.getPhysicalRecordFolderIndex() >= pool.countRecordFolders())
        fuzz::fail("physical record folder outside the list");
    GTreeIterator walk(tree, GTreeIterator::kObjectsRecursive);
    while (!walk.done()) {
        CmObject* object = walk.next()->getObject();
        if (object && !object->isTypeOf("PMediaDescriptor") && !object->isTypeOf("FNPath"))
            fuzz::fail("a foreign object in the media tree");
    }
    for (int32 i = 0, n = pool.countMedia(); i < n; i++)
        if (!pool.getMediumAt(i)) fuzz::fail("a counted medium is missing");
}

void checkAndWriteBack(PPool& pool) {
    checkPool(pool);
    fuzz::writeAndReadBack<PPool>(&pool, "PPool", [](PPool& back) { checkPool(back); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<PPool>(
        data, size, "PPool", [] { return new PPool; }, [](PPool& pool) { checkAndWriteBack(pool); },
        [](PPool& pool) { checkAndWriteBack(pool); });
    return 0;
}

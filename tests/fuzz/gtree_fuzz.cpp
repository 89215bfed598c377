// The tree model read from outside, in both stored forms: the binary archive (a tree object
// through the archive's records, or the tree's own data read by a tree that accepts only texts
// as data objects, as the media pool accepts only its media and folders) and the attribute form
// (an XML document whose "Tree" object is the tree). The first input byte chooses
// (gtreeseeds.h); for the binary form it may also make every class read as an earlier version.
// Whatever was read must be a tree whose entries know their parents, hold only accepted data
// objects, and walk forwards and backwards alike; it is then edited (renumbered, sorted, an
// entry moved) and written and read again in both forms.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/gtreeseeds.h"
#include "tests/support/versionedreader.h"

#include <vector>

namespace {

void check(bool condition, const char* what) {
    if (!condition) fuzz::fail(what);
}

void exercise(GTree& tree) {
    GTreeEntry* root = tree.getRoot();
    check(root && root->getTree() == &tree && !root->getParentEntry(), "the tree has its root");
    std::vector<GTreeEntry*> forwards;
    for (GTreeIterator it(&tree, GTreeIterator::kAllRecursive); !it.done();) {
        GTreeEntry* entry = it.next();
        check(entry->getTree() == &tree, "every entry is in the tree");
        check(entry == root || entry->getParentEntry()->getSubEntryAt(entry->getIndex()) == entry,
              "parents hold their entries");
        check(tree.acceptsDataObject(entry->getObject()), "only accepted data objects");
        forwards.push_back(entry);
    }
    std::vector<GTreeEntry*> backwards;
    GTreeIterator back(&tree, GTreeIterator::kAllRecursive);
    for (back.last(); !back.done();) backwards.push_back(back.previous());
    check(backwards.size() == forwards.size(), "both directions meet every entry");
    for (size_t i = 0; i < forwards.size(); i++)
        check(forwards[i] == backwards[forwards.size() - 1 - i], "backwards is forwards reversed");
    for (int32 flags : {1, 2, 4, 9, 10, 12, 0x19, 0x2A, 0x39}) tree.countEntries(flags);
    tree.updateLastID();
    GTreeEntry* last = forwards.back();
    check(tree.findEntryByID(last->getID()) != nullptr, "an entry's ID finds an entry");
    tree.renumberIDs(true);
    tree.sortAll();
    // The first entry below the root moves into the last folder that is not inside it.
    if (GTreeEntry* first = root->getFirstSubEntry()) {
        for (auto it = forwards.rbegin(); it != forwards.rend(); ++it)
            if (*it != first && !first->isAncestorOf(*it, true) && (*it)->isExpandable()) {
                bool moved = tree.moveEntry(first, *it, 0);
                check(!moved || first->getParentEntry() == *it, "a move lands in its target");
                break;
            }
    }
    int32 count = tree.countEntries(GTreeIterator::kAllRecursive);
    check(count == int32(forwards.size()), "moving keeps every entry");
}

void roundTrip(GTree& tree) {
    FMemoryStream saved;
    bool written = false;
    {
        CmBinaryArchive writer(&saved, true);
        written = writer.writeObject(&tree);
    }
    if (written) {
        saved.rewind();
        CmBinaryArchive reader(&saved, false);
        CmObject* again = reader.readObject("GTree");
        // A root whose contents were made on demand is not stored, and a tree needs its root.
        check(again != nullptr || tree.getRoot()->hasFetchedContents(), "a written tree reads back");
        if (again) again->release();
    }
    auto* attributes = new FAttributes;
    tree.storeAttributes(*attributes);
    auto* again = new GTree;
    again->restoreAttributes(*attributes);
    again->release();
    attributes->release();
}

void readBinary(FMemoryStream& input, uint8_t choice) {
    const int32 version = (choice >> gtreeseeds::kVersionShift) & 3;
    VersionedReader versioned(&input, version);
    CmBinaryArchive plain(&input, false);
    CmArchive& reader = version ? static_cast<CmArchive&>(versioned) : plain;
    GTree* tree = nullptr;
    if (choice & gtreeseeds::kBinaryData) {
        tree = new GTree;
        tree->setDataClasses({"CmString"});
        tree->load(reader);
    } else {
        CmObject* object = reader.readObject("GTree");
        if (!object) return;
        tree = static_cast<GTree*>(object);
    }
    exercise(*tree);
    roundTrip(*tree);
    tree->release();
}

void readAttributes(FMemoryStream& input) {
    auto* document = new FAttributes;
    {
        FXmlRootArchive reader(&input, 0);
        reader.readTree("Pool", document);
    }
    if (FAttributes* own = document->getObjectAttributes(gtreeseeds::kHolderKey)) {
        own->addRef();
        auto* tree = new GTree;
        tree->setDataClasses({"CmString", "FNPath"});
        tree->restoreAttributes(*own);
        exercise(*tree);
        roundTrip(*tree);
        tree->release();
        own->release();
    }
    if (CmObject* object = document->getObject(gtreeseeds::kHolderKey, "GTree")) {
        exercise(*static_cast<GTree*>(object));
        object->release();
    }
    document->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice & gtreeseeds::kAttributes)
        readAttributes(input);
    else
        readBinary(input, choice);
    return 0;
}

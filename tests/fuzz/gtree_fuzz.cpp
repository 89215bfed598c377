// The tree model read from outside, in both stored forms: the binary archive (a tree object
// through the archive's records, or the tree's own data read by a tree that accepts only texts
// as data objects, as the media pool accepts only its media and folders) and the attribute form
// (an XML document whose "Tree" object is the tree). The first input byte chooses
// (gtreeseeds.h); for the binary form it may also make every class read as an earlier version.
// A tree the archive makes reads with texts as its named data classes or with none (then it
// reads no data objects at all), and may get an informer that takes texts for folders, which
// then fetches, expands, searches and rebuilds it.
// Whatever was read must be a tree whose entries know their parents, hold only data objects of
// the named classes, and walk forwards and backwards alike; it is then edited (renumbered,
// sorted, an entry moved) and written and read again in both forms.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/gtreeseeds.h"
#include "tests/support/versionedreader.h"

#include <vector>

namespace {

void check(bool condition, const char* what) {
    if (!condition) fuzz::fail(what);
}

// Texts are folders whose contents are their own characters as texts, up to a few; titles are
// the texts.
class FuzzTextInformer : public GTreeInformer {
public:
    explicit FuzzTextInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    const char16* getTitle(CmObject* object) override {
        return object && object->isTypeOf("CmString") ? static_cast<CmString*>(object)->getText16() : nullptr;
    }
    bool isFolder(CmObject* object, GTreeEntry*) override { return object && object->isTypeOf("CmString"); }
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override {
        if (!object || !object->isTypeOf("CmString")) return false;
        const String& text = static_cast<CmString*>(object)->getString();
        for (int32 i = 0; i < text.length() && i < 3 && made.size() < 64; i++) {
            made.push_back(new CmString(text.text16() + i, 1));
            objects.add(made.back());
        }
        options = text.length() % 4;
        return true;
    }
    bool canDrop(CmObject*, CmObject*) override { return true; }
    ~FuzzTextInformer() override {
        for (CmObject* object : made) object->release();
    }
    std::vector<CmObject*> made;
};

// What an informer makes of the tree: every entry fetched, expanded and collapsed again, each
// entry's path found again, an entry rebuilt and the fetched contents discarded.
void inform(GTree& tree) {
    auto* informer = new FuzzTextInformer(&tree);
    if (tree.getInformer() != informer) {
        informer->release();
        return;
    }
    tree.setAllExpanded(true);
    std::vector<GTreeEntry*> entries;
    for (GTreeIterator it(&tree, GTreeIterator::kAllRecursive); !it.done() && entries.size() < 256;)
        entries.push_back(it.next());
    for (GTreeEntry* entry : entries) {
        tree.hasChildren(entry, true);
        String path;
        if (tree.getPath(entry, path, u'/')) tree.findEntryByPath(path, u'/', nullptr, true);
    }
    tree.countEntries(0x39);
    if (GTreeEntry* first = tree.getRoot()->getFirstSubEntry()) informer->entryChanged(first, true, true);
    informer->entryChanged(tree.getRoot(), false, true);
    tree.setAllExpanded(false);
    tree.discardFetchedContents();
    informer->release();
    check(tree.getInformer() == nullptr, "the informer's going leaves the tree without one");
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
        check(tree.acceptsDataObject(entry->getObject()), "only data objects of the named classes");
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
        GTree::DataClassScope classes(tree.getDataClasses());
        CmBinaryArchive reader(&saved, false);
        CmObject* again = reader.readObject("GTree");
        // A root whose contents were made on demand is not stored, and a tree needs its root.
        check(again != nullptr || tree.getRoot()->hasFetchedContents(), "a written tree reads back");
        if (again) again->release();
    }
    auto* attributes = new FAttributes;
    tree.storeAttributes(*attributes);
    auto* again = new GTree;
    again->setDataClasses(tree.getDataClasses());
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
        tree->setDataClasses({gtreeseeds::kNamedClass});
        tree->load(reader);
    } else {
        CmObject* object = nullptr;
        if (choice & gtreeseeds::kNamedClasses) {
            GTree::DataClassScope classes({gtreeseeds::kNamedClass});
            object = reader.readObject("GTree");
        } else {
            object = reader.readObject("GTree");
        }
        if (!object) return;
        tree = static_cast<GTree*>(object);
    }
    if (choice & gtreeseeds::kInformer) inform(*tree);
    exercise(*tree);
    roundTrip(*tree);
    tree->release();
}

void readAttributes(FMemoryStream& input, uint8_t choice) {
    auto* document = new FAttributes;
    {
        FXmlRootArchive reader(&input, 0);
        reader.readTree("Pool", document);
    }
    if (FAttributes* own = document->getObjectAttributes(gtreeseeds::kHolderKey)) {
        own->addRef();
        auto* tree = new GTree;
        tree->setDataClasses({gtreeseeds::kNamedClass, "FNPath"});
        tree->restoreAttributes(*own);
        if (choice & gtreeseeds::kInformer) inform(*tree);
        exercise(*tree);
        roundTrip(*tree);
        tree->release();
        own->release();
    }
    CmObject* object = nullptr;
    if (choice & gtreeseeds::kNamedClasses) {
        GTree::DataClassScope classes({gtreeseeds::kNamedClass});
        object = document->getObject(gtreeseeds::kHolderKey, "GTree");
    } else {
        object = document->getObject(gtreeseeds::kHolderKey, "GTree");
    }
    if (object) {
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
        readAttributes(input, choice);
    else
        readBinary(input, choice);
    return 0;
}

// The tree's stored forms read as untrusted data: cut and forged records, objects of classes
// the owner does not accept, contents made on demand, and references a forged record repeats.
#include "sequencer/ui/trees/gtree.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The key under which the tests' attribute trees hold a tree, as an owner would.
constexpr const char8* kTreeStoreHolderKey = "Held Tree";

// "Audio" (ID 1) with the texts "one" and "two" and a date, and "Trash" (ID 3) with "old".
GTree* treeStoreSample() {
    auto* tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
    GTreeEntry* audio = tree->addEntry(nullptr, u"Audio", -1);
    audio->setID(1);
    GTreeEntry* trash = tree->addEntry(nullptr, u"Trash", -1);
    trash->setID(3);
    tree->updateLastID();
    tree->addEntry(audio, new CmString(u"one"), u"one", -1);
    tree->addEntry(audio, new CmDate(24, 12, 2025), u"date", -1);
    tree->addEntry(audio, new CmString(u"two"), u"two", -1);
    tree->addEntry(trash, new CmString(u"old"), u"old", -1);
    return tree;
}

std::string treeStoreNames(const GTree* tree) {
    std::string names;
    for (GTreeIterator it(tree, GTreeIterator::kAllRecursive); !it.done();) {
        GTreeEntry* entry = it.next();
        names += (names.empty() ? "" : " ") + std::string(entry->getOwnName().text8());
    }
    return names;
}

std::string treeStoreBytes(GTree* tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(tree));
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// The classes the sample's entries carry, as the owner of such a tree names them.
const std::vector<const char8*> kTreeStoreSampleClasses = {"CmString", "CmDate"};

GTree* treeStoreReadBytes(const std::string& bytes,
                          const std::vector<const char8*>& classes = kTreeStoreSampleClasses) {
    GTree::DataClassScope scope(classes);
    FMemoryStream stream;
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return static_cast<GTree*>(reader.readObject("GTree"));
}

GTree* treeStoreReadAttributes(GTree* tree,
                               const std::vector<const char8*>& classes = kTreeStoreSampleClasses) {
    GTree::DataClassScope scope(classes);
    auto* attributes = new FAttributes;
    attributes->setObject(kTreeStoreHolderKey, tree, false);
    FAttributes* read = throughStoredForm(attributes);
    auto* restored = static_cast<GTree*>(read->getObject(kTreeStoreHolderKey, "GTree"));
    read->release();
    return restored;
}

TEST(TreeStore, EntriesWithObjectsOfOtherClassesAreLeftOutWhereTheOwnerSaysSo) {
    GTree* tree = treeStoreSample();
    const std::string bytes = treeStoreBytes(tree);
    struct Case {
        std::vector<const char8*> classes;
        const char8* expect;
    } cases[] = {
        {{}, "Media Audio Trash"},
        {{"CmString"}, "Media Audio one two Trash old"},
        {{"CmDate", "CmString"}, "Media Audio one date two Trash old"},
        {{"CmDate"}, "Media Audio date Trash"},
    };
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            GTree* read =
                binary ? treeStoreReadBytes(bytes, c.classes) : treeStoreReadAttributes(tree, c.classes);
            ASSERT_NE(read, nullptr) << binary;
            EXPECT_EQ(treeStoreNames(read), c.expect) << binary;
            read->release();
        }
    }
    // A tree whose owner named no classes reads no data objects either.
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    auto* read = static_cast<GTree*>(reader.readObject("GTree"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(treeStoreNames(read), "Media Audio Trash");
    read->release();
    tree->release();
}

// A class that counts how often it is made, so a test sees that a refused one never was.
class TreeStoreCounted : public CmObject {
public:
    CMOBJECT_CLASS(TreeStoreCounted, CmObject)
    TreeStoreCounted() { made++; }
    TreeStoreCounted(const TreeStoreCounted& other) : CmObject(other) { made++; }
    CmObject* clone() const override { return new TreeStoreCounted(*this); }
    bool storeAttributes(FAttributes&) override { return true; }
    bool restoreAttributes(FAttributes&) override { return true; }
    static int32 made;
};
int32 TreeStoreCounted::made = 0;

// Where the tree reads an entry's object, the class filter in place for the rest of the archive
// decides as before.
bool treeStoreRefuseDates(void*, const MetaClass* metaClass) {
    return !metaClass->isTypeOf("CmDate");
}

TEST(TreeStore, AStoredObjectOfAClassTheOwnerDidNotNameIsNeverMade) {
    auto* tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
    GTreeEntry* folder = tree->addEntry(nullptr, u"Folder", -1);
    tree->addEntry(folder, new TreeStoreCounted, u"counted", -1);
    tree->addEntry(nullptr, new CmString(u"text"), u"text", -1);
    const std::string bytes = treeStoreBytes(tree);
    struct Case {
        std::vector<const char8*> classes;
        int32 made;
        const char8* names;
    } cases[] = {
        {{"CmString"}, 0, "Media Folder text"},
        {{"TreeStoreCounted"}, 1, "Media Folder counted"},
        {{}, 0, "Media Folder"},
    };
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.names) + (binary ? " binary" : " attributes"));
            TreeStoreCounted::made = 0;
            GTree* read =
                binary ? treeStoreReadBytes(bytes, c.classes) : treeStoreReadAttributes(tree, c.classes);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(TreeStoreCounted::made, c.made);
            EXPECT_EQ(treeStoreNames(read), c.names);
            read->release();
        }
    }
    tree->release();

    // The archive's own filter is back in place after each entry's object.
    GTree dated(u"Media", nullptr, GTree::kOwnsObjects);
    dated.addEntry(nullptr, new CmDate(1, 1, 2026), u"date", -1);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&dated));
        auto* later = new CmDate(2, 1, 2026);
        EXPECT_TRUE(writer.writeObject(later));
        later->release();
    }
    stream.rewind();
    GTree::DataClassScope scope({"CmDate"});
    CmBinaryArchive reader(&stream, false);
    reader.setClassFilter(&treeStoreRefuseDates, nullptr);
    auto* read = static_cast<GTree*>(reader.readObject("GTree"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(treeStoreNames(read), "Media date") << "the tree's classes decide for its entries";
    EXPECT_EQ(reader.readObject("CmDate"), nullptr) << "the archive's filter decides after the tree";
    read->release();
}

// A forged attribute form that puts an object of another class where the tree reads an entry,
// as the root or among the sub-entries, makes nothing of it, even of a class the owner names for
// the entries' objects.
TEST(TreeStore, AForgedEntryOfAnotherClassIsNeverMade) {
    auto forgedCounted = [](uint64 id) { return new FXmlInstance(id, "TreeStoreCounted", new FAttributes); };
    auto entryState = [](const char16* name) {
        auto* state = new FAttributes;
        state->setString(GTreeEntry::kNameKey, name);
        return state;
    };
    struct Case {
        const char* what;
        bool forgedRoot;
        bool restored;
        const char8* names;
    } cases[] = {
        {"root", true, false, ""},
        {"sub-entry", false, true, "Media kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FAttributes stored;
        if (c.forgedRoot) {
            stored.setObject(GTree::kRootKey, forgedCounted(1), true);
        } else {
            FAttributes* rootState = entryState(u"Media");
            rootState->addToObjectList(GTreeEntry::kSubEntriesKey, forgedCounted(2), true);
            rootState->addToObjectList(GTreeEntry::kSubEntriesKey,
                                       new FXmlInstance(3, "GTreeEntry", entryState(u"kept")), true);
            stored.setObject(GTree::kRootKey, new FXmlInstance(1, "GTreeEntry", rootState), true);
        }
        TreeStoreCounted::made = 0;
        GTree::DataClassScope scope({"TreeStoreCounted"});
        GTree tree(u"Media", nullptr, GTree::kOwnsObjects);
        EXPECT_EQ(tree.restoreAttributes(stored), c.restored);
        EXPECT_EQ(TreeStoreCounted::made, 0);
        if (c.restored) {
            EXPECT_EQ(treeStoreNames(&tree), c.names);
        }
    }
}

TEST(TreeStore, ACutBinaryRecordFailsOrKeepsConsistentEntries) {
    GTree* tree = treeStoreSample();
    const std::string bytes = treeStoreBytes(tree);
    const int32 whole = tree->countEntries(GTreeIterator::kAllRecursive);
    for (size_t length = 0; length < bytes.size(); length++) {
        GTree* read = treeStoreReadBytes(bytes.substr(0, length));
        if (!read) continue;
        int32 n = 0;
        for (GTreeIterator it(read, GTreeIterator::kAllRecursive); !it.done(); n++) {
            GTreeEntry* entry = it.next();
            ASSERT_EQ(entry->getTree(), read) << length;
        }
        EXPECT_LE(n, whole) << length;
        read->release();
    }
    tree->release();
}

TEST(TreeStore, ASubEntryCountBeyondTheStreamFailsTheEntry) {
    GTree tree(u"Media");
    tree.addEntry(nullptr, u"Audio", -1);
    std::string bytes = treeStoreBytes(&tree);
    // The root: no data object (int32 0), its flags, then its count of one sub-entry.
    const uint16 flags = tree.getRoot()->getFlags();
    bool patched = false;
    for (size_t at = 0; at + 10 <= bytes.size() && !patched; at++) {
        uint8_t le[10] = {0, 0, 0, 0, uint8_t(flags), uint8_t(flags >> 8), 1, 0, 0, 0};
        uint8_t be[10] = {0, 0, 0, 0, uint8_t(flags >> 8), uint8_t(flags), 0, 0, 0, 1};
        for (const uint8_t* pattern : {le, be})
            if (!patched && std::memcmp(bytes.data() + at, pattern, 10) == 0) {
                bool little = pattern == le;
                const char forged[4] = {char(little ? 0xFF : 0x7F), char(0xFF), char(0xFF),
                                        char(little ? 0x7F : 0xFF)};
                bytes.replace(at + 6, 4, forged, 4);
                patched = true;
            }
    }
    ASSERT_TRUE(patched);
    EXPECT_EQ(treeStoreReadBytes(bytes), nullptr);
}

TEST(TreeStore, ReadingWithoutARootFailsAndKeepsTheTree) {
    GTree tree(u"Media");
    tree.addEntry(nullptr, u"Audio", -1);
    GTreeEntry* root = tree.getRoot();
    FAttributes missing;
    missing.setInt(GTree::kFlagsKey, 0);
    FAttributes wrong;
    wrong.setObject(GTree::kRootKey, new CmString(u"not an entry"), true);
    for (FAttributes* attributes : {&missing, &wrong}) {
        EXPECT_FALSE(tree.restoreAttributes(*attributes));
        EXPECT_EQ(tree.getRoot(), root);
        EXPECT_EQ(treeStoreNames(&tree), "Media Audio");
    }
    // The binary form with no root object.
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(nullptr);
        stream.writeInt32(0);
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    EXPECT_FALSE(tree.load(reader));
    EXPECT_EQ(tree.getRoot(), root);
}

TEST(TreeStore, ContentsMadeOnDemandAreNotStored) {
    GTree* tree = treeStoreSample();
    GTreeEntry* audio = tree->findEntryByID(1);
    audio->setFlag(GTreeEntry::kContentsFetched, true);
    audio->setFlag(GTreeEntry::kExpanded, true);
    for (bool binary : {true, false}) {
        GTree* read = binary ? treeStoreReadBytes(treeStoreBytes(tree)) : treeStoreReadAttributes(tree);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(treeStoreNames(read), "Media Audio Trash old") << binary;
        GTreeEntry* readAudio = read->findEntryByID(1);
        // Both forms make them again on the next opening: a folder still marked fetched would
        // never be filled again and show empty.
        EXPECT_FALSE(readAudio->hasFlag(GTreeEntry::kContentsFetched)) << binary;
        EXPECT_FALSE(readAudio->isExpanded()) << binary;
        read->release();
    }
    // A root made on demand is stored only by a tree that keeps such contents.
    tree->getRoot()->setFlag(GTreeEntry::kContentsFetched, true);
    FAttributes attributes;
    tree->storeAttributes(attributes);
    EXPECT_FALSE(attributes.contains(GTree::kRootKey));
    GTree empty;
    EXPECT_FALSE(empty.restoreAttributes(attributes));
    tree->release();
}

TEST(TreeStore, AnEntryKeepsTheObjectItWasReadWith) {
    // Entries of a tree that does not own its objects store no ownership flag.
    auto* text = new CmString(u"kept");
    GTree tree(u"Media");
    tree.addEntry(nullptr, text, u"kept", -1);
    ASSERT_FALSE(tree.getRoot()->getFirstSubEntry()->hasFlag(GTreeEntry::kOwnsObject));
    for (bool binary : {true, false}) {
        GTree* read = binary ? treeStoreReadBytes(treeStoreBytes(&tree)) : treeStoreReadAttributes(&tree);
        ASSERT_NE(read, nullptr);
        GTreeEntry* entry = read->getRoot()->getFirstSubEntry();
        ASSERT_TRUE(entry && entry->getObject());
        EXPECT_TRUE(entry->hasFlag(GTreeEntry::kOwnsObject)) << binary;
        EXPECT_EQ(static_cast<CmString*>(entry->getObject())->getString(), String(u"kept"));
        read->release();
    }
    text->release();
}

TEST(TreeStore, AForgedListCannotPlaceAnEntryTwiceOrInsideItself) {
    auto* child = new GTreeEntry;
    child->setName(u"child");
    auto* parent = new GTreeEntry;
    FAttributes attributes;
    attributes.setString("Name", String(u"parent"));
    attributes.addToObjectList("SubEntries", child, false);
    attributes.addToObjectList("SubEntries", child, false);
    attributes.addToObjectList("SubEntries", parent, false);
    ASSERT_TRUE(parent->restoreAttributes(attributes));
    EXPECT_EQ(parent->subEntryCount(), 1);
    EXPECT_EQ(parent->getFirstSubEntry(), child);
    EXPECT_EQ(child->getParentEntry(), parent);
    EXPECT_EQ(child->getRefCount(), 2) << "ours and the list's: a refused item gives its reference back";
    child->release();
    parent->release();
}

} // namespace

CMOBJECT_REGISTER(TreeStoreCounted, CmObject, 0)

// What project files hold: the keys of the attribute form, their order and the stored flag values
// are fixed, whatever the constants in the code are called.
TEST(TreeStore, TheAttributeFormKeepsItsKeysInTheirOrder) {
    auto* tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
    GTreeEntry* audio = tree->addEntry(nullptr, u"Audio", -1);
    audio->setID(1);
    tree->addEntry(audio, new CmString(u"one"), u"one", -1);
    auto* attributes = new FAttributes;
    attributes->setObject(kTreeStoreHolderKey, tree, false);
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, true);
        writer.writeTree("Pool", attributes);
    }
    attributes->release();
    tree->release();
    const std::string xml(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    // Every name="..." and value="..." of the document, in document order.
    std::vector<std::string> seen;
    for (size_t at = 0; (at = xml.find(" name=\"", at)) != std::string::npos;) {
        at += 7;
        std::string item = xml.substr(at, xml.find('"', at) - at);
        size_t end = xml.find('>', at);
        size_t value = xml.find(" value=\"", at);
        if (value != std::string::npos && value < end) {
            value += 8;
            item += "=" + xml.substr(value, xml.find('"', value) - value);
        }
        seen.push_back(item);
    }
    const std::vector<std::string> expect = {
        "Held Tree",  "Root",       "Flags=608",  "Name=Media", "SubEntries", // the root entry
        "Flags=608",  "Name=Audio", "SubEntries",                             // the folder
        "DataObject", "s=one",      "Flags=609",  "Name=one",   "ID=2",       // the item
        "ID=1",                                                               // the folder's ID
        "ID=0",                                                               // the root's ID
        "Flags=1",                                                            // the tree's flags
    };
    EXPECT_EQ(seen, expect) << xml;
}

// The binary layout of a tree and of an entry: the tree's root record and its int32 flags; the
// entry's data object (none here), uint16 flags, int32 sub-entry count, name record, int32 ID.
TEST(TreeStore, TheBinaryFormKeepsItsLayout) {
    GTree tree(u"Media", nullptr, GTree::kOwnsObjects);
    GTreeEntry* root = tree.getRoot();
    root->setID(9);
    auto bytesOf = [](auto write) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            write(writer, *writer.getStream());
        }
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    };
    const std::string entry = bytesOf([root](CmBinaryArchive& archive, FStream&) { root->save(archive); });
    const std::string expectEntry = bytesOf([](CmBinaryArchive& archive, FStream& out) {
        archive.writeObject(nullptr);
        out.writeUInt16(0x0260);
        out.writeInt32(0);
        out.writeStringRecord(u"Media");
        out.writeInt32(9);
    });
    EXPECT_EQ(entry, expectEntry);
    tree.setModified();
    const std::string whole = bytesOf([&tree](CmBinaryArchive& archive, FStream&) { tree.save(archive); });
    const std::string expectWhole = bytesOf([root](CmBinaryArchive& archive, FStream& out) {
        archive.writeObject(root);
        out.writeInt32(GTree::kOwnsObjects);
    });
    EXPECT_EQ(whole, expectWhole);
}

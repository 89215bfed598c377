// Object definitions whose attributes name themselves or each other, in the XML and the binary
// attribute forms: they read back as before, and nothing read stays alive once released.
#include "sequencer/foundation/archives/fxmlinstancetable.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbinaryrootarchive.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/foundation/fixtures/archivenode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stored note: its id, its value and its peer, named by id or defined inside it.
struct Note {
    // Ids start at 1 in the data, because a peerId of 0 stands for no peer named by id.
    uint64 id;
    int64 value;
    uint64 peerId = 0;
    // An index into the shape's notes, not an id; -1 means none. When it is set, both writers
    // ignore peerId.
    int32 nested = -1; // index of the note defined as its peer
};

// Test data that the XML and binary writers below turn into documents, with the result expected
// from each. The entries are indexes into the notes; a note missing from them must be nested in
// another one to be written at all.
struct Shape {
    const char8* what;
    std::vector<Note> notes;
    // The notes stored as top-level entries "e0", "e1", ... (or roots of those names).
    std::vector<int32> entries;
    // The values met following the peers from the first entry until it comes round again.
    std::vector<int64> ring;
};

// A note reads as id, value, peer id, nested index. {1, 10, 0, 1} is note 1 with value 10, no peer
// id, and notes[1] defined inside it as its peer. In the last shape note 1 holds note 2, which
// holds note 3, which names note 1 again, so a single entry carries the whole ring.
const Shape kShapes[] = {
    {"peer is itself", {{1, 10, 1}}, {0}, {10}},
    {"two notes each other's peer", {{1, 10, 2}, {2, 20, 1}}, {0, 1}, {10, 20}},
    {"three-note ring", {{1, 10, 2}, {2, 20, 3}, {3, 30, 1}}, {0, 1, 2}, {10, 20, 30}},
    {"nested note names its enclosing note", {{1, 10, 0, 1}, {2, 20, 1}}, {0}, {10, 20}},
    {"nested ring of three", {{1, 10, 0, 1}, {2, 20, 0, 2}, {3, 30, 1}}, {0}, {10, 20, 30}},
};

std::string entryName(size_t i) {
    return "e" + std::to_string(i);
}

// Writes one definition with class and id, and calls itself for a nested peer. A peer named by id
// becomes an element with a name and an id but no class, which is what sets a reference apart from
// a definition. The name is null for definitions that follow a root list and are found by id.
std::string xmlNote(const Shape& shape, int32 index, const std::string* name) {
    const Note& note = shape.notes[size_t(index)];
    std::string text = "<obj class=\"ArchiveNote\"" + (name ? " name=\"" + *name + "\"" : std::string()) +
                       " ID=\"" + std::to_string(note.id) + "\"><int name=\"value\" value=\"" +
                       std::to_string(note.value) + "\"/>";
    // The recursive call takes a pointer to the name, so the name needs an object that outlives
    // the call.
    static const std::string peer = "peer";
    if (note.nested >= 0)
        text += xmlNote(shape, note.nested, &peer);
    else if (note.peerId)
        text += "<obj name=\"peer\" ID=\"" + std::to_string(note.peerId) + "\"/>";
    return text + "</obj>";
}

// Writes class name, id, attribute count and then each attribute as name, type and value. The tag
// kObjectRecord is not written here: each caller must put it in front, as the nested call below
// does.
void binaryNoteRecord(FMemoryStream& s, const Shape& shape, int32 index) {
    const Note& note = shape.notes[size_t(index)];
    s.writeStringRecord("ArchiveNote");
    s.writeUInt64(note.id);
    // Must match the number of attributes written below, since the reader has nothing else to tell
    // it where the note ends. The condition takes in both tests: a peer of either kind makes it 2.
    s.writeInt32(note.peerId || note.nested >= 0 ? 2 : 1);
    s.writeStringRecord("value");
    s.writeUInt16(FAttributeValue::kInteger);
    s.writeInt64(note.value);
    if (note.nested < 0 && !note.peerId) return;
    s.writeStringRecord("peer");
    s.writeUInt16(FAttributeValue::kObject);
    if (note.nested >= 0) {
        s.writeUInt16(FBinaryRootArchive::kObjectRecord);
        binaryNoteRecord(s, shape, note.nested);
    } else {
        s.writeUInt16(FBinaryRootArchive::kObjectId);
        s.writeUInt64(note.peerId);
    }
}

// The shape as a tree document of each form (one reference for the caller).
FAttributes* xmlTreeDocument(const Shape& shape) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Settings>";
    for (size_t i = 0; i < shape.entries.size(); i++) {
        std::string name = entryName(i);
        text += xmlNote(shape, shape.entries[i], &name);
    }
    text += "</Settings>";
    // The stream and the archive end with this function while the tree goes on to the caller, so
    // the tree may not depend on either of them later.
    FMemoryStream stream;
    stream.writeRaw(text.data(), int64(text.size()));
    stream.rewind();
    auto* tree = new FAttributes;
    FXmlRootArchive archive(&stream, 0);
    EXPECT_TRUE(archive.readTree("Settings", tree));
    return tree;
}

FAttributes* binaryTreeDocument(const Shape& shape) {
    FMemoryStream stream;
    // The entries take the same form as a note's attributes: a count, then name, type and value
    // for each. That is why the tree can load the stream directly.
    stream.writeInt32(int32(shape.entries.size()));
    for (size_t i = 0; i < shape.entries.size(); i++) {
        stream.writeStringRecord(entryName(i).c_str());
        stream.writeUInt16(FAttributeValue::kObject);
        stream.writeUInt16(FBinaryRootArchive::kObjectRecord);
        binaryNoteRecord(stream, shape, shape.entries[i]);
    }
    stream.rewind();
    auto* tree = new FAttributes;
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(tree->load(reader));
    return tree;
}

// Each form reads the shape and answers the entries' notes (retained); the document read is
// gone when it returns.
std::vector<CmObject*> notesOf(FAttributes* tree, const Shape& shape) {
    std::vector<CmObject*> notes;
    // Asking for an entry as an ArchiveNote makes the note from its stored definition. The tree is
    // released right after, so the notes and their peers have to stand without it.
    for (size_t i = 0; i < shape.entries.size(); i++)
        notes.push_back(tree->getObject(entryName(i).c_str(), "ArchiveNote"));
    tree->release();
    return notes;
}

std::vector<CmObject*> readXmlTree(const Shape& shape) {
    return notesOf(xmlTreeDocument(shape), shape);
}

std::vector<CmObject*> readBinaryTree(const Shape& shape) {
    return notesOf(binaryTreeDocument(shape), shape);
}

// Roots named before their definitions, which follow them unnamed, as the writer defers them.
std::vector<CmObject*> readXmlRoots(const Shape& shape) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Archive><rootObjects>";
    // For the shape of two notes this lists "e0" with id 1 and "e1" with id 2, and only then come
    // the two definitions.
    for (size_t i = 0; i < shape.entries.size(); i++)
        text += "<root name=\"" + entryName(i) + "\" ID=\"" +
                std::to_string(shape.notes[size_t(shape.entries[i])].id) + "\"/>";
    text += "</rootObjects>";
    for (int32 entry : shape.entries) text += xmlNote(shape, entry, nullptr);
    text += "</Archive>";
    FMemoryStream stream;
    stream.writeRaw(text.data(), int64(text.size()));
    stream.rewind();
    std::vector<CmObject*> notes;
    FXmlRootArchive archive(&stream, 0);
    EXPECT_TRUE(archive.read("Archive"));
    for (size_t i = 0; i < shape.entries.size(); i++)
        notes.push_back(archive.getRootReference(entryName(i).c_str(), "ArchiveNote"));
    return notes;
}

std::vector<CmObject*> readBinaryRoots(const Shape& shape) {
    FMemoryStream stream;
    // Roots have no names in this form, so the notes match the entries by order alone.
    stream.writeInt32(int32(shape.entries.size()));
    for (int32 entry : shape.entries) {
        stream.writeUInt16(FBinaryRootArchive::kObjectRecord);
        binaryNoteRecord(stream, shape, entry);
    }
    stream.rewind();
    CmArray roots;
    // The array owns its elements and drops them when this function returns. Each note therefore
    // gets a reference of its own in the loop below before it is handed out.
    roots.setOwnership(CmContainer::kOwning);
    FBinaryRootArchive reader(&stream, false);
    EXPECT_TRUE(reader.readRoots(roots, "ArchiveNote"));
    std::vector<CmObject*> notes;
    for (int32 i = 0; i < roots.count(); i++) {
        roots.at(i)->addRef();
        notes.push_back(roots.at(i));
    }
    return notes;
}

// One way of storing and reading a shape. The reading function hands over references that the
// caller must release, and so does the document function where there is one.
struct Form {
    const char8* what;
    std::vector<CmObject*> (*read)(const Shape&);
    // The document as read, its objects not made; null for the forms that make them at once.
    FAttributes* (*document)(const Shape&);
};

const Form kForms[] = {
    {"XML tree", readXmlTree, xmlTreeDocument},
    {"XML roots", readXmlRoots, nullptr},
    {"binary tree", readBinaryTree, binaryTreeDocument},
    {"binary roots", readBinaryRoots, nullptr},
};

// Follows the peers from the first note, checks the ring, then undoes the notes' own cycle of
// peers (theirs to break, not the reader's) and releases them.
void checkRingAndRelease(const Shape& shape, const std::vector<CmObject*>& notes, const std::string& what) {
    // A failed ASSERT leaves only this function, so the caller goes on to its own count of live
    // notes, which can then fail as well.
    ASSERT_EQ(notes.size(), shape.entries.size()) << what;
    for (CmObject* note : notes) ASSERT_NE(note, nullptr) << what;
    auto* first = static_cast<ArchiveNote*>(notes[0]);
    std::vector<ArchiveNote*> met;
    ArchiveNote* note = first;
    // Walks one step per expected value. With {10, 20} it meets the first note, then its peer, and
    // ends on that peer's peer, which must be the first note again.
    for (int64 value : shape.ring) {
        ASSERT_NE(note, nullptr) << what;
        EXPECT_EQ(note->value, value) << what;
        met.push_back(note);
        note = note->peer;
    }
    // A note whose peer is itself keeps no pointer to itself.
    EXPECT_EQ(note, shape.ring.size() > 1 ? first : nullptr) << what;
    // Entries must be the very objects met on the ring, not equal copies: with two notes, entry 1
    // has to be the peer of entry 0. The index 0 is a fallback that keeps a short list from being
    // overrun.
    for (size_t i = 0; i < notes.size(); i++)
        EXPECT_EQ(notes[i], met[i < met.size() ? i : 0]) << what << ": entry " << i;
    // Clearing a peer can drop the last reference to a note that these loops have still to visit.
    // Each note is held once more first, and let go only after all the peers are cleared.
    for (ArchiveNote* each : met) each->addRef();
    for (ArchiveNote* each : met) each->setPeer(nullptr);
    for (ArchiveNote* each : met) each->release();
    for (CmObject* each : notes) each->release();
}

// A weak reference of the test's own to the instance of an entry: null once the instance died.
FXmlReference* watch(FAttributes& tree, const char8* name) {
    // Answers null when the name is missing or its object is not an unmade instance. Otherwise the
    // caller owns the new reference, which leaves the instance's own count alone and so cannot
    // keep it alive.
    FStringIDAttribute* cell = tree.find(name);
    CmObject* object = cell ? cell->getObject() : nullptr;
    if (!object || !object->isTypeOf("FXmlInstance")) return nullptr;
    auto* instance = static_cast<FXmlInstance*>(object);
    auto* watcher = new FXmlReference(instance->getId());
    watcher->setInstance(instance, true);
    return watcher;
}

// Weak references of the test's own to every instance the tree holds, nested ones included.
std::vector<FXmlReference*> watchAll(FAttributes& tree) {
    // Works through a list of pending trees instead of recursing. A peer named by id is held as an
    // FXmlReference, which the type test skips, so a ring is not walked round and the loop ends. A
    // nested definition is an instance itself, and its attributes join the list.
    std::vector<FXmlReference*> watchers;
    std::vector<FAttributes*> pending{&tree};
    while (!pending.empty()) {
        FAttributes* each = pending.back();
        pending.pop_back();
        for (int32 i = 0; i < each->countAttributes(); i++) {
            CmObject* object = each->entryAt(i)->getObject();
            if (!object || !object->isTypeOf("FXmlInstance")) continue;
            auto* instance = static_cast<FXmlInstance*>(object);
            watchers.push_back(watch(*each, each->entryAt(i)->getName()));
            if (instance->getAttributes()) pending.push_back(instance->getAttributes());
        }
    }
    return watchers;
}

// The reference stored as an instance's "peer", or null if the instance, its attributes or the
// peer is missing, or if the peer is defined in place. Nothing is retained: the answer lives as
// long as the tree does.
FXmlReference* peerReference(FXmlInstance* instance) {
    FAttributes* state = instance ? instance->getAttributes() : nullptr;
    FStringIDAttribute* cell = state ? state->find("peer") : nullptr;
    CmObject* object = cell ? cell->getObject() : nullptr;
    return object && object->isTypeOf("FXmlReference") ? static_cast<FXmlReference*>(object) : nullptr;
}

} // namespace

TEST(FXmlInstanceTable, cyclesOfDefinitionsReadBackAndLeaveNothingAlive) {
    for (const Form& form : kForms) {
        for (const Shape& shape : kShapes) {
            const std::string what = std::string(form.what) + ", " + shape.what;
            // Compared with the count before the reading, not with zero, so notes left over from
            // elsewhere do not blame this case.
            const int32 before = ArchiveNote::alive;
            checkRingAndRelease(shape, form.read(shape), what);
            EXPECT_EQ(ArchiveNote::alive, before) << what;
            // Made objects drop the attributes they came from; unmade instances must die too.
            if (!form.document) continue;
            // Reads the shape once more but makes no notes, so the definitions still hold their
            // attributes and each other.
            FAttributes* tree = form.document(shape);
            std::vector<FXmlReference*> watchers = watchAll(*tree);
            // One watcher per note, nested ones included; without this check, an instance the
            // search missed would go unnoticed when the tree dies.
            EXPECT_EQ(watchers.size(), shape.notes.size()) << what;
            tree->release();
            for (FXmlReference* watcher : watchers) {
                // If all references in a ring held their instance strongly, the definitions would
                // keep each other alive after the tree went, and a watcher would still answer one
                // here.
                EXPECT_EQ(watcher->getInstance(), nullptr) << what << ": note " << watcher->getId();
                watcher->release();
            }
        }
    }
}

TEST(FXmlInstanceTable, writerMadeMutualPeersReadBackAndLeaveNothingAlive) {
    const int32 before = ArchiveNote::alive;
    auto* a = new ArchiveNote;
    auto* c = new ArchiveNote;
    a->value = 1;
    c->value = 2;
    a->setPeer(c);
    c->setPeer(a);
    FMemoryStream xml;
    {
        FXmlRootArchive writer(&xml, 1);
        // Only the first note is given as a root; the second reaches the file solely as its peer.
        writer.addRootReference("a", a);
        ASSERT_TRUE(writer.write("Archive"));
    }
    FMemoryStream binary;
    {
        FBinaryRootArchive writer(&binary, true);
        CmObject* roots[] = {a};
        ASSERT_TRUE(writer.writeRoots(roots, 1));
    }
    // Clearing one of the two peers opens the ring, so the two releases can free both notes. The
    // count is then back at its start, and what is found alive later must come from the readers.
    a->setPeer(nullptr);
    a->release();
    c->release();
    ASSERT_EQ(ArchiveNote::alive, before);

    std::vector<CmObject*> read;
    xml.rewind();
    {
        FXmlRootArchive reader(&xml, 0);
        ASSERT_TRUE(reader.read("Archive"));
        read.push_back(reader.getRootReference("a", "ArchiveNote"));
    }
    binary.rewind();
    {
        CmArray roots;
        roots.setOwnership(CmContainer::kOwning);
        FBinaryRootArchive reader(&binary, false);
        ASSERT_TRUE(reader.readRoots(roots, "ArchiveNote"));
        ASSERT_EQ(roots.count(), 1);
        roots.at(0)->addRef();
        read.push_back(roots.at(0));
    }
    // The notes list may stay empty, because the check uses only the entries and the ring: one
    // entry, then the values 1 and 2.
    const Shape mutual{"", {}, {0}, {1, 2}};
    for (CmObject* note : read) checkRingAndRelease(mutual, {note}, note == read[0] ? "XML" : "binary");
    EXPECT_EQ(ArchiveNote::alive, before);
}

// A cycle of references that all held their target would never be freed, while a weak one that
// closes no cycle could lose its target too early. This pins down which of three references may be
// weak.
TEST(FXmlInstanceTable, onlyReferencesClosingACycleAreWeak) {
    // e0 and e1 name each other; e2 names e0 from outside their cycle.
    const Shape shape{"", {{1, 10, 2}, {2, 20, 1}, {3, 30, 1}}, {0, 1, 2}, {}};
    struct Case {
        const char8* form;
        bool weak[3];
    };
    // In either form e0 holds e1 strongly, and e1's reference back to e0 closes the cycle and is
    // weak. e2 points into the cycle without being part of it, so its reference stays strong.
    for (const Case& c : {Case{"XML", {false, true, false}}, Case{"binary", {false, true, false}}}) {
        auto* tree = new FAttributes;
        if (c.form[0] == 'X') {
            std::string text = "<Settings>";
            for (size_t i = 0; i < 3; i++) {
                std::string name = entryName(i);
                text += xmlNote(shape, int32(i), &name);
            }
            text += "</Settings>";
            FMemoryStream stream;
            stream.writeRaw(text.data(), int64(text.size()));
            stream.rewind();
            FXmlRootArchive archive(&stream, 0);
            ASSERT_TRUE(archive.readTree("Settings", tree));
        } else {
            FMemoryStream stream;
            stream.writeInt32(3);
            for (size_t i = 0; i < 3; i++) {
                stream.writeStringRecord(entryName(i).c_str());
                stream.writeUInt16(FAttributeValue::kObject);
                stream.writeUInt16(FBinaryRootArchive::kObjectRecord);
                binaryNoteRecord(stream, shape, int32(i));
            }
            stream.rewind();
            CmBinaryArchive reader(&stream, false);
            ASSERT_TRUE(tree->load(reader));
        }
        for (size_t i = 0; i < 3; i++) {
            auto* instance = static_cast<FXmlInstance*>(tree->find(entryName(i).c_str())->getObject());
            FXmlReference* peer = peerReference(instance);
            ASSERT_NE(peer, nullptr) << c.form << " " << i;
            ASSERT_NE(peer->getInstance(), nullptr) << c.form << " " << i;
            EXPECT_EQ(peer->isWeak(), c.weak[i]) << c.form << " " << i;
        }
        // A clone of the weak reference stays weak and answers null once its instance died.
        auto* weakPeer = static_cast<FXmlReference*>(
            peerReference(static_cast<FXmlInstance*>(tree->find("e1")->getObject()))->clone());
        // The clone was taken from e1's peer, which names e0, so both must answer the same
        // instance while the tree lives.
        FXmlReference* first = watch(*tree, "e0");
        EXPECT_TRUE(weakPeer->isWeak());
        EXPECT_EQ(weakPeer->getInstance(), first->getInstance());
        // Only the clone and the watcher are left now. Both are weak, so e0 goes with the tree and
        // each of their questions must get null or false.
        tree->release();
        for (FXmlReference* gone : {weakPeer, first}) {
            EXPECT_EQ(gone->getInstance(), nullptr) << c.form;
            EXPECT_EQ(gone->getObject(), nullptr) << c.form;
            EXPECT_EQ(gone->getAttributes(), nullptr) << c.form;
            EXPECT_FALSE(gone->isClass("ArchiveNote")) << c.form;
            gone->release();
        }
    }
}

// Two weak references share one instance and one of them dies first. The other must still find the
// instance, and must still learn of its end.
TEST(FXmlInstanceTable, weakReferenceDyingFirstLeavesItsInstanceIntact) {
    auto* instance = new FXmlInstance(7, "ArchiveNote", new FAttributes);
    auto* early = new FXmlReference(uint64(7));
    auto* late = new FXmlReference(uint64(7));
    early->setInstance(instance, true);
    late->setInstance(instance, true);
    early->release();
    EXPECT_EQ(late->getInstance(), instance);
    // Only the test's own reference counts: the weak ones add nothing when they are set and take
    // nothing away when they die.
    EXPECT_EQ(instance->getRefCount(), 1);
    instance->release();
    EXPECT_EQ(late->getInstance(), nullptr);
    late->release();
}

// With a ring this long, freeing each definition from inside the one before it could nest about
// 100000 calls and run out of stack.
TEST(FXmlInstanceTable, longRingOfDefinitionsIsFreedWithoutDeepRecursion) {
    // Each note names the next, the last names the first: one component 100000 definitions long.
    constexpr int32 kNotes = 100000;
    FMemoryStream stream;
    stream.writeInt32(kNotes);
    Shape shape{"", {}, {}, {}};
    // Ids run from 1 to 100000, as 0 would mean no peer. For i = 0 the peer is 1 % 100000 + 1 = 2;
    // for i = 99999 it is 0 + 1 = 1, which closes the ring.
    for (int32 i = 0; i < kNotes; i++)
        shape.notes.push_back(Note{uint64(i + 1), i, uint64((i + 1) % kNotes + 1)});
    for (int32 i = 0; i < kNotes; i++) {
        stream.writeStringRecord(entryName(size_t(i)).c_str());
        stream.writeUInt16(FAttributeValue::kObject);
        stream.writeUInt16(FBinaryRootArchive::kObjectRecord);
        binaryNoteRecord(stream, shape, i);
    }
    stream.rewind();
    auto* tree = new FAttributes;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(tree->load(reader));
    FXmlReference* first = watch(*tree, "e0");
    FXmlReference* last = watch(*tree, entryName(kNotes - 1).c_str());
    ASSERT_NE(first->getInstance(), nullptr);
    ASSERT_NE(last->getInstance(), nullptr);
    // Just as in the short cycle, the reference back to the start is the weak one, and the first
    // link stays strong.
    EXPECT_TRUE(peerReference(last->getInstance())->isWeak());
    EXPECT_FALSE(peerReference(first->getInstance())->isWeak());
    tree->release();
    // Both ends of the chain are watched, so a release that stopped partway would leave one of
    // them answering an instance.
    EXPECT_EQ(first->getInstance(), nullptr);
    EXPECT_EQ(last->getInstance(), nullptr);
    first->release();
    last->release();
}

/*
 * Exercises the hash table, the key-value association, three dictionaries and the B-tree, mainly
 * for order, lookup, stored form and who releases what. Shared dictionary tests reach the three
 * classes through a small table of functions, so one test body covers them all. Ownership is
 * checked in two ways: by reading reference counts while the test holds an extra reference, and by
 * counting live CountedItem instances, which must come back to zero. Tests that read something
 * back finish with the writer before they rewind the stream.
 */
#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/base/containers/cmbtree.h"
#include "sequencer/base/containers/cmdictionary.h"
#include "sequencer/base/containers/cmhashtable.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include "tests/foundation/fixtures/testarchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A key equal, ordered and hashed by its number.
class Key : public CmObject {
public:
    CMOBJECT_CLASS(Key, CmObject)
    explicit Key(int32 number = 0) : number(number) {}
    bool isEqual(const CmObject* other) const override {
        return other && other->isTypeOf("Key") && static_cast<const Key*>(other)->number == number;
    }
    // Casts without a check for type or null, so a container ordered by this must hold Key objects
    // and be probed with them.
    int32 compare(const CmObject* other) const override {
        int32 theirs = static_cast<const Key*>(other)->number;
        return number < theirs ? -1 : (number > theirs ? 1 : 0);
    }
    // The cast makes a negative number wrap to a large unsigned one, so the result stays below
    // size. A size of 0 would divide by zero, so the caller must have at least one bucket.
    uint32 hash(uint32 size) const override { return uint32(number) % size; }
    bool load(CmArchive& archive) override { return archive.getStream()->readInt32(number); }
    bool save(CmArchive& archive) override { return archive.getStream()->writeInt32(number); }
    CmObject* clone() const override { return new Key(number); }
    int32 number;
};

// Lists the numbers in the container's own iteration order. The iterator is a heap object that the
// caller owns, hence the unique_ptr.
std::vector<int32> numbers(const CmContainer& container) {
    std::vector<int32> out;
    std::unique_ptr<CmIterator> it(container.newIterator());
    while (!it->isDone()) out.push_back(static_cast<Key*>(it->next())->number);
    return out;
}

} // namespace

CMOBJECT_REGISTER(Key, CmObject, 0)

TEST(CmHashTable, keepsDuplicatesAndIteratesInBucketOrder) {
    CmHashTable table(10);
    Key a(13), b(3), c(21);
    table.add(&a);
    table.add(&b);
    table.add(&c);
    table.add(&a);
    EXPECT_EQ(table.count(), 4);
    EXPECT_EQ(table.countEqual(&a), 2);
    // With 10 buckets 21 falls in bucket 1, while 13, 3 and 13 share bucket 3 and keep the order
    // they were added in.
    EXPECT_EQ(numbers(table), (std::vector<int32>{21, 13, 3, 13}));
    // One call takes out one occurrence, the first: bucket 3 goes from 13, 3, 13 to 3, 13.
    EXPECT_TRUE(table.remove(static_cast<CmObject*>(&a)));
    EXPECT_EQ(table.count(), 3);
    // A negative bucket count is raised to 1. The entries then share one bucket and keep the order
    // in which they were walked before.
    EXPECT_TRUE(table.rehash(-5));
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(numbers(table), (std::vector<int32>{21, 3, 13}));
}

TEST(CmHashTable, atIsBoundedByBucketCount) {
    CmHashTable table(10);
    table.ownership = CmContainer::kOwning;
    for (int32 i = 0; i < 25; i++) table.add(new Key(i));
    EXPECT_EQ(table.count(), 25);
    // The index limit is the number of buckets, 10, and not the 25 entries, so 12 gives null
    // although that many entries exist.
    EXPECT_EQ(table.at(12), nullptr);
    // Bucket 0 holds 0, 10 and 20 at indexes 0 to 2, so index 3 is the first entry of bucket 1.
    EXPECT_EQ(static_cast<Key*>(table.at(3))->number, 1);
    CmObject* entry = table.at(3);
    // The table owns its entries, so without this extra reference the removal would free the entry
    // before it is checked below.
    entry->addRef();
    EXPECT_TRUE(table.removeAtIndex(3));
    EXPECT_EQ(table.count(), 24);
    EXPECT_FALSE(table.containsIdentical(entry));
    EXPECT_EQ(entry->getRefCount(), 1);
    entry->release();
}

TEST(CmHashTable, tableWithoutBucketsWorks) {
    // Without buckets there is nothing to take a hash modulo of, so find and remove must answer
    // before hashing, and the first add must make a bucket.
    for (int32 buckets : {0, -3}) {
        CmHashTable table(buckets);
        Key key(7);
        EXPECT_EQ(table.find(&key), nullptr);
        EXPECT_FALSE(table.remove(static_cast<CmObject*>(&key)));
        EXPECT_TRUE(table.add(&key));
        EXPECT_EQ(table.size(), 1);
        EXPECT_EQ(table.find(&key), &key);
    }
    CmLinkedList empty;
    // A table built from an empty list must accept its first entry as well.
    CmHashTable fromEmpty(empty);
    Key key(1);
    EXPECT_TRUE(fromEmpty.add(&key));
}

TEST(CmHashTable, binaryLoadReadsWhatSaveWrote) {
    CmHashTable table(4);
    table.ownership = CmContainer::kOwning;
    for (int32 i : {5, 1, 9, 12, 2, 7}) table.add(new Key(i));
    FMemoryStream stream;
    {
        TestArchive writer(&stream, true);
        ASSERT_TRUE(table.save(writer));
        // Written straight behind the table as a marker: if load consumed one byte too many or too
        // few, this record would not read back intact.
        stream.writeStringRecord("after the table");
    }
    stream.rewind();
    CmHashTable loaded(4);
    TestArchive reader(&stream, false);
    ASSERT_TRUE(loaded.load(reader));
    // The ownership mode travels with the data, so the loaded table releases the keys that load
    // created.
    EXPECT_EQ(loaded.ownership, CmContainer::kOwning);
    std::vector<int32> got = numbers(loaded);
    // Sorted first, so the check covers which keys came back and not the order in which load
    // placed them.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32>{1, 2, 5, 7, 9, 12}));
    // A lookup goes through the hash, so it shows that loaded keys are in the bucket where find
    // looks for them.
    Key probe(9);
    EXPECT_NE(loaded.find(&probe), nullptr);
    String rest;
    ASSERT_TRUE(stream.readStringRecord(rest));
    EXPECT_EQ(rest, "after the table");
}

TEST(CmAssociation, equalByKeyOnly) {
    Key one(1), other(1), two(2);
    CmAssociation a(&one, &two);
    CmAssociation b(&other, &one);
    CmAssociation nullKey;
    EXPECT_TRUE(a.isEqual(&b));
    // A missing key matches nothing, not even the same association.
    EXPECT_FALSE(nullKey.isEqual(&nullKey));
}

TEST(CmAssociation, assignmentReleasesTheClonesItReplaces) {
    auto* key = new Key(1);
    auto* value = new Key(2);
    // The association is built on plain pointers and does not take the references over: the test
    // releases key and value itself at the end.
    CmAssociation source(key, value);
    // Copying clones key and value, so the copy has objects of its own to release.
    CmAssociation copy(source);
    CmObject* firstKey = copy.getKey();
    // Keeps the first clone alive past the assignment, so that its reference count can still be
    // read.
    firstKey->addRef();
    copy = source;
    EXPECT_NE(copy.getKey(), firstKey);
    // Only the test's reference is left: the assignment gave up its clone.
    EXPECT_EQ(firstKey->getRefCount(), 1);
    firstKey->release();
    // The copy's own clones go with it.
    key->release();
    value->release();
}

namespace {

// Puts calls that the dictionaries do not share through CmContainer, such as add with a key and a
// value, behind one set of functions.
struct DictionaryMaker {
    const char* name;
    std::function<CmContainer*()> make;
    std::function<bool(CmContainer*, CmObject*, CmObject*)> add;
    std::function<bool(CmContainer*, CmObject*, CmObject*)> replace;
    std::function<CmObject*(CmContainer*, CmObject*)> valueFor;
    bool keepsSharingMode;
};

// The lambdas cast the container to D unchecked, so a container may be passed only to functions
// from the maker that created it.
template <class D> DictionaryMaker makerFor(const char* name) {
    return {name,
            [] { return new D; },
            [](CmContainer* d, CmObject* k, CmObject* v) { return static_cast<D*>(d)->add(k, v); },
            [](CmContainer* d, CmObject* k, CmObject* v) { return static_cast<D*>(d)->replace(k, v); },
            [](CmContainer* d, CmObject* k) { return static_cast<D*>(d)->valueFor(k); },
            true};
}

// The names do more than label failures: the round-trip test hands them to the archive as the
// class to read, so they must match the class names exactly.
std::vector<DictionaryMaker> dictionaries() {
    return {makerFor<CmHashDictionary>("CmHashDictionary"), makerFor<CmDictionary>("CmDictionary"),
            makerFor<CmBTreeDictionary>("CmBTreeDictionary")};
}

} // namespace

TEST(CmDictionaries, ownModeReleasesKeyValueAndAssociation) {
    for (const DictionaryMaker& maker : dictionaries()) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<CmContainer> d(maker.make());
        d->ownership = CmContainer::kOwning;
        auto* key = new Key(1);
        auto* value = new Key(10);
        // Key and value now have two references each. The dictionary takes over the first, and the
        // second lets the test read the count after the dictionary has let go.
        key->addRef();
        value->addRef();
        EXPECT_TRUE(maker.add(d.get(), key, value));
        auto* sameKey = new Key(1);
        auto* otherValue = new Key(11);
        // A second pair with an equal key is refused, and a refused add takes nothing over:
        // sameKey stays with the test, and otherValue is free to be used again below.
        EXPECT_FALSE(maker.add(d.get(), sameKey, otherValue));
        EXPECT_EQ(sameKey->getRefCount(), 1);
        sameKey->release();
        Key probe(1);
        EXPECT_EQ(maker.valueFor(d.get(), &probe), value);
        // find on a dictionary answers with the stored key, not with the association or the value.
        EXPECT_EQ(d->find(&probe), key);

        Key missing(5);
        // Replacing needs an existing key. When there is none, the offered value stays with the
        // caller, as with a refused add.
        EXPECT_FALSE(maker.replace(d.get(), &missing, otherValue));
        EXPECT_EQ(otherValue->getRefCount(), 1);
        EXPECT_TRUE(maker.replace(d.get(), &probe, otherValue));
        // The replaced value lost the dictionary's reference, going from 2 to 1. The dictionary
        // now holds otherValue, which goes when the pair is removed.
        EXPECT_EQ(value->getRefCount(), 1);

        EXPECT_TRUE(d->remove(&probe));
        EXPECT_EQ(key->getRefCount(), 1);
        EXPECT_EQ(d->count(), 0);
        key->release();
        value->release();
    }
}

TEST(CmDictionaries, removeAllKeepsOwnershipMode) {
    for (const DictionaryMaker& maker : dictionaries())
        for (int16 mode : {int16(0), int16(1), int16(2)}) {
            SCOPED_TRACE(maker.name);
            std::unique_ptr<CmContainer> d(maker.make());
            // The mode is set before the first add, because it decides whether the dictionary
            // takes over the references it is given.
            d->ownership = mode;
            auto* key = new Key(1);
            auto* value = new Key(2);
            maker.add(d.get(), key, value);
            d->removeAll();
            EXPECT_EQ(d->ownership, mode) << mode;
            EXPECT_EQ(d->count(), 0);
            // In mode 0 the references never left the test. In modes 1 and 2 removeAll has already
            // given them up, and a release here would be one too many.
            if (mode == 0) {
                key->release();
                value->release();
            }
        }
}

TEST(CmDictionaries, refuseNonAssociations) {
    for (const DictionaryMaker& maker : dictionaries()) {
        std::unique_ptr<CmContainer> d(maker.make());
        Key notAnAssociation(1);
        // The one-argument add of a dictionary expects a complete association, so a bare key is
        // turned away.
        EXPECT_FALSE(d->add(&notAnAssociation)) << maker.name;
    }
}

TEST(CmDictionary, keyForSkipsNullValues) {
    CmDictionary d;
    Key k1(1), k2(2), k3(3), v(9);
    d.add(&k1, nullptr);
    d.add(&k2, &v);
    d.add(&k3, &v);
    Key probe(9);
    // The search compares values and returns the first key that matches. The null value of k1 has
    // to be passed over without a comparison, and k2 comes before k3, which holds the same value.
    EXPECT_EQ(d.keyFor(&probe), &k2);
    // The keys are declared after the dictionary and so are destroyed before it. Emptying it here
    // keeps it from holding pointers to dead objects.
    d.removeAll();
}

TEST(CmBTree, splitsAndIteratesInOrder) {
    CmBTree tree(1);
    // An order below 3 is raised to 3, which lets a node keep at most two keys.
    EXPECT_EQ(tree.getOrder(), 3);
    tree.ownership = CmContainer::kOwning;
    for (int32 i : {1, 2, 3}) tree.add(new Key(i));
    // The third key overfills the root, which splits: the middle key 2 stays as root, with 1 and 3
    // below it.
    ASSERT_EQ(tree.getRoot()->keyCount, 1);
    EXPECT_EQ(static_cast<Key*>(tree.getRoot()->keys[0])->number, 2);
    tree.add(new Key(4));
    tree.add(new Key(5));
    // Adding 4 and 5 fills the right leaf to 3, 4, 5. It splits too and sends 4 up beside 2.
    ASSERT_EQ(tree.getRoot()->keyCount, 2);
    EXPECT_EQ(static_cast<Key*>(tree.getRoot()->keys[1])->number, 4);
    EXPECT_EQ(numbers(tree), (std::vector<int32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tree.at(5), nullptr);
    EXPECT_EQ(tree.at(-1), nullptr);
    EXPECT_EQ(static_cast<Key*>(tree.at(0))->number, 1);
}

TEST(CmBTree, staysOrderedThroughRandomInsertAndRemove) {
    for (int32 order : {3, 4, 5, 8}) {
        CmBTree tree(order);
        tree.ownership = CmContainer::kOwning;
        // A sorted vector goes through the same steps as the tree and serves as the reference
        // result.
        std::vector<int32> expected;
        // A fixed seed gives the same sequence on every run, so a reported order and step can be
        // repeated.
        uint32 seed = 12345;
        // The comma expression first advances the seed, with unsigned wraparound, and then returns
        // a number from 0 to 49. So small a range makes duplicates frequent, which is what strains
        // the order of equal keys.
        auto nextRandom = [&seed] { return seed = seed * 1103515245u + 12345u, int32((seed >> 16) % 50); };
        for (int i = 0; i < 400; i++) {
            int32 n = nextRandom();
            // Every third step removes, so the tree grows overall while its nodes also have to
            // shrink and merge. Many probes name a number that is absent, and then remove must
            // report false.
            if (i % 3 == 2) {
                Key probe(n);
                auto found = std::find(expected.begin(), expected.end(), n);
                EXPECT_EQ(tree.remove(&probe), found != expected.end());
                if (found != expected.end()) expected.erase(found);
            } else {
                tree.add(new Key(n));
                // Inserting at the upper bound keeps the vector sorted with duplicates side by
                // side.
                expected.insert(std::upper_bound(expected.begin(), expected.end(), n), n);
            }
            // Comparing after each step stops the test at the first one that breaks the order, not
            // at the end of 400.
            ASSERT_EQ(numbers(tree), expected) << "order " << order << " step " << i;
        }
        std::unique_ptr<CmIterator> it(tree.newIterator());
        // The walk back starts on the last entry, and previous returns the current entry before it
        // moves, so no key is skipped.
        it->last();
        std::vector<int32> backwards;
        while (!it->isDone()) backwards.push_back(static_cast<Key*>(it->previous())->number);
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, expected);
    }
}

TEST(CmBTree, removesEveryEqualEntryByIdentity) {
    CmBTree tree(3);
    // The tree is not owning, so these pointers delete the keys. That happens after the loop below
    // has emptied the tree.
    std::vector<std::unique_ptr<Key>> keys;
    for (int i = 0; i < 30; i++) {
        keys.emplace_back(new Key(5));
        tree.add(keys.back().get());
    }
    for (auto& key : keys) {
        // A new iterator for each removal, since taking a key out may rearrange the nodes that an
        // older one points into.
        std::unique_ptr<CmIterator> it(tree.newIterator());
        // All 30 keys compare equal and are spread over many nodes, so the iterator has to find
        // this very object and not just a key that matches.
        it->moveTo(key.get());
        ASSERT_EQ(it->current(), key.get());
        EXPECT_TRUE(tree.remove(*it));
    }
    EXPECT_EQ(tree.count(), 0);
    // Removing the last key drops the root node as well, so an empty tree has no root.
    EXPECT_EQ(tree.getRoot(), nullptr);
}

TEST(CmDictionaries, binaryFormRoundTripsAssociations) {
    for (const DictionaryMaker& maker : dictionaries()) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<CmContainer> source(maker.make());
        source->ownership = CmContainer::kOwning;
        for (int32 i : {3, 1, 2}) maker.add(source.get(), new Key(i), new Key(i * 10));
        FMemoryStream stream;
        {
            TestArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(source.get()));
        }
        stream.rewind();
        TestArchive reader(&stream, false);
        // The reference returned belongs to the test. Its release below destroys the copy, which
        // is owning and so lets go of the pairs it read.
        CmObject* read = reader.readObject(maker.name);
        ASSERT_NE(read, nullptr);
        auto* copy = static_cast<CmContainer*>(read);
        EXPECT_EQ(copy->count(), 3);
        EXPECT_EQ(copy->ownership, CmContainer::kOwning);
        Key probe(2);
        auto* value = static_cast<Key*>(maker.valueFor(copy, &probe));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->number, 20);
        read->release();
    }
}

namespace {

// A stored key or value that counts its live instances, so a test sees what was never released.
class CountedItem : public CmObject {
public:
    CMOBJECT_CLASS(CountedItem, CmObject)
    explicit CountedItem(int32 number = 0) : number(number) { live++; }
    // Clones are made through this constructor. The implicit one would not count them, and live
    // would drop below zero when they are destroyed.
    CountedItem(const CountedItem& other) : CmObject(other), number(other.number) { live++; }
    ~CountedItem() override { live--; }
    bool isEqual(const CmObject* other) const override {
        return other && other->isTypeOf("CountedItem") &&
               static_cast<const CountedItem*>(other)->number == number;
    }
    int32 compare(const CmObject* other) const override {
        int32 theirs = static_cast<const CountedItem*>(other)->number;
        return number < theirs ? -1 : (number > theirs ? 1 : 0);
    }
    uint32 hash(uint32 size) const override { return uint32(number) % size; }
    bool load(CmArchive& archive) override { return archive.getStream()->readInt32(number); }
    bool save(CmArchive& archive) override { return archive.getStream()->writeInt32(number); }
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("n", number); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("n", number); }
    CmObject* clone() const override { return new CountedItem(*this); }
    int32 number;
    // Shared by all tests that use the class, so a leak in one of them would upset the counts in
    // the next. This is why they check for 0 at the start, at the end or both.
    static int live;
};
int CountedItem::live = 0;

// Sends the object through the binary form and returns a new object that the caller must release,
// or null when writing or reading is refused.
CmObject* readBack(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (!writer.writeObject(object, true)) return nullptr;
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // Asking for the common base class lets one helper serve associations, dictionaries and lists.
    return reader.readObject("CmObject", true);
}

// Stores the object's attributes, carries the tree through its binary form (so that the objects
// it names are read anew) and restores a fresh object from it.
CmObject* restoreBack(CmObject* object) {
    FAttributes stored;
    if (!object->storeAttributes(stored)) return nullptr;
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (!stored.save(writer)) return nullptr;
    }
    stream.rewind();
    // Both attribute trees are destroyed on return, so the copy must hold references of its own to
    // whatever it took from this one.
    FAttributes tree;
    CmBinaryArchive reader(&stream, false);
    if (!tree.load(reader)) return nullptr;
    CmObject* copy = castToCmObject(object->getMetaClass()->createInstance());
    // A restore that fails may leave the copy half filled. It is released here, and the caller
    // sees null just as for a failed read.
    if (copy && !copy->restoreAttributes(tree)) {
        copy->release();
        return nullptr;
    }
    return copy;
}

} // namespace

CMOBJECT_REGISTER(CountedItem, CmObject, 0)

// Whatever a reader hands an association is released exactly once: by the association when it
// dies holding it, or by a dictionary of modes 1 and 2 that took it over.
TEST(CmAssociation, releasesWhatAReaderHandedIt) {
    struct Case {
        const char* name;
        CmObject* (*copy)(CmObject*);
    };
    const Case cases[] = {{"binary archive", readBack}, {"attribute tree", restoreBack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CountedItem::live, 0);
        CmAssociation source(new CountedItem(1), new CountedItem(2));
        EXPECT_EQ(CountedItem::live, 2);
        CmObject* read = c.copy(&source);
        ASSERT_NE(read, nullptr);
        auto* pair = static_cast<CmAssociation*>(read);
        ASSERT_NE(pair->getValue(), nullptr);
        EXPECT_EQ(static_cast<CountedItem*>(pair->getValue())->number, 2);
        // Two items belong to the source and two were created by reading. Releasing the pair that
        // was read must take its two along and leave the source's alone.
        EXPECT_EQ(CountedItem::live, 4);
        read->release();
        EXPECT_EQ(CountedItem::live, 2);
        // The source was given plain pointers, which it does not release, so the test has to.
        source.getKey()->release();
        source.getValue()->release();
    }
    EXPECT_EQ(CountedItem::live, 0);
}

// A pair whose key or value is the pair itself would keep itself alive: both readers refuse it,
// and the refused pair holds nothing.
TEST(CmAssociation, refusesAKeyOrValueThatIsItself) {
    struct Case {
        const char* name;
        bool selfAsKey;
    };
    for (const Case& c : {Case{"itself as key", true}, Case{"itself as value", false}}) {
        SCOPED_TRACE(c.name);
        auto* pair = new CmAssociation;
        {
            FAttributes tree;
            // The last argument says whether the tree takes the reference over: not for the pair,
            // which the test still needs, but for the new item, which nobody else would release.
            tree.setObject(c.selfAsKey ? "Key" : "Obj", pair, false);
            tree.setObject(c.selfAsKey ? "Obj" : "Key", new CountedItem(1), true);
            EXPECT_FALSE(pair->restoreAttributes(tree));
            EXPECT_EQ(pair->getKey(), nullptr);
            EXPECT_EQ(pair->getValue(), nullptr);
        }
        CountedItem other(2);
        // Built by hand this time, since the setters accept the pair itself. The casts give both
        // branches of the conditional the same type.
        pair->setKey(c.selfAsKey ? static_cast<CmObject*>(pair) : &other);
        pair->setValue(c.selfAsKey ? static_cast<CmObject*>(&other) : pair);
        EXPECT_EQ(readBack(pair), nullptr);
        // The pair must let go of itself and of the item on the stack before it is released.
        pair->setKey(nullptr);
        pair->setValue(nullptr);
        pair->release();
    }
    EXPECT_EQ(CountedItem::live, 0);
}

TEST(CmAssociation, copyReleasesItsClones) {
    {
        CmAssociation source(new CountedItem(1), new CountedItem(2));
        {
            CmAssociation copy(source);
            EXPECT_EQ(CountedItem::live, 4);
            // A value stored by hand is the caller's; the clone it replaces is released.
            CountedItem mine(3);
            copy.setValue(&mine);
            // Still 4: the stack item adds one, and the value clone it replaced is gone.
            EXPECT_EQ(CountedItem::live, 4);
            // mine is destroyed before copy, so the pointer to it has to be cleared first.
            copy.setValue(nullptr);
        }
        EXPECT_EQ(CountedItem::live, 2);
        source.getKey()->release();
        source.getValue()->release();
    }
    EXPECT_EQ(CountedItem::live, 0);
}

// Every dictionary, stored in every mode, read back by both readers and then used and dropped:
// each key and value read is released once (a double release would crash or go negative).
TEST(CmDictionaries, readDictionariesReleaseEveryKeyAndValueOnce) {
    struct Reader {
        const char* name;
        CmObject* (*copy)(CmObject*);
    };
    const Reader readers[] = {{"binary archive", readBack}, {"attribute tree", restoreBack}};
    for (const DictionaryMaker& maker : dictionaries())
        for (const Reader& reader : readers)
            for (int16 mode : {int16(0), int16(1), int16(2)}) {
                SCOPED_TRACE(std::string(maker.name) + " " + reader.name + " mode " + std::to_string(mode));
                ASSERT_EQ(CountedItem::live, 0);
                std::unique_ptr<CmContainer> source(maker.make());
                // Filled in owning mode, so that the source takes over the new items. The mode
                // under test is set afterwards, just for the time of writing.
                source->ownership = CmContainer::kOwning;
                for (int32 i : {1, 2, 3})
                    maker.add(source.get(), new CountedItem(i), new CountedItem(i * 10));
                source->ownership = mode;
                CmObject* read = reader.copy(source.get());
                // Back to owning before the source is destroyed, so that its six items are
                // released in every mode and the count covers the copy alone.
                source->ownership = CmContainer::kOwning;
                source.reset();
                ASSERT_NE(read, nullptr);
                auto* copy = static_cast<CmContainer*>(read);
                EXPECT_EQ(copy->ownership, mode);
                EXPECT_EQ(copy->count(), 3);
                EXPECT_EQ(CountedItem::live, 6);

                // Replacing a value: in modes 1 and 2 the old one goes now and the new one is
                // handed over; in mode 0 the old one goes with the reference the read gave it.
                // (The probes on the stack count too.)
                CountedItem probe(2);
                auto* fresh = new CountedItem(99);
                EXPECT_TRUE(maker.replace(copy, &probe, fresh));
                // Six items were read, the probe and the new value add two, and the replaced value
                // is gone: 6 + 2 - 1 = 7.
                EXPECT_EQ(CountedItem::live, 7);
                EXPECT_EQ(maker.valueFor(copy, &probe), fresh);
                // Removing a pair by key releases its key and value in every mode.
                CountedItem first(1);
                EXPECT_TRUE(copy->remove(&first));
                // The second probe adds one and the removed pair takes two away: 7 + 1 - 2 = 6.
                EXPECT_EQ(CountedItem::live, 6);
                read->release();
                // In mode 0 the copy never took fresh over, so it is still the test's to release.
                if (mode == 0) fresh->release();
                // Just the two probes on the stack are left.
                EXPECT_EQ(CountedItem::live, 2);
            }
    EXPECT_EQ(CountedItem::live, 0);
}

TEST(CmDictionaries, anAssociationSharedByTwoReadDictionariesReleasesItsPairOnce) {
    // The archive writes an association that two dictionaries hold once and names it again for
    // the second; read back, both dictionaries hold the one association, which holds its pair.
    for (const DictionaryMaker& maker : dictionaries())
        for (int16 mode : {int16(CmContainer::kOwning), int16(CmContainer::kSharing)}) {
            SCOPED_TRACE(std::string(maker.name) + " mode " + std::to_string(mode));
            ASSERT_EQ(CountedItem::live, 0);
            auto* key = new CountedItem(1);
            auto* value = new CountedItem(10);
            auto* association = new CmAssociation(key, value);
            std::unique_ptr<CmContainer> first(maker.make()), second(maker.make());
            auto* both = new CmLinkedList;
            // A sharing list adds a reference of its own to each dictionary and gives it back in
            // removeAll, so the unique_ptrs stay the owners.
            both->ownership = CmContainer::kSharing;
            for (CmContainer* dictionary : {first.get(), second.get()}) {
                // Sharing mode for the add makes each dictionary take its own reference to the one
                // association. The mode under test is set only after that.
                dictionary->ownership = CmContainer::kSharing;
                ASSERT_TRUE(dictionary->add(association));
                dictionary->ownership = mode;
                both->add(dictionary);
            }
            CmObject* read = readBack(both);
            // The originals let go of the pair by hand: they shared one association made from
            // two pointers, which no dictionary may release twice.
            both->removeAll();
            both->release();
            for (CmContainer* dictionary : {first.get(), second.get()}) {
                // In mode 0 removeAll leaves the pair alone, so neither dictionary releases what
                // the test releases by hand below.
                dictionary->ownership = 0;
                dictionary->removeAll();
            }
            // Its own reference and those the sharing dictionaries took.
            for (int32 n = int32(association->getRefCount()); n > 0; --n) association->release();
            key->release();
            value->release();
            // Checked after the originals are cleaned up, so that a failed read does not leave
            // them behind for the next count.
            ASSERT_NE(read, nullptr);
            // One key and one value for both dictionaries: had the association been read twice,
            // there would be 4.
            EXPECT_EQ(CountedItem::live, 2);
            read->release();
            EXPECT_EQ(CountedItem::live, 0);
        }
}

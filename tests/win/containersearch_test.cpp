// The search operations every container shares, over a list and an array of strings, and over a
// container that keeps the shared versions of the base class.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A container that only stores and iterates, so that every search runs the base class's own
// walk. It counts its live iterators: each search must delete the one it made.
class PlainContainer : public CmContainer {
public:
    CmObject* clone() const override { return nullptr; }
    // add and removeAll both set sizeField to match the vector; the iterator reads the vector
    // itself, so the two must not drift apart.
    bool add(CmObject* object) override {
        entries.push_back(object);
        sizeField = int32(entries.size());
        return true;
    }
    bool remove(CmIterator&) override { return false; }
    bool remove(CmObject*) override { return false; }
    bool removeAtIndex(int32) override { return false; }
    // Each entry passes through releaseEntry before the vector forgets it, as no pointer to it is
    // left here afterwards.
    void removeAll() override {
        for (CmObject* entry : entries) releaseEntry(entry);
        entries.clear();
        sizeField = 0;
    }
    // The entries are released in this body because the vector still exists here; it is destroyed
    // right after, before the base class part.
    ~PlainContainer() override { removeAll(); }
    CmIterator* newIterator() const override { return new Iterator(this); }

    // The iterator's constructor raises it and its destructor lowers it, so 0 after a search means
    // that nothing newIterator handed out is still alive. It is static, hence shared by all
    // instances.
    static inline int32 liveIterators = 0;

private:
    class Iterator : public CmIterator {
    public:
        explicit Iterator(const PlainContainer* owner) : CmIterator(owner), owner(owner) { liveIterators++; }
        ~Iterator() override { liveIterators--; }
        // The size is cast to a signed type so that position -1 compares as below the range. That
        // position arises from previous() at index 0 and from last() on an empty container, where
        // it is 0 - 1.
        bool isDone() const override { return position < 0 || position >= int32(owner->entries.size()); }
        // Returns the entry, then steps. With three entries the calls give 0, 1, 2 and then null,
        // and position stays at 3 until first() or last() moves it.
        CmObject* next() override { return isDone() ? nullptr : owner->entries[size_t(position++)]; }
        CmObject* previous() override { return isDone() ? nullptr : owner->entries[size_t(position--)]; }
        CmObject* current() const override { return isDone() ? nullptr : owner->entries[size_t(position)]; }
        void first() override { position = 0; }
        void last() override { position = int32(owner->entries.size()) - 1; }

    private:
        const PlainContainer* owner;
        int32 position = 0;
    };
    std::vector<CmObject*> entries;
};

struct Kind {
    const char* name;
    // A factory rather than an instance, so that each test starts with an empty container of its
    // own.
    std::function<CmContainer*()> make;
};

class ContainerSearch : public testing::TestWithParam<Kind> {
protected:
    // Ownership is set before anything is added: fill makes its strings with new and keeps no
    // pointer, so releasing them is left to the container.
    void SetUp() override {
        container.reset(GetParam().make());
        container->setOwnership(CmContainer::kOwning);
    }
    void fill(std::initializer_list<const char8*> texts) {
        for (const char8* text : texts) container->add(new CmString(text));
    }
    // The container is given up through release(), not delete. The deleter is not run for the
    // initial null pointer.
    std::unique_ptr<CmContainer, void (*)(CmContainer*)> container{nullptr,
                                                                   [](CmContainer* c) { c->release(); }};
};

} // namespace

TEST_P(ContainerSearch, atIsNullOutsideTheEntries) {
    EXPECT_EQ(container->at(0), nullptr);
    fill({"a", "b"});
    EXPECT_EQ(container->at(-1), nullptr);
    // With two entries count() is 2, the first index past the last valid one, 1.
    EXPECT_EQ(container->at(container->count()), nullptr);
    EXPECT_EQ(container->at(100), nullptr);
    // An ASSERT, so that a null entry ends the test before isEqual is given it.
    ASSERT_NE(container->at(1), nullptr);
    CmString b("b");
    EXPECT_TRUE(b.isEqual(container->at(1)));
}

// "dup" sits at indexes 1 and 3, so a search from the wrong end would answer 3, and a count that
// stopped at the first match would answer 1.
TEST_P(ContainerSearch, equalitySearchesFindTheFirstOfEqualEntries) {
    fill({"x", "dup", "y", "dup"});
    CmString dup("dup");
    CmString none("none");
    EXPECT_EQ(container->indexOf(&dup), 1);
    // Compares pointers: find must hand back the stored entry, not the query object, which is
    // merely equal to it.
    EXPECT_EQ(container->find(&dup), container->at(1));
    EXPECT_EQ(container->countEqual(&dup), 2);
    EXPECT_TRUE(container->containsEqual(&dup));
    // An equal object is not the same object.
    EXPECT_FALSE(container->containsIdentical(&dup));
    EXPECT_TRUE(container->containsIdentical(container->at(3)));

    EXPECT_EQ(container->indexOf(&none), -1);
    EXPECT_EQ(container->find(&none), nullptr);
    EXPECT_EQ(container->countEqual(&none), 0);
    EXPECT_FALSE(container->containsEqual(&none));
}

// The cases cover both ways out of a walk: a match that can stop it early, as "a" at index 0, and
// one that runs out, as "z" or index 3 of three entries.
TEST(ContainerSearchBase, everySearchDeletesItsIterator) {
    PlainContainer container;
    container.setOwnership(CmContainer::kOwning);
    for (const char8* text : {"a", "b", "a"}) container.add(new CmString(text));
    CmString a("a"), z("z");
    struct Case {
        const char* name;
        std::function<void()> search;
    } cases[] = {
        {"at", [&] { container.at(1); }},
        {"at past the end", [&] { container.at(3); }},
        {"find", [&] { container.find(&a); }},
        {"find nothing", [&] { container.find(&z); }},
        {"containsEqual", [&] { container.containsEqual(&a); }},
        {"containsIdentical", [&] { container.containsIdentical(container.at(2)); }},
        {"countEqual", [&] { container.countEqual(&a); }},
        {"indexOf", [&] { container.indexOf(&z); }},
    };
    for (const Case& c : cases) {
        c.search();
        // Checked after every search, so the case name in the message points to the operation that
        // kept its iterator.
        EXPECT_EQ(PlainContainer::liveIterators, 0) << c.name;
    }
}

// One entry is present, so the searches have something to compare with null and cannot pass just
// because the container is empty.
TEST_P(ContainerSearch, nullQueriesFindNothing) {
    fill({"a"});
    EXPECT_EQ(container->find(nullptr), nullptr);
    EXPECT_FALSE(container->containsEqual(nullptr));
    EXPECT_FALSE(container->containsIdentical(nullptr));
    EXPECT_EQ(container->countEqual(nullptr), 0);
    EXPECT_EQ(container->indexOf(nullptr), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerSearch,
    testing::Values(Kind{"CmLinkedList", [] { return static_cast<CmContainer*>(new CmLinkedList); }},
                    Kind{"CmArray", [] { return static_cast<CmContainer*>(new CmArray); }},
                    Kind{"BaseOperations", [] { return static_cast<CmContainer*>(new PlainContainer); }}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

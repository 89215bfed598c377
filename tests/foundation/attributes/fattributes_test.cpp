/*
 * Exercises attribute cells, the sorted id and name lists built from them, and the named tree that
 * nests them, up to the wrappers that stand for objects in a stored tree. Tests typically fill a
 * list or tree, send it through a copy, a conversion or a store and restore, and then check the
 * values and reference counts left behind. Stored objects are imitated by an instance wrapper with
 * a class name and a state tree, from which the tree makes the object when asked. Ownership runs
 * through it: an object from the tree's getObject is the caller's to release, while a cell's
 * getObject only lends its pointer.
 */
#include "tests/foundation/fixtures/archivenode.h"

#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/base/containers/unode.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/archives/iarchiveerrorreporter.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Installs itself as the archive error reporter for its own lifetime and puts back the one it
// found, so that reports made in one test do not reach the next. Nested instances must end in
// reverse order of creation, since each restores what it replaced.
class Reporter : public IArchiveErrorReporter {
public:
    Reporter() : previous(setArchiveErrorReporter(this)) {}
    ~Reporter() override { restoreArchiveErrorReporter(previous); }
    void report(int32 code, const char8* text) override {
        codes.push_back(code);
        // A std::string must not be built from a null pointer. An empty entry also keeps texts and
        // codes the same length, so that equal indexes belong to one report.
        texts.push_back(text ? text : "");
    }
    IArchiveErrorReporter* previous;
    std::vector<int32> codes;
    std::vector<std::string> texts;
};

} // namespace

TEST(FAttributeValue, keepsMarksAcrossValuesAndCopies) {
    FAttributeValue cell(FAttributeValue::kCreateNotStored | FAttributeValue::kCreateWrittenWhole);
    cell.setInt(5);
    // Replaces the integer by a text. The marks set at construction belong to the cell and not to
    // its value, so they outlast the change of kind.
    cell.setString8("abc12", false);
    EXPECT_TRUE(cell.hasMark(FAttributeValue::kNotStored));
    EXPECT_TRUE(cell.hasMark(FAttributeValue::kWrittenWhole));
    // Reading a text as an integer passes over the leading letters and takes the digits after
    // them: "abc12" gives 12.
    EXPECT_EQ(cell.getInt(), 12);
    FAttributeValue copy(cell);
    EXPECT_TRUE(copy.hasMark(FAttributeValue::kNotStored));
    EXPECT_STREQ(copy.getString8(), "abc12");
}

TEST(FAttributeValue, convertsTextsBetweenWidthsOnReading) {
    const char8* narrow = "1,5 dB";
    FAttributeValue cell;
    // With true the cell refers to the caller's text instead of copying it, so the text has to
    // stay valid until the cell lets go of it.
    cell.setString8(narrow, true);
    EXPECT_FALSE(cell.isWide());
    // The comma is accepted as decimal separator and the unit behind the number is ignored. This
    // read leaves the cell narrow.
    EXPECT_DOUBLE_EQ(cell.getFloat(), 1.5);
    // Asking for the wide text converts the cell in place, so the order of the checks matters:
    // isWide is false before this call and true after it.
    EXPECT_EQ(std::u16string(cell.getString16()), u"1,5 dB");
    // The raw pointer was replaced by a copy of its own.
    EXPECT_EQ(cell.getFlags() & FAttributeValue::kShared, 0);
    EXPECT_TRUE(cell.isWide());
}

TEST(FAttributeValue, ownsClonesAndSharesAsItsFlagsSay) {
    auto* node = new ArchiveNode(3);
    {
        FAttributeValue owned;
        // kOwned hands a reference over to the cell. Adding one first brings the count to 2 and
        // leaves the test with its own.
        node->addRef();
        owned.setObject(node, FAttributeValue::kOwned);
        FAttributeValue copy(owned);
        // Copying an owning cell clones the object, so the copy holds another node and the count
        // of this one stays at 2.
        EXPECT_NE(copy.getObject(), node);
        FAttributeValue shared;
        shared.setObject(node, FAttributeValue::kShared);
        // The three are the test's reference, the one handed to the owning cell, and the one the
        // shared cell took for itself.
        EXPECT_EQ(node->getRefCount(), 3);
        FAttributeValue weak;
        weak.setObject(node, 0);
        // The copy of a weak cell is weak too: same node, no reference taken, so the count is
        // still 3 and the node must outlive both cells.
        FAttributeValue weakCopy(weak);
        EXPECT_EQ(weakCopy.getObject(), node);
        EXPECT_EQ(node->getRefCount(), 3);
    }
    // The end of the scope gives back the owned and the shared reference, 3 down to 1. The weak
    // cells have nothing to give back.
    EXPECT_EQ(node->getRefCount(), 1);
    node->release();
}

// Setting the object a cell already holds keeps it once: a reference handed over with it is
// taken when the cell held none, and given back when it held one.
TEST(FAttributeValue, settingTheHeldObjectAgainLosesNoReference) {
    struct Case {
        const char* what;
        uint16 first;
        uint16 second;
        // The ownership bits expected after the second call. They are not simply the second flag:
        // a cell that already holds a reference keeps its first ownership, and only a weak one
        // takes on the new kind.
        uint16 ownershipAfter;
    };
    constexpr uint16 kWeak = 0;
    constexpr uint16 kShared = FAttributeValue::kShared;
    constexpr uint16 kOwned = FAttributeValue::kOwned;
    const Case cases[] = {
        {"weak, then owned", kWeak, kOwned, kOwned},      {"owned, then owned", kOwned, kOwned, kOwned},
        {"shared, then owned", kShared, kOwned, kShared}, {"weak, then shared", kWeak, kShared, kShared},
        {"owned, then shared", kOwned, kShared, kOwned},  {"owned, then weak", kOwned, kWeak, kOwned},
        {"weak, then weak", kWeak, kWeak, kWeak},
    };
    for (const Case& c : cases) {
        auto* object = new CmString("x"); // the test's own reference
        {
            FAttributeValue cell;
            if (c.first == kOwned) object->addRef();
            cell.setObject(object, c.first);
            // Every owning call needs a reference to hand over, even if the cell already has one.
            // For "shared, then owned" the count runs 1 at creation, 2 after the shared call, 3
            // here, 2 once the cell gives the surplus back, and 1 when the cell ends.
            if (c.second == kOwned) object->addRef();
            cell.setObject(object, c.second);
            EXPECT_EQ(cell.getObject(), object) << c.what;
            EXPECT_EQ(cell.getFlags() & (kShared | kOwned), c.ownershipAfter) << c.what;
        }
        // Only the test's reference may remain. A reference the cell failed to give back would
        // show as 2.
        EXPECT_EQ(object->getRefCount(), 1) << c.what;
        object->release();
    }
}

TEST(AttributeList, findsCellsByIdAndNameWithBinarySearch) {
    // The list starts as null and the first set creates it through the address passed in. From
    // then on the pointer carries a reference that has to be released at the end.
    CmOrderedArray* byId = nullptr;
    // The ids arrive unsorted, and a binary search can find them only if each insertion goes to
    // its sorted place.
    for (int32 id : {50, -1, 7, 3, 1000, 12}) setAttributeIntById(&byId, id, id * 2);
    // -1 is the largest unsigned id.
    EXPECT_EQ(static_cast<FIntIDAttribute*>(byId->at(byId->count() - 1))->getId(), -1);
    ASSERT_NE(findAttributeById(byId, 7), nullptr);
    EXPECT_EQ(findAttributeById(byId, 7)->getInt(), 14);
    EXPECT_EQ(findAttributeById(byId, 8), nullptr);
    // Setting an id that is present changes its cell, so the count stays at 6. With kCreateAppend
    // the next set adds a second cell with the same id instead, which makes 7.
    setAttributeIntById(&byId, 7, 1);
    EXPECT_EQ(byId->count(), 6);
    setAttributeIntById(&byId, 7, 2, FAttributeValue::kCreateAppend);
    EXPECT_EQ(byId->count(), 7);

    CmOrderedArray* byName = nullptr;
    setAttributeValueInt(&byName, "zeta", 1);
    setAttributeValueString(&byName, "alpha", u"text", false);
    // kCreateNotCopied lets the cell take part in this list as usual but keeps it out of copies:
    // three cells here, two in the list that copyAttributeList makes.
    setAttributeValueFloat(&byName, "mid", 0.5, FAttributeValue::kCreateNotCopied);
    EXPECT_STREQ(static_cast<FStringIDAttribute*>(byName->at(0))->getName(), "alpha");
    // Names are kept in alphabetical order, alpha, mid, zeta, so the one inserted first ends up at
    // index 2.
    EXPECT_EQ(indexOfAttributeValue(byName, "zeta"), 2);
    CmOrderedArray* copy = nullptr;
    copyAttributeList(&copy, byName);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(findAttributeValue(copy, "mid"), nullptr);
    // Setting a null object removes the cell and still reports success.
    EXPECT_TRUE(setAttributeValueObject(&byName, "zeta", nullptr, 1));
    EXPECT_EQ(findAttributeValue(byName, "zeta"), nullptr);
    byId->release();
    byName->release();
    copy->release();
}

TEST(FAttributes, seesFirstOfDuplicateNamesOnly) {
    FAttributes tree;
    tree.setInt("x", 1);
    // Without kCreateAppend this would overwrite the first value and the count would stay at 1.
    tree.setInt("x", 2, FAttributeValue::kCreateAppend);
    EXPECT_EQ(tree.getIntValue("x"), 1);
    EXPECT_EQ(tree.countAttributes(), 2);
    // Removes the first match only. The appended duplicate, hidden until now, then answers lookups
    // with its value 2.
    EXPECT_TRUE(tree.remove("x"));
    EXPECT_EQ(tree.getIntValue("x"), 2);
}

TEST(FAttributes, readsValuesAcrossKinds) {
    FAttributes tree;
    tree.setString8("mixed", "abc12");
    tree.setString8("letters", "abc");
    tree.setInt("negative", -1);
    tree.setFloat("real", 2.75);
    int64 value = 0;
    EXPECT_TRUE(tree.getInt("mixed", value));
    EXPECT_EQ(value, 12);
    // A text without any digit fails the read, and getIntValue, which cannot report failure,
    // answers 0. A caller that must tell a stored 0 from an unreadable value has to use getInt.
    EXPECT_FALSE(tree.getInt("letters", value));
    EXPECT_EQ(tree.getIntValue("letters"), 0);
    // Starts as true so that the check below proves the call wrote to it. A stored -1 reads as
    // false, so getBool is not a plain test for non-zero.
    bool flag = true;
    EXPECT_TRUE(tree.getBool("negative", flag));
    EXPECT_FALSE(flag);
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(tree.getIntValue("real"), 2);
    // A null string removes the entry and returns false, while the null object below also removes
    // its entry but returns true. The result therefore does not tell whether the entry is gone.
    EXPECT_FALSE(tree.setString("mixed", static_cast<const char16*>(nullptr)));
    EXPECT_FALSE(tree.contains("mixed"));
    EXPECT_TRUE(tree.setObject("real", nullptr, true));
    EXPECT_FALSE(tree.contains("real"));
}

TEST(FAttributes, clampsStoredFloatsReadAsIntegers) {
    // Stored floats come from files: out-of-range values answer the nearest bound, NaN 0.
    struct Case {
        double stored;
        int64 expected;
    };
    // In C++ converting a double outside the integer range is undefined, so the clamp has to come
    // before the cast. 9223372036854775808.0 is 2^63, one more than INT64_MAX, so the upper bound
    // itself must already clamp, while -2^63 is exactly INT64_MIN. 9007199254740992 is 2^53, which
    // a double holds exactly and which must pass unchanged.
    const Case cases[] = {
        {-2.75, -2},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {std::numeric_limits<double>::infinity(), INT64_MAX},
        {-std::numeric_limits<double>::infinity(), INT64_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {9223372036854775808.0, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN},
        {9007199254740992.0, 9007199254740992},
    };
    for (const Case& c : cases) {
        FAttributes tree;
        tree.setFloat("real", c.stored);
        // Starts at 1, which no row expects, so a call that succeeds without writing would be
        // noticed.
        int64 value = 1;
        EXPECT_TRUE(tree.getInt("real", value)) << c.stored;
        EXPECT_EQ(value, c.expected) << c.stored;
        // The narrow overloads keep the low bits of the clamped value.
        int32 narrow = 1;
        EXPECT_TRUE(tree.getInt("real", narrow));
        // INT64_MAX has all its low 32 bits set and gives -1, INT64_MIN gives 0, and -2 stays -2.
        // The narrow read does not clamp again to the int32 range.
        EXPECT_EQ(narrow, int32(uint32(uint64(c.expected)))) << c.stored;
    }
}

TEST(FAttributes, walksListsAndStartsAgainAfterTheEnd) {
    FAttributes tree;
    for (int64 v = 1; v <= 5; v++) tree.addToIntList("ints", v);
    int64 value = 0;
    for (int64 v = 1; v <= 5; v++) {
        EXPECT_TRUE(tree.getNextFromIntList("ints", value));
        EXPECT_EQ(value, v);
    }
    // Reaching the end fails once and also resets the list's reading position, so the very next
    // read succeeds and gives the first entry. A loop must therefore stop at the first false, or
    // it runs for ever.
    EXPECT_FALSE(tree.getNextFromIntList("ints", value));
    EXPECT_TRUE(tree.getNextFromIntList("ints", value));
    EXPECT_EQ(value, 1);

    EXPECT_TRUE(tree.addToStringList("names", u"a", false));
    // A list keeps the mode its first entry was added with. Adding with a different last argument
    // is refused, and the count stays at 1.
    EXPECT_FALSE(tree.addToStringList("names", u"b", true));
    EXPECT_EQ(tree.getListCount("names"), 1);
    EXPECT_TRUE(tree.addToObjectList("objects", new ArchiveNode(1), true));
    auto* weak = new ArchiveNode(2);
    // Refused because the list began with an owned object. A refused call takes nothing over, so
    // the test still has to release the node itself.
    EXPECT_FALSE(tree.addToObjectList("objects", weak, false));
    weak->release();
}

TEST(FAttributes, copiesIndependentlyCloningOwnedObjects) {
    auto* weak = new ArchiveNode(7);
    FAttributes tree;
    tree.setInt("n", 1);
    // Passing true hands the new node's only reference to the tree, so the test does not release
    // it.
    tree.setObject("owned", new ArchiveNode(5), true);
    tree.setObject("weak", weak, false);
    // Marked to be left out of copies, which is why the clone does not contain it.
    tree.setInt("skip", 0, FAttributeValue::kCreateNotCopied);
    FAttributes* copy = static_cast<FAttributes*>(tree.clone());
    copy->setInt("n", 2);
    EXPECT_EQ(tree.getIntValue("n"), 1);
    EXPECT_FALSE(copy->contains("skip"));
    // Each getObject on a tree returns a reference that the caller must release, hence the three
    // releases below besides the test's own.
    CmObject* mine = tree.getObject("owned");
    CmObject* theirs = copy->getObject("owned");
    EXPECT_NE(mine, theirs);
    CmObject* sharedWeak = copy->getObject("weak");
    // A weak entry is copied as the same pointer, while the owned one above was cloned.
    EXPECT_EQ(sharedWeak, weak);
    mine->release();
    theirs->release();
    sharedWeak->release();
    copy->release();
    // Both trees held this node without a reference, so this drops the last one. The weak entry of
    // the tree must not be read after it.
    weak->release();
}

TEST(FAttributes, convertsSharedObjectsToInstanceAndReference) {
    auto* note = new ArchiveNote;
    note->value = 4;
    FAttributes tree;
    tree.setObject("a", note, false);
    tree.setObject("b", note, false);
    // Conversion replaces each stored object by a wrapper. The first path to an object becomes the
    // instance that holds its state, and a further path to the same object becomes a reference
    // with the same id.
    ASSERT_TRUE(tree.convertObjectsForArchive());
    CmObject* a = tree.find("a")->getObject();
    CmObject* b = tree.find("b")->getObject();
    ASSERT_TRUE(a->isTypeOf("FXmlInstance"));
    ASSERT_TRUE(b->isTypeOf("FXmlReference"));
    EXPECT_EQ(static_cast<FXmlObject*>(a)->getId(), static_cast<FXmlObject*>(b)->getId());
    // The original can go now: its state has moved into the wrapper, and the 4 read below comes
    // from there.
    note->release();
    // The wrapper makes a new note on request, once.
    CmObject* made = tree.getObject("a", "ArchiveNote");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<ArchiveNote*>(made)->value, 4);
    // The reference under "b" leads to the object already made for "a" instead of making a second
    // one. Both calls returned a reference, hence the two releases.
    CmObject* again = tree.getObject("b");
    EXPECT_EQ(again, made);
    made->release();
    again->release();
}

TEST(FAttributes, endsSelfReferenceAsReferenceInsideItsInstance) {
    auto* note = new ArchiveNote;
    // The note is its own peer, so a conversion that followed each link into a new instance would
    // never end.
    note->setPeer(note);
    FAttributes tree;
    tree.setObject("self", note, false);
    ASSERT_TRUE(tree.convertObjectsForArchive());
    // Gives the state tree inside the wrapper. Its "peer" entry is a reference and not another
    // instance, which is where the walk stops.
    FAttributes* inner = tree.getObjectAttributes("self");
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->find("peer")->getObject()->isTypeOf("FXmlReference"));
    // Making the object resolves the path back to it instead of making it again.
    CmObject* made = tree.getObject("self", "ArchiveNote");
    ASSERT_NE(made, nullptr);
    made->release();
    // The self link is cut while the test still holds a reference, because after the release the
    // note may no longer exist.
    note->setPeer(nullptr);
    note->release();
}

TEST(FAttributes, convertedPathsBackToAnObjectLeaveNoInstanceAlive) {
    struct Case {
        const char8* what;
        bool mutual; // a and c each other's peer; otherwise a is its own peer
    };
    for (const Case& c : {Case{"own peer", false}, Case{"each other's peer", true}}) {
        auto* a = new ArchiveNote;
        auto* other = new ArchiveNote;
        // Without a mutual link the second note stays unconnected. It is made all the same so that
        // both rows share the clean-up below.
        a->setPeer(c.mutual ? other : a);
        if (c.mutual) other->setPeer(a);
        // On the heap, so that the test can end the tree while the watcher below is still alive.
        auto* tree = new FAttributes;
        tree->setObject("a", a, false);
        ASSERT_TRUE(tree->convertObjectsForArchive()) << c.what;
        a->setPeer(nullptr);
        other->setPeer(nullptr);
        a->release();
        other->release();
        CmObject* wrapper = tree->find("a")->getObject();
        ASSERT_TRUE(wrapper->isTypeOf("FXmlInstance")) << c.what;
        auto* instance = static_cast<FXmlInstance*>(wrapper);
        // The path back is kept, without holding the instance.
        FAttributes* state = instance->getAttributes();
        // With mutual peers the path back lies one level deeper: the state of a holds an instance
        // for the other note, and the state of that one holds the reference to a.
        if (c.mutual) state = static_cast<FXmlObject*>(state->find("peer")->getObject())->getAttributes();
        auto* back = static_cast<FXmlReference*>(state->find("peer")->getObject());
        EXPECT_TRUE(back->isWeak()) << c.what;
        EXPECT_EQ(back->getInstance(), instance) << c.what;
        // A reference that outlives the tree and can still be asked for its instance. The clone
        // has to be weak like its source, since a counted one would itself keep the instance
        // alive.
        auto* watcher = static_cast<FXmlReference*>(back->clone());
        tree->release();
        // Null shows two things: the instance was freed together with the tree, and a weak
        // reference notices this instead of keeping a stale pointer.
        EXPECT_EQ(watcher->getInstance(), nullptr) << c.what;
        watcher->release();
    }
}

namespace {

// A weak path to instance, as a tree prepared for storage or read from a file keeps it.
FXmlReference* weakPathTo(FXmlInstance* instance) {
    // The caller owns the result and passes it on to a tree with true. The link is weak because
    // the reference ends up inside the state of the very instance it names, where a counted link
    // would close a cycle that keeps both alive.
    auto* reference = new FXmlReference(instance->getId());
    reference->setInstance(instance, true);
    return reference;
}

} // namespace

// A stored association, container or node tree that names itself, directly or through what it
// holds, gets no reference to itself: it would never be freed (and a node would be its own
// ancestor, so that walking up its parents never ends).
TEST(FAttributes, objectMadeFromStoredNameNeverHoldsItself) {
    struct Case {
        const char* what;
        const char8* className;
        // Fills the state of instance, which has class className.
        void (*fill)(FXmlInstance* instance, FAttributes& state);
        // The restored object does not hold itself.
        bool (*check)(CmObject* object);
    };
    const Case cases[] = {
        {"association as its own key", "CmAssociation",
         [](FXmlInstance* instance, FAttributes& state) {
             state.setObject("Key", weakPathTo(instance), true);
             state.setObject("Obj", new CmString, true);
         },
         [](CmObject* object) { return static_cast<CmAssociation*>(object)->getKey() != object; }},
        {"association as its own value", "CmAssociation",
         [](FXmlInstance* instance, FAttributes& state) {
             state.setObject("Key", new CmString, true);
             state.setObject("Obj", weakPathTo(instance), true);
         },
         [](CmObject* object) { return static_cast<CmAssociation*>(object)->getValue() != object; }},
        {"array as its own entry", "CmArray",
         [](FXmlInstance* instance, FAttributes& state) {
             state.setInt("ownership", 1);
             state.addToObjectList("obj", weakPathTo(instance), true);
         },
         [](CmObject* object) { return !static_cast<CmArray*>(object)->containsIdentical(object); }},
        {"association whose value lists it", "CmAssociation",
         [](FXmlInstance* instance, FAttributes& state) {
             auto* listState = new FAttributes;
             listState->setInt("ownership", 1);
             listState->addToObjectList("obj", weakPathTo(instance), true);
             state.setObject("Key", new CmString, true);
             // The nested array has id 2, so that it is not mistaken for the outer instance, which
             // is made with id 1 below.
             state.setObject("Obj", new FXmlInstance(2, "CmArray", listState), true);
         },
         [](CmObject* object) {
             auto* list = static_cast<CmArray*>(static_cast<CmAssociation*>(object)->getValue());
             // The list itself has to be restored. Only its entry that leads back to the
             // association is left out.
             return list && !list->containsIdentical(object);
         }},
        {"node as its own child", "UNode",
         [](FXmlInstance* instance, FAttributes& state) {
             state.addToObjectList("Children", weakPathTo(instance), true);
         },
         [](CmObject* object) {
             auto* node = static_cast<UNode*>(object);
             // Both directions are checked, because adding a node to its own children would also
             // make it its own parent.
             return node->getChildCount() == 0 && node->getParent() == nullptr;
         }},
        {"node whose child lists it", "UNode",
         [](FXmlInstance* instance, FAttributes& state) {
             auto* childState = new FAttributes;
             childState->addToObjectList("Children", weakPathTo(instance), true);
             state.addToObjectList("Children", new FXmlInstance(2, "UNode", childState), true);
         },
         [](CmObject* object) {
             auto* node = static_cast<UNode*>(object);
             UNode* child = node->getChildCount() == 1 ? node->getChild(0) : nullptr;
             // The honest half of the structure survives: the child stays and has the outer node
             // as parent. Only the child's entry for that outer node is dropped, as it would make
             // each the ancestor of the other.
             return child && child->getChildCount() == 0 && node->getParent() == nullptr &&
                    child->getParent() == node;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* state = new FAttributes;
        // The instance has to exist before its state is filled, because fill needs it as the
        // target of the path back. This works as the instance uses this same tree, so later
        // additions reach it.
        auto* instance = new FXmlInstance(1, c.className, state);
        c.fill(instance, *state);
        FAttributes tree;
        tree.setObject("x", instance, true);
        CmObject* object = tree.getObject("x");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.check(object));
        object->release();
    }
}

TEST(FAttributes, typeTestsObjectMadeFromStoredNameBeforeUse) {
    Reporter reporter;
    FAttributes tree;
    tree.setObject("x", new FXmlInstance(1, "ArchiveNote", new FAttributes), true);
    tree.setObject("gone", new FXmlInstance(2, "NoSuchClass", new FAttributes), true);
    // A request for the wrong class gives null without a report, and it leaves the entry usable,
    // so the request with the right class below succeeds.
    EXPECT_EQ(tree.getObject("x", "ArchiveNode"), nullptr);
    CmObject* right = tree.getObject("x", "ArchiveNote");
    ASSERT_NE(right, nullptr);
    right->release();
    EXPECT_EQ(tree.getObject("gone"), nullptr);
    // The unknown class fails again but is not reported again: two requests leave a single -98,
    // with the class name as its text.
    EXPECT_EQ(tree.getObject("gone"), nullptr);
    EXPECT_EQ(reporter.codes, (std::vector<int32>{-98}));
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{"NoSuchClass"}));
}

namespace {

// A base between registered classes: known to the type test, not to the class factory.
class AttributesCountedBase : public CmObject {
public:
    FOBJECT_TYPE(AttributesCountedBase, CmObject)
};

// A registered class that counts how often it is made, so a test sees that a refused one never
// was.
class AttributesCounted : public AttributesCountedBase {
public:
    CMOBJECT_CLASS(AttributesCounted, AttributesCountedBase)
    AttributesCounted() { made++; }
    // Copies count as well, so a clone made on the way would show up as an extra object.
    AttributesCounted(const AttributesCounted& other) : AttributesCountedBase(other) { made++; }
    CmObject* clone() const override { return new AttributesCounted(*this); }
    // The rows below store an empty state, so there is nothing to read, but the restore still has
    // to report success.
    bool restoreAttributes(FAttributes&) override { return true; }
    static int32 made;
};
int32 AttributesCounted::made = 0;
CMOBJECT_REGISTER(AttributesCounted, AttributesCountedBase, 0)

} // namespace

// A stored class name that the caller's expected class rules out makes nothing: the constructor
// of a class the file forged never runs. Where only the made object can tell (an expected class
// the factory does not register), it is made and type-tested.
TEST(FAttributes, objectOfAStoredClassTheCallerRulesOutIsNeverMade) {
    struct Case {
        // Null stands for a caller that accepts any class.
        const char8* expected;
        int32 made;
        bool found;
    } cases[] = {
        {"ArchiveNote", 0, false},          {"UNode", 0, false},
        {"AttributesCounted", 1, true},     {"CmObject", 1, true},
        {"AttributesCountedBase", 1, true}, {nullptr, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "(any)");
        // The counter is static and would otherwise carry over from the row before.
        AttributesCounted::made = 0;
        FAttributes tree;
        tree.setObject("x", new FXmlInstance(1, "AttributesCounted", new FAttributes), true);
        CmObject* object = tree.getObject("x", c.expected);
        EXPECT_EQ(AttributesCounted::made, c.made);
        EXPECT_EQ(object != nullptr, c.found);
        if (object) object->release();
        // A refused instance stays unmade for a caller that asks for the right class.
        object = tree.getObject("x", "AttributesCounted");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(AttributesCounted::made, 1);
        object->release();
    }
}

TEST(FAttributes, findsNestedTreesAndValuesByPath) {
    FAttributes tree;
    auto* devices = new FAttributes;
    auto* mixer = new FAttributes;
    mixer->setInt("channels", 24);
    devices->setObject("Mixer", mixer, true);
    tree.setObject("Devices", devices, true);
    EXPECT_EQ(tree.findAttributes("Devices|Mixer"), mixer);
    // A single name is searched for in nested trees too, so "Mixer" is found below "Devices"
    // without its full path.
    EXPECT_EQ(tree.findAttributes("Mixer"), mixer);
    FTaggedValue value;
    // The last part of a path is also looked for at deeper levels: "channels" lies in Mixer, not
    // directly in Devices.
    EXPECT_TRUE(tree.findValue("Devices|channels", value));
    EXPECT_EQ(value.value.intValue, 24);
    EXPECT_FALSE(tree.findValue("nothing", value));
}

TEST(FAttributes, sharesEntryListThroughStoreAndRestore) {
    FAttributes a, b;
    a.setInt("x", 1);
    // Storing lets b use the entry list of a instead of a copy, so what is set through one shows
    // in the other. Use clone where independent trees are needed.
    EXPECT_TRUE(a.storeAttributes(b));
    b.setInt("y", 2);
    EXPECT_EQ(a.getIntValue("y"), 2);
}

TEST(FAttributes, answersThroughTheAttributeStoreInterface) {
    FAttributes tree;
    IAttributeStore2* store = &tree;
    // Through this interface 0 means success, the reverse of the bool results of the tree's own
    // methods.
    EXPECT_EQ(store->set("n", FTaggedValue(int64(3))), 0);
    EXPECT_EQ(store->queue("list", FTaggedValue(2.5)), 0);
    FTaggedValue out;
    EXPECT_EQ(store->get("n", out), 0);
    EXPECT_EQ(out.value.intValue, 3);
    EXPECT_EQ(store->unqueue("list", out), 0);
    EXPECT_DOUBLE_EQ(out.value.floatValue, 2.5);
    // The queue is empty now, which is answered with 1. The entry "list" itself stays in the tree
    // and is still counted below.
    EXPECT_EQ(store->unqueue("list", out), 1);
    EXPECT_EQ(store->countAttributes(), 2);
    EXPECT_STREQ(store->getAttributeID(1), "list");
    EXPECT_EQ(store->getAttributeID(2), nullptr);
}

TEST(FAttributesAdditional, storesIdListUnderReadableOrNumberedKeysAndRestoresIt) {
    const int32 name = 0x656D614E; // "Name", least significant byte first
    // Negative as an int32, but ordered and written as the unsigned 2147483648, so it comes last
    // in the list.
    const int32 high = int32(0x80000000u);
    CmOrderedArray* list = nullptr;
    setAttributeIntById(&list, name, 42);
    setAttributeFloatById(&list, 5, 2.5);
    setAttributeStringById(&list, high, u"wide \u00e9", false);
    setAttributeIntById(&list, 9, 1, FAttributeValue::kCreateNotStored);
    // A cell with a raw pointer. An address means nothing once the data are read back, so the cell
    // stays out of the stored tree.
    auto* pointer = new FIntIDAttribute(11);
    pointer->setPointer(&list);
    getOrCreateAttributeList(&list)->add(pointer);

    FAttributes tree;
    ASSERT_TRUE(tree.storeAdditionalAttributes(&list));
    FAttributes* stored = tree.getAttributes("Additional Attributes");
    ASSERT_NE(stored, nullptr);
    std::vector<std::string> keys;
    for (int32 i = 0; i < stored->countAttributes(); i++) keys.push_back(stored->getAttributeID(i));
    // In the list's unsigned id order; the not-stored and the pointer cell are left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"IntID:5", "Name", "IntID:2147483648"}));
    EXPECT_EQ(stored->getIntValue("Name"), 42);

    CmOrderedArray* back = nullptr;
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&back));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->count(), 3);
    ASSERT_NE(findAttributeById(back, name), nullptr);
    EXPECT_EQ(findAttributeById(back, name)->getInt(), 42);
    ASSERT_NE(findAttributeById(back, 5), nullptr);
    EXPECT_DOUBLE_EQ(findAttributeById(back, 5)->getFloat(), 2.5);
    // The number in the key exceeds the int32 range, yet it has to come back as the same id with
    // its sign bit set.
    ASSERT_NE(findAttributeById(back, high), nullptr);
    EXPECT_TRUE(findAttributeById(back, high)->isWide());
    EXPECT_EQ(String(findAttributeById(back, high)->getString16()), u"wide \u00e9");
    EXPECT_EQ(findAttributeById(back, 9), nullptr);
    back->release();
    list->release();
}

TEST(FAttributesAdditional, onlyMissingKeepsWhatTheListHolds) {
    CmOrderedArray* list = nullptr;
    setAttributeIntById(&list, 1, 10);
    setAttributeIntById(&list, 2, 20);
    FAttributes tree;
    tree.storeAdditionalAttributes(&list, "Extra");
    // The list goes before anything is restored, so the stored values cannot depend on its cells.
    list->release();

    CmOrderedArray* target = nullptr;
    setAttributeIntById(&target, 1, 99);
    // The last argument is onlyMissing: id 1 keeps its 99 and only id 2 is added, so the count
    // goes from 1 to 2.
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&target, "Extra", true));
    EXPECT_EQ(target->count(), 2);
    EXPECT_EQ(findAttributeById(target, 1)->getInt(), 99);
    EXPECT_EQ(findAttributeById(target, 2)->getInt(), 20);
    // Without onlyMissing the stored values win, updated in place.
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&target, "Extra"));
    EXPECT_EQ(target->count(), 2);
    EXPECT_EQ(findAttributeById(target, 1)->getInt(), 10);
    target->release();

    CmOrderedArray* none = nullptr;
    // A missing entry fails without creating a list, so the pointer stays null and there is
    // nothing to release.
    EXPECT_FALSE(tree.restoreAdditionalAttributes(&none, "Missing"));
    EXPECT_EQ(none, nullptr);
}

TEST(FAttributesAdditional, byNameListKeepsWidthAndRetainsObjectsOnRestore) {
    CmOrderedArray* list = nullptr;
    setAttributeValueString8(&list, "narrow", "abc", false);
    setAttributeValueString(&list, "wide", u"\u00e9", false);
    auto* node = new ArchiveNode(7);
    // The list takes over the reference from the creation of the node. The test keeps none and
    // must not release the node itself.
    setAttributeValueObject(&list, "node", node, 1);

    FAttributes tree;
    ASSERT_TRUE(tree.storeAdditionalAttributes(&list, "Additional Attributes", true));
    FAttributes* stored = tree.getAttributes("Additional Attributes");
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->find("narrow")->isWide());
    EXPECT_TRUE(stored->find("wide")->isWide());
    EXPECT_EQ(node->getRefCount(), 1); // the tree borrows the object

    CmOrderedArray* back = nullptr;
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&back, "Additional Attributes", false, true));
    EXPECT_STREQ(findAttributeValue(back, "narrow")->getString8(), "abc");
    EXPECT_FALSE(findAttributeValue(back, "narrow")->isWide());
    EXPECT_TRUE(findAttributeValue(back, "wide")->isWide());
    EXPECT_EQ(findAttributeValue(back, "node")->getObject(), node);
    // One reference belongs to the first list and one to the restored list. The tree between them
    // adds none.
    EXPECT_EQ(node->getRefCount(), 2);
    // Restoring again over the same object takes no further reference.
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&back, "Additional Attributes", false, true));
    EXPECT_EQ(node->getRefCount(), 2);
    back->release();
    EXPECT_EQ(node->getRefCount(), 1);
    // The tree only borrows the node, so its entries go first. The release of the list below drops
    // the last reference and would leave them pointing at a freed object.
    tree.removeAll();
    list->release();
}

TEST(FAttributesAdditional, restoresObjectsFromArchiveWrappers) {
    CmOrderedArray* list = nullptr;
    setAttributeObjectById(&list, 0x65646F4E, new ArchiveNode(31), 1); // "Node"
    FAttributes tree;
    tree.storeAdditionalAttributes(&list);
    // Preparing for storage turns the borrowed object into an instance wrapper, as a file read
    // gives it back.
    ASSERT_TRUE(tree.convertObjectsForArchive());
    // The original node ends with the list, so the 31 checked below can only come from the state
    // kept in the wrapper.
    list->release();

    CmOrderedArray* back = nullptr;
    ASSERT_TRUE(tree.restoreAdditionalAttributes(&back));
    FIntIDAttribute* cell = findAttributeById(back, 0x65646F4E);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->getObject(), nullptr);
    // The restored cell holds a real node made from the wrapper, not the wrapper itself.
    ASSERT_TRUE(cell->getObject()->isTypeOf("ArchiveNode"));
    EXPECT_EQ(static_cast<ArchiveNode*>(cell->getObject())->value, 31);
    back->release();
}

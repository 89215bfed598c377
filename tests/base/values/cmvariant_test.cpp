// The value variant: each kind held and cleared, owned texts copied and freed, owned objects
// referenced and released (also by the destructor), copies that own their own, the conversions,
// equality and order across kinds, and the attribute form with its checked type word.
#include "sequencer/base/values/cmvariant.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

TEST(CmVariant, holdsEachKindAndIsEmptyAfterClearing) {
    CmVariant variant;
    EXPECT_TRUE(variant.isEmpty());
    variant.setInteger(-7);
    EXPECT_EQ(variant.getType(), CmVariant::kInteger);
    EXPECT_EQ(variant.getInteger(), -7);
    // getText8 and getInteger answer only for their own kind, with null or 0 otherwise; getInt and
    // getFloat convert instead.
    EXPECT_EQ(variant.getText8(), nullptr) << "another kind reads as nothing";
    variant.setFloat(2.5);
    EXPECT_EQ(variant.getType(), CmVariant::kFloat);
    EXPECT_EQ(variant.getFloat(), 2.5);
    EXPECT_EQ(variant.getInteger(), 0);
    variant.setString8(nullptr, true);
    EXPECT_EQ(variant.getType(), CmVariant::kText8) << "a null text is a text of that kind, not owned";
    EXPECT_EQ(variant.getText8(), nullptr);
    variant.clear();
    EXPECT_TRUE(variant.isEmpty());
    EXPECT_STREQ(variant.getClassName(), "CmVariant");
    EXPECT_TRUE(variant.isTypeOf("CmObject"));
    EXPECT_TRUE(variant.isTypeOf("FObject"));
}

TEST(CmVariant, ownedTextsAreItsOwnCopiesAndBorrowedOnesAreNot) {
    // An array that can be written to tells a copy from a borrowed pointer: changing typed shows
    // in borrowed and must not show in owned.
    char16 typed[] = u"take";
    CmVariant owned(typed);
    EXPECT_EQ(owned.getType(), CmVariant::kText16 | CmVariant::kOwned);
    typed[0] = u'm';
    EXPECT_EQ(std::u16string(owned.getText16()), u"take") << "a copy of its own";
    CmVariant borrowed;
    borrowed.setString16(typed, false);
    EXPECT_EQ(borrowed.getType(), CmVariant::kText16);
    EXPECT_EQ(borrowed.getText16(), typed);
    CmVariant copy(owned);
    EXPECT_NE(copy.getText16(), owned.getText16()) << "a copy owns another copy";
    owned.clear();
    EXPECT_EQ(std::u16string(copy.getText16()), u"take");
    char8 narrow[] = "mix";
    CmVariant text8;
    text8.setString8(narrow, true);
    narrow[0] = 'f';
    EXPECT_STREQ(text8.getText8(), "mix");
    // Assignment drops the owned mix and copies the text behind the borrowed pointer, which reads
    // make since typed[0] was changed.
    text8 = borrowed;
    EXPECT_EQ(text8.getType(), CmVariant::kText16 | CmVariant::kOwned)
        << "assigning a borrowed text gives an owned copy";
    EXPECT_NE(text8.getText16(), typed);
    EXPECT_EQ(std::u16string(text8.getText16()), u"make");
    text8.clear();
    EXPECT_EQ(std::u16string(borrowed.getText16()), u"make") << "clearing the copy leaves the first";
    // makeOwned swaps the borrowed pointer for a copy in place; from here on typed may change or
    // go away without effect.
    borrowed.makeOwned();
    EXPECT_EQ(borrowed.getType(), CmVariant::kText16 | CmVariant::kOwned);
    EXPECT_NE(borrowed.getText16(), typed);
}

TEST(CmVariant, anOwnedObjectIsReleasedWhenClearedReplacedOrDestroyed) {
    // Any object will do; another variant is one.
    auto* thing = new CmVariant;
    {
        CmVariant variant;
        // Owning adds a reference to the one the creator holds and does not take that one over, so
        // 1 + 1 = 2 and the test still releases its own at the end.
        variant.setObject(thing, true);
        EXPECT_EQ(thing->getRefCount(), 2);
        {
            CmVariant copy(variant);
            EXPECT_EQ(thing->getRefCount(), 2) << "the copy holds a clone of its own";
            EXPECT_NE(copy.getObject(), thing);
            EXPECT_TRUE(copy.isOwned());
            ASSERT_NE(copy.getObject(), nullptr);
            EXPECT_STREQ(copy.getObject()->getClassName(), "CmVariant");
        }
        EXPECT_EQ(thing->getRefCount(), 2);
        variant.setInteger(1);
        EXPECT_EQ(thing->getRefCount(), 1) << "replacing the value releases it";
        variant.setObject(thing, true);
        EXPECT_EQ(thing->getRefCount(), 2);
    }
    EXPECT_EQ(thing->getRefCount(), 1) << "the destructor clears the value";
    CmVariant borrowed;
    // A borrowed object is not counted, so it has to outlive the variant or be cleared from it
    // first.
    borrowed.setObject(thing, false);
    EXPECT_EQ(thing->getRefCount(), 1);
    EXPECT_EQ(borrowed.getObject(), thing);
    borrowed.clear();
    EXPECT_EQ(thing->getRefCount(), 1);
    thing->release();
}

namespace {

// One variant's value for the tables: its kind and what it holds.
struct Held {
    // The kind chooses the one field that counts; the rest stay at their defaults. The helpers
    // below fill the fields by position, so changing the order here changes what they set.
    uint16 kind;
    int64 integer = 0;
    double number = 0;
    const char8* narrow = nullptr;
    const char16* wide = nullptr;
};

Held heldInteger(int64 value) {
    return {CmVariant::kInteger, value};
}
Held heldFloat(double value) {
    return {CmVariant::kFloat, 0, value};
}
Held heldNarrow(const char8* text) {
    return {CmVariant::kText8, 0, 0, text};
}
Held heldWide(const char16* text) {
    return {CmVariant::kText16, 0, 0, nullptr, text};
}
const Held kHeldNothing = {CmVariant::kEmpty};

// Texts are handed over as borrowed, so the pointers in the table must outlive the variant. A kind
// with no case of its own, kEmpty included, leaves the variant empty.
void holdIn(CmVariant& variant, const Held& held) {
    switch (held.kind) {
    case CmVariant::kInteger:
        variant.setInteger(held.integer);
        break;
    case CmVariant::kFloat:
        variant.setFloat(held.number);
        break;
    case CmVariant::kText8:
        variant.setString8(held.narrow, false);
        break;
    case CmVariant::kText16:
        variant.setString16(held.wide, false);
        break;
    default:
        variant.clear();
        break;
    }
}

// Turns a refused conversion into the visible text (none), so that failure messages and tables can
// name it. A variant that really holds that text looks the same.
std::string shownText(const CmVariant& variant) {
    String text;
    return variant.toString(text) ? std::string(text.text8()) : std::string("(none)");
}

// A foreign component: an interface that is no object of this module.
class ForeignUnknown : public FUnknown {
public:
    // Answers for FUnknown alone: a query for FObject::iid ends with kNoInterface and a null
    // pointer, which is what makes the component foreign. The success path counts a reference for
    // the caller before handing out the pointer.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (std::memcmp(&iid, &FUnknown::iid, sizeof(TUID)) == 0) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++count); }
    // Nothing is deleted at 0, so an instance can live on the stack and its count can be read
    // after a release.
    uint32 release() override { return uint32(--count); }
    int32 count = 1;
};

} // namespace

TEST(CmVariant, equalityAndOrderFollowTextsAsTextsAndEverythingElseAsNumbers) {
    const double nan = std::nan("");
    // Two texts compare character by character: Take 2 comes after Take 10 because '2' is greater
    // than '1'. Numbers are ordered as doubles, and a text without a number counts as 0 against
    // one. Order 0 does not mean equal: INT64_MAX and INT64_MAX - 1 become the same double, 2 to
    // the power of 63, yet isEqual tells them apart. NaN is not equal to itself and orders as -1.
    struct Case {
        Held a;
        Held b;
        bool equal;
        int32 order; // a against b
    } cases[] = {
        // Across kinds.
        {heldInteger(3), heldFloat(3.0), true, 0},
        {heldNarrow("Kick"), heldWide(u"Kick"), true, 0},
        {heldNarrow("3"), heldInteger(3), true, 0},
        {heldWide(u"2,5"), heldFloat(2.5), true, 0}, // a wide text reads a decimal comma
        {heldNarrow("kick"), heldWide(u"Kick"), false, 1},
        {heldNarrow("Snare"), heldWide(u"Kick"), false, 1},
        {heldNarrow("abc"), heldInteger(0), true, 0}, // no number reads as 0
        {heldInteger(4), heldFloat(3.5), false, 1},
        {heldFloat(-1), heldInteger(0), false, -1},
        {heldInteger(0), kHeldNothing, false, 0}, // empty only equals empty, yet orders as 0
        {kHeldNothing, heldInteger(0), false, 0},
        {kHeldNothing, kHeldNothing, true, 0},
        // Same kind.
        {heldNarrow(nullptr), heldNarrow(""), true, 0},   // a null text counts as the empty text
        {heldNarrow(nullptr), heldNarrow("a"), false, 0}, // a missing text orders as its number
        {heldNarrow("Kick"), heldNarrow("kick"), false, -1},
        {heldNarrow("\xE9"), heldNarrow("z"), false, 1}, // bytes compare unsigned
        {heldWide(u"Take 2"), heldWide(u"Take 10"), false, 1},
        {heldWide(u"Gr\u00FC\u00DFe"), heldWide(u"Gr\u00FC\u00DFe"), true, 0},
        {heldFloat(nan), heldFloat(nan), false, -1},
        {heldFloat(0.5), heldFloat(0.25), false, 1},
        {heldInteger(INT64_MAX), heldInteger(INT64_MAX - 1), false, 0}, // ordered as doubles
        {heldInteger(-2), heldInteger(7), false, -1},
    };
    for (const Case& c : cases) {
        CmVariant a;
        CmVariant b;
        holdIn(a, c.a);
        holdIn(b, c.b);
        EXPECT_EQ(a.isEqual(&b), c.equal) << shownText(a) << " vs " << shownText(b);
        EXPECT_EQ(a.compare(&b), c.order) << shownText(a) << " vs " << shownText(b);
    }
}

TEST(CmVariant, objectsCompareThemselvesAndOtherObjectsByIdentity) {
    CmString* kick = new CmString(u"Kick");
    CmString* alsoKick = new CmString("Kick");
    CmString* snare = new CmString(u"Snare");
    CmVariant a;
    CmVariant b;
    a.setObject(kick, false);
    b.setObject(alsoKick, false);
    EXPECT_TRUE(a.isEqual(&b)) << "the objects' own equality";
    b.setObject(snare, false);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_LT(a.compare(&b), 0);
    // The cast selects the overload for interfaces. A null one leaves a variant of the object kind
    // with no object, which is not the same as an empty variant and does not even equal itself.
    b.setObject(static_cast<FUnknown*>(nullptr));
    EXPECT_EQ(b.getKind(), CmVariant::kObject);
    EXPECT_FALSE(a.isEqual(&b)) << "a missing object equals nothing";
    EXPECT_FALSE(b.isEqual(&b));
    // Another class: the object defaults.
    EXPECT_FALSE(a.isEqual(kick));
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_EQ(a.compare(&a), 0);
    kick->release();
    alsoKick->release();
    snare->release();
}

TEST(CmVariant, convertsEachKindToNumbersAndText) {
    struct Case {
        // number is checked against getFloat and integer against getInt. Fractions are cut towards
        // zero, -2.75 to -2; values beyond 64 bits stop at INT64_MAX, as 1e300 does, and NaN gives
        // 0. A null text means that the text is not checked in that row.
        Held held;
        double number;
        int64 integer;
        const char* text;
    } cases[] = {
        {heldFloat(1.0), 1.0, 1, "1.00"},
        {heldFloat(-2.75), -2.75, -2, "-2.75"},
        {heldFloat(1e300), 1e300, INT64_MAX, nullptr},
        {heldFloat(std::nan("")), std::nan(""), 0, nullptr},
        {heldInteger(-5), -5.0, -5, "-5"},
        {heldInteger(INT64_MIN), double(INT64_MIN), INT64_MIN, "-9223372036854775808"},
        {heldNarrow(" 12.5 dB"), 12.5, 12, " 12.5 dB"},
        {heldNarrow("dB 12"), 0, 0, "dB 12"}, // the narrow reader takes a number only at the start
        {heldNarrow("99999999999999999999"), 1e20, INT64_MAX, "99999999999999999999"},
        {heldNarrow(nullptr), 0, 0, ""},
        {heldWide(u"Take 12,5"), 12.5, 12, "Take 12,5"}, // the wide reader moves on to the number
        {heldWide(u"none"), 0, 0, "none"},
        {kHeldNothing, 0, 0, "(none)"},
    };
    for (const Case& c : cases) {
        CmVariant variant;
        holdIn(variant, c.held);
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(variant.getFloat()));
        else
            EXPECT_EQ(variant.getFloat(), c.number) << shownText(variant);
        EXPECT_EQ(variant.getInt(), c.integer) << shownText(variant);
        if (c.text) {
            EXPECT_EQ(shownText(variant), c.text);
        }
    }
}

TEST(CmVariant, objectTextsComeFromStringsAndTimesOnly) {
    CmVariant variant;
    auto* text = new CmString(u"Overheads");
    variant.setObject(text, true);
    text->release();
    EXPECT_EQ(shownText(variant), "Overheads");
    EXPECT_EQ(variant.getFloat(), 0.0);
    auto* time = new CmTime(CmDate(17, 12, 2026), 14, 5, 59);
    // The old string loses its last reference here. The time stays usable through the raw pointer
    // after its release, since the variant holds it.
    variant.setObject(time, true);
    time->release();
    String date;
    String clock;
    // The expected text is put together with the same print calls, so the check does not depend on
    // the machine's language or zone.
    time->date().print(date, 0);
    time->print(clock, false);
    EXPECT_EQ(shownText(variant), std::string(date.text8()) + " " + clock.text8())
        << "date, blank, time without seconds";
    EXPECT_EQ(std::string(clock.text8()).find("59"), std::string::npos);
    auto* other = new CmVariant;
    variant.setObject(other, true);
    other->release();
    String kept("kept");
    EXPECT_FALSE(variant.toString(kept));
    EXPECT_EQ(kept, "kept");
}

TEST(CmVariant, aForeignInterfaceIsHeldThroughAWrapperItOwns) {
    ForeignUnknown foreign;
    {
        CmVariant variant;
        // The variant holds objects, and this component is only an interface, so it is put into a
        // wrapper object. The wrapper belongs to the variant, which is why the type carries kOwned
        // although the call did not ask for it. The component's count goes from the creator's 1 to
        // 2.
        variant.setObject(&foreign);
        EXPECT_EQ(variant.getType(), CmVariant::kObject | CmVariant::kOwned);
        ASSERT_NE(variant.getObject(), nullptr);
        EXPECT_STREQ(variant.getObject()->getClassName(), "CmDelegatingUnknown");
        EXPECT_EQ(foreign.count, 2) << "the wrapper holds the component";
    }
    EXPECT_EQ(foreign.count, 1) << "clearing the variant releases wrapper and component";
    auto* object = new CmString(u"x");
    CmVariant borrowed;
    // The same overload finds one of our objects behind the interface and keeps the plain pointer
    // without a reference, so the count stays 1.
    borrowed.setObject(static_cast<FUnknown*>(static_cast<FObject*>(object)));
    EXPECT_EQ(borrowed.getType(), CmVariant::kObject) << "an object of ours is borrowed";
    EXPECT_EQ(borrowed.getObject(), object);
    EXPECT_EQ(object->getRefCount(), 1);
    borrowed.clear();
    object->release();
}

TEST(CmVariant, takesTheBaseLibrarysTaggedValues) {
    auto* object = new CmString(u"tagged");
    // Texts are copied and so come out owned, while an object whose tagged value does not own it
    // stays borrowed.
    struct Case {
        FTaggedValue value;
        uint16 type;
        const char* text;
    };
    Case cases[] = {
        {FTaggedValue(int64(-9)), CmVariant::kInteger, "-9"},
        {FTaggedValue(0.5), CmVariant::kFloat, "0.50"},
        {FTaggedValue("narrow"), CmVariant::kText8 | CmVariant::kOwned, "narrow"},
        {FTaggedValue(u"wide"), CmVariant::kText16 | CmVariant::kOwned, "wide"},
        {FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(object))), CmVariant::kObject, "tagged"},
        {FTaggedValue(), CmVariant::kEmpty, "(none)"},
    };
    for (const Case& c : cases) {
        CmVariant variant;
        variant.setInteger(1);
        variant.fromTaggedValue(c.value);
        EXPECT_EQ(variant.getType(), c.type) << c.text;
        EXPECT_EQ(shownText(variant), c.text);
    }
    {
        // A tagged value that owned its object hands the variant a reference of its own.
        FTaggedValue owned(static_cast<FUnknown*>(static_cast<FObject*>(object)));
        // The owned flag stands for a reference, so one is added by hand before the flag is set;
        // the tagged value gives it back at the end of the block. The 3 below is one each for the
        // creator, the tagged value and the variant.
        object->addRef();
        owned.type = int16(owned.type | FTaggedValue::kOwned);
        CmVariant variant;
        variant.fromTaggedValue(owned);
        EXPECT_EQ(variant.getType(), CmVariant::kObject | CmVariant::kOwned);
        EXPECT_EQ(object->getRefCount(), 3);
    }
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

TEST(CmVariant, storedAndRestoredVariantsOwnWhatTheyHold) {
    char16 wide[] = u"Room Mic";
    const char8* narrow = "Bass DI";
    // valueKey names the attribute that must hold the value beside the type word; null means that
    // the type stands alone, as for a null text. An empty variant still writes a value, under
    // kIntegerKey.
    struct Case {
        Held held;
        uint16 restoredType;
        const char8* valueKey;
    } cases[] = {
        {heldInteger(-123456789012345), CmVariant::kInteger, CmVariant::kIntegerKey},
        {heldFloat(-0.125), CmVariant::kFloat, CmVariant::kFloatKey},
        {heldNarrow(narrow), CmVariant::kText8 | CmVariant::kOwned, CmVariant::kTextKey},
        {heldWide(wide), CmVariant::kText16 | CmVariant::kOwned, CmVariant::kTextKey},
        {heldNarrow(nullptr), CmVariant::kText8, nullptr},
        {kHeldNothing, CmVariant::kEmpty, CmVariant::kIntegerKey},
    };
    for (const Case& c : cases) {
        CmVariant variant;
        holdIn(variant, c.held);
        auto* tree = new FAttributes;
        tree->setInt(CmVariant::kTypeKey, 0x3FF); // overwritten in place
        ASSERT_TRUE(variant.storeAttributes(*tree));
        // The type is stored as it is, without kOwned for the borrowed texts of the table; the
        // flag first appears on restoring, because the restored variant has a copy of the text.
        EXPECT_EQ(tree->getIntValue(CmVariant::kTypeKey), variant.getType()) << shownText(variant);
        EXPECT_EQ(tree->countAttributes(), c.valueKey ? 2 : 1) << shownText(variant);
        if (c.valueKey) {
            EXPECT_TRUE(tree->contains(c.valueKey)) << shownText(variant);
        }
        CmVariant restored;
        restored.setString16(u"before", true);
        ASSERT_TRUE(restored.restoreAttributes(*tree)) << shownText(variant);
        EXPECT_EQ(restored.getType(), c.restoredType) << shownText(variant);
        EXPECT_TRUE(restored.isEqual(&variant)) << shownText(variant);
        tree->release();
        // Nothing of the restored variant lives in the tree any more.
        EXPECT_EQ(shownText(restored), shownText(variant));
        if (restored.getText16()) {
            EXPECT_NE(restored.getText16(), wide);
        }
    }
}

TEST(CmVariant, aStoredObjectComesBackAsAReferenceOfTheVariant) {
    auto* object = new CmString(u"Vocals");
    CmVariant variant;
    variant.setObject(object, false);
    auto* tree = new FAttributes;
    // Follow the count: creator 1, with the tree 2; clear changes nothing because the variant only
    // borrows; the creator's release leaves 1. Restoring makes it 2, and releasing the tree 1
    // again, held by the restored variant alone.
    variant.storeAttributes(*tree);
    EXPECT_EQ(object->getRefCount(), 2) << "the tree holds its own";
    variant.clear();
    object->release();
    CmVariant restored;
    ASSERT_TRUE(restored.restoreAttributes(*tree));
    tree->release();
    EXPECT_EQ(restored.getType(), CmVariant::kObject | CmVariant::kOwned);
    ASSERT_EQ(restored.getObject(), object);
    EXPECT_EQ(object->getRefCount(), 1) << "the restored variant holds the last reference";
    EXPECT_EQ(shownText(restored), "Vocals");
}

TEST(CmVariant, restoringTakesOnlyARealTypeWord) {
    // A word with two kinds would read one value as two (a number freed as a text).
    struct Case {
        // A word is taken when at most one of the five low bits is set, with 0x20 allowed beside
        // one but not alone. 0x05 and 0x18 have two, 0x40 lies outside, and 0x10001 has to be
        // tested in its full width: cut to 16 bits it would be 0x0001, which is taken.
        int64 word;
        bool taken;
    } cases[] = {
        {0x00, true},  {0x01, true},  {0x21, true},     {0x04, true},  {0x28, true},  {0x30, true},
        {0x22, true},  {0x05, false}, {0x0C, false},    {0x29, false}, {0x18, false}, {0x20, false},
        {0x40, false}, {0x41, false}, {0x10001, false}, {-1, false},   {0x1F, false},
    };
    for (const Case& c : cases) {
        auto* tree = new FAttributes;
        tree->setInt(CmVariant::kTypeKey, c.word);
        tree->setInt(CmVariant::kIntegerKey, 0x1000);
        tree->setString(CmVariant::kTextKey, u"text", true);
        CmVariant variant;
        // A value held before shows that a refused restore empties the variant and does not keep
        // the old 5.
        variant.setInteger(5);
        EXPECT_EQ(variant.restoreAttributes(*tree), c.taken) << std::hex << c.word;
        if (!c.taken) {
            EXPECT_TRUE(variant.isEmpty()) << std::hex << c.word;
        }
        tree->release();
    }
    CmVariant variant;
    variant.setInteger(5);
    auto* empty = new FAttributes;
    EXPECT_FALSE(variant.restoreAttributes(*empty)) << "no type";
    EXPECT_TRUE(variant.isEmpty());
    empty->release();
}

// Bus descriptors: pins per speaker bit, connections held by reference (replaced, cleared,
// cloned), children, out-of-range answers, the interface ids and the registration by both ids.
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Plux::BusDescriptor;
using Plux::IBusDescriptor;

// What a device port is to a descriptor: a counted interface.
class TestPort : public FObject {};

// Reads the pins through the public getters in index order, so comparing the result checks order
// as well as content. A descriptor without pins gives an empty vector.
std::vector<uint64> pinSpeakers(BusDescriptor& descriptor) {
    std::vector<uint64> speakers;
    for (int32 i = 0; i < descriptor.getPinCount(); ++i) speakers.push_back(descriptor.getPinSpeaker(i));
    return speakers;
}

// A descriptor released at the end of the test.
struct Held {
    // Held owns the one reference a new descriptor starts with and gives it back with release()
    // rather than delete, as for a counted object. It must not be copied, or two destructors would
    // release the same reference.
    BusDescriptor* descriptor = new BusDescriptor;
    ~Held() { descriptor->release(); }
    BusDescriptor* operator->() const { return descriptor; }
    BusDescriptor& operator*() const { return *descriptor; }
};

// The pins are the expected single-bit masks in pin order; the name becomes the suffix of the
// generated test's name.
struct SpeakerCase {
    const char* name;
    uint64 mask;
    std::vector<uint64> pins;
};

class SpeakerMaskTest : public testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerMaskTest, makesOneUnconnectedPinPerBitFromBitZeroUp) {
    Held descriptor;
    // Gives setSpeakers a child to drop; without it the child count below would be 0 in either
    // case. The test keeps no reference to the child.
    descriptor->addChild(new BusDescriptor);
    EXPECT_EQ(descriptor->setSpeakers(GetParam().mask), kResultOk);
    EXPECT_EQ(pinSpeakers(*descriptor), GetParam().pins);
    EXPECT_EQ(descriptor->getChildCount(), 0) << "setSpeakers starts from scratch";
    for (int32 i = 0; i < descriptor->getPinCount(); ++i) EXPECT_EQ(descriptor->getPinConnection(i), nullptr);
}

// 0x16 is binary 10110, so bits 1, 2 and 4 give the pins 0x2, 0x4 and 0x10: unset bits leave no
// empty pin behind. The last case sets bits 0 and 63, which fails if the mask is cut to 32 bits
// anywhere.
INSTANTIATE_TEST_SUITE_P(
    Masks, SpeakerMaskTest,
    testing::Values(SpeakerCase{"none", 0, {}}, SpeakerCase{"stereo", 3, {1, 2}},
                    SpeakerCase{"gaps", 0x16, {0x2, 0x4, 0x10}},
                    SpeakerCase{"lowestAndHighest", 0x8000000000000001ull, {1, 0x8000000000000000ull}}),
    [](const testing::TestParamInfo<SpeakerCase>& info) { return std::string(info.param.name); });

TEST(BusDescriptorTest, startsEmptyAndAnswersItsTypes) {
    Held descriptor;
    EXPECT_EQ(descriptor->id, 0);
    EXPECT_EQ(descriptor->getPinCount(), 0);
    EXPECT_EQ(descriptor->getChildCount(), 0);
    EXPECT_STREQ(descriptor->getClassName(), "Plux::BusDescriptor");
    for (const char* name : {"Plux::BusDescriptor", "CmObject", "FObject"})
        EXPECT_TRUE(descriptor->isTypeOf(name)) << name;
    EXPECT_FALSE(descriptor->isTypeOf("Plux::BusDescriptor::Pin"));
    // isA refuses the base class name that isTypeOf has just accepted, so the two can't be swapped
    // for each other.
    EXPECT_FALSE(descriptor->isA("CmObject"));

    BusDescriptor::Pin pin(4);
    EXPECT_STREQ(pin.getClassName(), "Plux::BusDescriptor::Pin");
    for (const char* name : {"Plux::BusDescriptor::Pin", "CmObject", "FObject"})
        EXPECT_TRUE(pin.isTypeOf(name)) << name;
    EXPECT_FALSE(pin.isTypeOf("Plux::BusDescriptor"));
}

TEST(BusDescriptorTest, answersNothingOutsideThePins) {
    Held descriptor;
    descriptor->setSpeakers(3);
    TestPort port;
    // Mask 3 makes pins 0 and 1, so -1 and 2 lie just outside the range on either side and 1000
    // far beyond it. The descriptor has no children, so getChild has nothing to answer for these
    // indexes either.
    for (int32 index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        // 0 can't be mistaken for a real answer, since a pin made from a mask carries exactly one
        // set bit.
        EXPECT_EQ(descriptor->getPinSpeaker(index), 0u);
        EXPECT_EQ(descriptor->getPinConnection(index), nullptr);
        EXPECT_EQ(descriptor->setPinConnection(index, &port), kInvalidArgument);
        EXPECT_EQ(descriptor->getChild(index), nullptr);
    }
    EXPECT_EQ(port.getRefCount(), 1) << "a refused connection took a reference";
    // The valid pins must still be unconnected: an index clamped into the range would have put the
    // port on one of them.
    EXPECT_EQ(descriptor->getPinConnection(0), nullptr);
    EXPECT_EQ(descriptor->getPinConnection(1), nullptr);
}

// The ports live outside the inner block so that their counts can still be read once the
// descriptor is gone. A count of 1 is the test's own reference, 2 adds the pin's.
TEST(BusDescriptorTest, holdsOneReferenceOnEachConnection) {
    TestPort first;
    TestPort second;
    {
        Held descriptor;
        descriptor->setSpeakers(3);
        ASSERT_EQ(descriptor->setPinConnection(0, &first), kResultOk);
        EXPECT_EQ(descriptor->getPinConnection(0), &first);
        EXPECT_EQ(first.getRefCount(), 2);
        // The same port again: still one reference.
        descriptor->setPinConnection(0, &first);
        EXPECT_EQ(first.getRefCount(), 2);
        // Replacing releases the previous port exactly once.
        descriptor->setPinConnection(0, &second);
        EXPECT_EQ(first.getRefCount(), 1);
        EXPECT_EQ(second.getRefCount(), 2);
        // A null connection is the way to disconnect: it releases the held port and leaves the pin
        // in place.
        descriptor->setPinConnection(0, nullptr);
        EXPECT_EQ(second.getRefCount(), 1);
        EXPECT_EQ(descriptor->getPinConnection(0), nullptr);

        descriptor->setPinConnection(1, &first);
        // New speakers drop the pins and their connections.
        descriptor->setSpeakers(1);
        EXPECT_EQ(first.getRefCount(), 1);
        descriptor->setPinConnection(0, &second);
        descriptor->clearDescriptor();
        EXPECT_EQ(second.getRefCount(), 1);
        EXPECT_EQ(descriptor->getPinCount(), 0);

        // Connects once more so that the end of the block, not an explicit clear, has to release
        // the port.
        descriptor->setSpeakers(1);
        descriptor->setPinConnection(0, &first);
    }
    EXPECT_EQ(first.getRefCount(), 1) << "the pin's destructor keeps its connection";
}

TEST(BusDescriptorTest, aClonedPinAndItsOriginalEachReleaseTheirOwnReference) {
    TestPort port;
    // The pin is made on the heap because release() ends its life.
    BusDescriptor::Pin* pin = new BusDescriptor::Pin(2);
    pin->setConnection(&port);
    CmObject* copy = pin->clone();
    // Three references: the test's own, the original pin's and the copy's. If clone copied the
    // bare pointer, the count would be 2 here and the second release would take away the test's
    // own reference.
    EXPECT_EQ(port.getRefCount(), 3);
    EXPECT_EQ(static_cast<BusDescriptor::Pin*>(copy)->getSpeaker(), 2u);
    EXPECT_EQ(static_cast<BusDescriptor::Pin*>(copy)->getConnection(), &port);
    pin->release();
    EXPECT_EQ(port.getRefCount(), 2);
    copy->release();
    EXPECT_EQ(port.getRefCount(), 1);
}

TEST(BusDescriptorTest, cloneCopiesIdPinsAndChildrenDeeply) {
    TestPort port;
    Held descriptor;
    descriptor->setSpeakers(3);
    descriptor->setPinConnection(1, &port);
    descriptor->id = 17;
    auto* child = new BusDescriptor;
    // The id is set before setSpeakers and still expected in the copied child below, so
    // setSpeakers must leave the id alone although it rebuilds pins and children.
    child->id = 1000017;
    child->setSpeakers(1);
    descriptor->addChild(child);

    auto* copy = static_cast<BusDescriptor*>(descriptor->clone());
    EXPECT_EQ(copy->id, 17);
    EXPECT_EQ(pinSpeakers(*copy), (std::vector<uint64>{1, 2}));
    EXPECT_EQ(copy->getPinConnection(1), &port);
    EXPECT_EQ(port.getRefCount(), 3);
    ASSERT_EQ(copy->getChildCount(), 1);
    auto* copiedChild = static_cast<BusDescriptor*>(copy->getChild(0));
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->id, 1000017);
    EXPECT_EQ(pinSpeakers(*copiedChild), (std::vector<uint64>{1}));

    // The copy is independent of the original.
    copy->setSpeakers(0);
    EXPECT_EQ(port.getRefCount(), 2);
    EXPECT_EQ(descriptor->getPinConnection(1), &port);
    EXPECT_EQ(descriptor->getChildCount(), 1);
    copy->release();
}

TEST(BusDescriptorTest, getChildAnswersOnlyBusDescriptors) {
    Held descriptor;
    auto* child = new BusDescriptor;
    descriptor->addChild(child);
    // Adding to the list directly gets a plain object past addChild. It counts as a child, yet
    // getChild answers null for it, so callers must check the result even for an index below
    // getChildCount(). The null child added next is ignored: the count is 2, not 3.
    descriptor->getChildList().add(new CmObject);
    descriptor->addChild(nullptr);
    ASSERT_EQ(descriptor->getChildCount(), 2);
    EXPECT_EQ(descriptor->getChild(0), static_cast<IBusDescriptor*>(child));
    EXPECT_EQ(descriptor->getChild(1), nullptr);
}

TEST(BusDescriptorTest, theArrangementIsTheUnionOfThePinSpeakers) {
    const ASpeakerArrangement stereo =
        arrangementOfTypes({ASpeakerProperty::kLeft, ASpeakerProperty::kRight});
    // Guards the comparisons below, which would prove little if both masks were 0.
    ASSERT_NE(stereo.getPlugSpeakerMask(), 0u);
    Held descriptor;
    // Starts with a speaker in it, so that a getArrangement that left its argument untouched would
    // be noticed.
    ASpeakerArrangement read = arrangementOfTypes({ASpeakerProperty::kCenter});
    descriptor->getArrangement(read);
    EXPECT_EQ(read.getSpeakerCount(), 0) << "an empty descriptor gives an empty arrangement";

    descriptor->setSpeakersFrom(stereo);
    EXPECT_EQ(descriptor->getPinCount(), 2);
    descriptor->getArrangement(read);
    EXPECT_EQ(read.getPlugSpeakerMask(), stereo.getPlugSpeakerMask());
    EXPECT_EQ(speakerTypesOf(read), speakerTypesOf(stereo));
}

TEST(BusDescriptorTest, connectsThePinOfASpeaker) {
    const ASpeakerArrangement stereo =
        arrangementOfTypes({ASpeakerProperty::kLeft, ASpeakerProperty::kRight});
    Held descriptor;
    descriptor->setSpeakersFrom(stereo);
    TestPort port;
    const ASpeakerProperty right(ASpeakerProperty::kRight);
    const ASpeakerProperty center(ASpeakerProperty::kCenter);
    EXPECT_TRUE(descriptor->setConnectionForSpeaker(right, &port));
    // Finds the right speaker's pin by its mask instead of assuming an index, and checks that the
    // other pin stayed unconnected.
    for (int32 i = 0; i < descriptor->getPinCount(); ++i)
        EXPECT_EQ(descriptor->getPinConnection(i),
                  descriptor->getPinSpeaker(i) == right.getPlugSpeakerMask() ? &port : nullptr);
    EXPECT_FALSE(descriptor->setConnectionForSpeaker(center, &port));
    EXPECT_EQ(port.getRefCount(), 2);
}

TEST(BusDescriptorTest, answersBothInterfaceIds) {
    Held descriptor;
    for (const TUID* iid : {&IBusDescriptor::iid, &IBusDescriptor::kSecondIid}) {
        void* obj = nullptr;
        ASSERT_EQ(descriptor->queryInterface(*iid, &obj), kResultOk);
        // The void pointer must hold the address of the interface part, which can differ from the
        // object's own, hence the cast before comparing.
        EXPECT_EQ(obj, static_cast<IBusDescriptor*>(descriptor.descriptor));
        EXPECT_EQ(descriptor->getRefCount(), 2);
        // A successful query adds a reference for the caller; giving it back lets the next pass
        // start from 1 again.
        descriptor->release();
    }
    void* obj = nullptr;
    ASSERT_EQ(descriptor->queryInterface(FObject::iid, &obj), kResultOk) << "other ids go to the object";
    descriptor->release();
    // A refused query hands out no reference, so no release follows.
    EXPECT_EQ(descriptor->queryInterface(makeTUID(1, 2, 3, 4), &obj), kNoInterface);
}

TEST(BusDescriptorTest, isMadeThroughItsRegistrationByEitherClassId) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    for (const TUID* id : {&IBusDescriptor::iid, &IBusDescriptor::kSecondIid}) {
        FUnknown* made = factory->createInstance(*id);
        ASSERT_NE(made, nullptr);
        // The creator answers the descriptor interface, not the object.
        auto* descriptor = static_cast<IBusDescriptor*>(made);
        EXPECT_EQ(descriptor->getPinCount(), 0);
        EXPECT_EQ(descriptor->getChildCount(), 0);
        EXPECT_EQ(descriptor->setSpeakers(3), kResultOk);
        EXPECT_EQ(descriptor->getPinSpeaker(1), 2u);
        // Goes back to the object by a query, because the pointer from the factory is an interface
        // pointer. That adds a second reference, so two releases follow.
        void* object = nullptr;
        ASSERT_EQ(descriptor->queryInterface(FObject::iid, &object), kResultOk);
        EXPECT_TRUE(static_cast<FObject*>(object)->isTypeOf("Plux::BusDescriptor"));
        static_cast<FObject*>(object)->release();
        descriptor->release();
    }
}

} // namespace

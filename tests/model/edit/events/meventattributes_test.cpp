// Additional attributes of events: colour and colour index, hidden and excluded marks, notepad,
// the cached controller, the typed setters, the data node in the attribute form, and a forged
// attribute count in the binary form.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/ui/values/text/utexteditorbuffer.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using AttributesRef = TestEventRef<>;

// The result is a byte-exact copy of the archive that can be edited and read back. A failed write
// is only recorded as a test failure; the bytes reached so far are still returned.
std::string attributesArchived(MEvent& event) {
    FMemoryStream stream;
    {
        // The writer lives in its own block so that it is destroyed before the stream's data is
        // taken.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&event));
    }
    // The length is passed explicitly because the archive holds zero bytes, at which a plain C
    // string would end.
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Gives null when no event can be read from the bytes. Otherwise the caller owns the event and
// must release it.
MEvent* attributesReadArchived(const std::string& bytes) {
    FMemoryStream stream;
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    // The reader continues from the stream's position, so it has to be set back to the first byte
    // after the write.
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return castToMEvent(reader.readObject("MEvent"));
}

// The ids stored under "Additional Attributes" of the event's attribute tree.
bool storesId(MEvent& event, const char* key) {
    FAttributes tree;
    event.storeAttributes(tree);
    FAttributes* list = tree.getAttributes("Additional Attributes");
    // An event that stored no additional attributes may have no list at all; that counts as the id
    // being absent.
    return list && list->contains(key);
}

TEST(MEventAttributesTest, idsAreTheFourBytesReadAsALittleEndianInteger) {
    // The first character is the lowest byte: 'C' 0x43, 'o' 0x6F, 'l' 0x6C, 'r' 0x72 give
    // 0x726C6F43.
    EXPECT_EQ(eventAttributeId("Colr"), 0x726C6F43);
    EXPECT_EQ(eventAttributeId("TLID"), 0x44494C54);
    EXPECT_EQ(EventAttributes::kColorIndex, eventAttributeId("Farb"));
}

TEST(MEventAttributesTest, aColourValueAndAColourIndexExcludeEachOther) {
    AttributesRef event;
    int32 value = -1;
    EXPECT_FALSE(event->getColor(&value));
    EXPECT_FALSE(event->getColorIndex(&value));

    event->setColor(0x00FF8040);
    EXPECT_TRUE(event->getColor(&value));
    EXPECT_EQ(value, 0x00FF8040);
    // Setting the index drops the colour value set above, and setting a colour below drops the
    // index, so an event has at most one of the two.
    event->setColorIndex(7);
    EXPECT_FALSE(event->hasColor());
    EXPECT_TRUE(event->getColorIndex(&value));
    EXPECT_EQ(value, 7);
    event->setColor(3);
    EXPECT_FALSE(event->hasColorIndex());
    EXPECT_TRUE(event->hasColor());

    // Removing what is absent changes nothing.
    event->removeColorIndex();
    // The colour 3 set above must survive, since removing the index may touch only the index.
    EXPECT_TRUE(event->hasColor());
    event->removeColor();
    EXPECT_FALSE(event->hasColor());
}

TEST(MEventAttributesTest, hiddenIsNeverStoredAndExcludedStaysOutOfTheDeepCopy) {
    AttributesRef event;
    event->setHidden(true);
    event->setListExcluded(true);
    EXPECT_TRUE(event->isHidden());
    EXPECT_TRUE(event->isListExcluded());
    EXPECT_FALSE(storesId(*event.event, "THid"));
    EXPECT_TRUE(storesId(*event.event, "TBan"));

    // The same rule is checked for the binary form: a full round trip loses the hidden mark and
    // keeps the excluded one.
    MEvent* back = attributesReadArchived(attributesArchived(*event.event));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isHidden());
    EXPECT_TRUE(back->isListExcluded());
    back->release();

    // The mode is static state shared by every event, so it is set for the write alone and put
    // back to 0 at once. The read below runs in mode 0, which shows that the mark was already left
    // out when the archive was written.
    CopyModeFlags::restoreMode = CopyModeFlags::kCopy;
    const std::string deep = attributesArchived(*event.event);
    CopyModeFlags::restoreMode = 0;
    back = attributesReadArchived(deep);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isListExcluded());
    back->release();

    event->setHidden(false);
    event->setListExcluded(false);
    EXPECT_FALSE(event->isHidden());
    // Clearing the mark removes its entry instead of keeping one that says false.
    EXPECT_EQ(event->findAttribute(EventAttributes::kListExcluded), nullptr);
}

TEST(MEventAttributesTest, theNotepadIsMadeOnRequestAndStored) {
    AttributesRef event;
    EXPECT_EQ(event->getNotepad(false), nullptr);
    UTextEditorBuffer* notepad = event->getNotepad(true);
    ASSERT_NE(notepad, nullptr);
    // Once made, the notepad belongs to the event: both forms of the call return the same object,
    // and asking with true again does not replace it.
    EXPECT_EQ(event->getNotepad(false), notepad);
    EXPECT_EQ(event->getNotepad(true), notepad);
    EXPECT_TRUE(storesId(*event.event, "NPad"));
    event->removeNotepad();
    EXPECT_EQ(event->getNotepad(false), nullptr);

    // An entry "NPad" of another class is no notepad.
    event->setAttributeInt(EventAttributes::kNotepad, 5);
    EXPECT_EQ(event->getNotepad(false), nullptr);
}

TEST(MEventAttributesTest, withoutARegisteredControllerClassNoControllerIsMade) {
    AttributesRef event;
    EXPECT_EQ(event->getEventController(), nullptr);
    EXPECT_EQ(event->getCachedEventController(), nullptr);
    // A failed request must not leave an empty entry behind in the event.
    EXPECT_EQ(event->findAttribute(EventAttributes::kController), nullptr);
    event->forgetEventController();
}

TEST(MEventAttributesTest, typedSettersCopyTextsAndHoldObjectsByKind) {
    AttributesRef event;
    char8 narrow[] = "narrow";
    event->setAttributeString8(eventAttributeId("Nrrw"), narrow);
    // The new text has six characters like the old one, so it fits the buffer. If the entry kept
    // the pointer instead of a copy, it would now read "change".
    std::strcpy(narrow, "change");
    EXPECT_STREQ(event->findAttribute(eventAttributeId("Nrrw"))->getString8(), "narrow");
    event->setAttributeString16(eventAttributeId("Wide"), u"wide");
    EXPECT_TRUE(event->findAttribute(eventAttributeId("Wide"))->isWide());

    struct Case {
        const char* name;
        int32 kind;
        // References the entry holds on the object.
        int32 held;
    } cases[] = {{"owned", EventAttributes::kOwnedObject, 1},
                 {"shared", EventAttributes::kSharedObject, 1},
                 {"weak", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = new FAttributes;
        // An owned entry takes over a reference instead of adding one. The extra reference made
        // here is the one it takes, so the test's own stays valid until the release at the end.
        if (c.kind == EventAttributes::kOwnedObject) object->addRef(); // the reference handed over
        ASSERT_TRUE(event->setAttributeObjectByKind(eventAttributeId("Objc"), object, c.kind));
        EXPECT_EQ(event->findAttribute(eventAttributeId("Objc"))->getObject(), object);
        // A new object counts 1. Owned gives 2 through the reference handed over, shared gives 2
        // because the entry adds its own, and weak stays at 1.
        EXPECT_EQ(object->getRefCount(), 1 + c.held);
        // A null object removes the entry.
        EXPECT_TRUE(event->setAttributeObjectByKind(eventAttributeId("Objc"), nullptr, c.kind));
        EXPECT_EQ(event->findAttribute(eventAttributeId("Objc")), nullptr);
        EXPECT_EQ(object->getRefCount(), 1);
        object->release();
    }
}

TEST(MEventAttributesTest, theAttributeFormCarriesTheDataNode) {
    AttributesRef event;
    auto* node = new MListNode(u"Content");
    event->setDataNode(node);
    // The event now holds the node, so the pointer stays usable below without the test's
    // reference.
    node->release();
    FAttributes tree;
    event->storeAttributes(tree);
    CmObject* stored = tree.getObject(MEvent::kNodeKey);
    EXPECT_EQ(stored, node);
    // The tree's getObject hands out a counted reference, which the caller has to give back.
    if (stored) stored->release();

    AttributesRef other;
    EXPECT_TRUE(other->restoreAttributes(tree));
    // The tree carries the node itself and not a copy, so both events now share one node.
    EXPECT_EQ(other->getDataNode(), node);

    // A "Node" that is no data node leaves the event without one.
    FAttributes forged;
    forged.setFloat(MEvent::kStartKey, 1.0);
    auto* notANode = new FAttributes;
    forged.setObject(MEvent::kNodeKey, notANode, true);
    // The restore still succeeds: the wrong object is ignored, and the node held from the first
    // restore is dropped.
    EXPECT_TRUE(other->restoreAttributes(forged));
    EXPECT_EQ(other->getDataNode(), nullptr);

    // In attributes-only mode an event that has a node keeps it.
    other->setDataNode(node);
    // This static mode also steers restoring. It goes back to 0 right after the call so that later
    // tests are not affected.
    CopyModeFlags::storeMode = CopyModeFlags::kAttributesOnly;
    other->restoreAttributes(forged);
    CopyModeFlags::storeMode = 0;
    EXPECT_EQ(other->getDataNode(), node);
}

TEST(MEventAttributesTest, aForgedAttributeCountFailsBeforeAnythingIsMade) {
    AttributesRef event;
    constexpr int32 kMarker = 0x5D4C3B2A;
    event->setAttributeInt(kMarker, 11);
    const std::string bytes = attributesArchived(*event.event);
    // The count stands right before the only entry's id.
    size_t at = std::string::npos;
    // The marker is searched in both byte orders, so the test does not depend on the order the
    // archive writes in.
    for (const uint32 id : {uint32(kMarker), __builtin_bswap32(uint32(kMarker))}) {
        at = bytes.find(std::string(reinterpret_cast<const char*>(&id), 4));
        if (at != std::string::npos) break;
    }
    ASSERT_NE(at, std::string::npos);
    // Without four bytes before the id, the unsigned at - 4 below would wrap around.
    ASSERT_GE(at, 4u);
    struct Case {
        const char* name;
        uint8 fill;
    } cases[] = {{"huge", 0x7F}, {"negative", 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string forged = bytes;
        // Four equal bytes read the same in either byte order: 0x7F7F7F7F is 2139062143, and
        // 0xFFFFFFFF is -1 as a signed count.
        for (size_t i = at - 4; i < at; ++i) forged[i] = char(c.fill);
        MEvent* back = attributesReadArchived(forged);
        EXPECT_EQ(back, nullptr);
        if (back) back->release();
    }
}

} // namespace

namespace {

// Stands in for an event controller: its class chain names one.
class FakeEventController : public CmObject {
public:
    FOBJECT_TYPE(MEventController, CmObject)
    CmObject* clone() const override { return new FakeEventController; }
};

// The controller cached by one event never serves its copy.
TEST(MEventAttributesTest, aCopyLeavesTheCachedControllerBehind) {
    AttributesRef event;
    auto* controller = new FakeEventController;
    // The creating reference passes to the entry, so the controller is not released here. The
    // flags keep the entry out of stored data and out of copies.
    event->setAttributeObjectByKind(EventAttributes::kController, controller, EventAttributes::kOwnedObject,
                                    EventAttributes::kNotStored | EventAttributes::kNotCopied);
    event->setColor(5);
    MEvent* copy = event->duplicate(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCachedEventController(), nullptr);
    // The colour does arrive, so the missing controller is not due to a copy that left out all
    // attributes.
    EXPECT_TRUE(copy->hasColor());
    copy->release();
    EXPECT_EQ(event->getCachedEventController(), controller);
}

// A "Ctrl" entry in outside data (never written by an event, so forged) holds some object: it is
// no controller, whichever form it came in.
TEST(MEventAttributesTest, aStoredControllerEntryOfAnotherClassIsNoController) {
    struct Case {
        const char* name;
        bool binary;
    } cases[] = {{"binary", true}, {"attribute tree", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributesRef source;
        auto* forged = new FAttributes;
        forged->setInt("Kind", 1);
        // No flags are given here, so unlike a real cached controller this entry is written and
        // reaches the other event.
        source->setAttributeObjectByKind(EventAttributes::kController, forged, EventAttributes::kOwnedObject);
        MEvent* back = nullptr;
        if (c.binary) {
            back = attributesReadArchived(attributesArchived(*source.event));
        } else {
            FAttributes tree;
            source->storeAttributes(tree);
            back = new AttributeTestEvent;
            back->restoreAttributes(tree);
        }
        ASSERT_NE(back, nullptr);
        // The entry itself must have arrived; only then do the null answers below show that its
        // class was refused.
        ASSERT_NE(back->findAttribute(EventAttributes::kController), nullptr);
        EXPECT_EQ(back->getCachedEventController(), nullptr);
        CmObject* controller = back->getEventController();
        EXPECT_EQ(controller, nullptr);
        if (controller) controller->release();
        back->release();
    }
}

} // namespace

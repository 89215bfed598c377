/*
 * Pins down how a message stores typed attributes, who owns the objects put into it, and what
 * survives a trip through a binary archive. The tests work on the message class directly, through
 * the interface that components use, and on the attribute list functions below both. The archive
 * tests write into a memory stream, rewind it and read it back with a second archive, sometimes
 * after damaging the bytes in between. Reference counts are checked along the way, because a wrong
 * count would otherwise show only as a leak or a use after release.
 */
#include "sequencer/base/objects/ipersistentcomponent.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/attributelistarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include "tests/support/fakepersistentcomponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A null text becomes a visible marker, so that a missing attribute fails the comparison instead
// of building a string from a null pointer.
std::u16string messageText16(const char16* text) {
    return text ? std::u16string(text) : std::u16string(u"<null>");
}

class Payload : public CmObject {
public:
    FOBJECT_TYPE(Payload, CmObject)
};

TEST(FMessage, attributesOfEveryKind) {
    FMessage message("UpdateBusses");
    EXPECT_TRUE(message.isMessage("UpdateBusses"));
    EXPECT_FALSE(message.isMessage("updatebusses"));
    EXPECT_FALSE(message.hasAttribute("count"));
    // The list is made on demand, so callers of getAttributeList have to expect null on a message
    // that has no attributes yet.
    EXPECT_EQ(message.getAttributeList(), nullptr) << "no list before the first attribute";

    message.setInt("count", 42);
    message.setFloat("gain", 0.5);
    message.setString("name", u"Bus 1");
    message.setString("number", ConstString(u"17"));
    EXPECT_EQ(message.getInt("count"), 42);
    // Conversion goes one way: the text "17" reads as the number 17, but a number is not handed
    // out as a text.
    EXPECT_EQ(message.getInt("number"), 17) << "a text is read as a number";
    EXPECT_DOUBLE_EQ(message.getFloat("gain"), 0.5);
    EXPECT_EQ(messageText16(message.getString("name")), u"Bus 1");
    EXPECT_EQ(message.getString("count"), nullptr) << "not a text";
    EXPECT_EQ(message.getInt("missing"), 0);
    EXPECT_EQ(message.getString("missing"), nullptr);

    auto* payload = new Payload;
    // The last argument decides who owns the reference. With 2 the message adds its own, so the
    // count goes from 1 to 2 and the caller still has to give up the first one.
    EXPECT_TRUE(message.setObject("payload", payload, 2));
    EXPECT_EQ(payload->getRefCount(), 2);
    EXPECT_EQ(message.getObject("payload"), payload);
    // Storing null drops the message's reference, which brings the count back from 2 to 1, and
    // reports false because nothing is stored.
    EXPECT_FALSE(message.setObject("payload", nullptr, 2));
    EXPECT_FALSE(message.hasAttribute("payload")) << "a null object removes the attribute";
    EXPECT_EQ(payload->getRefCount(), 1);
    // The test's only reference passes to the message here, so the test must not release the
    // payload itself.
    message.setObject("owned", payload, 1);
    EXPECT_EQ(payload->getRefCount(), 1) << "ownership 1 takes the caller's reference";
    EXPECT_TRUE(message.removeAttribute("count"));
    EXPECT_FALSE(message.removeAttribute("count"));
}

TEST(FMessage, cloneCopiesIdAndAttributes) {
    FMessage message("Quit");
    message.setInt("code", 3);
    auto* copy = static_cast<FMessage*>(message.clone());
    // Changing the source after the copy was made shows that the two do not share a list: the copy
    // still has 3.
    message.setInt("code", 4);
    EXPECT_TRUE(copy->isMessage("Quit"));
    EXPECT_EQ(copy->getInt("code"), 3);
    copy->release();
}

TEST(FMessage, interfaceForComponents) {
    FUnknown* made = ClassFactory::instance()->createInstance(IMessageData::kAlternativeIid);
    ASSERT_NE(made, nullptr);
    auto* data = static_cast<IMessageData*>(made);
    EXPECT_EQ(data->setMessageID("Hello"), kResultOk);
    EXPECT_TRUE(data->isMessage("Hello"));
    EXPECT_STREQ(data->getMessageID(), "Hello");
    EXPECT_EQ(data->setInt("i", 5), kResultOk);
    EXPECT_EQ(data->setFloat("f", 1.5), kResultOk);
    EXPECT_EQ(data->setString8("s8", "12"), kResultOk);
    EXPECT_EQ(data->setText16("s16", u"wide"), kResultOk);
    int64 i = -1;
    double f = -1;
    EXPECT_EQ(data->getInt("i", &i), kResultOk);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(data->getInt("s8", &i), kResultOk);
    EXPECT_EQ(i, 12) << "a text is parsed";
    EXPECT_EQ(data->getFloat("f", &f), kResultOk);
    EXPECT_DOUBLE_EQ(f, 1.5);
    // A failed read still writes to the output: the 12 left from the read before is replaced by 0.
    // Callers that want to keep a default must look at the result instead.
    EXPECT_EQ(data->getInt("missing", &i), kResultFalse);
    EXPECT_EQ(i, 0);
    EXPECT_STREQ(data->getString8("s8"), "12");
    EXPECT_EQ(data->getString8("i"), nullptr);
    EXPECT_EQ(messageText16(data->getString16("s16")), u"wide");

    auto* payload = new Payload;
    // Unlike ownership 1 above, this setter adds a reference of its own, so the payload needs a
    // release by the test at the end.
    EXPECT_EQ(data->setObject("o", static_cast<FObject*>(payload)), kResultOk);
    EXPECT_EQ(payload->getRefCount(), 2) << "the message keeps a reference";
    EXPECT_EQ(data->getObject("o"), static_cast<FUnknown*>(static_cast<FObject*>(payload)));
    data->setObject("o", nullptr);
    EXPECT_EQ(data->getObject("o"), nullptr);
    EXPECT_EQ(payload->getRefCount(), 1);
    payload->release();

    // The class behind the interface is reached again from the interface pointer, and it shows the
    // value set through the interface. The single release of the created object below ends the
    // message, so no extra reference is given up for this pointer.
    FMessage* message = FMessage::fromUnknown(data);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getInt("i"), 5);
    made->release();
}

// The flag true opens the archive for writing and false for reading. The archive is destroyed on
// return, while the stream belongs to the caller and stands behind the written data, so it has to
// be rewound before it is read.
bool saveToMemory(FMessage& message, FMemoryStream& stream) {
    CmBinaryArchive archive(&stream, true);
    return message.save(archive);
}

TEST(FMessage, archiveRoundTripLeavesPointerAndUnstoredCellsOut) {
    FMessage message("Store");
    message.setInt("i", -7);
    message.setFloat("f", 2.25);
    message.setString("s", u"Grüße");
    // This is a local copy of the message's list pointer. The calls below add to the message only
    // because the attributes set above have already made the list; with a null pointer a new list
    // would be put into the local variable alone.
    CmOrderedArray* list = message.getAttributeList();
    // A raw pointer and a cell marked not to be stored never reach the archive.
    setAttributeValueInt(&list, "skip", 1, FAttributeValue::kCreateNotStored);
    int dummy = 0;
    setAttributeValueInt(&list, "ptr", 0);
    // Turn the cell into a raw pointer.
    findAttributeValue(list, "ptr")->setPointer(&dummy);
    EXPECT_EQ(message.getPointer("ptr"), &dummy);

    FMemoryStream stream;
    ASSERT_TRUE(saveToMemory(message, stream));
    stream.rewind();
    FMessage loaded;
    // Gives the target an attribute the archive does not have, to show that loading replaces the
    // old content and does not merge with it.
    loaded.setInt("stale", 1);
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(loaded.load(reader));
    EXPECT_TRUE(loaded.isMessage("Store"));
    EXPECT_EQ(loaded.getInt("i"), -7);
    EXPECT_DOUBLE_EQ(loaded.getFloat("f"), 2.25);
    EXPECT_EQ(messageText16(loaded.getString("s")), u"Grüße");
    EXPECT_FALSE(loaded.hasAttribute("skip"));
    EXPECT_FALSE(loaded.hasAttribute("ptr"));
    EXPECT_FALSE(loaded.hasAttribute("stale")) << "the list is emptied before reading";
}

// The message a stream holds in binary archive form, read by an archive that is gone when it
// returns (one reference for the caller), or null.
FMessage* messageReadFrom(FMemoryStream& stream) {
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return static_cast<FMessage*>(reader.readObject("FMessage", true));
}

// An attribute naming the message itself would be held by the message's own list for ever: the
// entry is left out when read, the rest of the message reads.
TEST(FMessage, attributeNamingTheMessageIsLeftOutWhenRead) {
    FMemoryStream stream;
    {
        auto* message = new FMessage("Self");
        message->setInt("i", 3);
        message->setObject("self", message, 0);
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(message, true));
        // The entry that names the message is taken out before the last release, so the message is
        // not destroyed while its own list still refers to it.
        message->removeAttribute("self");
        message->release();
    }
    FMessage* loaded = messageReadFrom(stream);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isMessage("Self"));
    EXPECT_EQ(loaded->getInt("i"), 3);
    EXPECT_FALSE(loaded->hasAttribute("self"));
    EXPECT_EQ(loaded->getRefCount(), 1) << "the message holds itself";
    loaded->release();
}

TEST(FMessage, brokenArchivesFailCleanly) {
    FMessage message("Store");
    message.setInt("a", 1);
    message.setInt("b", 2);
    FMemoryStream good;
    ASSERT_TRUE(saveToMemory(message, good));
    const auto* bytes = static_cast<const uint8*>(good.getData());
    int64 size = good.getSize();
    // The count sits right after the id record: int32 length (6) + "Store\0".
    const int64 countOffset = 4 + 6;

    struct Case {
        const char* what;
        int64 keep;  // bytes kept
        int32 count; // count written over the stored one, or 0 to keep it
        bool loads;
    };
    const Case cases[] = {
        {"complete", size, 0, true},
        {"truncated id", 3, 0, false},
        {"truncated in the second cell's name", size - 12, 0, false},
        {"negative count", size, -1, false},
        {"count far beyond the data", size, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        // Every row damages a fresh copy, so the good bytes stay usable for the next one. A row
        // that keeps 3 bytes ends inside the 4-byte length of the id.
        std::string copy(reinterpret_cast<const char*>(bytes), size_t(c.keep));
        // Zero means that the stored count stays, so this table cannot test a written count of
        // zero. For the id "Store" the offset is 4 + 6 = 10, and bytes 10 to 13 are overwritten.
        if (c.count) memcpy(&copy[size_t(countOffset)], &c.count, 4);
        FMemoryStream stream;
        stream.write(copy.data(), int32(copy.size()), nullptr);
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        FMessage loaded;
        EXPECT_EQ(loaded.load(reader), c.loads) << c.what;
    }
}

// An entry whose object cannot be made (its class is not registered) is lost alone: the entries
// after it still load, and the archive's status is clear again for the loads that follow.
TEST(AttributeListArchive, entryOfUnknownClassIsLostAlone) {
    FMessage message("Store");
    message.setObject("a", new CmString("x"), 1);
    message.setInt("b", 2);
    message.setInt("c", 3);
    FMemoryStream good;
    ASSERT_TRUE(saveToMemory(message, good));
    std::string bytes(static_cast<const char*>(good.getData()), size_t(good.getSize()));
    size_t at = bytes.find("CmString");
    ASSERT_NE(at, std::string::npos);
    // Only one letter changes, which gives an unregistered class name of the same length. All
    // lengths and positions in the archive stay right, so the failure comes from the class lookup
    // alone.
    bytes[at] = 'X';

    FMemoryStream stream;
    stream.write(bytes.data(), int32(bytes.size()), nullptr);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    FMessage loaded;
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_FALSE(loaded.hasAttribute("a"));
    EXPECT_EQ(loaded.getInt("b"), 2);
    EXPECT_EQ(loaded.getInt("c"), 3);
    EXPECT_EQ(reader.getStatus(), 0);
}

// A component the program cannot make again: its class id is registered nowhere.
class MessageUnmakeableComponent : public FakePersistentComponent {
public:
    static constexpr TUID kClassId = makeTUID(0x5E1F0C2A, 0x77B34D19, 0x8C2E61A0, 0x0B9D3F45);
    MessageUnmakeableComponent() : FakePersistentComponent(kClassId) {}
};

// An entry holding a component that cannot be made again is walked over whole: the entries
// after it still load, the message loads, and the archive's status is clear again.
TEST(AttributeListArchive, entryOfAComponentThatCannotBeMadeIsLostAlone) {
    installBaseStorage();
    auto* component = new MessageUnmakeableComponent;
    FMessage message("Store");
    message.setInt("a", 1);
    ASSERT_TRUE(message.setUnknown("b", static_cast<IPersistentComponent*>(component)));
    // The message keeps its own reference from setUnknown, so the component lives on until it has
    // been saved.
    component->release();
    message.setInt("c", 3);
    FMemoryStream stream;
    ASSERT_TRUE(saveToMemory(message, stream));
    stream.rewind();

    CmBinaryArchive reader(&stream, false);
    FMessage loaded;
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_EQ(loaded.getInt("a"), 1);
    EXPECT_FALSE(loaded.hasAttribute("b"));
    EXPECT_EQ(loaded.getInt("c"), 3);
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST(AttributeListArchive, nullListWritesAnEmptyCountAndZeroCountKeepsTheList) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(saveAttributeListToArchive(nullptr, writer));
    }
    // A missing list is written as a bare 4-byte count with no entries after it.
    EXPECT_EQ(stream.getSize(), 4);
    stream.rewind();
    CmOrderedArray* list = nullptr;
    // The list is made here from null, so it belongs to the test, which releases it at the end.
    // Reading a count of zero leaves its entries alone, whereas the round trip above drops the
    // stale ones when there are entries to read.
    setAttributeValueInt(&list, "kept", 1);
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(loadAttributeListFromArchive(&list, reader));
    EXPECT_NE(findAttributeValue(list, "kept"), nullptr);
    list->release();
}

} // namespace

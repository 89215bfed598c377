#include "sequencer/plugins/host/pluxmessage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/support/text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string text16(const char16* units) {
    return utf8(String(units));
}

} // namespace

TEST(PluxAttributeList, answersEachTypeAndBoundsTheTextsItHandsOut) {
    PluxAttributeList list;
    EXPECT_EQ(list.setInt("count", -7), kResultOk);
    EXPECT_EQ(list.setFloat("gain", 0.5), kResultOk);
    EXPECT_EQ(list.setString("text", u"Hello, plug-in"), kResultOk);
    const uint8 block[] = {1, 2, 3};
    EXPECT_EQ(list.setBinary("blob", block, 3), kResultOk);

    int64 number = 99;
    double value = 9.0;
    EXPECT_EQ(list.getInt("count", &number), kResultOk);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(list.getFloat("count", &value), kResultOk) << "found, of another type";
    EXPECT_EQ(value, 0.0);
    EXPECT_NE(list.getInt("missing", &number), kResultOk);
    EXPECT_EQ(number, 0);

    struct Case {
        const char8* id;
        uint32 bytes;
        tresult result;
        std::string text;
    };
    const Case cases[] = {
        {"text", 256, kResultOk, "Hello, plug-in"},
        {"text", 12, kResultOk, "Hello"},
        {"count", 256, kResultOk, ""},
        {"missing", 256, kResultOk, ""},
        {"text", 0, kResultFalse, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " in " + std::to_string(c.bytes));
        Plux::String128 buffer;
        copyToString128(u"untouched", buffer);
        EXPECT_EQ(list.getString(c.id, buffer, c.bytes), c.result);
        EXPECT_EQ(text16(buffer), c.text);
    }

    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(list.getBinary("blob", &data, &size), kResultOk);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, block, 3), 0);
    EXPECT_EQ(list.getBinary("text", &data, &size), kResultFalse);

    TolMedia::PAttributes media;
    media.setAttribute("MediaComment", FTaggedValue(u"warm"), 0);
    media.setAttribute("MediaRating", FTaggedValue(int64(3)), 1);
    media.removeAttribute("MediaRating");
    FNPath* path = new FNPath(u"\\tmp\\a.pluxpreset", FPath::kFile);
    media.setAttribute("FilePath", FTaggedValue(static_cast<FUnknown*>(path)), 10);
    PluxAttributeList copied;
    copied.copyFrom(media);
    Plux::String128 buffer;
    copied.getString("MediaComment", buffer, sizeof(buffer));
    EXPECT_EQ(text16(buffer), "warm");
    EXPECT_NE(copied.getInt("MediaRating", &number), kResultOk) << "deleted entries are left out";
    EXPECT_EQ(copied.getBinary("FilePath", &data, &size), kResultFalse) << "objects are left out";
}

TEST(PluxMessage, keepsItsIdInItsAttributesAndIsMadeByTheHost) {
    PluxMessage message("TextMessage");
    EXPECT_STREQ(message.getMessageID(), "TextMessage");
    Plux::String128 buffer;
    message.getAttributes()->getString(PluxMessage::kMessageIdKey, buffer, sizeof(buffer));
    EXPECT_EQ(text16(buffer), "TextMessage");
    message.getAttributes()->setInt("level", 4);
    SharedPtr<PluxMessage> copy = SharedPtr<PluxMessage>::adopt(static_cast<PluxMessage*>(message.clone()));
    message.setMessageID(nullptr);
    EXPECT_EQ(message.getMessageID(), nullptr);
    EXPECT_STREQ(copy->getMessageID(), "TextMessage");
    int64 level = 0;
    EXPECT_EQ(copy->getAttributes()->getInt("level", &level), kResultOk);
    EXPECT_EQ(level, 4);

    // Through the host context, as a plug-in asks for it.
    IPluxHostApplication* host = nullptr;
    FHostContext::instance().addProvider(PluxHostApplication::instance().asUnknown());
    ASSERT_EQ(
        FHostContext::instance().queryInterface(IPluxHostApplication::iid, reinterpret_cast<void**>(&host)),
        kResultOk);
    void* made = nullptr;
    ASSERT_EQ(host->createInstance(IPluxMessage::iid, IPluxMessage::iid, &made), kResultOk);
    auto* created = static_cast<IPluxMessage*>(made);
    EXPECT_EQ(created->getMessageID(), nullptr);
    created->setMessageID("Hello");
    EXPECT_STREQ(created->getMessageID(), "Hello");
    created->release();
    made = reinterpret_cast<void*>(1);
    EXPECT_EQ(host->createInstance(IPluxAttributeList::iid, IPluxAttributeList::iid, &made), kResultFalse);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(PluxHostApplication::instance().queryInterface(FUnknown::iid, &made), kNoInterface);
    EXPECT_EQ(made, nullptr);
    IPluxHostLevel* level6 = nullptr;
    ASSERT_EQ(host->queryInterface(IPluxHostLevel::iid, reinterpret_cast<void**>(&level6)), kResultOk);
    EXPECT_EQ(level6->getLevel(), 6);
    FHostContext::instance().removeProvider(PluxHostApplication::instance().asUnknown());

    // The class registry makes messages by the message id.
    FUnknown* byId = ClassFactory::instance()->createInstance(IPluxMessage::iid);
    ASSERT_NE(byId, nullptr);
    IPluxMessage* asMessage = nullptr;
    EXPECT_EQ(byId->queryInterface(IPluxMessage::iid, reinterpret_cast<void**>(&asMessage)), kResultOk);
    asMessage->release();
    byId->release();
}

TEST(PluxStream, forwardsToItsStreamAndNamesItsFile) {
    FMemoryStream bytes;
    FNPath* path = new FNPath(u"\\home\\user\\Presets\\Lead.pluxpreset", FPath::kFile);
    PluxAttributeList* attributes = new PluxAttributeList;
    PluxStream* stream = new PluxStream(&bytes, path, attributes);
    int32 written = 0;
    EXPECT_EQ(stream->write("abc", 3, &written), kResultOk);
    EXPECT_EQ(written, 3);
    int64 position = -1;
    EXPECT_EQ(stream->tell(&position), kResultOk);
    EXPECT_EQ(position, 3);
    Plux::String128 name;
    EXPECT_EQ(stream->getFileName(name), kResultOk);
    EXPECT_EQ(text16(name), "Lead");
    Plux::String128 full;
    EXPECT_EQ(stream->getAttributes()->getString(PluxStream::kFilePathKey, full, sizeof(full)), kResultOk);
    EXPECT_EQ(text16(full), "\\home\\user\\Presets\\Lead.pluxpreset");
    void* other = nullptr;
    ASSERT_EQ(stream->queryInterface(IPluxStreamAttributes::iid, &other), kResultOk);
    static_cast<IPluxStreamAttributes*>(other)->release();
    stream->release();
    path->release();
    attributes->release();

    PluxStream bare(&bytes);
    EXPECT_EQ(bare.getFileName(name), kResultFalse);
    EXPECT_EQ(bare.getAttributes(), nullptr);
}

#include "sequencer/win/resources/msresource.h"

#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A table as seq_add_resources generates it, registered under a module handle of its own.
const uint8 kSkin[] = "<skin name=\"test\"/>";
const uint8 kIcon[] = "\x01\x02\x03\x04";
const char kResourceModuleTag = 0;
const HInstance kModule = &kResourceModuleTag;
const ModuleResourceEntry kResourceEntries[] = {
    {2, -1, "skin.xml", kSkin, kSkin + sizeof(kSkin) - 1},
    {0, 1, nullptr, kIcon, kIcon + 4},
    {1, -1, "cross", kIcon, kIcon + 2},
};
const ModuleResources registration(kModule, kResourceEntries, 3);

} // namespace

TEST(MsResource, namedDataOpensAsStreamOverTheBytesInPlace) {
    MsResource resource(MsResource::kData, u"SKIN.xml", kModule);
    EXPECT_EQ(resource.getSize(), int32(sizeof(kSkin) - 1));
    FMemoryStream* stream = resource.openStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), int64(sizeof(kSkin) - 1));
    EXPECT_EQ(stream->getData(), static_cast<const void*>(kSkin));
    char buffer[64] = {};
    EXPECT_EQ(stream->readRaw(buffer, sizeof(buffer)), int64(sizeof(kSkin) - 1));
    EXPECT_STREQ(buffer, reinterpret_cast<const char*>(kSkin));
    // The module's data is read-only: every write is refused.
    stream->rewind();
    EXPECT_EQ(stream->writeRaw("x", 1), -1);
    EXPECT_NE(stream->setStreamSize(4), kResultOk);
    EXPECT_EQ(kSkin[0], '<');
    stream->release();
}

TEST(MsResource, lookupsByKindIdAndName) {
    struct Case {
        int16 kind;
        int32 id;
        const char16* name;
        int32 size;
    } cases[] = {
        {MsResource::kBitmap, 1, nullptr, 4},
        {MsResource::kData, 1, nullptr, 0}, // an id of another kind
        {MsResource::kCursor, -1, u"cross", 2},
        {7, -1, u"skin.xml", int32(sizeof(kSkin) - 1)}, // any other kind is raw data
        {MsResource::kBitmap, -1, u"skin.xml", 0},
        {MsResource::kData, -1, u"missing.xml", 0},
        {MsResource::kBitmap, 0x10001, nullptr, 4}, // an integer resource id has 16 bits
        {MsResource::kBitmap, 2, nullptr, 0},
    };
    for (const Case& c : cases) {
        MsResource resource =
            c.name ? MsResource(c.kind, c.name, kModule) : MsResource(c.kind, c.id, kModule);
        EXPECT_EQ(resource.getSize(), c.size) << c.kind << " " << c.id;
        FMemoryStream* stream = resource.openStream();
        EXPECT_EQ(stream != nullptr, c.size > 0);
        if (stream) stream->release();
    }
}

TEST(MsResource, sizeIsCachedAndUnknownModulesFindNothing) {
    MsResource resource(MsResource::kBitmap, 1, kModule);
    EXPECT_EQ(resource.getSize(), 4);
    resource.id = 99; // a second call answers the cached size without looking again
    EXPECT_EQ(resource.getSize(), 4);

    const char other = 0;
    MsResource elsewhere(MsResource::kBitmap, 1, &other);
    EXPECT_EQ(elsewhere.getSize(), 0);
    EXPECT_EQ(elsewhere.openStream(), nullptr);
    // A null module is the program's own, which has no such resource here.
    MsResource own(MsResource::kData, u"skin.xml", nullptr);
    EXPECT_EQ(own.module, ModuleResources::programModule());
    EXPECT_EQ(own.getSize(), 0);
}

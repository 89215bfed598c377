#include "sequencer/foundation/streams/friffstream.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/bytes.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FRiffStream, writesABigEndianFormWithOneChunk) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    FRiffStream riff(&stream);
    const int32 form = 0x4D52434B; // "MRCK"
    ASSERT_TRUE(riff.beginForm(form));
    ASSERT_TRUE(riff.beginChunk(0x524F4F54)); // "ROOT"
    stream.writeRaw("0123456789", 10);
    EXPECT_TRUE(riff.endChunk());
    EXPECT_EQ(stream.tell(), 30);
    EXPECT_TRUE(riff.endForm());
    EXPECT_EQ(stream.tell(), 8);
    std::string bytes = streamBytes(stream);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(4, 4), std::string("\0\0\0\x12", 4));
    EXPECT_EQ(bytes.substr(8, 4), "MRCK");
    EXPECT_EQ(bytes.substr(12, 4), "ROOT");
    EXPECT_EQ(bytes.substr(16, 4), std::string("\0\0\0\x0A", 4));

    int32 type = 0, size = 0, id = 0;
    ASSERT_TRUE(riff.readFormHeader(type, size));
    EXPECT_EQ(type, form);
    EXPECT_EQ(size, 18);
    ASSERT_TRUE(riff.readChunkHeader(id, size));
    EXPECT_EQ(id, 0x524F4F54);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(riff.seek(size, FStreamer::kSeekCurrent), 30);
    EXPECT_FALSE(riff.readChunkHeader(id, size));
    EXPECT_EQ(id, 0);
}

TEST(FRiffStream, writesAnEmptyListAndRefusesAForeignForm) {
    FMemoryStream stream;
    FRiffStream riff(&stream);
    ASSERT_TRUE(riff.beginList(0x4C495354, 0x494E464F));
    EXPECT_TRUE(riff.endList());
    int32 id = 0, type = 0, size = -1;
    stream.rewind();
    ASSERT_TRUE(riff.readListHeader(id, type, size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(type, 0x494E464F);

    FMemoryStream foreign;
    foreign.writeRaw("RIFX\0\0\0\0TYPE", 12);
    FRiffStream reader(&foreign);
    int32 form = -1;
    size = -1;
    EXPECT_FALSE(reader.readFormHeader(form, size));
    EXPECT_EQ(form, 0);
    EXPECT_EQ(size, 0);
}

TEST(FRiffStream, positionsBeyondTwoGigabytesFailWithoutWriting) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    FNPath path = temp.path("big.riff");
    FStream* stream =
        FNFileSystem::instance()->createStream(&path, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    ASSERT_NE(stream, nullptr);
    FRiffStream riff(stream);
    ASSERT_TRUE(riff.beginForm(0x4D52434B));
    ASSERT_TRUE(riff.beginChunk(0x41524348));
    const int64 far = 3LL * 1024 * 1024 * 1024;
    ASSERT_EQ(stream->seek(far, FStreamer::kSeekSet), far);
    // The chunk would end past 2 GiB: its size field is left as it was.
    EXPECT_FALSE(riff.endChunk());
    EXPECT_FALSE(riff.endForm());
    EXPECT_FALSE(riff.beginChunk(0x524F4F54));
    EXPECT_FALSE(riff.beginList(0x4C495354, 0));
    FNFileSystem::instance()->closeStream(stream);
    EXPECT_EQ(temp.sizeOf("big.riff"), 20);
    std::string bytes = temp.readFile("big.riff");
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(16, 4), std::string(4, '\0'));
}

} // namespace

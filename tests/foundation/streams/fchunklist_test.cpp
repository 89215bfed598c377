/*
 * Checks FChunkList, which keeps the positions and sizes of the chunks in an audio file while
 * chunks are placed, blanked, moved and cut. The tests build a stream and a list that describe the
 * same layout, run one operation, and then compare the list's entries with the headers in the
 * stream, since the two must keep agreeing. Most cases use RIFF chunks, whose size leaves the
 * header out; one uses a type whose size counts it. The last fixture edits a real wave file and
 * lets soxi judge the result.
 */
#include "sequencer/foundation/streams/fchunklist.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/outsidetool.h"
#include "tests/support/riffchunk.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A Wave64-style chunk type: a 16-byte id and a 64-bit size that counts the header too.
class Wave64Chunk : public FChunkType {
public:
    explicit Wave64Chunk(char tag) : tag(tag) {}
    // The dynamic_cast gives null for a null pointer as well as for another chunk type, so both
    // compare as unequal.
    bool equals(const FChunkType* other) const override {
        const Wave64Chunk* chunk = dynamic_cast<const Wave64Chunk*>(other);
        return chunk && chunk->tag == tag;
    }
    // With the 8-byte size field this makes a header of 24 bytes, the number behind the sizes in
    // truncateKeepsTheDataUpToTheCut.
    uint16 getIdSize() const override { return 16; }
    bool writeId(FStream* stream) const override {
        std::string id(16, tag);
        return stream->writeRaw(id.data(), 16) == 16;
    }
    uint16 getSizeFieldSize() const override { return 8; }
    bool writeSize(FStream* stream, const int64& size) const override { return stream->writeInt64(size); }
    bool sizeIncludesHeader() const override { return true; }
    char tag;
};

// Lists refer to these types by pointer, so they have to outlive every list. Being global, they
// do.
RiffChunk junk("JUNK"), data("data"), info("LIST"), ixml("iXML"), other("othr");

// The caller owns the stream. Its position is left at the end, yet placeChunk is expected to take
// all n bytes.
FMemoryStream* chunkListBytesOf(size_t n, char c) {
    FMemoryStream* stream = new FMemoryStream;
    std::string text(n, c);
    stream->writeRaw(text.data(), static_cast<int64>(n));
    return stream;
}

// The uint8 casts keep bytes from 0x80 up from being extended as negative numbers, and the last
// byte is widened to uint32 so that its shift cannot reach a sign bit. The caller makes sure that
// four bytes follow at.
uint32 chunkListReadLe32(const std::string& bytes, size_t at) {
    return uint8(bytes[at]) | uint8(bytes[at + 1]) << 8 | uint8(bytes[at + 2]) << 16 |
           uint32(uint8(bytes[at + 3])) << 24;
}

// A 12-byte form header, a filler of 100 data bytes at 12 and a fixed data chunk at 120.
struct FillerFile {
    // The filler takes 12 + 8 + 100 = 120, where the data chunk starts, and that one ends at 120 +
    // 8 + 4 = 132. List and stream are filled side by side and must match.
    FillerFile() : list(&junk, 2) {
        stream = new FMemoryStream;
        std::string bytes(12, 'h');
        stream->writeRaw(bytes.data(), 12);
        list.addChunk(&junk, 12, 100);
        junk.writeId(stream);
        junk.writeSize(stream, 100);
        std::string spaces(100, ' ');
        stream->writeRaw(spaces.data(), 100);
        FChunkInfo* audio = list.addChunk(&data, 120, 4);
        audio->fixed = 1;
        data.writeId(stream);
        data.writeSize(stream, 4);
        stream->writeRaw("abcd", 4);
    }
    ~FillerFile() { stream->release(); }
    std::string bytes() const {
        return std::string(static_cast<const char*>(stream->getData()), stream->getSize());
    }

    FChunkList list;
    FMemoryStream* stream;
};

TEST(FChunkList, placesChunksInTheBestFillerAndKeepsTheRestDescribed) {
    // The filler covers 108 bytes, from 12 to 120, header included. 50 bytes need 58 with their
    // header and end at 70; of the 50 bytes left, 8 go to the new filler's header, which leaves
    // 42. 92 bytes end at 112 and leave room for just a header, hence a filler of size 0. Where
    // the filler cannot be used, the chunk goes to the end of the file at 132.
    struct Case {
        size_t size;
        int64 chunkOffset;
        int64 chunkSize;
        int64 restOffset; // -1: no filler follows
        int64 restSize;
    } cases[] = {
        {50, 12, 50, 70, 42},
        {92, 12, 92, 112, 0},
        {100, 12, 100, -1, 0},
        // One pad byte fills the filler: the size field tells the data, the pad follows as RIFF wants.
        {99, 12, 99, -1, 0},
        // 95 bytes would leave 4 bytes, too few for a filler header: the filler is not used.
        {95, 132, 95, -1, 0},
    };
    for (const Case& c : cases) {
        FillerFile file;
        std::unique_ptr<FMemoryStream, void (*)(FMemoryStream*)> payload(
            chunkListBytesOf(c.size, 'x'), [](FMemoryStream* s) { s->release(); });
        FChunkInfo* chunk = file.list.placeChunk(file.stream, &ixml, payload.get());
        ASSERT_NE(chunk, nullptr) << c.size;
        EXPECT_EQ(chunk->offset, c.chunkOffset) << c.size;
        EXPECT_EQ(chunk->size, c.chunkSize) << c.size;
        std::string bytes = file.bytes();
        EXPECT_EQ(bytes.substr(chunk->offset, 4), "iXML");
        EXPECT_EQ(chunkListReadLe32(bytes, chunk->offset + 4), c.chunkSize);
        EXPECT_EQ(bytes.substr(chunk->offset + 8, c.size), std::string(c.size, 'x'));
        if (c.restOffset >= 0) {
            // The list is in file order, so the rest of the filler comes right after the new
            // chunk.
            FChunkInfo* rest = file.list.chunkAt(1);
            EXPECT_TRUE(file.list.isFiller(rest));
            EXPECT_EQ(rest->offset, c.restOffset);
            EXPECT_EQ(rest->size, c.restSize);
            EXPECT_EQ(bytes.substr(c.restOffset, 4), "JUNK");
            EXPECT_EQ(chunkListReadLe32(bytes, c.restOffset + 4), c.restSize);
        }
        // Walking the chunk headers from the first one reaches the data chunk or the new chunk.
        int64 at = 12;
        int32 walked = 0;
        // The limit of 10 ends the walk even when a wrong size field would keep it going in
        // circles.
        while (at + 8 <= static_cast<int64>(bytes.size()) && walked < 10) {
            uint32 size = chunkListReadLe32(bytes, at + 4);
            // A chunk of odd size is followed by a pad byte that its size field does not count.
            at += 8 + size + (size & 1);
            ++walked;
        }
        // The end is rounded up to even, so the check holds whether or not a last pad byte is in
        // the stream. For 95 bytes the walk ends at 132 + 8 + 95 + 1 = 236.
        EXPECT_EQ(at, static_cast<int64>((bytes.size() + 1) & ~size_t(1))) << c.size;
    }
}

TEST(FChunkList, mergesFillersAndMovesChunksDown) {
    FChunkList list(&junk, 2);
    FMemoryStream* stream = new FMemoryStream;
    std::string header(12, 'h');
    stream->writeRaw(header.data(), 12);
    // Puts each chunk where the stream stands, so successive calls lay them out without gaps. The
    // sizes used are all even, and no pad bytes are needed.
    auto write = [&](RiffChunk& type, int64 size, char fill) {
        FChunkInfo* chunk = list.addChunk(&type, stream->tell(), size);
        type.writeId(stream);
        type.writeSize(stream, size);
        std::string content(static_cast<size_t>(size), fill);
        stream->writeRaw(content.data(), size);
        return chunk;
    };
    write(junk, 10, ' ');
    write(junk, 6, ' ');
    write(other, 4, 'o');
    write(info, 2, 'i');
    // Before: fillers at 12 and 30, "othr" at 44, "LIST" at 56, end at 66. Both chunks move down
    // over the fillers, and the space gathers behind them.
    EXPECT_TRUE(list.compact(stream));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.chunkAt(0)->offset, 12);
    EXPECT_TRUE(list.chunkAt(0)->type->equals(&other));
    EXPECT_EQ(list.chunkAt(1)->offset, 24);
    EXPECT_TRUE(list.chunkAt(1)->type->equals(&info));
    FChunkInfo* filler = list.chunkAt(2);
    EXPECT_TRUE(list.isFiller(filler));
    EXPECT_EQ(filler->offset, 34);
    // The two fillers took 18 + 14 = 32 bytes with their headers. Merged, they need only one
    // header, so 24 remain as data.
    EXPECT_EQ(filler->size, 24);
    std::string bytes(static_cast<const char*>(stream->getData()), stream->getSize());
    // The length is given because the text contains zero bytes, at which a plain string literal
    // would end.
    EXPECT_EQ(bytes.substr(12, 12), std::string("othr\x04\0\0\0oooo", 12));
    EXPECT_EQ(bytes.substr(24, 10), std::string("LIST\x02\0\0\0ii", 10));
    EXPECT_EQ(bytes.substr(34, 4), "JUNK");
    EXPECT_EQ(chunkListReadLe32(bytes, 38), 24u);
    EXPECT_EQ(list.getEnd(), 66);

    FChunkList none(&junk, 2);
    EXPECT_TRUE(none.compact(stream));
    stream->release();
}

TEST(FChunkList, truncatesAndBlanks) {
    FillerFile file;
    // The data chunk's header runs from 120 to 128. A cut at 125 or 127 falls into it and drops
    // the entry, while 130 keeps it with 2 of its 4 data bytes.
    file.list.truncate(125);
    ASSERT_EQ(file.list.count(), 1);
    FillerFile inData;
    inData.list.truncate(130);
    ASSERT_EQ(inData.list.count(), 2);
    EXPECT_EQ(inData.list.chunkAt(1)->size, 2);
    FillerFile inHeader;
    inHeader.list.truncate(127);
    EXPECT_EQ(inHeader.list.count(), 1);
    FillerFile blanked;
    blanked.list.blankChunks(blanked.stream, &data);
    EXPECT_TRUE(blanked.list.isFiller(blanked.list.chunkAt(1)));
    // Blanking changes the id and overwrites the data with spaces, but position and size stay, so
    // the chunks around it remain valid.
    EXPECT_EQ(blanked.bytes().substr(120, 12), std::string("JUNK\x04\0\0\0    ", 12));
    blanked.list.cutTrailingFiller(blanked.stream);
    EXPECT_EQ(blanked.list.count(), 2);
}

class SoxWave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        ASSERT_TRUE(toolInstalled("sox"));
        ASSERT_TRUE(toolInstalled("soxi"));
        // A tenth of a second at 8000 Hz in mono gives 800 samples, which the final check expects
        // to find again.
        const ToolRun made = runTool({"sox", "-q", "-n", "-r", "8000", "-c", "1", "-b", "16",
                                      temp.nativeOf("take.wav"), "synth", "0.1", "sine", "440"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    // What soxi prints (and its errors); status holds its exit code.
    std::string soxi(const char* option) {
        const ToolRun run = runTool({"soxi", option, temp.nativeOf("take.wav")});
        // -1 marks a tool that did not start, so it cannot pass for a success with exit code 0.
        status = run.started ? run.exitCode : -1;
        return run.output;
    }
    TempFolder temp;
    int status = -1;
};

TEST_F(SoxWave, placedChunksKeepTheWaveReadable) {
    FNPath path = temp.path("take.wav");
    FStream* stream =
        FNFileSystem::instance()->openStream(&path, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    ASSERT_NE(stream, nullptr);
    std::string bytes = temp.readFile("take.wav");
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    ASSERT_EQ(bytes.substr(8, 4), "WAVE");

    static RiffChunk fmt("fmt ");
    FChunkList list(&junk, 2);
    // Builds the list from the file's own headers, because sox decides which chunks it writes.
    // Anything but "fmt " and "data" is entered as other.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32 size = chunkListReadLe32(bytes, at + 4);
        RiffChunk* type = bytes.compare(at, 4, "data") == 0   ? &data
                          : bytes.compare(at, 4, "fmt ") == 0 ? &fmt
                                                              : &other;
        FChunkInfo* chunk = list.addChunk(type, static_cast<int64>(at), size);
        if (type == &data) chunk->fixed = 1;
        at += 8 + size + (size & 1);
    }
    ASSERT_NE(list.findChunk(&data), nullptr);

    // An odd length, so a pad byte is needed as well.
    FMemoryStream* first = chunkListBytesOf(101, 'a');
    ASSERT_NE(list.placeChunk(stream, &ixml, first), nullptr);
    // Turns the chunk just placed into a filler, which the shorter XML chunk can then take over,
    // leaving a filler behind it.
    list.blankChunks(stream, &ixml);
    std::string xml = "<BWFXML><PROJECT>take</PROJECT></BWFXML>";
    FMemoryStream* second = new FMemoryStream;
    second->writeRaw(xml.data(), static_cast<int64>(xml.size()));
    FChunkInfo* placed = list.placeChunk(stream, &ixml, second);
    ASSERT_NE(placed, nullptr);
    FChunkInfo* rest = list.chunkAt(list.count() - 1);
    EXPECT_TRUE(list.isFiller(rest));
    list.cutTrailingFiller(stream);
    stream->seek(4, FStreamer::kSeekSet);
    // The RIFF size counts all that follows the first 8 bytes. It has to be written after the cut,
    // when the end is final.
    EXPECT_TRUE(stream->writeUInt32(static_cast<uint32>(list.getEnd() - 8)));
    first->release();
    second->release();
    // Closed before the file is read again and handed to soxi, so that both see everything
    // written.
    FNFileSystem::instance()->closeStream(stream);

    std::string after = temp.readFile("take.wav");
    EXPECT_EQ(after.substr(static_cast<size_t>(placed->offset), 4), "iXML");
    EXPECT_EQ(after.substr(static_cast<size_t>(placed->offset) + 8, xml.size()), xml);
    EXPECT_EQ(soxi("-s"), "800\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(soxi("-r"), "8000\n");
}

} // namespace

// A cut inside a chunk's data keeps its data up to the cut, also where the stored size counts
// the header: the size field then holds the header plus the data that is left.
TEST(FChunkList, truncateKeepsTheDataUpToTheCut) {
    Wave64Chunk filler('j'), audio('d');
    struct Case {
        int64 length;
        int32 chunksLeft;
        int64 dataSizeLeft; // of the second chunk, when it stays
    };
    // A 24-byte header at 0 with 100 data bytes, then a chunk at 128 with 50 data bytes.
    const Case cases[] = {{250, 2, 50}, {200, 2, 48}, {178, 2, 26}, {160, 2, 8},
                          {152, 2, 0},  {140, 1, 0},  {128, 1, 0}};
    for (const Case& c : cases) {
        FChunkList list(&filler, 8);
        // The size counts the header: 24 + 100 = 124. The next chunk starts at 128, the next
        // multiple of the list's alignment of 8.
        list.addChunk(&filler, 0, 124);
        list.addChunk(&audio, 128, 74);
        list.truncate(c.length);
        // The second chunk's header ends at 152. A cut right there keeps the chunk with no data,
        // and any shorter length drops it.
        ASSERT_EQ(list.count(), c.chunksLeft) << c.length;
        if (c.chunksLeft < 2) continue;
        FChunkInfo* kept = list.chunkAt(1);
        // For a cut at 200, 200 - 128 - 24 = 48 data bytes are left, and the size becomes 72.
        EXPECT_EQ(list.getDataSize(kept), c.dataSizeLeft) << c.length;
        EXPECT_EQ(kept->size, c.dataSizeLeft + 24) << c.length;
        // The second chunk ends at 128 + 74 = 202, so a length of 250 changes nothing.
        EXPECT_EQ(list.getEnd(), c.length < 202 ? c.length : 202) << c.length;
    }
}

#include "sequencer/model/media/ppoolcache.h"

#include "sequencer/base/containers/cmbitset.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"

namespace {

// Integers of the cache file are big-endian.
constexpr int16 kCacheByteOrder = 1;

FFileType& poolFileType() {
    static FFileType type(u"Pool File", u".RPL", u"rpl", u"rpl", u"application/x-vnd.Tolvane-Pool",
                          u"com.tolvane.marrick.pool");
    return type;
}

FFileType& poolCacheFileType() {
    static FFileType type(u"Pool Cache File", PPoolCache::kTypeCode, PPoolCache::kExtension,
                          PPoolCache::kExtension, u"application/x-vnd.Tolvane-Pool-Cache",
                          u"com.tolvane.marrick.pool-cache");
    return type;
}

// The stream's length, the position kept; -1 when it cannot seek.
int64 poolCacheStreamLength(FStream& stream) {
    const int64 here = stream.tell();
    const int64 end = stream.seek(0, FStreamer::kSeekEnd);
    if (here < 0 || end < 0 || stream.seek(here, FStreamer::kSeekSet) != here) return -1;
    return end;
}

// The source stream as a medium's block shows it: reads end at the block's end, whatever the
// medium asks for, so a block is never read past its length; the end of the stream is the end
// of the block. Writes are refused. The source keeps its own position.
class PoolCacheBlockWindow : public FStream {
public:
    FOBJECT_TYPE(PoolCacheBlockWindow, FStream)

    explicit PoolCacheBlockWindow(FStream& source) : source(source) { setByteOrder(kCacheByteOrder); }
    void setEnd(int64 blockEnd) { end = blockEnd; }
    // A window lives only while its cache is read.
    CmObject* clone() const override { return nullptr; }

    int64 readRaw(void* buffer, int64 size) override {
        const int64 at = source.tell();
        if (at < 0 || size < 0) return -1;
        if (at >= end) return 0;
        return source.readRaw(buffer, size < end - at ? size : end - at);
    }
    int64 writeRaw(const void*, int64) override { return 0; }
    int64 seek(int64 offset, int32 mode) override {
        if (mode == FStreamer::kSeekEnd) return source.seek(end + offset, FStreamer::kSeekSet);
        return source.seek(offset, mode);
    }
    using FStream::seek;
    using FStream::tell;
    int64 tell() override { return source.tell(); }
    void rewind() override {}

private:
    FStream& source;
    int64 end = 0;
};

} // namespace

const FFileType& getPoolFileType(int32 selector) {
    return selector == kPoolFile ? poolFileType() : poolCacheFileType();
}

void makeCompanionPath(const FNPath& path, const FFileType& type, FNPath& out) {
    out = path;
    out.setFileType(type);
    out.appendFileTypeExtension(true);
}

bool removeCompanionFile(const FNPath& path, const FFileType& type) {
    FNPath companion(path);
    makeCompanionPath(path, type, companion);
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->deleteFile(&companion);
}

namespace PPoolCache {

bool write(FStream& stream, PPoolCacheMedia& media) {
    const int32 count = media.countMedia();
    if (count <= 0) return false;
    stream.setByteOrder(kCacheByteOrder);
    const int64 start = stream.tell();
    CmBinaryArchive archive(&stream, true);
    CmBitSet present{uint32(count)};
    if (!present.writeBits(stream)) return false;
    bool any = false;
    for (int32 i = 0; i < count; i++) {
        const int64 at = stream.tell();
        if (at < 0 || !stream.writeInt32(0)) return false;
        if (!media.writeCacheData(i, archive)) {
            // The next block overwrites the placeholder.
            if (stream.seek(at, FStreamer::kSeekSet) != at) return false;
            continue;
        }
        const int64 end = stream.tell();
        if (end - at > 0x7FFFFFFF || stream.seek(at, FStreamer::kSeekSet) != at ||
            !stream.writeInt32(int32(end - at)) || stream.seek(end, FStreamer::kSeekSet) != end)
            return false;
        present.setBit(uint32(i));
        any = true;
    }
    if (!any) return false;
    const int64 end = stream.tell();
    if (stream.seek(start, FStreamer::kSeekSet) != start || !present.writeBits(stream)) return false;
    return stream.seek(end, FStreamer::kSeekSet) == end && archive.checkStream() == 0;
}

bool read(FStream& stream, PPoolCacheMedia& media) {
    const int32 count = media.countMedia();
    if (count <= 0) return true;
    stream.setByteOrder(kCacheByteOrder);
    const int64 length = poolCacheStreamLength(stream);
    const int64 start = stream.tell();
    if (length < 0 || start < 0) return false;
    if (length == start) return true;
    // A cache of another medium count was written for another state of the pool: its blocks
    // would go to the wrong media.
    int32 stored = 0;
    if (!stream.readInt32(stored)) return false;
    if (stored != count) return true;
    if (stream.seek(start, FStreamer::kSeekSet) != start) return false;
    CmBitSet present;
    if (!present.readBits(stream) || present.getSize() != uint32(count)) return false;
    // The media read through a window that ends at their block; one archive serves every block.
    PoolCacheBlockWindow window(stream);
    CmBinaryArchive archive(&window, false);
    bool ok = true;
    for (int32 i = 0; i < count; i++) {
        if (!present.getBit(uint32(i))) continue;
        const int64 at = stream.tell();
        int32 blockLength = 0;
        if (at < 0 || !stream.readInt32(blockLength)) return false;
        // A length that leaves its own four bytes or the stream cannot be followed.
        if (blockLength < 4 || blockLength > length - at) return false;
        const int64 end = at + blockLength;
        window.setEnd(end);
        const bool read = media.readCacheData(i, archive);
        const int64 after = stream.tell();
        if (!read || after < 0 || after > end || archive.checkStream() != 0) {
            media.releaseCacheData(i);
            archive.resetStatus();
            ok = false;
        }
        if (stream.seek(end, FStreamer::kSeekSet) != end) return false;
    }
    return ok;
}

} // namespace PPoolCache

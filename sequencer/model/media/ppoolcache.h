// The pool's file types and its cache file.
//
// File types (`getPoolFileType`): kPoolFile, "Pool File" (".RPL", "rpl"), which the application
// refuses to open as a project, and kPoolCacheFile, "Pool Cache File" ("PCSH", "pch"), the file
// beside a project that keeps data of its media so that it need not be rebuilt when the project
// is opened.
//
// Cache file layout (a binary object archive over a stream whose integers are big-endian):
// int32 N, the number of media of the pool in tree order, then ceil(N/32) 32-bit words least
// significant byte first, in which bit i (word i/32, bit i%32) tells that medium i wrote a block;
// then one block per set bit, in medium order: int32 L, the block's length counting these 4
// bytes, and the data the medium wrote through the archive. Four bytes left by a medium that
// wrote nothing may follow the last block.
//
// Reading trusts nothing it reads: a cache whose N is not the pool's medium count belongs to
// another state of the pool and is ignored whole; every L must lie inside the stream; a medium
// reads its block through a window that ends at L, so it never sees the next block; a block
// whose medium wants more than its L (or fails) fails alone: the medium drops what it read, and
// reading goes on at the block's end. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmArchive;
class FFileType;
class FNPath;
class FStream;

// The file types of the pool.
enum PPoolFileTypeSelector : int32 { kPoolFile = 0, kPoolCacheFile = 1 };
// The shared type of the selector (the cache type for any other selector).
const FFileType& getPoolFileType(int32 selector);
// out becomes path with type and its extension in place of path's.
void makeCompanionPath(const FNPath& path, const FFileType& type, FNPath& out);
// Deletes the file beside path whose extension is that of type; the result of the delete.
bool removeCompanionFile(const FNPath& path, const FFileType& type);

// What the cache file reads and writes for each medium, by its index in tree order.
class PPoolCacheMedia {
public:
    virtual ~PPoolCacheMedia() = default;
    virtual int32 countMedia() = 0;
    // Writes the medium's cache data; false when it has none.
    virtual bool writeCacheData(int32 index, CmArchive& archive) = 0;
    virtual bool readCacheData(int32 index, CmArchive& archive) = 0;
    // Drops what a failed block left in the medium.
    virtual void releaseCacheData(int32 index) = 0;
};

namespace PPoolCache {
// The four-character type of the cache file and its extension.
inline constexpr const char16* kTypeCode = u"PCSH";
inline constexpr const char16* kExtension = u"pch";

// Writes the cache of the media to stream (set to big-endian here). False when no medium wrote
// data (the stream then holds no useful cache) or the stream failed.
bool write(FStream& stream, PPoolCacheMedia& media);
// Reads a cache from stream into the media. True for a cache of another medium count (ignored)
// and for an empty stream; false when a block failed or the stream broke (the good blocks are
// read all the same).
bool read(FStream& stream, PPoolCacheMedia& media);
} // namespace PPoolCache

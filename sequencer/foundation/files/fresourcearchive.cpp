/*
 * Reads, packs, saves and patches resource archives: a header line, the data of the entries, then
 * a directory of records and a footer that is found from the end of the file. Opening turns the
 * directory into a tree of entries with offsets and sizes, and streams are opened from that tree
 * on demand. Packing and saving write the data first, noting each position in its entry, and the
 * directory last, because its records need those positions. An archive has one compression engine
 * at most; it is chosen before data is written and dropped on close.
 */
#include "sequencer/foundation/files/fresourcearchive.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamproxy.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

CMOBJECT_REGISTER(FResourceEntry, FFileArchiveNode, 0)

FUnknown* FResourceArchive::newInstance() {
    return static_cast<FObject*>(new FResourceArchive);
}
MetaClass FResourceArchive::metaClass("FResourceArchive", &FResourceArchive::newInstance, nullptr,
                                      &FFileSystem::metaClass, 0);
const MetaClass* FResourceArchive::getMetaClass() const {
    return &FResourceArchive::metaClass;
}

namespace {

FTranslatedString kAddingFile = {WideLiteralCache::instance()->wideString("Adding File: %s..."), nullptr};
FTranslatedString kCompressionNotSupported = {
    WideLiteralCache::instance()->wideString("Resource File Error: Compression not supported!"), nullptr};

constexpr int32 kResourceCopyBlock = 65536;
// A char16 takes at most three bytes in UTF-8, so a name of 255 characters needs 765 bytes and its
// mark 3 more, which stays below this limit.
constexpr int32 kMaxResourceNameBytes = 1024;
constexpr int32 kMaxNameChars = 255;
constexpr int64 kInt32Max = 0x7FFFFFFF;
// deflate never packs more than about 1032 bytes into one; larger claims are false.
constexpr int64 kMaxDeflateRatio = 1032;

const char8 kMagicV1[4] = {'T', 'R', 'F', 'F'};
const char8 kMagicV2[4] = {'T', 'R', 'F', '2'};
const char8 kMagicV3[4] = {'T', 'R', 'F', '3'};

// Writes a name and its closing zero byte. ASCII text goes out as it is, other text as UTF-8
// behind a byte order mark, by which readResourceName tells the two apart. "kick.wav" takes 9
// bytes, "é.wav" takes 3 + 6 + 1 = 10. False when the text does not convert or a write falls
// short.
bool writeName(FMemoryStream& out, const String& name) {
    String text(name);
    bool ascii = text.isAsciiString();
    if (ascii) {
        text.toMultiByte(kCodePageAnsi);
    } else {
        if (!text.toMultiByte(kCodePageUtf8)) return false;
        static const uint8 bom[3] = {0xEF, 0xBB, 0xBF};
        if (out.writeRaw(bom, 3) != 3) return false;
    }
    int64 n = text.length();
    return out.writeRaw(text.text8(), n) == n && out.writeUChar8(0);
}

// Reads a zero-terminated name from the directory block; false when it does not end there.
bool readResourceName(FMemoryStream& in, String& name) {
    char8 bytes[kMaxResourceNameBytes + 1];
    int32 n = 0;
    for (;;) {
        char8 c;
        if (in.readRaw(&c, 1) != 1) return false;
        if (c == 0) break;
        // The last place of the buffer is kept for the closing zero, so a longer name is refused
        // before it is stored.
        if (n == kMaxResourceNameBytes) return false;
        bytes[n++] = c;
    }
    bytes[n] = 0;
    const auto* u = reinterpret_cast<const uint8*>(bytes);
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        if (!name.fromUTF8(bytes + 3)) return false;
    } else {
        // Without the mark the bytes are taken in the ANSI code page, which covers the ASCII names
        // that writeName leaves unmarked.
        name.assign(bytes, n);
        name.toWideString(kCodePageAnsi);
    }
    // A name that is too long is cut; it does not make the whole directory fail.
    if (name.length() > kMaxNameChars) name.remove(kMaxNameChars);
    return true;
}

FFileType* detectResource(const void* data, int32 size) {
    // The size is tested first, so the comparison stays inside the data given.
    if (size < FResourceArchive::kHeaderLength ||
        std::memcmp(data, FResourceArchive::kHeaderLine, FResourceArchive::kHeaderLength) != 0)
        return nullptr;
    return const_cast<FFileType*>(&resourceFileType());
}

bool registerResourceArchives() {
    registerResourceFileType();
    return true;
}

OneTimeProcedure resourceProcedure(true, &registerResourceArchives, "FResourceArchive", 0);

} // namespace

// Copies the values of the record only; children and the place in a tree are not carried over.
CmObject* FResourceEntry::clone() const {
    auto* copy = new FResourceEntry(flags);
    copy->offset = offset;
    copy->storedSize = storedSize;
    copy->unpackedSize = unpackedSize;
    copy->name = name;
    return copy;
}

const FFileType& resourceFileType() {
    // Built on the first call, so it is ready even if registration runs during static
    // initialisation. The registry and the detector use the address of this one object.
    static FFileType type(u"Tolvane Resource File", u"TRFF", u"trf", u"trf");
    return type;
}

bool registerResourceFileType() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    // Only the call that turns the flag from false to true registers. Others return false at once,
    // possibly before the first has finished.
    if (!registered.compare_exchange_strong(expected, true)) return false;
    registerFileType(const_cast<FFileType*>(&resourceFileType()));
    registerFileTypeDetector(detectResource);
    return true;
}

// The cast picks the path constructor; a bare null would fit the stream constructor as well.
FResourceArchive::FResourceArchive() : FFileArchive(static_cast<FPath*>(nullptr)) {}

FResourceArchive::FResourceArchive(FPath* archivePath) : FFileArchive(archivePath) {}

FResourceArchive::FResourceArchive(FStream* stream) : FFileArchive(stream) {}

FResourceArchive::~FResourceArchive() {
    if (engine) engine->release();
}

FFileArchiveNode* FResourceArchive::newNode(bool isFolder) {
    return new FResourceEntry(isFolder ? FResourceEntry::kEntryFolder : FResourceEntry::kEntryFile);
}

// Replaces the engine; a null class id takes the one at index 0. The old engine is released first,
// so a failed change leaves the archive without one and answers false.
bool FResourceArchive::setCompressionEngine(const FUID* classId) {
    if (engine) {
        engine->release();
        engine = nullptr;
    }
    FCompressionEngine* candidate =
        classId ? createCompressionEngine(*classId) : createCompressionEngineAt(0);
    if (candidate && candidate->isTypeOf("FCompressionEngine"))
        engine = candidate;
    else if (candidate)
        candidate->release();
    return engine != nullptr;
}

// The engine goes with the stream. Therefore `open` has to find it again from the footer, and
// `create` has to choose it after closing.
bool FResourceArchive::close() {
    if (engine) {
        engine->release();
        engine = nullptr;
    }
    return FFileArchive::close();
}

// Checks the file from both ends: the header line at the start, then the magic in the last four
// bytes, the footer that ends with it and the directory the footer locates. A failure after the
// base class has opened goes through `close`, so false does not leave a half-open archive.
bool FResourceArchive::open() {
    if (!FFileArchive::open()) return false;
    FStream* in = getStream();
    // `create` and the directory blocks use the same setting; numbers would be misread if one of
    // them differed.
    in->setByteOrder(0);
    auto fail = [this] {
        close();
        return false;
    };

    // The header line, at most 254 bytes up to a line feed or a zero byte.
    char8 line[256];
    int32 n = 0;
    in->seek(0, FStreamer::kSeekSet);
    // The limit keeps the line inside its buffer when the file has no line feed near its start.
    while (n < 254) {
        char8 c;
        if (in->readRaw(&c, 1) != 1 || c == 0) break;
        line[n++] = c;
        if (c == '\n') break;
    }
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
        n -= 2;
    else
        return fail();
    // The constant includes the line end that was just taken off, hence two characters less.
    if (n != kHeaderLength - 2 || std::memcmp(line, kHeaderLine, n) != 0) return fail();

    int64 length = in->seek(0, FStreamer::kSeekEnd);
    // The smallest footer must fit before the last four bytes are looked up; the larger one is
    // tested once the version is known.
    if (length < kHeaderLength + kFooterSizeV1) return fail();
    char8 magic[4];
    if (in->seek(length - 4, FStreamer::kSeekSet) < 0 || in->readRaw(magic, 4) != 4) return fail();
    if (std::memcmp(magic, kMagicV1, 4) == 0)
        version = kVersion1;
    else if (std::memcmp(magic, kMagicV2, 4) == 0)
        version = kVersion2;
    else if (std::memcmp(magic, kMagicV3, 4) == 0)
        version = kVersion3;
    else
        return fail();

    // Versions 2 and 3 share a footer with 32 characters of engine id ahead of the numbers. They
    // differ in the width of the fields in the records.
    int32 expectedFooter = version == kVersion1 ? kFooterSizeV1 : kFooterSizeV2;
    if (length < kHeaderLength + expectedFooter) return fail();
    in->seek(length - expectedFooter, FStreamer::kSeekSet);
    char8 idText[33] = {};
    if (version != kVersion1 && in->readRaw(idText, 32) != 32) return fail();
    // These numbers come from the file and are bounded before use. Their sum is taken in 64 bits,
    // as two large 32-bit values would overflow.
    int32 directorySize = 0, recordCount = 0, footerSize = 0;
    if (!in->readInt32(directorySize) || !in->readInt32(recordCount) || !in->readInt32(footerSize))
        return fail();
    // The directory lies between the header line and the footer.
    if (footerSize < expectedFooter || directorySize < 0 || recordCount < 0 ||
        int64(footerSize) + directorySize > length - kHeaderLength)
        return fail();

    if (version != kVersion1) {
        bool named = false;
        // 32 zero bytes stand for no engine; writeDirectory leaves them so in a version 3 file
        // that only needs the wide fields.
        for (int32 i = 0; i < 32; ++i) named = named || idText[i] != 0;
        if (named) {
            FUID id;
            if (!id.fromString(idText)) return fail();
            if (id.isValid() && !setCompressionEngine(&id)) {
                // The user learns why an archive of an unknown engine does not open.
                fail();
                showAlert(String(FTranslatedString::get(kCompressionNotSupported)));
                return false;
            }
        }
    }
    // With a length of 10000, a footer of 48 and a directory of 500 bytes, the records start at
    // 9452, and entry data must end there at the latest.
    int64 directoryStart = length - footerSize - directorySize;
    if (!readDirectory(length, directoryStart, directorySize, recordCount)) return fail();
    return true;
}

// Rebuilds the tree from a flat list of records. The last element of `folders` is the folder being
// filled: a folder record opens a level, a ".." record closes it. The records "a" (folder), "x",
// "..", "y" put x into a and y into the root.
bool FResourceArchive::readDirectory(int64, int64 directoryStart, int32 directorySize, int32 recordCount) {
    FStream* in = getStream();
    // The smallest record is its fixed fields and the zero byte of an empty name: 4 + 8 + 8 + 1 =
    // 21, or 4 + 4 + 4 + 1 = 13. A directory of 130 bytes can thus hold 10 version 1 records, and
    // a larger count is refused before anything is allocated.
    int32 minimumRecord = version == kVersion3 ? 21 : 13;
    if (recordCount > directorySize / minimumRecord) return false;
    FMemoryStream block;
    if (directorySize > 0) {
        block.setSize(directorySize);
        if (!block.isOk() || in->seek(directoryStart, FStreamer::kSeekSet) != directoryStart ||
            in->readRaw(block.getData(), directorySize) != directorySize)
            return false;
    }
    block.rewind();
    block.setByteOrder(0);

    auto* rootEntry = new FResourceEntry(FResourceEntry::kEntryFolder);
    // The archive owns the tree from here on, so the early returns below need not free it.
    setRoot(rootEntry);
    std::vector<FResourceEntry*> folders{rootEntry};
    for (int32 i = 0; i < recordCount; ++i) {
        int32 flags = 0;
        int64 offset = 0, stored = 0, unpacked = -1;
        if (version == kVersion3) {
            if (!block.readInt32(flags) || !block.readInt64(offset) || !block.readInt64(stored)) return false;
            if ((flags & FResourceEntry::kEntryCompressed) && !block.readInt64(unpacked)) return false;
        } else {
            int32 o = 0, s = 0, u = 0;
            if (!block.readInt32(flags) || !block.readInt32(o) || !block.readInt32(s)) return false;
            if ((flags & FResourceEntry::kEntryCompressed) && !block.readInt32(u)) return false;
            offset = o;
            stored = s;
            unpacked = (flags & FResourceEntry::kEntryCompressed) ? u : -1;
        }
        String name;
        if (!readResourceName(block, name)) return false;
        bool folder = (flags & FResourceEntry::kEntryFolder) != 0;
        if (folder && name.compare(ConstString("..")) == 0) {
            // An end record with no folder open closes the root itself; the records behind it are
            // not read.
            if (folders.size() == 1) break;
            folders.pop_back();
            continue;
        }
        // A name that is no plain file name could leave the target folder on extraction.
        if (!isSafeEntryName(name)) return false;
        // Uncompressed records carry no unpacked size, and it equals the stored one. A negative
        // size in the file is treated the same way.
        if (unpacked < 0) unpacked = stored;
        if (!folder) {
            // Data must lie between the header line and the directory. The end is tested by
            // subtraction because offset + stored could overflow: with the directory at 9452, 500
            // stored bytes may start at 8952 at the latest.
            if (offset < 0 || stored < 0 || (stored > 0 && offset < kHeaderLength) ||
                offset > directoryStart - stored)
                return false;
            // 10 stored bytes may claim at most 10 * 1032 + 64 = 10384 unpacked ones.
            if ((flags & FResourceEntry::kEntryCompressed) && unpacked > stored * kMaxDeflateRatio + 64)
                return false;
        }
        auto* entry = new FResourceEntry(folder ? FResourceEntry::kEntryFolder : FResourceEntry::kEntryFile);
        // This bit belongs to the record in the file; writeRecords sets it again on writing.
        entry->setFlags(flags & ~FResourceEntry::kEntryUnicodeName);
        entry->setName(name);
        if (!folder) {
            entry->setOffset(offset);
            entry->setStoredSize(stored);
            entry->setUnpackedSize(unpacked);
        }
        folders.back()->addChild(entry);
        if (folder) {
            // Bounds the recursion of the methods that walk the tree, such as writeRecords and
            // copyEntries.
            if (static_cast<int32>(folders.size()) > kMaxDepth) return false;
            folders.push_back(entry);
        }
    }
    return true;
}

// Serves compressed entries itself and leaves the rest to the base class: uncompressed, overridden
// or deleted entries, folders and requests to write. The caller owns the stream returned.
FStream* FResourceArchive::openStream(FPath* path, int32 flags, int32* error) {
    if (isOpen() && path && path->isFile() && (flags & kWrite) == 0) {
        FFileArchiveNode* node = findNode(path);
        if (node && !node->isFolder() && !node->isDeleted() && !node->isOverridden() &&
            static_cast<FResourceEntry*>(node)->isCompressed()) {
            // A compressed entry without stored bytes has nothing to unpack and does not open.
            if (node->getOffset() < 0 || node->getStoredSize() <= 0) return nullptr;
            FStream* stored = newSubStream(node);
            if (!stored) return nullptr;
            auto* stream = new FCompressionStream(stored, engine);
            // From here the compression stream keeps the sub stream, so releasing the outer one is
            // enough when beginRead fails.
            stored->release();
            if (!stream->beginRead(node->getUnpackedSize())) {
                stream->release();
                return nullptr;
            }
            return stream;
        }
    }
    return FFileArchive::openStream(path, flags, error);
}

int64 FResourceArchive::getStreamSize(FStream* stream) {
    if (stream && stream->isTypeOf("FCompressionStream")) {
        auto* compressed = static_cast<FCompressionStream*>(stream);
        CmObject* inner = castToCmObject(compressed->getInner());
        return inner && inner->isTypeOf("FStreamProxy") ? compressed->getUnpackedSize() : 0;
    }
    return FFileArchive::getStreamSize(stream);
}

// Leaves an empty tree and a stream positioned behind the header line, where the first entry will
// start. The engine is set after `close`, which would drop it. If no engine can be made,
// writeEntryData stores the bytes as they are.
bool FResourceArchive::create(int32 packOptions, const FUID* engineClassId) {
    close();
    if (packOptions & kPackCompress) setCompressionEngine(engineClassId);
    FPath* path = getArchivePath();
    if (!path) return false;
    FStream* file = FNFileSystem::instance()->createStream(path, kRead | kWrite | kShareRead, nullptr);
    if (!file) return false;
    setStream(file);
    file->setByteOrder(0);
    if (file->writeRaw(kHeaderLine, kHeaderLength) != kHeaderLength) return false;
    setRoot(new FResourceEntry(FResourceEntry::kEntryFolder));
    return true;
}

// Writes one file at the target's current position and notes that position, both sizes and the
// compression flag in `entry`. The target is the archive's own stream or, in updateEntry, a memory
// stream; the filter is told only in the first case. False after an error or a cancel, with the
// bytes written so far left in the target.
bool FResourceArchive::writeEntryData(FStream* source, FStream* target, FResourceEntry* entry,
                                      UProgressNotifier* progress) {
    if (filter && target == getStream()) filter->aboutToWrite(this, entry);
    bool compress = false;
    if (engine) {
        // An engine with a key takes each entry whatever the estimate, since a plain copy would
        // bypass the key. Other engines are used only where they gain: an estimate of 0.8
        // compresses, 1.0 does not.
        compress = (engine->getFlags() & FCompressionEngine::kEngineUsesKey) != 0 ||
                   estimateRatio(source, engine, 0.5f) < 1.f;
    }
    // The estimate may have moved the source. Both branches need it from its start, and the
    // compressed one takes its final position as the unpacked size.
    source->rewind();
    int64 start = target->tell();
    entry->setOffset(start);
    if (compress) {
        bool ok = compressStream(source, target, engine, 0.5f, progress);
        entry->setStoredSize(target->tell() - start);
        entry->setUnpackedSize(source->tell());
        entry->setFlags(entry->getFlags() | FResourceEntry::kEntryCompressed);
        return ok;
    }
    // In `save` the entry may still carry the flag from the old file; left set, plain data would
    // be unpacked on reading.
    entry->setFlags(entry->getFlags() & ~FResourceEntry::kEntryCompressed);
    std::unique_ptr<char8[]> block(new (std::nothrow) char8[kResourceCopyBlock]);
    if (!block) return false;
    int64 written = 0;
    // The scale turns bytes into progress steps: with 1024, 131072 written bytes show as 128. A
    // scale of zero or less counts as 1, which avoids a division by zero.
    int32 divisor = progress && progress->getScale() > 0 ? progress->getScale() : 1;
    bool ok = true;
    for (;;) {
        int64 got = source->readRaw(block.get(), kResourceCopyBlock);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        int64 put = target->writeRaw(block.get(), got);
        if (put > 0) written += put;
        if (put != got) {
            ok = false;
            break;
        }
        if (progress) {
            progress->setValue(static_cast<int32>(written / divisor));
            if (progress->isCancelled()) {
                ok = false;
                break;
            }
        }
    }
    entry->setStoredSize(written);
    entry->setUnpackedSize(written);
    return ok;
}

// Data is written while addEntries builds the tree, and the directory follows at the position
// reached. A file that fails is left out and makes the result false, yet the directory is still
// written for the others.
bool FResourceArchive::pack(FNPath* nativeFolder, int32 packOptions, UProgressNotifier* progress,
                            const FUID* engineClassId) {
    if (!nativeFolder || !create(packOptions, engineClassId)) return false;
    std::atomic<bool> cancel{false};
    std::atomic<bool>* previousFlag = nullptr;
    if (progress) {
        int64 total = 0;
        FNFileSystem::instance()->countEntries(nativeFolder, false, (packOptions & kPackRecursive) != 0,
                                               &total);
        beginScaledProgress(*progress, total, &cancel, previousFlag);
    }
    int64 done = 0;
    bool failed = false;
    addEntries(static_cast<FResourceEntry*>(getRoot()), nativeFolder, packOptions, progress, done, failed);
    bool written = writeDirectory();
    if (progress) endScaledProgress(*progress, previousFlag);
    getStream()->flush();
    return !failed && written;
}

// Adds the content of a native folder below `folderEntry` and writes file data as it goes. The
// result tells whether a file was added at any depth, which decides about empty folders. Errors
// are reported through `failed`, and `done` runs on through the recursion.
bool FResourceArchive::addEntries(FResourceEntry* folderEntry, FNPath* nativeFolder, int32 packOptions,
                                  UProgressNotifier* progress, int64& done, bool& failed) {
    FNFileSystem* fs = FNFileSystem::instance();
    std::unique_ptr<FFileIterator> iterator(fs->newIterator(nativeFolder, 0));
    if (!iterator) return false;
    bool hasFiles = false;
    while (FPath* item = iterator->next()) {
        if (progress && progress->isCancelled()) break;
        FNPath* found = castToFNPath(item);
        if (!found) continue;
        FNPath path(*found);
        if (path.isFolder()) {
            if ((packOptions & kPackRecursive) == 0 || (filter && !filter->accept(&path))) continue;
            auto* sub = new FResourceEntry(FResourceEntry::kEntryFolder);
            sub->setName(path.getName());
            bool subFiles = addEntries(sub, &path, packOptions, progress, done, failed);
            // With a/b holding no file, b answers false and is dropped, then a answers false and
            // is dropped too. A dropped folder never joined the tree and is released here.
            if ((packOptions & kPackSkipEmptyFolders) && !subFiles) {
                sub->release();
            } else {
                folderEntry->addChild(sub);
                hasFiles = hasFiles || subFiles;
            }
            if (progress && progress->isCancelled()) break;
            continue;
        }
        if (filter && !filter->accept(&path)) continue;
        FStream* file = fs->openStream(&path, kRead | kShareRead, nullptr);
        if (!file) {
            failed = true;
            continue;
        }
        auto* entry = new FResourceEntry(FResourceEntry::kEntryFile);
        entry->setName(path.getName());
        bool ok;
        if (progress) {
            progress->setText(path.getName());
            int32 divisor = progress->getScale() > 0 ? progress->getScale() : 1;
            // writeEntryData counts from zero for each file, so the steps of the earlier files are
            // handed over here.
            ForwardingProgress forward(progress, static_cast<int32>(done / divisor));
            ok = writeEntryData(file, getStream(), entry, &forward);
        } else {
            ok = writeEntryData(file, getStream(), entry, nullptr);
        }
        fs->closeStream(file);
        done += entry->getUnpackedSize();
        if (!ok) {
            // The entry is not in the tree yet, so nobody else would release it.
            entry->release();
            if (progress && progress->isCancelled()) break;
            failed = true;
            continue;
        }
        // Empty files are packed too: a folder must come back with every file it held.
        folderEntry->addChild(entry);
        hasFiles = true;
    }
    return hasFiles;
}

// Reads each remaining file unpacked and writes it through the target's engine. The entries stay
// in this tree, but writeEntryData gives them their positions in the target. From then on the tree
// describes the new file, and a copied entry can no longer be read from the old one; `save`
// reopens for that reason.
bool FResourceArchive::copyEntries(FResourceArchive* target, FFileArchiveNode* folder,
                                   UProgressNotifier* progress) {
    for (FFileArchiveNode* child = folder->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->isDeleted()) continue;
        if (progress && progress->isCancelled()) return false;
        if (child->isFolder()) {
            if (!copyEntries(target, child, progress)) return false;
            continue;
        }
        String full;
        child->appendArchivePath(getRoot(), full);
        FPath path(full.text16(), FPath::kFile);
        auto* entry = static_cast<FResourceEntry*>(child);
        FStream* source = openStream(&path, kRead | kShareRead, nullptr);
        if (source) {
            if (progress) {
                String text;
                String narrow(entry->getNameText());
                text.printf(FTranslatedString::get(kAddingFile), narrow.text16());
                progress->setText(text);
            }
            bool ok = target->writeEntryData(source, target->getStream(), entry, nullptr);
            closeStream(source);
            // `save` sets the range to the number of files, so one step is one file.
            if (progress) progress->setValue(progress->getValue() + 1);
            if (!ok) return false;
        } else {
            // Without a filter a missing source ends the copy; a filter lets it go on by leaving
            // `abort` false.
            if (!filter) return false;
            bool abort = false;
            filter->sourceMissing(this, entry, &abort);
            if (abort) return false;
        }
    }
    return true;
}

// Writes the records of a folder depth first and answers their number. A subfolder takes two, its
// own and the closing "..", around those of its children: a folder with two files beside one more
// file gives 2 + 2 + 1 = 5. Problems are collected in `fits`, which the caller tests after the
// walk.
int32 FResourceArchive::writeRecords(FFileArchiveNode* folder, FMemoryStream& out, int32 recordVersion,
                                     bool& fits) {
    int32 count = 0;
    auto writeRecord = [&](int32 flags, int64 offset, int64 stored, int64 unpacked, const String& name) {
        bool ok = out.writeInt32(flags | FResourceEntry::kEntryUnicodeName);
        // Order and presence of the fields must match readDirectory, as a record does not state
        // its length. A version 1 record for "a.wav" takes 4 + 4 + 4 + 6 = 18 bytes.
        if (recordVersion == kVersion3) {
            ok = ok && out.writeInt64(offset) && out.writeInt64(stored);
            if (flags & FResourceEntry::kEntryCompressed) ok = ok && out.writeInt64(unpacked);
        } else {
            if (offset > kInt32Max || stored > kInt32Max || unpacked > kInt32Max) fits = false;
            ok = ok && out.writeInt32(static_cast<int32>(offset)) &&
                 out.writeInt32(static_cast<int32>(stored));
            if (flags & FResourceEntry::kEntryCompressed)
                ok = ok && out.writeInt32(static_cast<int32>(unpacked));
        }
        if (!ok || !writeName(out, name)) fits = false;
    };
    static const String endName("..");
    for (FFileArchiveNode* child = folder->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->isDeleted()) continue;
        auto* entry = static_cast<FResourceEntry*>(child);
        if (entry->isFolder()) {
            writeRecord(FResourceEntry::kEntryFolder, 0, 0, 0, entry->getNameText());
            count += writeRecords(child, out, recordVersion, fits) + 2;
            writeRecord(FResourceEntry::kEntryFolder, 0, 0, 0, endName);
        } else {
            int32 flags =
                (entry->getFlags() & ~(FResourceEntry::kEntryFolder | FResourceEntry::kEntryUnicodeName)) |
                FResourceEntry::kEntryFile;
            writeRecord(flags, entry->getOffset(), entry->getStoredSize(), entry->getUnpackedSize(),
                        entry->getNameText());
            ++count;
        }
    }
    return count;
}

namespace {

// The largest offset or size of the tree, to choose the version that holds it.
int64 largestValue(FFileArchiveNode* folder) {
    int64 largest = 0;
    for (FFileArchiveNode* child = folder->getFirstChild(); child; child = child->getNextSibling()) {
        // Deleted entries get no record, so their values must not force the wider version.
        if (child->isDeleted()) continue;
        int64 value = child->isFolder()
                          ? largestValue(child)
                          : std::max({child->getOffset(), child->getStoredSize(), child->getUnpackedSize()});
        largest = std::max(largest, value);
    }
    return largest;
}

} // namespace

// Writes at the stream's current position, so the caller leaves the stream behind the last entry's
// data. Records and footer are built in memory first; when something does not fit, the file is not
// touched. An engine needs version 3, whose footer can name it. Version 2 is read but not written.
bool FResourceArchive::writeDirectory() {
    FStream* out = getStream();
    FFileArchiveNode* rootNode = getRoot();
    if (!out || !rootNode) return false;
    // 32-bit fields would wrap beyond 2 GiB: such an archive is written in the 64-bit version.
    int32 writeVersion = engine || largestValue(rootNode) > kInt32Max ? kVersion3 : kVersion1;
    FMemoryStream block;
    block.setByteOrder(0);
    bool fits = true;
    int32 count = writeRecords(rootNode, block, writeVersion, fits);
    // Taken before the footer is added, because the recorded size covers the records alone.
    int64 directorySize = block.tell();
    if (!fits || directorySize > kInt32Max || !block.isOk()) return false;
    if (writeVersion != kVersion1) {
        char8 idText[33] = {};
        if (engine) {
            FUID id;
            engine->getClassID(id);
            id.toString(idText);
        }
        if (block.writeRaw(idText, 32) != 32) return false;
    }
    bool ok = block.writeInt32(static_cast<int32>(directorySize)) && block.writeInt32(count) &&
              block.writeInt32(writeVersion == kVersion1 ? kFooterSizeV1 : kFooterSizeV2) &&
              block.writeRaw(writeVersion == kVersion1 ? kMagicV1 : kMagicV3, 4) == 4;
    if (!ok) return false;
    int64 size = block.getSize();
    version = writeVersion;
    return out->writeRaw(block.getData(), size) == size;
}

// Writes the entries that are not deleted to a second file, which then replaces the old one or
// stays at `target` when one is given. The old file and engine are needed until copyEntries is
// done, so the archive closes only afterwards. It is reopened whether or not the copy succeeded,
// because its tree may hold positions in the new file.
bool FResourceArchive::save(int32 packOptions, FPath* target, UProgressNotifier* progress) {
    FPath* path = getArchivePath();
    if (!path || !isOpen() || !getRoot()) return false;
    if ((packOptions & kPackCompress) && !engine) setCompressionEngine(nullptr);
    std::atomic<bool> cancel{false};
    std::atomic<bool>* previousFlag = nullptr;
    if (progress) {
        previousFlag = progress->getCancelFlag();
        // The caller's cancel flag is kept where there is one. The local flag lives in this stack
        // frame, so stopProgress must put the previous one back on each way out.
        progress->setCancelFlag(previousFlag ? previousFlag : &cancel);
        progress->setText(ConstString(""));
        progress->setRange(0, getRoot()->countFiles(false, true, nullptr));
        progress->setValue(0);
        progress->begin();
    }
    auto stopProgress = [&] {
        if (progress) {
            progress->end();
            progress->setCancelFlag(previousFlag);
        }
    };

    FNFileSystem* fs = FNFileSystem::instance();
    FNPath* explicitTarget = castToFNPath(target);
    FNPath newPath;
    if (explicitTarget) {
        newPath = *explicitTarget;
    } else {
        String name(u"~");
        name.append(path->getName());
        // For "bank.trf" the name starts as "~bank.trf" in the same folder and is then made
        // unique.
        newPath = FNPath(name.text16(), FNPath(path->getFolder().text16(), FPath::kFolder), FPath::kFile);
        newPath.makeUniqueName();
    }

    auto* copy = new FResourceArchive(&newPath);
    FUID engineId;
    if (engine) engine->getClassID(engineId);
    if (!copy->create(engine ? kPackCompress : 0, engine ? &engineId : nullptr)) {
        copy->release();
        fs->deleteFile(&newPath);
        stopProgress();
        return false;
    }
    // The copy makes its own engine from the class id, which carries no key. The key must be set
    // before the first entry is written.
    if (engine && (engine->getFlags() & FCompressionEngine::kEngineUsesKey) && copy->engine) {
        FEncryptionKey key;
        engine->getKey(&key);
        copy->engine->setKey(&key);
    }
    copy->filter = filter;
    bool ok = copyEntries(copy, getRoot(), progress);
    if (ok) {
        FFileArchiveNode* ownRoot = getRoot();
        // The copy writes its directory from this archive's tree. The added reference is the one
        // it gives up with setRoot(nullptr), so the tree outlives the copy.
        ownRoot->addRef();
        copy->setRoot(ownRoot);
        ok = copy->writeDirectory();
        copy->getStream()->flush();
        copy->setRoot(nullptr);
    }
    copy->close();
    copy->release();
    close();

    if (!ok) {
        // The old file stays as it was; the half-written copy goes.
        fs->deleteFile(&newPath);
    } else if (!explicitTarget) {
        // Both archives are closed by now, so neither holds its file open during the replacement.
        ok = fs->replaceFile(&newPath, path);
        if (!ok) fs->deleteFile(&newPath);
    }
    bool reopened = open();
    stopProgress();
    return ok && reopened;
}

// Replaces the content of one entry inside the existing file. The bytes behind it are shifted by
// the difference in size, the offsets in the tree follow, and a new directory is written. An entry
// at 1000 with 200 bytes that gets 260 has a delta of 60 and an oldEnd of 1200, so its neighbour
// at 1200 moves to 1260.
bool FResourceArchive::updateEntry(FPath* archivePath, FPath* entryPath, FPath* sourceFile) {
    if (!archivePath || !entryPath || !sourceFile || !entryPath->isFile() || !sourceFile->isFile())
        return false;
    FNFileSystem* fs = FNFileSystem::instance();
    auto* archive = new FResourceArchive(archivePath);
    // Closes and releases the archive on each return below.
    struct Releaser {
        FResourceArchive* archive;
        ~Releaser() {
            archive->close();
            archive->release();
        }
    } releaser{archive};
    if (!archive->open()) return false;
    FStream* file = fs->openStream(archivePath, kRead | kWrite | kShareRead, nullptr);
    if (!file) return false;
    // `open` read the directory through its own stream; the archive goes on with one that can also
    // write, which needs the byte order set anew.
    archive->setStream(file);
    file->setByteOrder(0);

    FFileArchiveNode* node = archive->findNode(entryPath);
    if (!node || node->isFolder()) return false;
    auto* entry = static_cast<FResourceEntry*>(node);
    // Read before writeEntryData replaces them with values for the memory stream. The offset is
    // put back afterwards, while the new sizes stay.
    int64 oldOffset = entry->getOffset();
    int64 oldSize = entry->getStoredSize();
    FStream* source = fs->openStream(sourceFile, kRead | kShareRead, nullptr);
    if (!source) return false;
    // The new data goes to memory first, because its packed size decides how far the rest of the
    // file moves.
    FMemoryStream data;
    bool ok = archive->writeEntryData(source, &data, entry, nullptr);
    fs->closeStream(source);
    if (!ok || !data.isOk()) return false;
    entry->setOffset(oldOffset);
    int64 newSize = data.getSize();
    int64 delta = newSize - oldSize;
    int64 oldEnd = oldOffset + oldSize;
    int64 length = file->seek(0, FStreamer::kSeekEnd);
    if (length < oldEnd) return false;
    int64 tail = length - oldEnd;

    std::vector<char8> buffer;
    if (delta > 0) {
        // A block has at least 65536 and at most 268435456 bytes, and follows delta in between.
        // The size does not affect the result, as each block lands above the bytes still to be
        // read.
        int64 block = delta <= kResourceCopyBlock ? kResourceCopyBlock : delta;
        if (block > (int64(1) << 28)) block = int64(1) << 28;
        buffer.resize(static_cast<size_t>(block));
        // Last block first, so that nothing is overwritten before it has moved.
        int64 readEnd = length;
        // With oldEnd 1200, delta 60 and a length of 101200, the first pass moves 65536 bytes from
        // 35664 to 35724, the second the other 34464 from 1200 to 1260.
        while (readEnd > oldEnd) {
            int64 n = std::min(block, readEnd - oldEnd);
            int64 from = readEnd - n;
            if (file->seek(from, FStreamer::kSeekSet) != from || file->readRaw(buffer.data(), n) != n)
                return false;
            if (file->seek(from + delta, FStreamer::kSeekSet) != from + delta ||
                file->writeRaw(buffer.data(), n) != n)
                return false;
            readEnd = from;
        }
        if (file->seek(oldOffset, FStreamer::kSeekSet) != oldOffset ||
            file->writeRaw(data.getData(), newSize) != newSize)
            return false;
    } else {
        // Data no longer than the old ends at oldEnd or before, so it can be written ahead of
        // moving the tail. The tail then goes front to back, each block to a place not beyond its
        // source.
        if (file->seek(oldOffset, FStreamer::kSeekSet) != oldOffset ||
            file->writeRaw(data.getData(), newSize) != newSize)
            return false;
        buffer.resize(kResourceCopyBlock);
        int64 readPos = oldEnd;
        int64 writePos = oldOffset + newSize;
        int64 remaining = tail;
        while (remaining > 0) {
            int64 n = std::min<int64>(kResourceCopyBlock, remaining);
            if (file->seek(readPos, FStreamer::kSeekSet) != readPos || file->readRaw(buffer.data(), n) != n)
                return false;
            if (file->seek(writePos, FStreamer::kSeekSet) != writePos ||
                file->writeRaw(buffer.data(), n) != n)
                return false;
            readPos += n;
            writePos += n;
            remaining -= n;
        }
    }

    // Every entry behind the replaced one moved by delta.
    int64 dataEnd = kHeaderLength;
    std::vector<FFileArchiveNode*> stack{archive->getRoot()};
    while (!stack.empty()) {
        FFileArchiveNode* folder = stack.back();
        stack.pop_back();
        for (FFileArchiveNode* child = folder->getFirstChild(); child; child = child->getNextSibling()) {
            if (child->isFolder()) {
                stack.push_back(child);
                continue;
            }
            auto* e = static_cast<FResourceEntry*>(child);
            // Entries that began at oldEnd or later were in the moved tail; those ahead of the
            // replaced one stay.
            if (e != entry && e->getOffset() >= oldEnd) e->setOffset(e->getOffset() + delta);
            dataEnd = std::max(dataEnd, e->getOffset() + e->getStoredSize());
        }
    }
    // The moved tail included the old directory; the new one is written over it, right behind the
    // entry that ends last.
    if (file->seek(dataEnd, FStreamer::kSeekSet) != dataEnd || !archive->writeDirectory()) return false;
    int64 end = file->tell();
    // `open` looks for the magic in the last four bytes, so leftovers behind the new footer have
    // to be cut off.
    if (file->isTypeOf("FFileStream") && !static_cast<FFileStream*>(file)->setSize(end)) return false;
    file->flush();
    return true;
}

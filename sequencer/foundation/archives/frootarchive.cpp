/*
 * Keeps a list of named objects and moves it between memory and a chunked file. For a new file the
 * roots are added first and then written in one pass; for an existing file the chunk list is read
 * first, and getRoot later seeks to a stored offset to read a single object. Appending, removing
 * and replacing edit the file in place and reread the list from the stream before they touch it,
 * so entries made by addRoot are dropped there. All these steps share the stream's position, and
 * readRoots relies on standing right behind the header when it starts.
 */
#include "sequencer/foundation/archives/frootarchive.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/friffstream.h"
#include "sequencer/foundation/streams/fstream.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// The stream's size; its position is kept.
int64 streamLength(FStream& stream) {
    // The position is restored because readRoots asks for the length between reading the header
    // and reading the first chunk.
    int64 position = stream.tell();
    int64 end = stream.seek(0, FStreamer::kSeekEnd);
    stream.seek(position, FStreamer::kSeekSet);
    return end;
}

bool setStreamLength(FStream& stream, int64 length) {
    void* sizeable = nullptr;
    // Not every stream can change its size, so the interface is asked for at run time. A
    // successful query hands over a reference, which is released below whether or not the resize
    // worked.
    if (stream.queryInterface(ISizeableStream::iid, &sizeable) != kResultOk || !sizeable) return false;
    bool done = static_cast<ISizeableStream*>(sizeable)->setStreamSize(length) == kResultOk;
    static_cast<ISizeableStream*>(sizeable)->release();
    return done;
}

} // namespace

FRootArchive::FRootArchive(FStream* stream) : stream(stream) {}

FRootArchive::~FRootArchive() {
    clear();
}

bool FRootArchive::addRoot(const char8* name, CmObject* object) {
    if (!name || !object) return false;
    Root root;
    root.name.assign(name);
    root.className.assign(object->getClassName());
    // The bare pointer is stored, so the object must outlive the save. Names are not compared
    // here; with two equal names, indexOf finds the first.
    root.object = object;
    roots.push_back(std::move(root));
    return true;
}

void FRootArchive::clear() {
    roots.clear();
}

int32 FRootArchive::indexOf(const char8* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < roots.size(); i++)
        if (std::strcmp(roots[i].name.text8(), name) == 0) return int32(i);
    return -1;
}

const char8* FRootArchive::getRootName(int32 index) const {
    return index >= 0 && index < countRoots() ? roots[size_t(index)].name.text8() : nullptr;
}

const char8* FRootArchive::getRootClassName(int32 index) const {
    return index >= 0 && index < countRoots() ? roots[size_t(index)].className.text8() : nullptr;
}

bool FRootArchive::writeRoot(const Root& root) {
    FRiffStream riff(stream);
    const char8* name = root.name.text8();
    const char8* className = root.className.text8();
    // The lengths are byte counts without a terminating zero; readRoots reads the strings back by
    // these counts.
    int32 nameLength = int32(std::strlen(name));
    int32 classLength = int32(std::strlen(className));
    if (!riff.beginChunk(kRootId) || !stream->writeInt32(nameLength) ||
        stream->writeRaw(name, nameLength) != nameLength || !stream->writeInt32(classLength) ||
        stream->writeRaw(className, classLength) != classLength || !riff.endChunk())
        return false;
    if (!riff.beginChunk(kArchiveId)) return false;
    {
        // The archive object lives only inside this block, so it is gone before endChunk closes
        // the chunk around its data.
        CmBinaryArchive archive(stream, true);
        if (!archive.writeObject(root.object, true)) return false;
    }
    return riff.endChunk();
}

bool FRootArchive::save(int32 formType) {
    if (!stream) return false;
    FRiffStream riff(stream);
    if (!riff.beginRiff(formType, 0)) return false;
    for (const Root& root : roots)
        if (!writeRoot(root)) return false;
    // The stream's own state is asked as well, so an earlier write error makes the save fail even
    // if closing the outer chunk succeeds.
    return riff.endRiff() && stream->isOk();
}

bool FRootArchive::open(int32 formType) {
    clear();
    if (!stream) return false;
    FRiffStream riff(stream);
    int32 type = 0, size = 0;
    if (!riff.readRiffHeader(type, size) || type != formType) return false;
    return readRoots(size);
}

bool FRootArchive::isValid() {
    // Earlier entries go first, together with the pointers of objects already loaded: a later
    // getRoot reads its object from the stream again and hands out a new reference.
    clear();
    if (!stream) return false;
    FRiffStream riff(stream);
    int32 type = 0, size = 0;
    if (!riff.readRiffHeader(type, size)) return false;
    return readRoots(size);
}

bool FRootArchive::readRoots(int32 size) {
    int64 length = streamLength(*stream);
    int64 remaining = size;
    // No writer stores a negative size: such a header is damaged, not a file without roots.
    if (size < 0) return false;
    // The size counts the bytes behind the 12-byte header, as rewriteRiffSize stores it. A rest of
    // up to 4 is taken as the end, so a size that also counts the 4-byte form type works too: with
    // 100 bytes of chunks, both 100 and 104 end the loop after the last chunk.
    if (remaining <= 4) {
        // A header without roots is 12 bytes. Size 0 in front of more data is a save that never
        // finished: refused, so that it cannot pass for a file without roots.
        return !(size == 0 && length > 12);
    }
    FRiffStream riff(stream);
    // True after a root chunk whose name was listed before, until the next root chunk.
    bool duplicate = false;
    // True once the archive chunk of the last root was seen.
    bool archiveSeen = false;
    while (remaining > 4) {
        int64 chunkStart = stream->tell();
        int32 id = 0, chunkSize = 0;
        if (!riff.readChunkHeader(id, chunkSize)) return false;
        // A chunk header is 8 bytes, id and size, and the size does not include it.
        int64 dataStart = chunkStart + 8;
        // The sum is made in 64 bits and cannot overflow. The chunk must end inside the stream,
        // and its end must fit an int32 because Root keeps its offsets in that type.
        if (chunkSize < 0 || dataStart + chunkSize > length || dataStart + chunkSize > INT32_MAX)
            return false;
        if (id == kRootId) {
            Root root;
            int32 nameLength = 0, classLength = 0;
            // The 8 bytes are the two length fields. In a chunk of 20 bytes the name may take 12
            // at most, and after a name of 5 the class name may take 7. Both checks come before
            // the strings are made, so a damaged length cannot cause a huge allocation.
            if (!stream->readInt32(nameLength) || nameLength < 0 || nameLength > chunkSize - 8) return false;
            std::string name(size_t(nameLength), '\0');
            if (stream->readRaw(name.data(), nameLength) != nameLength) return false;
            if (!stream->readInt32(classLength) || classLength < 0 ||
                classLength > chunkSize - 8 - nameLength)
                return false;
            std::string className(size_t(classLength), '\0');
            if (stream->readRaw(className.data(), classLength) != classLength) return false;
            // A name listed twice is a damaged file (appendRoot refuses a name already there):
            // only its first root can be asked for, and a caller that asks once per listed name
            // would get that object twice with one reference. The later root stays in the file.
            duplicate = indexOf(name.c_str()) >= 0;
            archiveSeen = false;
            if (!duplicate) {
                root.name.assign(name.c_str());
                root.className.assign(className.c_str());
                root.rootStart = int32(chunkStart);
                // Until an archive chunk turns up, the archive is taken to start right behind the
                // root chunk and the span to end there. For a root without one, getRoot then meets
                // another chunk id or the end of the stream and answers null, and removeRoot takes
                // out the root chunk alone.
                root.archivePosition = int32(dataStart + chunkSize);
                root.spanEnd = root.archivePosition;
                roots.push_back(std::move(root));
            }
        } else if (id == kArchiveId) {
            // An archive chunk in front of the first root belongs to nobody, so the list is
            // refused.
            if (roots.empty()) return false;
            // The root's archive is where its first archive chunk is, also when a chunk of
            // another kind stands between them: removing the root then takes out the whole span
            // from its root chunk to that archive, and a later archive chunk is skipped (but
            // goes with the root when it is removed, so that it cannot stand first in the file).
            if (!duplicate && !archiveSeen) {
                roots.back().archivePosition = int32(chunkStart);
                roots.back().archiveLength = chunkSize + 8;
            }
            if (!duplicate) roots.back().spanEnd = int32(dataStart + chunkSize);
            archiveSeen = true;
        }
        // Seeking to the computed end steps over whatever was not read: object data, extra bytes
        // in a root chunk and chunks of unknown kinds. The next chunk starts exactly there; no
        // padding is assumed after an odd size.
        if (stream->seek(dataStart + chunkSize, FStreamer::kSeekSet) != dataStart + chunkSize) return false;
        remaining -= 8 + int64(chunkSize);
    }
    return true;
}

CmObject* FRootArchive::getRoot(const char8* name, CmArchiveCallback* callback, const char8* expectedClass) {
    int32 index = indexOf(name);
    if (index < 0) return nullptr;
    Root& root = roots[size_t(index)];
    // Also answers objects that were put in by addRoot, without touching the stream.
    if (root.object) return root.object;
    if (stream->seek(root.archivePosition, FStreamer::kSeekSet) != root.archivePosition) return nullptr;
    FRiffStream riff(stream);
    int32 id = 0, size = 0;
    if (!riff.readChunkHeader(id, size) || id != kArchiveId) return nullptr;
    CmObject* object = nullptr;
    {
        CmBinaryArchive archive(stream, false, callback);
        object = archive.readObject(root.className.text8(), true);
    }
    // The class name comes from the file, so the type is tested on the object itself before a
    // caller may cast it. A rejected object is released and not remembered, so the next call reads
    // it again.
    if (object && expectedClass && !object->isTypeOf(expectedClass, true)) {
        object->release();
        object = nullptr;
    }
    root.object = object;
    return object;
}

bool FRootArchive::rewriteRiffSize() {
    int64 length = streamLength(*stream);
    // A file of 312 bytes gets the size 300. Anything shorter than the header, or too long for the
    // int32 field, is refused before a byte is written.
    if (length < 12 || length - 12 > INT32_MAX) return false;
    // The size field follows the 4-byte id at the start of the file.
    stream->seek(4, FStreamer::kSeekSet);
    bool done = stream->writeInt32(int32(length - 12));
    stream->seek(0, FStreamer::kSeekEnd);
    return done;
}

bool FRootArchive::appendRoot(const char8* name, CmObject* object) {
    // The list is read afresh because the name must be compared with what the file holds now. A
    // stream without a valid header is refused, so this cannot start a new file.
    if (!name || !object || !isValid() || indexOf(name) >= 0) return false;
    Root root;
    root.name.assign(name);
    root.className.assign(object->getClassName());
    root.object = object;
    stream->seek(0, FStreamer::kSeekEnd);
    if (!writeRoot(root)) return false;
    // The size is updated last, once both chunks are complete. The new root is not added to the
    // list in memory; it shows up at the next open or isValid.
    return rewriteRiffSize();
}

bool FRootArchive::removeRoot(const char8* name) {
    if (!isValid()) return false;
    int32 index = indexOf(name);
    if (index < 0) return false;
    const Root& root = roots[size_t(index)];
    // Both offsets are copied because the erase below invalidates the reference to the root.
    int64 from = root.spanEnd;
    int64 to = root.rootStart;
    int64 length = streamLength(*stream);
    if (length < from || to > from) return false;
    char8 block[1024];
    // The tail is moved towards the start in blocks of up to 1024 bytes. Since target never lies
    // behind source, going forwards overwrites only bytes that were already read, although the two
    // ranges may overlap.
    for (int64 source = from, target = to; source < length;) {
        int64 n = length - source < int64(sizeof block) ? length - source : int64(sizeof block);
        stream->seek(source, FStreamer::kSeekSet);
        if (stream->readRaw(block, n) != n) return false;
        stream->seek(target, FStreamer::kSeekSet);
        if (stream->writeRaw(block, n) != n) return false;
        source += n;
        target += n;
    }
    // Cuts off the tail's leftover copy. With a root from 12 to 112 in a file of 300 bytes, the
    // bytes from 112 on move to 12 and the file shrinks to 200; a next root that started at 112 is
    // then listed at 12.
    if (from != to && !setStreamLength(*stream, length - (from - to))) return false;
    roots.erase(roots.begin() + index);
    // The roots after it moved up by what was taken out; they stay readable from this archive.
    const int32 moved = int32(from - to);
    for (size_t i = size_t(index); i < roots.size(); ++i) {
        Root& later = roots[i];
        if (later.rootStart < from) continue;
        later.rootStart -= moved;
        later.archivePosition -= moved;
        later.spanEnd -= moved;
    }
    return rewriteRiffSize();
}

bool FRootArchive::replaceRoot(const char8* name, CmObject* object) {
    if (!isValid()) return false;
    // The old root has to go first, as appendRoot refuses a name that is listed. The new one is
    // written at the end of the file, so replacing a root can change the order of the roots.
    if (indexOf(name) >= 0 && !removeRoot(name)) return false;
    return appendRoot(name, object);
}

CmObject* FRootArchive::readRootFrom(FStream* stream, const char8* name, const char8* expectedClass) {
    FRootArchive archive(stream);
    return archive.isValid() ? archive.getRoot(name, nullptr, expectedClass) : nullptr;
}

bool FRootArchive::removeRootFrom(FStream* stream, const char8* name) {
    FRootArchive archive(stream);
    return archive.removeRoot(name);
}

bool FRootArchive::addRootTo(FStream* stream, const char8* name, CmObject* object) {
    FRootArchive archive(stream);
    return archive.appendRoot(name, object);
}

bool FRootArchive::replaceRootIn(FStream* stream, const char8* name, CmObject* object) {
    FRootArchive archive(stream);
    return archive.replaceRoot(name, object);
}

bool FRootArchive::saveFile(FPath* path, int32 formType, int16 byteOrder) {
    FNPath* target = path ? castToFNPath(path) : nullptr;
    if (!target) return false;
    FNPath beside = besidePath(*target);
    FNFileSystem* files = FNFileSystem::instance();
    FStream* file = files->createStream(&beside, 0x02, nullptr);
    if (!file) return false;
    file->setByteOrder(byteOrder);
    bool written = false;
    {
        FRootArchive writer(file);
        // A second container writes to the new file, so this one's stream is not used and may be
        // null. The copied list shares the object pointers, and neither container releases them.
        writer.roots = roots;
        written = writer.save(formType);
        // Flushed before the state is checked, so that an error in writing buffered data still
        // prevents the rename.
        file->flush();
        written = written && file->isOk();
    }
    files->closeStream(file);
    if (written && files->replaceFile(&beside, target)) return true;
    files->deleteFile(&beside);
    return false;
}

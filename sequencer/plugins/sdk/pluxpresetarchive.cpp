/*
 * Reads and writes presets as a fixed header, chunk bodies and a list of entries that locates the
 * bodies. Saving goes header, chunks, list: each chunk is bracketed by beginChunk and endChunk,
 * and writeChunkList comes last because it patches the header with the list's place. Loading
 * starts with readChunkList, which fills the entry table that the restore calls look chunks up in.
 * Chunk bodies reach a plug-in through a PresetChunkStream, which maps its own position onto the
 * shared source. The archive, its windows and the plug-in calls all move the position of that one
 * stream, so code here seeks before it depends on it.
 */
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <cstdint>
#include <cstring>

namespace Plux {

namespace {

// Indexed by ChunkType, so the order must follow that enum. The ids are four bare characters
// without a terminator, which is why they are compared and copied by length and never as C
// strings.
const PresetArchive::ChunkID presetChunkIds[PresetArchive::kNumChunkTypes] = {
    {'P', 'L', 'X', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
    {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'}};

bool sameChunkId(const PresetArchive::ChunkID& a, const PresetArchive::ChunkID& b) {
    return std::memcmp(a, b, 4) == 0;
}

// The text's byte order of the id: Data1, Data2 and Data3 are printed as numbers (their bytes
// reversed), the last eight bytes as they are.
constexpr int32 presetIdTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character.
int32 presetHexDigit(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

PresetArchive::PresetArchive(IPluxStream* source) : stream(source) {
    std::memset(entries, 0, sizeof(entries));
    if (stream) stream->addRef();
}

PresetArchive::~PresetArchive() {
    if (stream) stream->release();
}

// A type outside the enum gives the header's id instead of reading past the table.
const PresetArchive::ChunkID& PresetArchive::getChunkId(ChunkType type) {
    if (type < 0 || type >= kNumChunkTypes) return presetChunkIds[kHeader];
    return presetChunkIds[type];
}

// Example: an id whose first four bytes are 78 56 34 12 begins with the text "12345678", because
// text byte 0 comes from id byte 3. The terminator goes to index 32, so out needs 33 characters.
void PresetArchive::classIdToText(const TUID& id, char8* out) {
    static const char8 digits[] = "0123456789ABCDEF";
    for (int32 i = 0; i < 16; i++) {
        const uint8 byte = id.bytes[presetIdTextOrder[i]];
        out[2 * i] = digits[byte >> 4];
        out[2 * i + 1] = digits[byte & 0xF];
    }
    out[kClassIdTextSize] = 0;
}

bool PresetArchive::classIdFromText(const char8* text, TUID& id) {
    id = TUID{};
    if (!text) return false;
    TUID parsed{};
    // Both characters of a pair are tested for the terminator before use, so a short text stops
    // the loop at its end and nothing behind it is read. The digits go into a local id, which
    // keeps a half-parsed value out of the caller's variable.
    for (int32 i = 0; i < 16; i++) {
        if (text[2 * i] == 0 || text[2 * i + 1] == 0) return false;
        const int32 high = presetHexDigit(text[2 * i]);
        const int32 low = presetHexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        parsed.bytes[presetIdTextOrder[i]] = uint8(high << 4 | low);
    }
    // 32 valid digits followed by more text are refused as well.
    if (text[kClassIdTextSize] != 0) return false;
    id = parsed;
    return true;
}

// Success is judged by where the stream says it landed, not by its result code. A stream that
// clamps the position, or leaves landed at -1, therefore counts as a failure for any valid
// position.
bool PresetArchive::seekTo(int64 position) {
    if (!stream) return false;
    int64 landed = -1;
    stream->seek(position, 0, &landed);
    return landed == position;
}

bool PresetArchive::readId(ChunkID& id) {
    int32 read = 0;
    if (!stream || stream->read(id, 4, &read) != kResultOk) return false;
    return read == 4;
}

bool PresetArchive::readEqualId(const ChunkID& id) {
    ChunkID found;
    return readId(found) && sameChunkId(found, id);
}

// Assembled byte by byte, so the result does not depend on the machine's byte order: 10 27 00 00
// gives 0x2710, which is 10000. The value is left untouched on a short or failed read.
bool PresetArchive::readInt32(int32& value) {
    uint8 bytes[4];
    int32 read = 0;
    if (!stream || stream->read(bytes, 4, &read) != kResultOk || read != 4) return false;
    value = int32(uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24);
    return true;
}

bool PresetArchive::readSize(int64& value) {
    uint8 bytes[8];
    int32 read = 0;
    if (!stream || stream->read(bytes, 8, &read) != kResultOk || read != 8) return false;
    uint64 bits = 0;
    // Runs from the last byte to the first, since the highest byte is stored last and has to be
    // shifted the furthest.
    for (int32 i = 7; i >= 0; i--) bits = bits << 8 | bytes[i];
    value = int64(bits);
    return true;
}

bool PresetArchive::writeId(const ChunkID& id) {
    int32 written = 0;
    return stream && stream->write(id, 4, &written) == kResultOk && written == 4;
}

bool PresetArchive::writeInt32(int32 value) {
    uint8 bytes[4];
    for (int32 i = 0; i < 4; i++) bytes[i] = uint8(uint32(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 4, &written) == kResultOk && written == 4;
}

bool PresetArchive::writeSize(int64 value) {
    uint8 bytes[8];
    for (int32 i = 0; i < 8; i++) bytes[i] = uint8(uint64(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 8, &written) == kResultOk && written == 8;
}

// Fills the entry table from the header and the list. False can also mean that the list was well
// formed but held no usable entry.
bool PresetArchive::readChunkList() {
    if (!stream) return false;
    stream->seek(0, 0, nullptr);
    // Cleared before the first check, so a failed read leaves no entries of an earlier one behind.
    entryCount = 0;
    if (!readEqualId(presetChunkIds[kHeader])) return false;
    // The version is read to step over it and is not compared with anything.
    int32 version = 0;
    if (!readInt32(version)) return false;
    char8 idText[kClassIdTextSize + 1];
    std::memset(idText, 0, sizeof(idText));
    int32 read = 0;
    stream->read(idText, kClassIdTextSize, &read);
    int64 listOffset = 0;
    // writeHeader stores 0 here and only writeChunkList replaces it, so a preset whose saving
    // stopped halfway is refused at this point.
    if (!readSize(listOffset) || listOffset <= 0) return false;
    // The end of the stream bounds every chunk.
    int64 streamSize = -1;
    if (stream->seek(0, 2, &streamSize) != kResultOk || streamSize < 0) return false;
    if (listOffset > streamSize || !seekTo(listOffset)) return false;
    classIdFromText(idText, classId);
    if (!readEqualId(presetChunkIds[kChunkList])) return false;
    int32 count = 0;
    if (!readInt32(count)) return false;
    // Entries beyond the table's capacity are ignored. A negative count runs the loop zero times
    // and ends in false.
    if (count > kMaxEntries) count = kMaxEntries;
    for (int32 i = 0; i < count; i++) {
        Entry entry;
        // A list that ends early stops the loop but keeps the entries read so far, while an entry
        // with bad bounds is only skipped and the next one is still read.
        if (!readId(entry.id) || !readSize(entry.offset) || !readSize(entry.size)) break;
        // The size is compared with the room left because offset + size could overflow. In a
        // stream of 1000 bytes, offset 900 leaves 100, so an entry of size 200 is dropped. The
        // offset test must come first, as it keeps that subtraction from going negative.
        if (entry.offset < 0 || entry.size < 0 || entry.offset > streamSize ||
            entry.size > streamSize - entry.offset)
            continue;
        entries[entryCount++] = entry;
    }
    return entryCount > 0;
}

const PresetArchive::Entry* PresetArchive::getEntry(ChunkType type) const {
    for (int32 i = 0; i < entryCount; i++)
        if (sameChunkId(entries[i].id, getChunkId(type))) return &entries[i];
    return nullptr;
}

const PresetArchive::Entry* PresetArchive::getLastEntry() const {
    return entryCount > 0 ? &entries[entryCount - 1] : nullptr;
}

// The component reads from a window that starts at 0 and ends with the chunk, so it cannot run
// into the next one. The archive gives up its own reference afterwards; a component that kept one
// keeps the window and, through it, the source alive.
bool PresetArchive::restoreComponentState(IPluxComponent* component) {
    const Entry* entry = getEntry(kComponentState);
    if (!component || !entry || !stream) return false;
    PresetChunkStream* window = new PresetChunkStream(stream, entry->offset, entry->size);
    const tresult result = component->setState(window);
    window->release();
    return isAccepted(result);
}

bool PresetArchive::restoreComponentState(IPluxEditController* controller) {
    const Entry* entry = getEntry(kComponentState);
    if (!controller || !entry || !stream) return false;
    PresetChunkStream* window = new PresetChunkStream(stream, entry->offset, entry->size);
    const tresult result = controller->setComponentState(window);
    window->release();
    return isAccepted(result);
}

// Takes the controller's own "Cont" state, whereas the overload above hands it the component's
// "Comp" state. loadPreset calls them in the order component state, then controller state.
bool PresetArchive::restoreControllerState(IPluxEditController* controller) {
    const Entry* entry = getEntry(kControllerState);
    if (!controller || !entry || !stream) return false;
    PresetChunkStream* window = new PresetChunkStream(stream, entry->offset, entry->size);
    const tresult result = controller->setState(window);
    window->release();
    return isAccepted(result);
}

// The caller owns the returned window and must release it. Example: a chunk at offset 48 with size
// 100 gives its id from bytes 48 to 51 and a window of 96 bytes from offset 52.
IPluxStream* PresetArchive::openProgramWindow(int32& storedId) {
    const Entry* entry = getEntry(kProgramData);
    // A "Prog" chunk always begins with its id: a shorter one would have it read from beyond the
    // chunk and open a window of negative size.
    if (!entry || entry->size < 4 || !seekTo(entry->offset) || !readInt32(storedId)) return nullptr;
    return new PresetChunkStream(stream, entry->offset + 4, entry->size - 4);
}

bool PresetArchive::restoreProgramData(IPluxProgramListData* data, const int32* expectedListId,
                                       int32 programIndex) {
    int32 storedId = 0;
    IPluxStream* window = openProgramWindow(storedId);
    if (!window) return false;
    bool restored = false;
    // A null expected id accepts whatever id is stored. The window already exists here, so a
    // mismatch or a null target must still fall through to the release below.
    if (data && (!expectedListId || *expectedListId == storedId))
        restored = isAccepted(data->setProgramData(storedId, programIndex, window));
    window->release();
    return restored;
}

bool PresetArchive::restoreProgramData(IPluxUnitData* data, const int32* expectedUnitId) {
    int32 storedId = 0;
    IPluxStream* window = openProgramWindow(storedId);
    if (!window) return false;
    bool restored = false;
    if (data && (!expectedUnitId || *expectedUnitId == storedId))
        restored = isAccepted(data->setUnitData(storedId, window));
    window->release();
    return restored;
}

bool PresetArchive::restoreProgramData(IPluxUnitInfo* info, int32 listOrUnitId, int32 programIndex) {
    int32 storedId = 0;
    IPluxStream* window = openProgramWindow(storedId);
    if (!window) return false;
    bool restored = false;
    if (info && storedId == listOrUnitId)
        restored = isAccepted(info->setUnitProgramData(listOrUnitId, programIndex, window));
    window->release();
    return restored;
}

// Meant to be called twice: first with a null buffer to learn the size, then with a buffer of that
// size. No terminator is added to the text, so a caller that wants a C string must make room for
// one and set it.
bool PresetArchive::readMetaInfo(char8* buffer, int32& size) {
    const Entry* entry = getEntry(kMetaInfo);
    if (!entry) return false;
    if (!buffer) {
        // The chunk size is 64-bit and the answer 32-bit, so a larger chunk is reported as
        // 0x7FFFFFFF.
        size = entry->size > 0x7FFFFFFF ? 0x7FFFFFFF : int32(entry->size);
        return size > 0;
    }
    if (!seekTo(entry->offset)) return false;
    int32 wanted = size;
    if (wanted < 0) wanted = 0;
    // Never asks for more than the chunk holds, otherwise the bytes of whatever follows it would
    // be returned as text.
    if (wanted > entry->size) wanted = int32(entry->size);
    int32 read = 0;
    tresult result = stream->read(buffer, wanted, &read);
    size = read;
    return isAccepted(result);
}

bool PresetArchive::seekToEntry(ChunkType type) {
    const Entry* entry = getEntry(type);
    return entry && seekTo(entry->offset);
}

bool PresetArchive::seekToComponentState() {
    return seekToEntry(kComponentState);
}

bool PresetArchive::seekToControllerState() {
    return seekToEntry(kControllerState);
}

bool PresetArchive::prepareRestoreProgramData(int32& listId) {
    const Entry* entry = getEntry(kProgramData);
    return entry && entry->size >= 4 && seekTo(entry->offset) && readInt32(listId);
}

// Writes 4 + 4 + 32 + 8 = 48 bytes, which leaves the stream where the first chunk begins. The
// class id must be set before this call. The final 0 holds the place of the list offset until
// writeChunkList fills it in.
bool PresetArchive::writeHeader() {
    if (!seekTo(0)) return false;
    if (!writeId(presetChunkIds[kHeader]) || !writeInt32(kFormatVersion)) return false;
    char8 idText[kClassIdTextSize + 1];
    classIdToText(classId, idText);
    int32 written = 0;
    if (!isAccepted(stream->write(idText, kClassIdTextSize, &written))) return false;
    return writeSize(0);
}

// Notes the current stream position as the start of the chunk. Nothing is recorded in the table
// until endChunk, so a writer that fails in between leaves its bytes in the stream but no entry.
bool PresetArchive::beginChunk(Entry& entry, ChunkType type) {
    if (entryCount >= kMaxEntries || !stream) return false;
    std::memcpy(entry.id, getChunkId(type), 4);
    entry.offset = 0;
    entry.size = 0;
    return stream->tell(&entry.offset) == kResultOk;
}

// The size is the distance the stream has moved since beginChunk: begun at 48 and ended at 148
// gives 100. Whoever wrote the body must therefore leave the stream at the end of it.
bool PresetArchive::endChunk(Entry& entry) {
    if (entryCount >= kMaxEntries || !stream) return false;
    int64 position = 0;
    if (stream->tell(&position) != kResultOk) return false;
    entry.size = position - entry.offset;
    entries[entryCount++] = entry;
    return true;
}

// The plug-in writes straight into the archive's stream, without a window. A second "Comp" chunk
// is refused, since getEntry would only ever find the first.
bool PresetArchive::storeComponentState(IPluxComponent* component) {
    if (!component || getEntry(kComponentState)) return false;
    Entry entry;
    if (!beginChunk(entry, kComponentState)) return false;
    if (!isAccepted(component->getState(stream))) return false;
    return endChunk(entry);
}

bool PresetArchive::storeControllerState(IPluxEditController* controller) {
    if (!controller || getEntry(kControllerState)) return false;
    Entry entry;
    if (!beginChunk(entry, kControllerState)) return false;
    if (!isAccepted(controller->getState(stream))) return false;
    return endChunk(entry);
}

// Shared by the three storeProgramData overloads, each of which passes exactly one source of data.
// The header is written here, so callers do not call writeHeader themselves. The id goes in after
// beginChunk and is thus counted in the chunk's size, which openProgramWindow relies on when it
// takes 4 off again.
bool PresetArchive::writeProgramChunk(int32 id, IPluxStream* source, IPluxProgramListData* listData,
                                      int32 programIndex, IPluxUnitData* unitData) {
    if (getEntry(kProgramData) || entryCount > 0) return false;
    writeHeader();
    Entry entry;
    if (!beginChunk(entry, kProgramData) || !writeInt32(id)) return false;
    if (source) {
        // A stream may answer 1 for the read that reaches its end although it delivered bytes
        // (a file stream does): what it delivered is written before the answer ends the copy,
        // else the last block of the program would be lost.
        char8 block[kCopyBlockSize];
        for (;;) {
            int32 got = 0;
            const tresult result = source->read(block, kCopyBlockSize, &got);
            // A count larger than the block cannot be true, and using it would read past the
            // buffer. It is treated as nothing delivered, which ends the copy.
            if (got > kCopyBlockSize) got = 0;
            if (got > 0) {
                int32 written = 0;
                if (stream->write(block, got, &written) != kResultOk) return false;
            }
            if (result != kResultOk || got <= 0) break;
        }
    } else if (listData) {
        if (!isAccepted(listData->getProgramData(id, programIndex, stream))) return false;
    } else if (unitData) {
        if (!isAccepted(unitData->getUnitData(id, stream))) return false;
    } else {
        return false;
    }
    return endChunk(entry);
}

bool PresetArchive::storeProgramData(IPluxStream* source, int32 listId) {
    return source && writeProgramChunk(listId, source, nullptr, 0, nullptr);
}

bool PresetArchive::storeProgramData(IPluxProgramListData* data, int32 listId, int32 programIndex) {
    return data && writeProgramChunk(listId, nullptr, data, programIndex, nullptr);
}

bool PresetArchive::storeProgramData(IPluxUnitData* data, int32 unitId) {
    return data && writeProgramChunk(unitId, nullptr, nullptr, 0, data);
}

// One chunk per type. A size of 0 is allowed even with null data and records an empty chunk.
bool PresetArchive::writeChunk(const void* data, int32 size, ChunkType type) {
    if (getEntry(type) || size < 0 || (size > 0 && !data)) return false;
    Entry entry;
    if (!beginChunk(entry, type)) return false;
    int32 written = 0;
    if (!isAccepted(stream->write(data, size, &written))) return false;
    return endChunk(entry);
}

// Example: with "Comp" at 48 to 148 and "Info" from 148, the target is 148 and one entry is kept.
// With "Comp" alone the target is also 148, its end. The chunk list of a loaded file may lie in
// the area now written over, so writeChunkList has to follow the update.
bool PresetArchive::prepareMetaInfoUpdate() {
    int64 target = kHeaderSize;
    int32 kept = entryCount;
    if (entryCount > 0) {
        const Entry& last = entries[entryCount - 1];
        target = last.offset + last.size;
        for (int32 i = 0; i < entryCount; i++) {
            if (!sameChunkId(entries[i].id, presetChunkIds[kMetaInfo])) continue;
            // An "Info" chunk with others listed after it cannot be rewritten in place, because a
            // longer text would run into them.
            if (i != entryCount - 1) return false;
            target = entries[i].offset;
            kept = entryCount - 1;
            break;
        }
    }
    // The new chunk never lands on the header or on a chunk that stays (a forged list could
    // point it there).
    if (target < kHeaderSize) return false;
    // List order need not be file order: if the last entry ends at 148 but an earlier one ends at
    // 200, writing at 148 would destroy data. The sum cannot overflow, as readChunkList admits
    // only entries that end within the stream.
    for (int32 i = 0; i < kept; i++)
        if (entries[i].offset + entries[i].size > target) return false;
    if (!seekTo(target)) return false;
    // The old entry is dropped only once the seek has succeeded, so every refusal above leaves the
    // table as it was.
    entryCount = kept;
    return true;
}

bool PresetArchive::writeMetaInfo(const char8* xml, int32 size, bool force) {
    if (!xml) return false;
    if (getEntry(kMetaInfo) && !force) return false;
    // This also removes the old "Info" entry from the table; without that, writeChunk would refuse
    // the type as already present.
    if (!prepareMetaInfoUpdate()) return false;
    if (size < 0) size = int32(std::strlen(xml));
    return writeChunk(xml, size, kMetaInfo);
}

// The stream must stand behind the last chunk when this is called, since the list goes to the
// current position. That position is noted first, written into the header at byte 40, and then
// returned to for the list itself.
bool PresetArchive::writeChunkList() {
    if (!stream) return false;
    int64 end = 0;
    if (stream->tell(&end) != kResultOk) return false;
    if (!seekTo(kListOffsetPosition) || !writeSize(end)) return false;
    if (!seekTo(end)) return false;
    if (!writeId(presetChunkIds[kChunkList]) || !writeInt32(entryCount)) return false;
    for (int32 i = 0; i < entryCount; i++)
        if (!writeId(entries[i].id) || !writeSize(entries[i].offset) || !writeSize(entries[i].size))
            return false;
    return true;
}

bool PresetArchive::savePreset(IPluxStream* stream, const TUID& classId, IPluxComponent* component,
                               IPluxEditController* controller, const char8* xml, int32 xmlSize) {
    if (!stream || !component) return false;
    PresetArchive archive(stream);
    archive.setClassId(classId);
    // The class id is set above because writeHeader prints it into the file.
    if (!archive.writeHeader() || !archive.storeComponentState(component)) return false;
    if (controller && !archive.storeControllerState(controller)) return false;
    if (xml && !archive.writeMetaInfo(xml, xmlSize, false)) return false;
    return archive.writeChunkList();
}

bool PresetArchive::loadPreset(IPluxStream* stream, const TUID& classId, IPluxComponent* component,
                               IPluxEditController* controller) {
    if (!stream || !component) return false;
    PresetArchive archive(stream);
    // The class is compared before any restore call, so a mismatch changes neither plug-in object.
    if (!archive.readChunkList() || !(archive.getClassId() == classId)) return false;
    if (!archive.restoreComponentState(component)) return false;
    if (!controller) return true;
    if (!archive.restoreComponentState(controller)) return false;
    // A preset without a "Cont" chunk still loads; the controller then has just the component's
    // state.
    if (archive.getEntry(kControllerState)) return archive.restoreControllerState(controller);
    return true;
}

// The chunk window.

PresetChunkStream::PresetChunkStream(IPluxStream* from, int64 offset, int64 size)
    : source(from), windowOffset(offset), windowSize(size < 0 ? 0 : size) {
    if (source) source->addRef();
}

PresetChunkStream::~PresetChunkStream() {
    if (source) source->release();
}

// Interface requests go to the source, so a pointer obtained here belongs to the source and is not
// limited to the window.
tresult PresetChunkStream::queryInterface(const TUID& iid, void** obj) {
    if (!source) return kResultFalse;
    return source->queryInterface(iid, obj);
}

uint32 PresetChunkStream::addRef() {
    return uint32(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

// The release ordering makes earlier writes by other threads visible to the thread that deletes.
// The count is kept in a local because the object may be gone by the return.
uint32 PresetChunkStream::release() {
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return uint32(left);
}

// With a window of 100 and position 90, a request for 32 bytes is cut to 10. At the end of the
// window the answer is ok with a count of 0, so a reader has to look at the count to notice the
// end.
tresult PresetChunkStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (!source) return kUnexpected;
    // What is left of the window in 64 bits: a window above 2 GiB reads whole.
    const int64 left = windowSize - position;
    const int64 wanted = int64(numBytes) < left ? int64(numBytes) : left;
    if (wanted <= 0) return kResultOk;
    // Done before every read, because the archive and other windows move the same source.
    const tresult seeked = source->seek(windowOffset + position, 0, nullptr);
    if (seeked != kResultOk) return seeked;
    int32 got = 0;
    const tresult result = source->read(buffer, int32(wanted), &got);
    // Advances by what arrived even when the source reports a failure, as a stream may deliver its
    // last bytes together with one.
    if (got > 0) position += got;
    if (numBytesRead) *numBytesRead = got;
    return result;
}

tresult PresetChunkStream::write(const void*, int32, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    return kNotImplemented;
}

// Moves only the window's position; the source is not touched until the next read. The target is
// clamped to the window: mode 2 with -20 in a window of 100 gives 80, and with +20 gives 100. Any
// mode other than 1 and 2 counts from the start.
tresult PresetChunkStream::seek(int64 to, int32 mode, int64* result) {
    int64 target = to;
    if (mode == 1)
        target = to > 0 && position > INT64_MAX - to ? INT64_MAX : position + to;
    else if (mode == 2)
        target = to > 0 && windowSize > INT64_MAX - to ? INT64_MAX : windowSize + to;
    if (target < 0) target = 0;
    if (target > windowSize) target = windowSize;
    position = target;
    if (result) *result = position;
    return kResultOk;
}

tresult PresetChunkStream::tell(int64* at) {
    if (at) *at = position;
    return kResultOk;
}

// The file stream.

IPluxStream* PresetFileStream::open(const char8* path, const char8* mode) {
    if (!path || !mode) return nullptr;
    std::FILE* file = std::fopen(path, mode);
    if (!file) return nullptr;
    return new PresetFileStream(file);
}

PresetFileStream::PresetFileStream(std::FILE* opened) : file(opened) {}

// The stream owns the C file from the constructor on and closes it with the last release.
PresetFileStream::~PresetFileStream() {
    if (file) std::fclose(file);
}

tresult PresetFileStream::queryInterface(const TUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IPluxStream::iid) {
        addRef();
        *obj = static_cast<IPluxStream*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PresetFileStream::addRef() {
    return uint32(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 PresetFileStream::release() {
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return uint32(left);
}

// A short read answers kResultFalse although the bytes it got are in the buffer and counted.
// Callers that copy until the end must use the count before they act on the result, as
// writeProgramChunk does.
tresult PresetFileStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    const size_t got = numBytes > 0 ? std::fread(buffer, 1, size_t(numBytes), file) : 0;
    if (numBytesRead) *numBytesRead = int32(got);
    return numBytes > 0 && got < size_t(numBytes) ? kResultFalse : kResultOk;
}

tresult PresetFileStream::write(const void* buffer, int32 numBytes, int32* numBytesWritten) {
    const size_t put = numBytes > 0 ? std::fwrite(buffer, 1, size_t(numBytes), file) : 0;
    if (numBytesWritten) *numBytesWritten = int32(put);
    return numBytes > 0 && put < size_t(numBytes) ? kResultFalse : kResultOk;
}

// Takes the same modes as the chunk window: 1 from the current position, 2 from the end, anything
// else from the start. On failure result is not written, which seekTo detects by its preset -1.
tresult PresetFileStream::seek(int64 position, int32 mode, int64* result) {
    const int whence = mode == 1 ? SEEK_CUR : mode == 2 ? SEEK_END : SEEK_SET;
    if (fseeko(file, off_t(position), whence) != 0) return kResultFalse;
    if (result) *result = int64(ftello(file));
    return kResultOk;
}

tresult PresetFileStream::tell(int64* position) {
    if (position) *position = int64(ftello(file));
    return kResultOk;
}

} // namespace Plux

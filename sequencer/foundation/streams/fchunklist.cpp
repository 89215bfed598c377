/*
 * Keeps a list of chunk records in step with the chunks of a stream, and reuses the room of filler
 * chunks. New data goes into a fitting filler, over a filler at the end, or behind the last chunk;
 * compacting then joins neighbouring fillers and moves them towards the end, where the last one
 * can be cut off. The code relies on the records standing in offset order. One header length, that
 * of the filler type, is used for each chunk's position arithmetic, so the other types need
 * headers of the same length.
 */
#include "sequencer/foundation/streams/fchunklist.h"

#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <cstring>

CmObject* FChunkInfo::clone() const {
    FChunkInfo* copy = new FChunkInfo(type, offset, size);
    copy->fixed = fixed;
    return copy;
}

// size holds what the chunk's size field says, which for some types counts the header too: 20 data
// bytes with a 4-byte id and a 4-byte size field are stored as 28. FChunkList::getDataSize undoes
// this.
void FChunkInfo::setDataSize(int64 n) {
    size = n;
    if (type && type->sizeIncludesHeader()) size += type->getIdSize() + type->getSizeFieldSize();
}

// An alignment of 0 becomes 1, as align divides by it.
FChunkList::FChunkList(FChunkType* fillerType, uint16 chunkAlignment)
    : filler(fillerType), alignment(chunkAlignment ? chunkAlignment : 1) {
    setOwnership(kOwning);
    memset(copyBuffer, 0, sizeof(copyBuffer));
}

// The list takes over the new record's reference when append succeeds; only after a failure is it
// released here.
FChunkInfo* FChunkList::addChunk(FChunkType* type, int64 offset, int64 size) {
    FChunkInfo* chunk = new FChunkInfo(type, offset, size);
    if (!append(chunk)) {
        chunk->release();
        return nullptr;
    }
    return chunk;
}

FChunkInfo* FChunkList::chunkAt(int32 index) const {
    return static_cast<FChunkInfo*>(at(index));
}

FChunkInfo* FChunkList::findChunk(const FChunkType* type) const {
    for (int32 i = 0; i < count(); ++i) {
        FChunkInfo* chunk = chunkAt(i);
        if (chunk->type && type && chunk->type->equals(type)) return chunk;
    }
    return nullptr;
}

int64 FChunkList::getHeaderLength() const {
    return filler ? static_cast<int64>(filler->getIdSize()) + filler->getSizeFieldSize() : 0;
}

// Rounds up to the next multiple: with alignment 2, 13 becomes 14 and 14 stays.
int64 FChunkList::align(int64 value) const {
    return (value + alignment - 1) / alignment * alignment;
}

bool FChunkList::isFiller(const FChunkInfo* chunk) const {
    return chunk && chunk->type && filler && chunk->type->equals(filler);
}

int64 FChunkList::getDataOffset(const FChunkInfo* chunk) const {
    return chunk->offset + getHeaderLength();
}

int64 FChunkList::getDataSize(const FChunkInfo* chunk) const {
    return chunk->type && chunk->type->sizeIncludesHeader() ? chunk->size - getHeaderLength() : chunk->size;
}

int64 FChunkList::getAlignedEnd(const FChunkInfo* chunk) const {
    return align(chunk->offset + getHeaderLength() + getDataSize(chunk));
}

// Counts the pad bytes as usable: with an 8-byte header and alignment 2, a chunk at 12 with 5 data
// bytes ends at 25, aligned 26, and so has room for 6.
int64 FChunkList::getCapacity(const FChunkInfo* chunk) const {
    return getAlignedEnd(chunk) - chunk->offset - getHeaderLength();
}

// The end without padding; placeChunk pads from here before it starts another chunk.
int64 FChunkList::getEnd() const {
    if (count() == 0) return 0;
    const FChunkInfo* last = chunkAt(count() - 1);
    return last->offset + getHeaderLength() + getDataSize(last);
}

bool FChunkList::writeSpaces(FStream* stream, int64 n) {
    uint8 spaces[1024];
    memset(spaces, 0x20, sizeof(spaces));
    while (n > 0) {
        int64 k = n < 1024 ? n : 1024;
        if (stream->writeRaw(spaces, k) != k) return false;
        n -= k;
    }
    return true;
}

bool FChunkList::writeZeros(FStream* stream, int64 n) {
    uint8 zeros[64] = {};
    while (n > 0) {
        int64 k = n < 64 ? n : 64;
        if (stream->writeRaw(zeros, k) != k) return false;
        n -= k;
    }
    return true;
}

bool FChunkList::padToAlignment(FStream* stream) {
    int64 position = stream->tell();
    if (position < 0) return false;
    return writeZeros(stream, align(position) - position);
}

// Writes at the current stream position and takes the stored size as it is, so callers seek first
// and set the size beforehand.
bool FChunkList::writeFillerHeader(FStream* stream, FChunkInfo* chunk) {
    return filler->writeId(stream) && filler->writeSize(stream, chunk->size);
}

// Offset and size stay as they were, so the chunks behind keep their places; only the type and the
// contents change.
void FChunkList::blankChunks(FStream* stream, const FChunkType* type) {
    if (!stream || !type || !filler) return;
    for (int32 i = 0; i < count(); ++i) {
        FChunkInfo* chunk = chunkAt(i);
        if (!chunk->type || !chunk->type->equals(type)) continue;
        chunk->type = filler;
        if (stream->seek(chunk->offset, FStreamer::kSeekSet) != chunk->offset) continue;
        if (writeFillerHeader(stream, chunk)) writeSpaces(stream, getDataSize(chunk));
    }
}

FChunkInfo* FChunkList::placeChunk(FStream* stream, FChunkType* type, FMemoryStream* data) {
    if (!stream || !type || !filler || !data) return nullptr;
    const int64 n = data->getSize();
    const int64 h = getHeaderLength();
    const uint8* bytes = static_cast<const uint8*>(data->getData());

    // Best fit among the fillers that the chunk fills exactly or leaves room for a filler header
    // in: a smaller rest could be described by no chunk, and the chunk's size field would have to
    // claim bytes that are not its data.
    FChunkInfo* best = nullptr;
    int32 bestIndex = -1;
    for (int32 i = 0; i < count(); ++i) {
        FChunkInfo* chunk = chunkAt(i);
        if (!isFiller(chunk)) continue;
        int64 capacity = getCapacity(chunk);
        if (capacity < n) continue;
        // With 8-byte headers and alignment 2, a filler at 100 with 50 data bytes ends at 158. 41
        // bytes of data end at 150 and leave 8, enough for an empty filler; 44 bytes leave 6 and
        // rule this filler out; 49 end at 158 after padding and leave nothing.
        int64 rest = getAlignedEnd(chunk) - align(chunk->offset + h + n);
        if (rest != 0 && rest < h) continue;
        if (!best || capacity < getCapacity(best)) {
            best = chunk;
            bestIndex = i;
        }
    }

    if (best) {
        // Taken before setDataSize changes the record, as the old end is needed to work out the
        // rest.
        int64 fillerEnd = getAlignedEnd(best);
        if (stream->seek(best->offset, FStreamer::kSeekSet) != best->offset) return nullptr;
        best->type = type;
        best->setDataSize(n);
        if (!best->writeId(stream) || !best->writeSize(stream)) return nullptr;
        if (n > 0 && stream->writeRaw(bytes, n) != n) return nullptr;
        if (!padToAlignment(stream)) return nullptr;
        int64 p = stream->tell();
        int64 rest = fillerEnd - p;
        if (rest >= h && rest > 0) {
            FChunkInfo* gap = new FChunkInfo(filler, p, 0);
            gap->setDataSize(rest - h);
            // Goes directly behind the placed chunk to keep the list in offset order.
            if (!insertAt(bestIndex + 1, gap)) {
                gap->release();
                return nullptr;
            }
            if (!writeFillerHeader(stream, gap) || !writeSpaces(stream, rest - h)) return nullptr;
        }
        return best;
    }

    FChunkInfo* chunk = nullptr;
    FChunkInfo* last = count() ? chunkAt(count() - 1) : nullptr;
    // No filler fitted, but one at the end has no chunk behind it, so the new chunk may start
    // there and run past its old end.
    if (last && isFiller(last)) {
        if (stream->seek(last->offset, FStreamer::kSeekSet) != last->offset) return nullptr;
        last->type = type;
        chunk = last;
    } else {
        // An empty list appends at the end of the stream, behind whatever it already holds.
        int64 position = last ? getEnd() : -1;
        if (position < 0 || stream->seek(position, FStreamer::kSeekSet) != position) {
            if (stream->seek(0, FStreamer::kSeekEnd) < 0) return nullptr;
        }
        if (!padToAlignment(stream)) return nullptr;
        int64 start = stream->tell();
        if (start < 0) return nullptr;
        chunk = addChunk(type, start, 0);
        if (!chunk) return nullptr;
    }
    chunk->setDataSize(n);
    if (!chunk->writeId(stream) || !chunk->writeSize(stream)) return nullptr;
    if (n > 0 && stream->writeRaw(bytes, n) != n) return nullptr;
    if (!padToAlignment(stream)) return nullptr;
    return chunk;
}

// Answers 1 when at least one pair was joined, 0 when none was and -1 when the stream failed.
int32 FChunkList::mergeFillers(FStream* stream) {
    int32 merged = 0;
    int32 i = 0;
    while (i + 1 < count()) {
        FChunkInfo* p = chunkAt(i);
        FChunkInfo* q = chunkAt(i + 1);
        if (!isFiller(p) || !isFiller(q) || getAlignedEnd(p) != q->offset) {
            ++i;
            continue;
        }
        if (stream->seek(q->offset, FStreamer::kSeekSet) != q->offset) return -1;
        // The second header becomes part of the joined filler's data, so it is blanked like the
        // rest.
        if (!writeSpaces(stream, getHeaderLength())) return -1;
        // The distance between the offsets is what the filler gains: 20 data bytes at 100 and 30
        // at 128 with 8-byte headers give 30 + 28 = 58. This holds whether or not the size counts
        // the header. i stays put, so the joined filler is tested against its next neighbour.
        q->size += q->offset - p->offset;
        q->offset = p->offset;
        removeAtIndex(i);
        int64 sizeField = q->offset + filler->getIdSize();
        if (stream->seek(sizeField, FStreamer::kSeekSet) != sizeField) return -1;
        if (!filler->writeSize(stream, q->size)) return -1;
        merged = 1;
    }
    return merged;
}

// Swaps one filler with the run of chunks directly behind it, up to the next filler or fixed
// chunk, and answers 1 so that compact can join fillers that now touch. A filler directly before a
// fixed chunk stays where it is.
int32 FChunkList::moveIntoFiller(FStream* stream) {
    for (int32 i = 0; i + 1 < count(); ++i) {
        FChunkInfo* f = chunkAt(i);
        if (!isFiller(f) || chunkAt(i + 1)->offset != getAlignedEnd(f)) continue;
        int32 lastIndex = i;
        for (int32 j = i + 1; j < count(); ++j) {
            FChunkInfo* chunk = chunkAt(j);
            if (isFiller(chunk) || chunk->fixed) break;
            lastIndex = j;
        }
        if (lastIndex == i) continue;
        FChunkInfo* first = chunkAt(i + 1);
        FChunkInfo* last = chunkAt(lastIndex);
        int64 length = getAlignedEnd(last) - first->offset;

        // The run moves to lower offsets, so copying front to back never overwrites bytes that
        // are still to be read; no copy of the whole run is held in memory.
        for (int64 done = 0; done < length;) {
            int64 k = length - done < static_cast<int64>(sizeof(copyBuffer))
                          ? length - done
                          : static_cast<int64>(sizeof(copyBuffer));
            int64 from = first->offset + done;
            if (stream->seek(from, FStreamer::kSeekSet) != from) return -1;
            int64 got = stream->readRaw(copyBuffer, k);
            // The aligned end of the last chunk may lie one pad byte beyond the end of the file.
            if (got < 0 || (got < k && length - done - got >= alignment)) return -1;
            if (got < k) memset(copyBuffer + got, 0, static_cast<size_t>(k - got));
            int64 to = f->offset + done;
            if (stream->seek(to, FStreamer::kSeekSet) != to || stream->writeRaw(copyBuffer, k) != k)
                return -1;
            done += k;
        }
        if (!padToAlignment(stream)) return -1;
        if (!writeFillerHeader(stream, f) || !writeSpaces(stream, getDataSize(f))) return -1;

        // The filler's whole length, padding included. A filler at 100 and a run from 128 to 228
        // give shift 28: the run now starts at 100 and the filler at 200. It has to be read before
        // the loop changes first's offset.
        int64 shift = first->offset - f->offset;
        for (int32 j = i + 1; j <= lastIndex; ++j) chunkAt(j)->offset -= shift;
        f->offset += length;
        // The extra reference keeps the record alive while the owning list drops it, and passes to
        // the list on insertion. Removal moves the run down one index, so lastIndex is now the
        // place just behind it.
        f->addRef();
        removeAtIndex(i);
        if (!insertAt(lastIndex, f)) {
            f->release();
            return -1;
        }
        return 1;
    }
    return 0;
}

// Ends because each join removes a record and each move carries a filler past at least one other
// chunk.
bool FChunkList::compact(FStream* stream) {
    if (!stream || !filler) return false;
    for (;;) {
        int32 merged = mergeFillers(stream);
        if (merged < 0) return false;
        int32 moved = moveIntoFiller(stream);
        if (moved < 0) return false;
        if (merged == 0 && moved == 0) return true;
    }
}

// Adjusts the records only, not the stream. The first chunk whose data pass length is shortened,
// and those behind it are dropped; losing just pad bytes changes nothing.
void FChunkList::truncate(int64 length) {
    int32 index = -1;
    for (int32 i = 0; i < count(); ++i) {
        const FChunkInfo* chunk = chunkAt(i);
        if (chunk->offset + getHeaderLength() + getDataSize(chunk) > length) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    FChunkInfo* chunk = chunkAt(index);
    int64 h = getHeaderLength();
    int32 firstRemoved = index + 1;
    // With 8-byte headers, a chunk at 100 cut at 120 keeps 12 data bytes; cut at 105 it has no
    // full header left and goes too.
    if (length - chunk->offset < h)
        firstRemoved = index;
    else
        chunk->setDataSize(length - h - chunk->offset);
    while (count() > firstRemoved) removeAtIndex(count() - 1);
}

// Removes a single filler, so neighbouring ones have to be joined by compact first. Streams other
// than files are left alone, records included.
void FChunkList::cutTrailingFiller(FStream* stream) {
    if (!stream || !stream->isTypeOf("FFileStream") || count() == 0) return;
    FChunkInfo* last = chunkAt(count() - 1);
    if (!isFiller(last)) return;
    // Copied out first, because removing the record may free it.
    int64 offset = last->offset;
    removeAtIndex(count() - 1);
    static_cast<FFileStream*>(stream)->setSize(offset);
}

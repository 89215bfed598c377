/*
 * Each allocation walks the chunks in order, header by header, and takes the first space that
 * fits: a free block, two adjacent free blocks joined, or the zeroed tail behind the last block.
 * When no chunk has room, it adds one at least as large as the last and puts the block at its
 * start. Freeing only clears the in-use byte and leaves reuse and merging to later walks. The
 * aligned calls work apart from this, straight on the heap.
 */
#include "sequencer/base/containers/fblockallocator.h"

#include "sequencer/base/containers/tarray.h"

#include <cstdlib>
#include <cstring>

namespace {

// Header fields, read and written byte-wise: headers sit at any offset.
int32 magicAt(const uint8* header) {
    int32 value;
    std::memcpy(&value, header, 4);
    return value;
}

uint32 sizeAt(const uint8* header) {
    uint32 value;
    std::memcpy(&value, header + 4, 4);
    return value;
}

void writeHeader(uint8* header, uint32 size, bool used) {
    const int32 magic = FBlockAllocator::kMagic;
    std::memcpy(header, &magic, 4);
    std::memcpy(header + 4, &size, 4);
    header[8] = used ? 1 : 0;
}

} // namespace

void* allocateAligned(uint32 size, int32 alignment) {
    if (alignment < 2 || (alignment & (alignment - 1)) != 0) return nullptr;
    const size_t total = static_cast<size_t>(size) + static_cast<size_t>(alignment) + 8;
    void* heap = std::malloc(total);
    if (!heap) throw FOutOfMemory();
    // The result lies between 9 and alignment + 8 bytes past heap, so the saved address in front
    // and the size bytes behind both fit. With alignment 16 and heap at 0x1008, result is 0x1020
    // and the heap address is kept at 0x1018.
    const uintptr_t result = (reinterpret_cast<uintptr_t>(heap) + static_cast<uintptr_t>(alignment) + 8) &
                             ~static_cast<uintptr_t>(alignment - 1);
    std::memcpy(reinterpret_cast<void*>(result - 8), &heap, sizeof heap);
    return reinterpret_cast<void*>(result);
}

bool freeAligned(void* pointer) {
    if (!pointer) return true;
    void* heap;
    std::memcpy(&heap, static_cast<uint8*>(pointer) - 8, sizeof heap);
    std::free(heap);
    return true;
}

FBlockAllocator::FBlockAllocator(int32 firstChunkSize)
    : chunks(new TArray<Block>(0, 10)),
      chunkSize(firstChunkSize > 0 ? static_cast<uint32>(firstChunkSize) : 1) {}

FBlockAllocator::~FBlockAllocator() {
    for (int32 i = 0; i < chunks->getCount(); ++i) std::free(chunks->at(i).memory);
    delete chunks;
}

int32 FBlockAllocator::countChunks() const {
    return chunks->getCount();
}

// May exceed the size asked for, since a reused block can be handed out unsplit.
uint32 FBlockAllocator::blockSize(const void* pointer) {
    return sizeAt(static_cast<const uint8*>(pointer) - kHeaderSize);
}

void* FBlockAllocator::allocate(uint32 n) {
    if (n == 0 || static_cast<uint64>(n) + kHeaderSize > 0x7FFFFFFF) return nullptr;
    const uint64 needed = static_cast<uint64>(n) + kHeaderSize;
    FLockGuard guard(lock);
    for (int32 c = 0; c < chunks->getCount(); ++c) {
        const Block& chunk = chunks->at(c);
        uint8* const end = chunk.memory + chunk.size;
        uint8* header = chunk.memory;
        uint8* previousFree = nullptr;
        // needed is at least 13, so this test also keeps the header read inside the chunk.
        while (static_cast<uint64>(end - header) >= needed) {
            const uint32 size = sizeAt(header);
            if (magicAt(header) != kMagic) {
                // Never-used space reads all zero; anything else is damage: leave the chunk.
                if (size == 0 && magicAt(header) == 0) {
                    writeHeader(header, n, true);
                    return header + kHeaderSize;
                }
                break;
            }
            if (size == 0) {
                writeHeader(header, n, true);
                return header + kHeaderSize;
            }
            const bool used = header[8] != 0;
            if (used) {
                previousFree = nullptr;
            } else if (size >= n) {
                // Splits only when the rest keeps more than n + 12 bytes: for n = 100, a free
                // block of 300 leaves one of 188, while one of 200 is handed out whole.
                if (static_cast<uint64>(size) > 2ull * n + 24) {
                    writeHeader(header + kHeaderSize + n, size - n - kHeaderSize, false);
                    writeHeader(header, n, true);
                } else {
                    header[8] = 1;
                }
                return header + kHeaderSize;
            } else if (previousFree && static_cast<uint64>(sizeAt(previousFree)) + size + kHeaderSize >= n) {
                // Free blocks of 40 and 60 serve n = 100 as one block of 112, because the second
                // header becomes payload.
                writeHeader(previousFree, sizeAt(previousFree) + size + kHeaderSize, true);
                return previousFree + kHeaderSize;
            } else {
                previousFree = header;
            }
            const uint64 step = kHeaderSize + static_cast<uint64>(size);
            if (step > static_cast<uint64>(end - header)) break;
            header += step;
        }
    }
    // Held in 64 bits so that doubling cannot wrap before the 31-bit test. The chunk gets at least
    // 2n bytes: 1024 becomes 2048 for n = 600. needed can be the larger only for n below 12.
    uint64 size = chunkSize;
    while (size / 2 < n) size *= 2;
    if (size < needed) size = needed;
    if (size > 0x7FFFFFFF) return nullptr;
    auto* memory = static_cast<uint8*>(std::calloc(1, static_cast<size_t>(size)));
    if (!memory) return nullptr;
    if (!chunks->add(Block{static_cast<int32>(size), memory})) {
        std::free(memory);
        return nullptr;
    }
    // Stored only once the chunk is listed, so a failed attempt does not enlarge later chunks.
    chunkSize = static_cast<uint32>(size);
    writeHeader(memory, n, true);
    return memory + kHeaderSize;
}

void FBlockAllocator::free(void* pointer) {
    if (!pointer) return;
    FLockGuard guard(lock);
    uint8* header = static_cast<uint8*>(pointer) - kHeaderSize;
    if (magicAt(header) == kMagic) header[8] = 0;
}

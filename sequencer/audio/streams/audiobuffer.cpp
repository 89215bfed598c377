/*
 * Allocates, replaces and frees one aligned block of memory; fresh memory comes from
 * allocateZeroed alone, so that pointer, size and used count stay in step.
 */
#include "sequencer/audio/streams/audiobuffer.h"

#include "sequencer/base/containers/fblockallocator.h"

#include <cstring>

AudioBuffer::AudioBuffer(uint32 bytes) {
    if (bytes) allocateZeroed(bytes);
}

AudioBuffer::AudioBuffer(const AudioBuffer& other) : CmObject(other) {
    if (other.size) {
        allocateZeroed(other.size);
        std::memcpy(data, other.data, size);
    }
    // Set last, because allocateZeroed puts used back to 0.
    used = other.used;
}

AudioBuffer::~AudioBuffer() {
    alignedFree(data);
}

void AudioBuffer::resize(uint32 bytes) {
    if (size >= bytes) return;
    allocateZeroed(bytes);
}

void AudioBuffer::takeMemory(AudioBuffer& other) {
    // Without this check the buffer would free its own block and then clear the pointer to it,
    // losing the contents.
    if (&other == this) return;
    alignedFree(data);
    data = other.data;
    size = other.size;
    used = 0;
    other.data = nullptr;
    other.size = 0;
    other.used = 0;
}

void AudioBuffer::freeMemory() {
    alignedFree(data);
    data = nullptr;
    size = 0;
    used = 0;
}

void AudioBuffer::allocateZeroed(uint32 bytes) {
    // Freed first, so that a failed allocation leaves the buffer without memory, never with a
    // freed pointer.
    freeMemory();
    void* fresh = alignedAlloc(bytes, kAlignment);
    std::memset(fresh, 0, bytes);
    data = fresh;
    size = bytes;
}

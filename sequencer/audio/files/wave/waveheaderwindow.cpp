/*
 * Serves the first bytes of a file from a memory copy and sends everything past that copy straight
 * to the file. One position covers both parts, so a single read or write may straddle the
 * boundary. Changes to the copy widen one dirty range, which commit writes back; the destructor
 * commits whatever is still pending.
 */
#include "sequencer/audio/files/wave/waveheaderwindow.h"

#include "sequencer/foundation/streams/ffilestream.h"

#include <algorithm>
#include <cstring>

WaveHeaderWindow::WaveHeaderWindow(FFileStream& file, int64 size) : file(file) {
    const int64 length = file.getSize();
    const int64 windowSize = std::min(size, length);
    if (windowSize <= 0) return;
    bytes.resize(static_cast<size_t>(windowSize));
    // The file's own position is put back afterwards, whether or not the read worked.
    const int64 here = file.tell();
    valid = file.seek(0, kSeekSet) == 0 && file.readRaw(bytes.data(), windowSize) == windowSize;
    file.seek(here, kSeekSet);
}

WaveHeaderWindow::~WaveHeaderWindow() {
    commit();
}

int64 WaveHeaderWindow::readRaw(void* buffer, int64 size) {
    if (size <= 0 || position < 0) return 0;
    auto* out = static_cast<uint8*>(buffer);
    const int64 windowSize = static_cast<int64>(bytes.size());
    int64 done = 0;
    if (position < windowSize) {
        // With a 100-byte window, a 10-byte read at position 96 copies 4 bytes here and takes the
        // other 6 from the file at position 100.
        done = std::min(size, windowSize - position);
        std::memcpy(out, bytes.data() + position, static_cast<size_t>(done));
        position += done;
    }
    if (done < size) {
        if (file.seek(position, kSeekSet) != position) return done;
        const int64 read = file.readRaw(out + done, size - done);
        if (read > 0) {
            position += read;
            done += read;
        }
    }
    return done;
}

int64 WaveHeaderWindow::writeRaw(const void* buffer, int64 size) {
    if (size <= 0 || position < 0) return 0;
    const auto* in = static_cast<const uint8*>(buffer);
    const int64 windowSize = static_cast<int64>(bytes.size());
    int64 done = 0;
    if (position < windowSize) {
        done = std::min(size, windowSize - position);
        // Rewriting identical bytes leaves the dirty range alone, so such a write costs no disk
        // access.
        if (std::memcmp(bytes.data() + position, in, static_cast<size_t>(done)) != 0) {
            std::memcpy(bytes.data() + position, in, static_cast<size_t>(done));
            if (dirtyBegin == dirtyEnd) {
                dirtyBegin = position;
                dirtyEnd = position + done;
            } else {
                // One range spans all changes and the bytes between them: edits at 4 to 8 and 40
                // to 44 give 4 to 44.
                dirtyBegin = std::min(dirtyBegin, position);
                dirtyEnd = std::max(dirtyEnd, position + done);
            }
        }
        position += done;
    }
    if (done < size) {
        const int64 written = file.writeAt(position, in + done, size - done);
        if (written > 0) {
            position += written;
            done += written;
        }
    }
    return done;
}

int64 WaveHeaderWindow::seek(int64 offset, int32 mode) {
    int64 base = 0;
    if (mode == kSeekCurrent)
        base = position;
    else if (mode == kSeekEnd)
        base = std::max(file.getSize(), static_cast<int64>(bytes.size()));
    const int64 target = base + offset;
    if (target < 0) return -1;
    position = target;
    return position;
}

int64 WaveHeaderWindow::tell() {
    return position;
}

bool WaveHeaderWindow::commit() {
    if (dirtyBegin == dirtyEnd) return !failed;
    const int64 size = dirtyEnd - dirtyBegin;
    // failed is never reset, so after one short write every later commit answers false, even with
    // nothing left to write.
    if (file.writeAt(dirtyBegin, bytes.data() + dirtyBegin, size) != size) failed = true;
    dirtyBegin = dirtyEnd = 0;
    return !failed;
}

void WaveHeaderWindow::flush() {
    commit();
    file.flush();
}

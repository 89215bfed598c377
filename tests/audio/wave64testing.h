// Helpers of the Wave64 handler's tests: hand-made Wave64 bytes and files written through an
// `AudioFile` with loops.
#pragma once

#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "tests/audio/wavetesting.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Registers the Wave and Wave64 handlers (once) for the tests.
void useWave64Files();

// The 16 stored bytes of a GUID.
std::string guidText(const Wave64FileHandler::Guid& guid);
// A chunk: GUID, size with its header, payload, and (when asked) zero bytes to a multiple of 8.
std::string w64Chunk(const Wave64FileHandler::Guid& guid, const std::string& payload, bool pad = true);
// A riff around chunks, its size the whole length.
std::string w64File(const std::string& chunks);
// The little-endian 64-bit value at byte at (a riff or chunk size).
uint64_t le64At(const std::string& bytes, size_t at);

// Writes a Wave64 file through a data stream with the loops given and, with spec.bext, the
// description as "bext" description (the path then has the Broadcast Wave type).
bool writeWave64(const std::string& nativePath, const WaveSpec& spec, const std::string& samples,
                 const std::vector<std::pair<int64, int64>>& loops = {}, const char* description = nullptr);

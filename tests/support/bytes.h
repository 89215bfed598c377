// Bytes for stream tests: a memory stream's content as a std::string, a memory stream filled
// from one, and reproducible random bytes. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>
#include <string>

class FMemoryStream;

// Everything the stream holds, whatever its position.
std::string streamBytes(FMemoryStream& stream);
// Replaces the stream's content with bytes and rewinds it.
void fillStream(FMemoryStream& stream, const std::string& bytes);
// n bytes from a Mersenne twister started at seed: the same bytes on every run.
std::string randomBytes(size_t n, uint32 seed);

// The program ("fxp") and bank ("fxb") files of the older plug-in generation, as the legacy import
// checks them before it hands their bytes to a plug-in.
//
// Big-endian throughout. Every file begins with the 28-byte header {"CcnK", int32 byte size (the
// bytes after this field), the kind's 4-character code, int32 format version, int32 plug-in id,
// int32 plug-in version, int32 count}. A program goes on with its 28-byte name; a bank with 128
// reserved bytes (a version-2 bank keeps its current program in the first 4 of them). Then, by
// kind:
//   "FxCk" program of parameters: count 32-bit floats (the parameter values) from byte 56;
//   "FPCh" program of opaque data: int32 size at 56, the data from 60;
//   "FxBk" bank of parameters:     count programs, each a whole "FxCk" program, from byte 156;
//   "FBCh" bank of opaque data:    int32 size at 156, the data from 160.
//
// The walk is outside data: it reads only inside the bytes given, compares every size with what
// is left before it uses it (64-bit arithmetic), allocates nothing, and a bank's program loop
// stops at the first program that does not fit. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace PluxLegacyFile {

inline constexpr uint32 kChunkMagic = 0x43636E4B;    // "CcnK"
inline constexpr uint32 kProgramParams = 0x4678436B; // "FxCk"
inline constexpr uint32 kProgramChunk = 0x46504368;  // "FPCh"
inline constexpr uint32 kBankParams = 0x4678426B;    // "FxBk"
inline constexpr uint32 kBankChunk = 0x46424368;     // "FBCh"

inline constexpr int64 kHeaderSize = 28;
inline constexpr int64 kProgramNameSize = 28;
inline constexpr int64 kBankReservedSize = 128;
inline constexpr int64 kProgramDataStart = kHeaderSize + kProgramNameSize; // 56
inline constexpr int64 kBankDataStart = kHeaderSize + kBankReservedSize;   // 156

enum Result : int32 {
    kOk = 0,
    kIncomplete = 1, // the bytes end before the header, the byte size or a size inside says
    kBadHeader = 2,  // no "CcnK", an unknown kind, a negative count or size
    kWrongKind = 3,  // a program where a bank was asked for, or the other way round
};

struct Header {
    uint32 kind = 0;
    int32 version = 0;
    int32 pluginId = 0;
    int32 pluginVersion = 0;
    // Parameters of a program, programs of a bank (the stored count).
    int32 count = 0;
    // The whole file as its byte size says (8 + byte size).
    int64 fileSize = 0;
    // Where the parameters, programs or opaque data start and how many bytes they take.
    int64 dataOffset = 0;
    int64 dataSize = 0;

    bool isBank() const { return kind == kBankParams || kind == kBankChunk; }
};

// Walks the header (and a parameter bank's programs) of a file of `size` bytes. wantBank: the
// file must be a bank (true) or a program (false).
Result walk(const uint8* data, int64 size, bool wantBank, Header& header);

} // namespace PluxLegacyFile

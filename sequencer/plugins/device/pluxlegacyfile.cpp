#include "sequencer/plugins/device/pluxlegacyfile.h"

namespace PluxLegacyFile {

namespace {

uint32 wordAt(const uint8* at) {
    return uint32(at[0]) << 24 | uint32(at[1]) << 16 | uint32(at[2]) << 8 | uint32(at[3]);
}

int32 intAt(const uint8* at) {
    return static_cast<int32>(wordAt(at));
}

// The header at data[0..size): magic, byte size, kind and the four fields; the byte size must lie
// inside size.
Result readHeader(const uint8* data, int64 size, Header& header) {
    if (size < 8) return kIncomplete;
    if (wordAt(data) != kChunkMagic) return kBadHeader;
    const int32 byteSize = intAt(data + 4);
    if (byteSize < 0) return kBadHeader;
    header.fileSize = 8 + int64(byteSize);
    if (header.fileSize > size) return kIncomplete;
    if (header.fileSize < kHeaderSize) return size < kHeaderSize ? kIncomplete : kBadHeader;
    header.kind = wordAt(data + 8);
    header.version = intAt(data + 12);
    header.pluginId = intAt(data + 16);
    header.pluginVersion = intAt(data + 20);
    header.count = intAt(data + 24);
    if (header.kind != kProgramParams && header.kind != kProgramChunk && header.kind != kBankParams &&
        header.kind != kBankChunk)
        return kBadHeader;
    if (header.count < 0) return kBadHeader;
    return kOk;
}

// Opaque data: an int32 size at start, the bytes after it, all inside the file.
Result walkChunk(const uint8* data, int64 start, Header& header) {
    if (header.fileSize < start + 4) return kIncomplete;
    const int32 chunkSize = intAt(data + start);
    if (chunkSize < 0) return kBadHeader;
    header.dataOffset = start + 4;
    header.dataSize = chunkSize;
    return header.dataOffset + header.dataSize <= header.fileSize ? kOk : kIncomplete;
}

// A parameter program: its floats must fit in its own byte size.
Result walkParamsProgram(Header& header) {
    if (header.fileSize < kProgramDataStart) return kIncomplete;
    header.dataOffset = kProgramDataStart;
    header.dataSize = 4 * int64(header.count);
    return header.dataOffset + header.dataSize <= header.fileSize ? kOk : kIncomplete;
}

} // namespace

Result walk(const uint8* data, int64 size, bool wantBank, Header& header) {
    header = Header();
    if (!data || size <= 0) return kIncomplete;
    Result result = readHeader(data, size, header);
    if (result != kOk) return result;
    if (header.isBank() != wantBank) return kWrongKind;
    switch (header.kind) {
    case kProgramParams:
        return walkParamsProgram(header);
    case kProgramChunk:
        if (header.fileSize < kProgramDataStart) return kIncomplete;
        return walkChunk(data, kProgramDataStart, header);
    case kBankChunk:
        if (header.fileSize < kBankDataStart) return kIncomplete;
        return walkChunk(data, kBankDataStart, header);
    default:
        break;
    }
    // A bank of parameter programs: each one a whole program file inside the bank.
    if (header.fileSize < kBankDataStart) return kIncomplete;
    header.dataOffset = kBankDataStart;
    int64 at = kBankDataStart;
    for (int32 i = 0; i < header.count; i++) {
        Header program;
        result = readHeader(data + at, header.fileSize - at, program);
        if (result != kOk) return result;
        if (program.kind != kProgramParams) return kBadHeader;
        result = walkParamsProgram(program);
        if (result != kOk) return result;
        at += program.fileSize;
    }
    header.dataSize = at - kBankDataStart;
    return kOk;
}

} // namespace PluxLegacyFile

// Writers of the older plug-in generation's program ("fxp") and bank ("fxb") files, from their
// layout (big-endian; see sequencer/plugins/device/pluxlegacyfile.h), for the import's fixtures
// and the header walk's fuzz seeds. Header-only; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace legacyfiles {

inline constexpr uint32 kChunkMagic = 0x43636E4B;    // "CcnK"
inline constexpr uint32 kProgramParams = 0x4678436B; // "FxCk"
inline constexpr uint32 kProgramChunk = 0x46504368;  // "FPCh"
inline constexpr uint32 kBankParams = 0x4678426B;    // "FxBk"
inline constexpr uint32 kBankChunk = 0x46424368;     // "FBCh"

inline void putBig(std::string& out, uint32 value) {
    for (int32 i = 0; i < 4; i++) out.push_back(char(uint8(value >> (24 - 8 * i))));
}

inline void putFloat(std::string& out, float value) {
    uint32 bits;
    std::memcpy(&bits, &value, 4);
    putBig(out, bits);
}

// The 28-byte header of a file whose body (everything after the header) is bodySize bytes.
inline std::string header(uint32 kind, int32 pluginId, int32 count, size_t bodySize) {
    std::string out;
    putBig(out, kChunkMagic);
    putBig(out, uint32(20 + bodySize));
    putBig(out, kind);
    putBig(out, 1);
    putBig(out, uint32(pluginId));
    putBig(out, 1);
    putBig(out, uint32(count));
    return out;
}

inline std::string programName(const char* name) {
    std::string out(28, '\0');
    std::memcpy(out.data(), name, std::strlen(name) < 27 ? std::strlen(name) : 27);
    return out;
}

// A program of parameters.
inline std::string programParams(const char* name, int32 pluginId, const std::vector<float>& params) {
    std::string body = programName(name);
    for (float value : params) putFloat(body, value);
    return header(kProgramParams, pluginId, int32(params.size()), body.size()) + body;
}

// A program of opaque data.
inline std::string programChunk(const char* name, int32 pluginId, const std::string& data) {
    std::string body = programName(name);
    putBig(body, uint32(data.size()));
    body += data;
    return header(kProgramChunk, pluginId, 1, body.size()) + body;
}

// A bank of whole parameter programs (each made by programParams).
inline std::string bankParams(int32 pluginId, const std::vector<std::string>& programs) {
    std::string body(128, '\0');
    for (const std::string& program : programs) body += program;
    return header(kBankParams, pluginId, int32(programs.size()), body.size()) + body;
}

// A bank of opaque data.
inline std::string bankChunk(int32 pluginId, int32 programCount, const std::string& data) {
    std::string body(128, '\0');
    putBig(body, uint32(data.size()));
    body += data;
    return header(kBankChunk, pluginId, programCount, body.size()) + body;
}

} // namespace legacyfiles

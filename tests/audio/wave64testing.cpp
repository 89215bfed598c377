/*
 * Builds Wave64 bytes by hand and writes real Wave64 files through an AudioFile. Chunks from
 * w64Chunk are strung together and handed to w64File, and le64At reads a size field back out of
 * such bytes. writeWave64 borrows the path, format and block-writing helpers of the Wave tests,
 * and gives up when the path is not served by a Wave64FileHandler, so the handlers have to be
 * registered first.
 */
#include "tests/audio/wave64testing.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"

using namespace AudioFileAttributes;

void useWave64Files() {
    useWaveFiles();
    Wave64FileHandler::registerWave64Files();
}

std::string guidText(const Wave64FileHandler::Guid& guid) {
    return std::string(reinterpret_cast<const char*>(guid.bytes), 16);
}

std::string w64Chunk(const Wave64FileHandler::Guid& guid, const std::string& payload, bool pad) {
    // The size counts the 16 GUID bytes and its own 8 as well: a 5-byte payload stores 29.
    std::string chunk = guidText(guid) + le(24 + payload.size(), 8) + payload;
    // The zeros are not counted in the size. A 29-byte chunk gets 3 of them, and the outer
    // remainder keeps a chunk of 32 from getting 8 more.
    if (pad) chunk.append((8 - chunk.size() % 8) % 8, '\0');
    return chunk;
}

std::string w64File(const std::string& chunks) {
    // 40 is two GUIDs and the size field: 16 + 8 + 16.
    return guidText(Wave64FileHandler::kRiff) + le(40 + chunks.size(), 8) +
           guidText(Wave64FileHandler::kWave) + chunks;
}

uint64_t le64At(const std::string& bytes, size_t at) {
    uint64_t value = 0;
    // Goes from the highest byte down; the cast to uint8_t keeps bytes above 0x7F from being
    // sign-extended. At least 8 bytes must follow at.
    for (int i = 7; i >= 0; i--) value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

bool writeWave64(const std::string& nativePath, const WaveSpec& spec, const std::string& samples,
                 const std::vector<std::pair<int64, int64>>& loops, const char* description) {
    auto file = waveFileAt(nativePath, true);
    if (!file->getHandler() || !file->getHandler()->isTypeOf("Wave64FileHandler")) return false;
    // The handler keeps "bext" only for a file typed as a Broadcast Wave file.
    if (spec.bext)
        file->getFile()->setFileType(*WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
    applySpec(*file, spec);
    if (description) file->setTextAttribute(kAudioBWFDescription, description, false);
    AudioStreamHandle* stream = file->createDataStream(3);
    if (!stream) return false;
    bool ok = true;
    // addLoop stands before && ok, so the remaining loops are still tried after a refusal.
    for (const auto& loop : loops) ok = file->addLoop(loop.first, loop.second) && ok;
    // A loop refused writes no samples; the stream is closed either way.
    return writeAndClose(stream, spec, ok ? samples : std::string()) && ok;
}

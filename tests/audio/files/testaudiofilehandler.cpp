/*
 * Gives tests a small audio format of their own, with a 32-byte header followed by the samples.
 * makeTestAudioFile builds such files in memory, and TestAudioFileHandler parses, writes and
 * finishes their headers for an AudioFile. registerTestAudioFormats must run before the file types
 * can be used; it ties four of them to handlers with different abilities. The handlers report to
 * one shared TestAudioHooks object, which tests also use to steer them, so its state carries over
 * until reset() is called.
 */
#include "tests/audio/files/testaudiofilehandler.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cmath>
#include <cstring>
#include <mutex>

using namespace AudioFileAttributes;

namespace {

FFileType& typeOf(const char16* extension, const char16* code) {
    // Registered types live as long as the process.
    auto* type = new FFileType(u"Test audio", code, extension);
    registerFileType(type);
    return *type;
}

// These four stay null until registerTestAudioFormats has run.
FFileType* frontType = nullptr;
FFileType* readOnlyType = nullptr;
FFileType* encodedType = nullptr;
FFileType* detectedType = nullptr;

AudioFileHandler* makeFront(AudioFile& file) {
    return new TestAudioFileHandler(&file, TestAudioFileHandler::kFront);
}

AudioFileHandler* makeLater(AudioFile& file) {
    return new TestAudioFileHandler(&file, TestAudioFileHandler::kLater);
}

bool detectByName(FPath& path) {
    return path.getName().startsWith(ConstString(u"detect"));
}

// The size is checked first so that fewer than four bytes are never compared. A match gives
// frontType whatever the file is called.
FFileType* detectContent(const void* data, int32 size) {
    return size >= 4 && std::memcmp(data, "TSTA", 4) == 0 ? frontType : nullptr;
}

// Copies the value as it lies in memory, so the argument's type sets the width of the field:
// int32(0) adds four bytes, an int64 adds eight.
template <class T> void append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

} // namespace

void TestAudioHooks::reset() {
    headersRead = 0;
    headersFinished = 0;
    rateChanges = 0;
    seekable = true;
    // Dropped so that a callback set by one test does not run during another's parsing.
    duringParse = nullptr;
}

TestAudioHooks& testAudioHooks() {
    static TestAudioHooks hooks;
    return hooks;
}

// Counts the call and runs the hook before reading anything, so failed attempts are counted too.
// The file's attributes are touched only after every check has passed; a refused header leaves
// them as they were.
bool TestAudioFileHandler::parseHeader(FStream& stream) {
    testAudioHooks().headersRead++;
    if (testAudioHooks().duringParse) testAudioHooks().duringParse();
    char8 magic[4] = {};
    int16 channels = 0, bits = 0;
    float rate = 0;
    int32 sampleFormat = 0, reserved = 0;
    int64 frames = 0;
    if (stream.readRaw(magic, 4) != 4 || std::memcmp(magic, "TSTA", 4) != 0) return false;
    if (!stream.readInt16(channels) || !stream.readInt16(bits) || !stream.readFloat(rate) ||
        !stream.readInt32(sampleFormat) || !stream.readInt64(frames) || !stream.readInt32(reserved) ||
        !stream.readInt32(reserved))
        return false;
    if (channels < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || !std::isfinite(rate) ||
        rate <= 0 || frames < 0)
        return false;
    file->resetAttributes(true);
    file->markModified();
    file->setChannelCount(channels);
    file->setSampleSize(bits);
    file->setSampleRate(rate);
    file->setSampleFormat(sampleFormat);
    file->setMaxLoops(2);
    // Bits are rounded up to whole bytes. In 16-bit stereo a frame is 4 bytes, so a header
    // declaring 100 frames with 200 bytes behind it ends up with 50. Declaring fewer frames than
    // are present is accepted as it stands.
    const int64 frameSize = int64(channels) * ((bits + 7) / 8);
    const int64 remaining = stream.remainingBytes();
    const int64 present = remaining < 0 ? 0 : remaining / frameSize;
    if (frames > present) {
        // Cut short: the frames really there, and a repair is due.
        frames = present;
        file->setStateFlag(AudioFile::kModified, true);
    }
    file->setFrameCount(frames);
    file->deriveTimeAttributes();
    return true;
}

bool TestAudioFileHandler::writeHeader(FStream& stream) {
    const int32 channels = file->getChannelCount();
    if (channels == kFailingChannelCount) return false;
    // The frame count is written as 0 for now; finishHeader puts in the real one. The helper
    // stores a sample format of 1, which is then overwritten at offset 12.
    std::string header =
        makeTestAudioFile(int16(channels), int16(file->getSampleSize()), file->getSampleRate(), 0, 0);
    // The sample format as the file has it.
    const int32 sampleFormat = file->getSampleFormat();
    std::memcpy(header.data() + 12, &sampleFormat, 4);
    return stream.seek(0, FStreamer::kSeekSet) == 0 &&
           stream.writeRaw(header.data(), int64(header.size())) == int64(header.size());
}

bool TestAudioFileHandler::finishHeader(FStream& stream) {
    testAudioHooks().headersFinished++;
    if (file->hasAttribute(kFailFinishKey)) return false;
    int64 frames = 0;
    file->getIntAttribute(kMediaFrameCount, frames);
    // The position is remembered and restored, so the caller can go on where it was. Just the
    // 8-byte frame count at offset 16 is rewritten.
    const int64 back = stream.tell();
    const bool ok = stream.seek(16, FStreamer::kSeekSet) == 16 && stream.writeInt64(frames);
    stream.seek(back, FStreamer::kSeekSet);
    return ok;
}

bool TestAudioFileHandler::isSeekable() {
    return testAudioHooks().seekable;
}

void TestAudioFileHandler::sampleRateChanged(double, double) {
    testAudioHooks().rateChanges++;
}

// Limits the data to 2^31 bytes: 4-byte frames allow 536870912 of them. A frame size of 0 gives 0
// and avoids the division.
int64 TestAudioFileHandler::getMaxFrameCount() {
    const int64 frameSize = file->getFrameSize();
    return frameSize > 0 ? (int64(1) << 31) / frameSize : 0;
}

void registerTestAudioFormats() {
    static std::once_flag once;
    // Runs once per process, so repeated calls do not register anything twice. The types are
    // created first because the handler entries refer to them.
    std::call_once(once, [] {
        frontType = &typeOf(u"tsta", u"TSTA");
        readOnlyType = &typeOf(u"tstr", u"TSTR");
        encodedType = &typeOf(u"tste", u"TSTE");
        detectedType = &typeOf(u"tstd", u"TSTD");
        // The later entry comes first here: the front bit still puts the other before it.
        AudioFileHandler::registerFileHandler(frontType, &makeLater, nullptr,
                                              AMetaHandler::kCanRead | AMetaHandler::kCanWrite);
        AudioFileHandler::registerFileHandler(frontType, &makeFront, nullptr,
                                              AMetaHandler::kRegisterFirst | AMetaHandler::kCanRead |
                                                  AMetaHandler::kCanWrite);
        AudioFileHandler::registerFileHandler(readOnlyType, &makeFront, nullptr, AMetaHandler::kCanRead);
        AudioFileHandler::registerFileHandler(encodedType, &makeFront, nullptr,
                                              AMetaHandler::kCanRead | AMetaHandler::kCanWrite |
                                                  AMetaHandler::kEncoded);
        AudioFileHandler::registerFileHandler(detectedType, &makeFront, &detectByName,
                                              AMetaHandler::kCanRead | AMetaHandler::kCanWrite);
        registerFileTypeDetector(&detectContent);
    });
}

FFileType& testAudioFileType() {
    registerTestAudioFormats();
    return *frontType;
}

// Declared and actual frame counts are separate, so a test can build a file that is cut short. The
// sample bytes count upwards and wrap after 255, which makes a misplaced read visible.
std::string makeTestAudioFile(int16 channels, int16 bits, float rate, int64 declaredFrames,
                              int64 dataFrames) {
    std::string out("TSTA");
    append(out, channels);
    append(out, bits);
    append(out, rate);
    append(out, int32(1));
    append(out, declaredFrames);
    append(out, int32(0));
    append(out, int32(0));
    const int64 frameSize = int64(channels) * ((bits + 7) / 8);
    for (int64 i = 0; i < dataFrames * frameSize; i++) out.push_back(char(i & 0xFF));
    return out;
}

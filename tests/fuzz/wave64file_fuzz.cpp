// Wave64 files (`Wave64FileHandler`) as they come from disk: the input is the file. It must open
// as unreadable or with no more frames than its bytes hold and no more loops than its marker
// chunk has room for, every frame must read through a data stream, and the header repair (with
// an iXML document to place) must leave a file whose riff size is its length and that opens
// again with the same format.
#include "sequencer/audio/audiofile.h"
#include "sequencer/audio/audiofileattributes.h"
#include "sequencer/audio/wave64filehandler.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

AudioFile* open(const std::string& native) {
    String text = FNFileSystem::fromNativePath(native.c_str());
    auto* path = new FNPath(text.text16(), FPath::kFile);
    auto* file = new AudioFile(path, false);
    path->release();
    return file;
}

std::string contents(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Aborts when the file claims frames or loops its bytes do not hold, or a data stream reads more.
void check(AudioFile& file, int64 length) {
    if (file.getStatus() != 0) return;
    const int64 frames = file.getFrameCount();
    const int64 frameSize = file.getFrameSize();
    if (frames < 0 || frameSize <= 0) std::abort();
    if (frames > (length - file.getHandler()->getDataOffset()) / frameSize) std::abort();
    if (int64(file.getLoopCount()) * Wave64FileHandler::kMarkerEntrySize > length) std::abort();
    AudioStreamHandle* stream = file.openDataStream(5);
    if (!stream) return;
    std::vector<char> buffer(size_t(frameSize) * 128);
    int64 total = 0;
    if (stream->seek(0) == 0) {
        for (int32 got; (got = stream->read(128, buffer.data())) > 0;) total += got;
    }
    if (total > frames) std::abort();
    stream->close();
    stream->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    Wave64FileHandler::registerWave64Files();
    fuzz::clearFolder();
    const std::string native = fuzz::folder().nativeOf("input.w64");
    {
        std::ofstream out(native, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    AudioFile* file = open(native);
    check(*file, int64(size));
    // Opening never writes.
    if (contents(native) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    const bool readable = file->getStatus() == 0;
    const int32 channels = readable ? file->getChannelCount() : 0;
    if (readable) {
        file->getAttributeSet().setAttribute(AudioFileAttributes::kChunkIXML, FTaggedValue(int64(1)),
                                             AudioFileAttributes::kFlagsChunkSwitch);
        file->addLoop(1, 2);
        file->saveChanges(true);
    }
    file->release();
    if (!readable) return 0;
    const std::string finished = contents(native);
    if (finished.size() >= 24) {
        uint64 riffSize = 0;
        for (int i = 7; i >= 0; i--) riffSize = (riffSize << 8) | uint8(finished[16 + size_t(i)]);
        if (riffSize != finished.size()) std::abort();
    }
    AudioFile* again = open(native);
    if (again->getStatus() != 0 || again->getChannelCount() != channels) std::abort();
    check(*again, int64(finished.size()));
    again->release();
    return 0;
}

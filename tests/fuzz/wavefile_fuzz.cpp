// Wave, RF64 and Broadcast Wave files (`WaveFileHandler`) as they come from disk: the input is
// the file. It must open as unreadable or with no more frames than its bytes hold, every frame
// must read through a data stream, and the header repair (with an iXML document to place) must
// leave a file that opens again with the same format.
#include "sequencer/audio/audiofile.h"
#include "sequencer/audio/audiofileattributes.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <fstream>
#include <vector>

namespace {

AudioFile* openFile(const std::string& native) {
    String text = FNFileSystem::fromNativePath(native.c_str());
    auto* path = new FNPath(text.text16(), FPath::kFile);
    auto* file = new AudioFile(path, false);
    path->release();
    return file;
}

// Reads every frame; aborts when the frames claimed do not fit in the file.
void readAll(AudioFile& file, int64 length) {
    if (file.getStatus() != 0) return;
    const int64 frames = file.getFrameCount();
    const int64 frameSize = file.getFrameSize();
    if (frames < 0 || frameSize <= 0) std::abort();
    if (frames * frameSize + file.getHandler()->getDataOffset() > length) std::abort();
    AudioStreamHandle* stream = file.openDataStream(5);
    if (!stream) return;
    std::vector<char> buffer(size_t(frameSize) * 256);
    int64 total = 0;
    if (stream->seek(0) == 0) {
        for (;;) {
            const int32 got = stream->read(256, buffer.data());
            if (got <= 0) break;
            total += got;
        }
    }
    if (total > frames) std::abort();
    stream->close();
    stream->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    fuzz::clearFolder();
    const std::string native = fuzz::folder().nativeOf("input.wav");
    {
        std::ofstream out(native, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    AudioFile* file = openFile(native);
    readAll(*file, int64(size));
    const bool readable = file->getStatus() == 0;
    const int32 channels = readable ? file->getChannelCount() : 0;
    if (readable) {
        file->getAttributeSet().setAttribute(AudioFileAttributes::kChunkIXML, FTaggedValue(int64(1)),
                                             AudioFileAttributes::kFlagsChunkSwitch);
        file->saveChanges(true);
    }
    file->release();
    if (readable) {
        std::ifstream in(native, std::ios::binary | std::ios::ate);
        const int64 length = int64(in.tellg());
        AudioFile* again = openFile(native);
        if (again->getStatus() != 0 || again->getChannelCount() != channels) std::abort();
        readAll(*again, length);
        again->release();
    }
    return 0;
}

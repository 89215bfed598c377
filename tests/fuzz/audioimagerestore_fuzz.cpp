// The archive form of overview data as a clip's stored state carries it: after a plan byte the
// input is the archive, read by `AudioImageFile::restore` into a temporary copy, followed by a
// marker the reader after it expects. Whatever the input, a restore that succeeds holds exactly
// the stored entries, a restore that got past the version fields has consumed the entries (the
// marker still reads), the readers at every zoom stay within the entries, and a stored copy gives
// back the bytes it was restored from.
#include "sequencer/audio/files/overview/audioimageaccessor.h"
#include "sequencer/audio/files/overview/audioimageaudio.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/fixedimageaudio.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using fuzz::fail;

namespace {

constexpr int32 kMarker = 0x5EED1234;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t plan = choices.byte();
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return 0;
    fuzz::clearFolder();
    temp.makeFolder("tmp");
    temp.makeFolder("Audio");
    setenv("TMPDIR", temp.nativeOf("tmp").c_str(), 1);

    FixedImageAudio audio;
    audio.path = temp.path("Audio/take.wav");
    audio.channels = 1 + plan % 4;
    audio.frames = int64(plan) * 300;

    // The plan byte is taken already.
    const std::string input(reinterpret_cast<const char*>(data), size);
    FMemoryStream stream;
    fuzz::fill(stream, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    stream.seek(0, FStreamer::kSeekEnd);
    stream.setByteOrder(plan & 0x40 ? 1 : 0);
    stream.writeInt32(kMarker);
    stream.rewind();
    // What the restore reads: the input and the marker after it, which a short record takes
    // for its own fields or entries.
    const std::string readable = fuzz::bytesOf(stream);

    int32 framesPerPeak = 0, byteCount = 0;
    {
        FMemoryStream probe;
        fuzz::fill(probe, reinterpret_cast<const uint8_t*>(readable.data()), readable.size());
        probe.setByteOrder(plan & 0x40 ? 1 : 0);
        AudioImageHeader::readArchivePrefix(probe, framesPerPeak, byteCount);
    }

    AudioImageFile* image = new AudioImageFile(&audio, nullptr, false);
    CmBinaryArchive archive(&stream, false);
    const bool restored = image->restore(archive);
    if (restored) {
        if (image->getEntryCount() * 8 != byteCount)
            fail("a restored overview holds other entries than stored");
        if (!image->getTemporaryPath()) fail("a restored overview has no temporary copy");
    } else if (image->getEntryCount() != 0) {
        fail("a refused record left entries");
    }
    // Past the prefix the entries are consumed, so that the marker after them reads (when the
    // record lies within the input; a longer one took the marker for entries).
    if ((restored || (byteCount > 0 && framesPerPeak <= 0)) && size_t(byteCount) + 12 <= input.size()) {
        int32 marker = 0;
        if (!stream.readInt32(marker) || (size_t(byteCount) + 12 == input.size() && marker != kMarker))
            fail("the fields after the entries do not read");
    }
    if (restored) {
        for (double zoom : {1.0, 8192.0, 1e9}) {
            IAudioImageAccessor* reader = image->createAccessor(0, audio.frames, audio.channels, zoom);
            if (!reader) continue;
            AudioImagePeak pair;
            for (uint32 index = 0; index < 64; ++index) reader->getPeak(index, pair);
            reader->getPeakRange(0, 4096, 1 + plan % 7, pair);
            reader->release();
        }
        IAudioImageAccessor* range = image->createRangeAccessor(plan, plan + 40u);
        if (range) {
            AudioImagePeak pair;
            range->getPeakRange(0, 100, 1, pair);
            range->release();
        }
        FMemoryStream out;
        out.setByteOrder(plan & 0x40 ? 1 : 0);
        CmBinaryArchive writing(&out, true);
        if (!image->store(writing)) fail("a restored overview could not be stored");
        if (byteCount > 0) {
            const std::string stored(static_cast<const char*>(out.getData()), size_t(out.getSize()));
            if (stored != readable.substr(0, size_t(byteCount) + 12) && framesPerPeak > 0)
                fail("storing a restored overview changed its bytes");
        }
    }
    image->release();
    return 0;
}

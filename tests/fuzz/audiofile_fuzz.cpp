// The stored forms of an audio file (`AudioFile`): the binary form of an object archive and the
// attribute tree of a project, both restored into a new object. Whatever the restore keeps must
// be a format every reader can use, unless a real header was read; the object is then stored in
// both forms and restored once more, and the copy must describe the same format.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/audiofileformat.h"

#include <cstdlib>
#include <cstring>

namespace {

// The stored values a reader would work with.
void checkUsable(AudioFile& file) {
    if (file.hasStateFlag(AudioFile::kHeaderRead)) return;
    const AudioFileFormat format = AudioFileFormat::of(file);
    if (format.frames < 0 || !AudioFormat::isStoredRate(format.rate) ||
        !AudioFormat::isStoredFrameSize(format.frameSize, format.channels, format.sampleSize))
        std::abort();
    if (file.getFrameSize() < 1 || file.getChannelCount() < 1) std::abort();
}

void checkSame(AudioFile& a, AudioFile& b) {
    if (!(AudioFileFormat::of(a) == AudioFileFormat::of(b))) std::abort();
}

void roundTrip(AudioFile& file) {
    if (file.hasStateFlag(AudioFile::kHeaderRead)) return;
    auto* tree = new FAttributes;
    file.storeAttributes(*tree);
    auto* restored = new AudioFile;
    if (!restored->restoreAttributes(*tree)) std::abort();
    checkUsable(*restored);
    if (!restored->hasStateFlag(AudioFile::kHeaderRead)) checkSame(file, *restored);
    restored->release();
    tree->release();

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!file.save(writer)) std::abort();
    }
    copy.rewind();
    CmBinaryArchive reader(&copy, false);
    auto* loaded = new AudioFile;
    if (!loaded->load(reader)) std::abort();
    checkUsable(*loaded);
    if (!loaded->hasStateFlag(AudioFile::kHeaderRead)) checkSame(file, *loaded);
    loaded->release();
}

} // namespace

// The first byte chooses the form: 0 the binary form (byte order from the second byte), 1 a
// project attribute tree in its binary form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t form = data[0] % 2;
    ++data;
    --size;
    FMemoryStream input;
    if (form == 0) {
        if (size < 1) return 0;
        input.setByteOrder(data[0] & 1);
        ++data;
        --size;
    }
    fuzz::fill(input, data, size);
    CmBinaryArchive reader(&input, false);
    auto* file = new AudioFile;
    if (form == 0) {
        file->load(reader);
    } else {
        auto* tree = new FAttributes;
        if (tree->load(reader)) file->restoreAttributes(*tree);
        tree->release();
    }
    checkUsable(*file);
    roundTrip(*file);
    file->release();
    return 0;
}

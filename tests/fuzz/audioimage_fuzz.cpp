// Waveform overview files (".peak"): after a plan byte the input is the overview file. It is
// opened for an audio file whose counts come from the file's own header (so that the size rule is
// reached) or, as the plan chooses, from the plan; it is matched with the audio file's current and
// previous path; and the same bytes are read as the archive form of overview data. Whatever the
// input, an overview that opens must hold exactly the entries of its audio file, and an archive
// record that is taken must lie within the data.
#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t plan = choices.byte();
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return 0;
    fuzz::clearFolder();
    temp.makeFolder("Project");
    temp.makeFolder("Project/Recordings");
    temp.makeFolder("Project/Peaks");
    temp.writeFile("Project/Recordings/take.wav", "RIFF");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    temp.writeFile("Project/Peaks/take.peak", bytes);

    const FNPath audio = temp.path("Project/Recordings/take.wav");
    const FNPath previous = temp.path("Project/Recordings/old.wav");
    const FNPath image = temp.path("Project/Peaks/take.peak");

    AudioImageHeader header;
    const bool decoded = header.decode(data, static_cast<int32>(size)) == AudioImageError::kNone;
    AudioImageSource source;
    source.path = &audio;
    source.channelCount = decoded && !(plan & 1) ? header.channelCount : 1 + plan % 8;
    source.frameCount = decoded && !(plan & 2) ? header.frameCount : int64(plan) * 97;
    // Counts beyond the header's 31 bits.
    if (plan & 4) source.frameCount += int64(1) << 31;

    AudioImageOpening opened = AudioImageValidation::open(image, source);
    if (opened.error == AudioImageError::kNone) {
        const int64 expected = AudioImageValidation::expectedEntryCount(
            source.frameCount, opened.framesPerPeak, source.channelCount);
        if (opened.entryCount != expected) fail("an opened overview holds other entries than its audio file");
        if (int64(opened.dataOffset) + 8 * opened.entryCount != int64(size))
            fail("an opened overview's entries do not end with the file");
        if (opened.framesPerPeak <= 0) fail("an opened overview has no frames per peak");
        // Read the entries the way a reader does, a bounded number of them.
        for (int64 i = 0; i < opened.entryCount && i < 4096; ++i)
            AudioImagePeak::decode(data + opened.dataOffset + 8 * i);
        AudioImageValidation::needsUpdate(opened.entryCount, opened.framesPerPeak, source);
    }
    AudioImageValidation::matchImageFile(image, source, (plan & 8) ? &previous : nullptr);

    FMemoryStream archive;
    fuzz::fill(archive, data, size);
    archive.setByteOrder(plan & 16 ? 1 : 0);
    int32 framesPerPeak = 0, byteCount = 0;
    AudioImageError read = AudioImageHeader::readArchivePrefix(archive, framesPerPeak, byteCount);
    if (read == AudioImageError::kNone || read == AudioImageError::kBadFramesPerPeak) {
        if (byteCount < 0 || byteCount % 8 != 0 || byteCount > archive.remainingBytes())
            fail("an archive record's byte count passed beyond its data");
        std::string entries(static_cast<size_t>(byteCount), '\0');
        if (archive.readRaw(entries.data(), byteCount) != byteCount)
            fail("an archive record's entries are short");
    }
    return 0;
}

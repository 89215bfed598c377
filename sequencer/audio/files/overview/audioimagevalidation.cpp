/*
 * Names the overview file of an audio file and decides whether a stored overview can be used for
 * it. `needsPathHash` is the shared rule: `makeImagePath` asks it whether the name carries a hash,
 * `matchImageFile` whether the stored path fields must agree, so changing it affects both. `open`
 * compares no paths and goes by write times, counts and file size; `expectedEntryCount` supplies
 * the entry count there and in `needsUpdate`. Folders are parsed again from their text before they
 * are compared.
 */
#include "sequencer/audio/files/overview/audioimagevalidation.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int32 kMaxImageName = 260;

// The text of a path part in wide form, as paths are made from.
String wideText(const ConstString& text) {
    String wide(text);
    wide.toWideString(kCodePageAnsi);
    return wide;
}

// A folder path split the one way `FNPath` parses its text, so that two folders given in
// different forms (with or without a final "\", made from a parent) compare by their text.
FNPath folderOf(const FPath& path) {
    return FNPath(wideText(path.getFolder()).text16(), FPath::kFolder);
}

FNPath asFolder(const FPath& path) {
    String full;
    path.getFullPath(full);
    return FNPath(wideText(full).text16(), FPath::kFolder);
}

// The parent of a folder made as above; false for a root or a bare name.
bool parentOf(const FNPath& folder, FNPath& parent) {
    FNPath up(folder);
    if (!up.goToParent()) return false;
    parent = asFolder(up);
    return true;
}

FNFileSystem& validationFileSystem() {
    return *FNFileSystem::instance();
}

FPath* mutablePath(const FNPath& path) {
    // The file-system calls take paths as non-const pointers but do not change them.
    return const_cast<FNPath*>(&path);
}

} // namespace

// With the overviews in "C:\Song\Images", "C:\Song\take.wav" needs a hash,
// "C:\Song\Images\take.wav" needs none, and "C:\Song\Audio\take.wav" needs none because both
// folders have the parent "C:\Song". The name test is case-sensitive, so a folder called "audio"
// gets a hash.
bool AudioImageValidation::needsPathHash(const FNPath& folder, const FNPath& audioPath) {
    FNPath imageFolder = asFolder(folder);
    FNPath audioFolder = folderOf(audioPath);
    if (audioFolder.isEqual(&imageFolder)) return false;
    if (audioFolder.getName().compare(ConstString(u"Audio"), ConstString::kCaseSensitive) != 0) return true;
    FNPath audioParent, imageParent;
    // A folder without a parent cannot have a sibling, so the answer falls back to the hash.
    if (!parentOf(audioFolder, audioParent) || !parentOf(imageFolder, imageParent)) return true;
    return !audioParent.isEqual(&imageParent);
}

FNPath* AudioImageValidation::makeImagePath(const FNPath& folder, const FNPath& audioPath) {
    String name;
    audioPath.getNameWithoutExtension(name, false);
    name = wideText(name);
    if (needsPathHash(folder, audioPath)) {
        String full;
        audioPath.getFullPath(full);
        int32 hash = AudioImageHeader::calculatePathHash(full);
        char digits[16];
        // INT32_MIN has no positive counterpart in 32 bits and negating it would overflow, so it
        // is printed with its sign. Other values lose theirs: -37 gives "37" and 5 gives "05".
        if (hash == INT32_MIN)
            std::snprintf(digits, sizeof(digits), "%d", hash);
        else
            std::snprintf(digits, sizeof(digits), "%02d", hash < 0 ? -hash : hash);
        name.append(digits);
    }
    auto* image = new FNPath(name.text16(), asFolder(folder), FPath::kFile);
    image->setFileType(audioImageFileType());
    image->appendFileTypeExtension(false);
    String withExtension = wideText(image->getName());
    if (withExtension.length() > kMaxImageName) {
        // The cut starts at index 1, which keeps the first character and the end of the name with
        // its hash and extension. A name of 270 characters loses the ten after its first.
        withExtension.remove(1, withExtension.length() - kMaxImageName);
        image->setName(withExtension.text16());
    }
    image->makeValid(0);
    return image;
}

AudioImageError AudioImageValidation::matchImageFile(const FNPath& imagePath, const AudioImageSource& source,
                                                     const FNPath* previousPath) {
    FStream* stream = validationFileSystem().openStream(
        mutablePath(imagePath), FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream)
        return validationFileSystem().fileExists(mutablePath(imagePath)) ? AudioImageError::kUnreadable
                                                                         : AudioImageError::kMissing;
    StreamCloser closer(stream);
    AudioImageHeader stored;
    AudioImageError error = stored.read(*stream);
    if (error == AudioImageError::kNone) error = stored.check();
    // `check` lets revisions below 200 pass; the comparison below then refuses them with
    // kRevisionMismatch, for either path.
    if (error != AudioImageError::kNone) return error;

    FNPath imageFolder = folderOf(imagePath);
    auto compareWith = [&](const FNPath* audioPath) {
        AudioImageHeader expected;
        expected.fill(source.channelCount, source.frameCount, audioPath);
        if (stored.revision != expected.revision) return AudioImageError::kRevisionMismatch;
        if (stored.channelCount != expected.channelCount) return AudioImageError::kChannelCountMismatch;
        if (stored.frameCount != expected.frameCount) return AudioImageError::kFrameCountMismatch;
        // Without a path, or where the name needs no hash, the counts and the revision alone
        // decide, so such an overview still matches after its whole folder has moved.
        if (audioPath && needsPathHash(imageFolder, *audioPath) && !stored.hasSamePath(expected))
            return AudioImageError::kPathMismatch;
        return AudioImageError::kNone;
    };
    error = compareWith(source.path);
    // The previous path only ever turns a failure into a match. Its own error is dropped, so the
    // caller sees the reason that concerns the current path.
    if (error != AudioImageError::kNone && previousPath &&
        compareWith(previousPath) == AudioImageError::kNone)
        return AudioImageError::kNone;
    return error;
}

AudioImageOpening AudioImageValidation::open(const FNPath& imagePath, const AudioImageSource& source) {
    AudioImageOpening result;
    FNFileSystem& files = validationFileSystem();
    if (!files.fileExists(mutablePath(imagePath))) return result;

    int64 audioWritten = 0, imageWritten = 0, created = 0;
    // Equal times pass; only an audio file strictly newer than its overview makes it outdated.
    // `created` is filled by both calls and never used.
    if (source.path && files.getFileTimes(mutablePath(*source.path), audioWritten, created) &&
        files.getFileTimes(mutablePath(imagePath), imageWritten, created) && audioWritten > imageWritten) {
        result.error = AudioImageError::kOutdated;
        return result;
    }

    FStream* stream =
        files.openStream(mutablePath(imagePath), FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) {
        result.error = AudioImageError::kUnreadable;
        return result;
    }
    StreamCloser closer(stream);
    AudioImageHeader header;
    result.error = header.read(*stream);
    if (result.error == AudioImageError::kNone) result.error = header.check();
    if (result.error != AudioImageError::kNone) return result;
    // The stored count is limited, so the audio file's count is limited too before they are
    // compared: 3,000,000,000 frames are stored as 2147483647. The size test further down uses the
    // full count.
    if (header.frameCount != AudioImageHeader::limitFrameCount(source.frameCount)) {
        result.error = AudioImageError::kFrameCountMismatch;
        return result;
    }
    if (header.channelCount != source.channelCount) {
        result.error = AudioImageError::kChannelCountMismatch;
        return result;
    }
    int64 size = stream->seek(0, FStreamer::kSeekEnd);
    if (size < 0) {
        result.error = AudioImageError::kUnreadable;
        return result;
    }
    // For 1000 frames, 256 frames per peak and 2 channels there are 4 blocks and 8 entries, so 64
    // bytes must follow the data offset and a file with a 96-byte header is 160 bytes long. A
    // longer file is refused just like a shorter one.
    int64 entries = expectedEntryCount(source.frameCount, header.framesPerPeak, header.channelCount);
    int64 dataBytes = size - static_cast<int64>(header.dataOffset);
    if (entries < 0 || dataBytes != entries * AudioImageHeader::kBytesPerEntry) {
        result.error = AudioImageError::kSizeMismatch;
        return result;
    }
    result.dataOffset = header.dataOffset;
    result.framesPerPeak = header.framesPerPeak;
    result.entryCount = dataBytes / AudioImageHeader::kBytesPerEntry;
    return result;
}

int64 AudioImageValidation::expectedEntryCount(int64 frames, int32 framesPerPeak, int32 channels) {
    if (frames < 0 || framesPerPeak <= 0 || channels <= 0) return -1;
    // The part block is added after the division, because adding framesPerPeak - 1 to the frames
    // first could overflow near INT64_MAX.
    int64 blocks = frames / framesPerPeak + (frames % framesPerPeak != 0 ? 1 : 0);
    int64 entries = 0;
    if (__builtin_mul_overflow(blocks, static_cast<int64>(channels), &entries)) return -1;
    // Keeps the byte size that `open` computes from the result within 64 bits.
    if (entries > INT64_MAX / AudioImageHeader::kBytesPerEntry) return -1;
    return entries;
}

bool AudioImageValidation::needsUpdate(int64 entryCount, int32 framesPerPeak,
                                       const AudioImageSource& source) {
    if (source.writing || framesPerPeak <= 0) return false;
    int64 expected = expectedEntryCount(source.frameCount, framesPerPeak, source.channelCount);
    // An expected count of -1 (bad arguments) or 0 (no frames) asks for no update.
    return expected > 0 && entryCount < expected;
}

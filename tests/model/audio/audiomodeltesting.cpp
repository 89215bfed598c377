#include "tests/model/audio/audiomodeltesting.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/imediaattributes.h"

#include <cstring>

CMOBJECT_REGISTER(FakeClipAudio, CmObject, 0)

FakeClipAudio::FakeClipAudio(int64 frames, float rate, const char16* file) : frames(frames), rate(rate) {
    if (file) path = new FNPath(file, FPath::kFile);
}

FakeClipAudio::FakeClipAudio(const FakeClipAudio& other)
    : PClipAudio(other), frames(other.frames), rate(other.rate), writing(other.writing),
      path(other.path ? new FNPath(*other.path) : nullptr), uid(other.uid) {}

FakeClipAudio::~FakeClipAudio() {
    if (liveOverview) liveOverview->release();
    if (path) path->release();
    if (attributes) attributes->release();
    if (fileSlices) fileSlices->release();
}

PClipLiveOverview* FakeClipAudio::startLiveOverview(const FNPath& folder) {
    if (!liveOverviews) return nullptr;
    if (liveOverview) liveOverview->release();
    liveOverview = new FakeLiveOverview(new FNPath(u"take.peak", folder, FPath::kFile));
    liveOverview->addRef();
    return liveOverview;
}

bool FakeClipAudio::getFileLoop(int64& start, int64& end) const {
    start = fileKeepsLoops ? loopStart : 0;
    end = fileKeepsLoops ? loopEnd : 0;
    return fileKeepsLoops;
}

bool FakeClipAudio::setFileLoop(int64 start, int64 end) {
    if (!fileKeepsLoops) return false;
    loopStart = start;
    loopEnd = end;
    return true;
}

PAudioSlices* FakeClipAudio::readFileSlices() const {
    // As in a real file, the list goes with the file's "AudioREXSliceList" entry.
    IMediaAttributes* file = getFileAttributes();
    if (!fileSlices || !file || !file->hasAttribute(PAudioSlices::kSliceListKey)) return nullptr;
    return new PAudioSlices(*fileSlices);
}

bool FakeClipAudio::writeFileSlices(const PAudioSlices& slices) {
    IMediaAttributes* file = getFileAttributes();
    if (!file) return false;
    if (fileSlices) fileSlices->release();
    fileSlices = new PAudioSlices(slices);
    file->setAttribute(PAudioSlices::kSliceListKey, FTaggedValue(int64(slices.slices.size())), 0);
    return true;
}

IMediaAttributes* FakeClipAudio::getFileAttributes() const {
    if (!path) return nullptr;
    auto* self = const_cast<FakeClipAudio*>(this);
    if (!self->attributes) self->attributes = new TolMedia::PAttributes;
    return self->attributes;
}

bool FakeClipAudio::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FakeClipAudio")) return false;
    const auto* audio = static_cast<const FakeClipAudio*>(other);
    return frames == audio->frames && rate == audio->rate;
}

bool FakeClipAudio::setFilePath(int32 index, const FNPath& newPath) {
    if (index != 0) return false;
    if (path) path->release();
    path = new FNPath(newPath);
    return true;
}

PClipAudio* FakeClipAudio::copyRange(int64 start, int64 length) const {
    if (start < 0 || start + length > frames) return nullptr;
    auto* copy = new FakeClipAudio(*this);
    copy->frames = length;
    return copy;
}

bool FakeClipAudio::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    stream->writeInt64(frames);
    stream->writeFloat(rate);
    String text;
    if (path) path->getFullPath(text);
    stream->writeStringRecord(text);
    return archive.checkStream() == 0;
}

bool FakeClipAudio::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String text;
    if (!stream->readInt64(frames) || !stream->readFloat(rate) || !stream->readStringRecord(text))
        return false;
    if (path) path->release();
    path = text.isEmpty() ? nullptr : new FNPath(text.text16(), FPath::kFile);
    return archive.checkStream() == 0;
}

bool FakeClipAudio::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Frames", frames);
    attributes.setFloat("Rate", rate);
    return true;
}

bool FakeClipAudio::restoreAttributes(FAttributes& attributes) {
    attributes.getInt("Frames", frames);
    double value = 0.0;
    if (attributes.getFloat("Rate", value)) rate = float(value);
    return true;
}

FakeClipAudioScope::FakeClipAudioScope() {
    PClipAudio::setMaker(nullptr, "FakeClipAudio");
}

FakeClipAudioScope::~FakeClipAudioScope() {
    PClipAudio::setMaker(nullptr, nullptr);
}

std::string archiveBytes(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return streamBytes(stream);
}

CmObject* readArchiveBytes(const std::string& bytes, const char8* className) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return reader.readObject(className);
}

std::string withClassVersion(std::string bytes, const char8* className, int16 version) {
    // A class record: the name with its terminator, then the version as 16 bits.
    const std::string name = std::string(className) + '\0';
    const size_t at = bytes.find(name);
    EXPECT_NE(at, std::string::npos) << className;
    if (at == std::string::npos) return bytes;
    const size_t field = at + name.size();
    FMemoryStream probe;
    probe.writeInt16(version);
    const std::string encoded = streamBytes(probe);
    bytes.replace(field, encoded.size(), encoded);
    return bytes;
}

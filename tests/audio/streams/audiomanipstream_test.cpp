/*
 * Checks that frames written to an AudioManipStream cover those of the stream below it for reads,
 * while the stream below stays unchanged. Tests wrap a Source, whose frame values follow from the
 * frame number, open a handle, write at some frame and compare reads with the written values or
 * with frame number plus 1. Source counts the opens, closes and releases that reach it, which
 * shows how the upper stream shares one open of it among several users. Its switches must be set
 * before the open, read or write they are meant to influence, and the position must be set before
 * a transfer at a chosen frame.
 */
#include "sequencer/audio/streams/audiomanipstream.h"

#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A memory stream of 16-bit mono frames whose value is the frame number plus 1. It hands out
// handles of their own so that a test sees every open, close and release, and can make reads
// stop at the last frame, refuse to open, or report another frame layout.
class Source : public AudioMemoryStream {
public:
    // Forwards reads, writes and positions to the memory stream's embedded handle but keeps close
    // and release to itself, where they are counted. An open creates one with new and release
    // deletes it, so the pointer must not be used after release.
    class CountingHandle : public AudioStreamHandle {
    public:
        CountingHandle(Source* source, AudioStreamHandle* inner) : AudioStreamHandle(source), inner(inner) {}
        int32 read(int32 frames, void* buffer) override {
            // The constructor accepts only a Source, so the downcast of stream holds here and in
            // close and release.
            auto& source = *static_cast<Source*>(stream);
            // The memory stream fills reads past its last frame with silence, so a short answer
            // has to be made by cutting the count. With 100 frames and the position at 98, a
            // request for 5 becomes min(100 - 98, 5) = 2. A position beyond the end gives a
            // negative difference, which the clamp raises to 0.
            if (source.shortReads)
                frames = int32(std::clamp<int64>(source.getFrameCount() - tell(), 0, frames));
            return inner->read(frames, buffer);
        }
        int32 write(int32 frames, const void* buffer) override { return inner->write(frames, buffer); }
        int64 seek(int64 frame) override { return inner->seek(frame); }
        int64 tell() override { return inner->tell(); }
        // Does not pass the call on: inner is shared by the source's other opens, and a test only
        // needs the count.
        bool close() override {
            ++static_cast<Source*>(stream)->closes;
            return true;
        }
        // The counter lives in the source, so it must be raised before the handle deletes itself,
        // and tests can still read it afterwards.
        void release() override {
            ++static_cast<Source*>(stream)->releases;
            delete this;
        }

    private:
        // Not owned: it is embedded in the source and lives as long as the source does, so release
        // must not delete it.
        AudioStreamHandle* inner;
    };

    // Fills the frames through the base class's own openDataStream, so the counters still stand at
    // 0 when a test begins. Frame 0 holds 1 and frame 99 holds 100; a count above 32767 would no
    // longer fit int16.
    explicit Source(int32 frames) {
        std::vector<int16> values(static_cast<size_t>(frames));
        for (int32 i = 0; i < frames; ++i) values[size_t(i)] = int16(i + 1);
        AudioMemoryStream::openDataStream(AudioStream::kOpenWrite)->write(frames, values.data());
        // The write left the shared position behind the last frame; going back to 0 lets the first
        // user start at the first frame.
        AudioMemoryStream::openDataStream(1)->seek(0);
    }

    // Counts and records the mode before it may refuse, so a refused open is counted too.
    // Successful opens get separate CountingHandles, yet these share one inner handle and
    // therefore one position.
    AudioStreamHandle* openDataStream(int32 mode) override {
        ++opens;
        lastMode = mode;
        if (refuses) return nullptr;
        return new CountingHandle(this, AudioMemoryStream::openDataStream(mode));
    }
    // Only the reported layout changes with the field; the stored frames stay interleaved, so
    // plain reads still give the same values.
    int32 getFrameFormat() override { return frameFormat; }
    FPath* getFile() const override { return file; }

    int32 opens = 0;
    int32 closes = 0;
    int32 releases = 0;
    // Stays -1 until the first open, a value the tests don't pass as a mode.
    int32 lastMode = -1;
    bool refuses = false;
    bool shortReads = false;
    int32 frameFormat = kFrameFormatInterleaved;
    // Borrowed: whoever sets it must keep the path alive for as long as the pointer is set.
    FPath* file = nullptr;
};

using SourceRef = SharedPtr<Source>;
using Manip = SharedPtr<AudioManipStream>;

// What a read at a frame should give: the written values inside [first, first + written), the
// source's frame number plus 1 elsewhere.
struct Window {
    // Frame of the stream at which written[0] belongs; the window ends in front of first +
    // written.size().
    int64 first;
    std::vector<int16> written;

    // With first = 20 and ten values from 1000, at(22) is written[2] = 1002, while at(30) lies
    // just outside and gives 31.
    int16 at(int64 frame) const {
        if (frame >= first && frame < first + int64(written.size())) return written[size_t(frame - first)];
        return int16(frame + 1);
    }
};

// Counts up from base: values(3, 3000) is 3000, 3001, 3002. With base set to a frame number plus 1
// it equals what Source holds from that frame on.
std::vector<int16> values(int32 count, int16 base) {
    std::vector<int16> result(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) result[size_t(i)] = int16(base + i);
    return result;
}

// Hands back the plain result of write, so a caller can expect an error code as well as a frame
// count.
int32 manipWriteAt(AudioStreamHandle* handle, int64 frame, const std::vector<int16>& frames) {
    handle->seek(frame);
    return handle->write(int32(frames.size()), frames.data());
}

// Fills the output with -7 first, a value that neither the source nor the written frames contain,
// so a frame the read skipped shows up in a comparison. Without result the full count is required;
// with it, the caller judges a short or negative answer.
std::vector<int16> manipReadAt(AudioStreamHandle* handle, int64 frame, int32 count, int32* result = nullptr) {
    std::vector<int16> out(size_t(count), int16(-7));
    handle->seek(frame);
    int32 got = handle->read(count, out.data());
    if (result)
        *result = got;
    else
        EXPECT_EQ(got, count);
    return out;
}

} // namespace

TEST(AudioManipStream, describesItselfAsTheStreamBelow) {
    SourceRef source = SourceRef::adopt(new Source(100));
    source->setSampleRate(48000.0f);
    FNPath path(u"/tmp/below.wav", FPath::kFile);
    source->file = &path;
    Manip manip = Manip::adopt(new AudioManipStream(source));
    // One reference belongs to the test and one to the stream wrapped around it.
    EXPECT_EQ(source->getRefCount(), 2);
    EXPECT_EQ(manip->getSampleRate(), 48000.0f);
    EXPECT_EQ(manip->getFrameCount(), 100);
    EXPECT_EQ(manip->getFrameSize(), 2);
    EXPECT_EQ(manip->getChannelCount(), 1);
    EXPECT_EQ(manip->getSampleSize(), 16);
    EXPECT_EQ(manip->getSampleFormat(), kSampleFormatSigned);
    EXPECT_EQ(manip->getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(manip->getFile(), &path);
    EXPECT_STREQ(manip->getClassName(), "AudioManipStream");
    EXPECT_TRUE(manip->isTypeOf("AudioStream"));
    // The request has no effect, and isWriting still answers false.
    manip->setWriting(true);
    EXPECT_FALSE(manip->isWriting());
    EXPECT_EQ(manip->createDataStream(AudioStream::kOpenWrite), nullptr);
    // path was declared after source and is destroyed before it, so the pointer is cleared while
    // the path still exists.
    source->file = nullptr;
}

TEST(AudioManipStream, readsAnswerWrittenFramesInsideTheWindowAndTheSourceElsewhere) {
    struct Case {
        const char* what;
        int64 from;
        int32 frames;
    };
    // The window covers frames 20 to 29, and the ranges touch, cross or miss its two edges. Reads
    // of 10 at 10 and at 30 stop and start right beside it, which would reveal an edge that is off
    // by one.
    const Case cases[] = {
        {"before the window", 0, 10},
        {"ending just before it", 10, 10},
        {"after it", 30, 10},
        {"inside it", 22, 5},
        {"exactly over it", 20, 10},
        {"from inside to beyond", 25, 10},
        {"from before to inside", 15, 10},
        {"across it", 15, 20},
        {"its first frame alone", 20, 1},
        {"its last frame alone", 29, 1},
        {"across the start", 18, 4},
    };
    SourceRef source = SourceRef::adopt(new Source(100));
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    const Window window{20, values(10, 1000)};
    ASSERT_EQ(manipWriteAt(handle, window.first, window.written), 10);
    // The write moved the position from 20 past its ten frames.
    EXPECT_EQ(handle->tell(), 30);
    EXPECT_EQ(manip->getOverlayStart(), 20);
    // The end is the last covered frame, not the one after it: 20 + 10 - 1 = 29.
    EXPECT_EQ(manip->getOverlayEnd(), 29);
    for (const Case& c : cases) {
        std::vector<int16> expected;
        // For the read of 20 frames from 15 this gives 16 to 20 from the source, 1000 to 1009 from
        // the window and 31 to 35 from the source again.
        for (int64 f = c.from; f < c.from + c.frames; ++f) expected.push_back(window.at(f));
        EXPECT_EQ(manipReadAt(handle, c.from, c.frames), expected) << c.what;
        EXPECT_EQ(handle->tell(), c.from + c.frames) << c.what;
    }
    // The source itself is unchanged.
    std::vector<int16> below(10);
    // The qualified call goes around the counting override, so no CountingHandle is created that
    // would need a release.
    AudioStreamHandle* direct = source->AudioMemoryStream::openDataStream(1);
    direct->seek(20);
    direct->read(10, below.data());
    EXPECT_EQ(below, values(10, 21));
}

TEST(AudioManipStream, overlappingAndAdjacentWritesGrowOneWindow) {
    SourceRef source = SourceRef::adopt(new Source(100));
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    Window model{20, values(10, 1000)};
    // The window begins as frames 20 to 29; the three writes that follow must extend or change it
    // without starting a second one.
    manipWriteAt(handle, 20, model.written);
    // In front, overlapping the first five frames.
    manipWriteAt(handle, 15, values(10, 2000));
    // Adjacent at the end.
    manipWriteAt(handle, 30, values(3, 3000));
    // Inside.
    manipWriteAt(handle, 24, values(2, 4000));
    EXPECT_EQ(manip->getOverlayStart(), 15);
    // The write of three frames at 30 touches the old end at 29, so the last frame becomes 30 + 3
    // - 1 = 32.
    EXPECT_EQ(manip->getOverlayEnd(), 32);
    // Built in frame order: 15 to 24 come from the write in front, 25 to 29 keep 1005 to 1009 of
    // the first write, and 30 to 32 come from the write at the end.
    std::vector<int16> expected = values(10, 2000);
    for (int16 v : {1005, 1006, 1007, 1008, 1009}) expected.push_back(int16(v));
    for (int16 v : values(3, 3000)) expected.push_back(v);
    // An index is the frame minus the window's start, so frames 24 and 25 are entries 9 and 10.
    // They replace 2009 and 1005, since the last write wins.
    expected[24 - 15] = 4000;
    expected[25 - 15] = 4001;
    EXPECT_EQ(manipReadAt(handle, 15, 18), expected);
    // The frames right beside the window, 13 and 14 here and 33 and 34 below, must still come from
    // the source.
    EXPECT_EQ(manipReadAt(handle, 13, 2), (std::vector<int16>{14, 15}));
    EXPECT_EQ(manipReadAt(handle, 33, 2), (std::vector<int16>{34, 35}));
}

// A write apart from the window leaves frames of it that nobody wrote: they read as the frames
// below, not as whatever the window's memory held.
TEST(AudioManipStream, holesLeftByAWriteApartFromTheWindowReadAsTheSource) {
    struct Case {
        const char* what;
        int64 first;
        int64 second;
    };
    // The hole is frames 25 to 39 in the first case and 45 to 59 in the second, where the window
    // has to grow towards the front.
    const Case cases[] = {{"after the window", 20, 40}, {"in front of it", 60, 40}};
    for (const Case& c : cases) {
        SourceRef source = SourceRef::adopt(new Source(100));
        Manip manip = Manip::adopt(new AudioManipStream(source));
        AudioStreamHandle* handle = manip->openDataStream(1);
        manipWriteAt(handle, c.first, values(5, 1000));
        manipWriteAt(handle, c.second, values(5, 2000));
        const int64 start = std::min(c.first, c.second);
        std::vector<int16> expected;
        // 25 frames reach from the start of the earlier range to the end of the later one: 20 to
        // 44, or 40 to 64.
        for (int64 f = start; f < start + 25; ++f) {
            if (f >= c.first && f < c.first + 5)
                expected.push_back(int16(1000 + f - c.first));
            else if (f >= c.second && f < c.second + 5)
                expected.push_back(int16(2000 + f - c.second));
            else
                expected.push_back(int16(f + 1));
        }
        EXPECT_EQ(manipReadAt(handle, start, 25), expected) << c.what;
    }
}

TEST(AudioManipStream, aShortReadBelowAroundTheWindowGivesMinusOne) {
    SourceRef source = SourceRef::adopt(new Source(100));
    // Without this the source would answer with silence past its end, and no read below would come
    // up short.
    source->shortReads = true;
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    manipWriteAt(handle, 95, values(3, 1000)); // frames 95 to 97
    int32 result = 0;
    // Frames 98 to 105 lie behind the window, and the source can supply only 98 and 99 of them.
    manipReadAt(handle, 96, 10, &result); // runs past the source's end after the window
    EXPECT_EQ(result, -1);
    manipReadAt(handle, 96, 2, &result); // inside: nothing is read below
    EXPECT_EQ(result, 2);
    // Frames 98 to 102 don't touch the window, so the count of 2 comes through unchanged instead
    // of turning into -1.
    manipReadAt(handle, 98, 5, &result); // after the window: the source's own answer
    EXPECT_EQ(result, 2);
}

TEST(AudioManipStream, theSourceStaysOpenFromTheFirstOpenToTheLastClose) {
    SourceRef source = SourceRef::adopt(new Source(10));
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* first = manip->openDataStream(5);
    AudioStreamHandle* second = manip->openDataStream(1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getStream(), manip.get());
    EXPECT_EQ(source->opens, 1);
    // The source sees the mode of the first open; the second open's mode doesn't reach it.
    EXPECT_EQ(source->lastMode, 5);
    EXPECT_TRUE(first->close());
    // One user is still left after the first close, so the source has to stay open.
    EXPECT_EQ(source->closes, 0);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(source->closes, 1);
    // The handle taken from the source is given back together with the last close.
    EXPECT_EQ(source->releases, 1);
    first->release();            // embedded: nothing happens
    EXPECT_TRUE(first->close()); // closing once more is harmless
    EXPECT_EQ(source->closes, 1);

    // Without the source open the handle has nothing to move.
    EXPECT_EQ(first->read(1, nullptr), kAudioResultFailed);
    EXPECT_EQ(first->write(1, nullptr), kAudioResultFailed);
    // seek and tell answer in 64 bits, so the 32-bit error code is widened before it is compared.
    EXPECT_EQ(first->seek(0), widenAudioResult(kAudioResultFailed));
    EXPECT_EQ(first->tell(), widenAudioResult(kAudioResultFailed));

    // Opening again opens the source again.
    EXPECT_NE(manip->openDataStream(1), nullptr);
    EXPECT_EQ(source->opens, 2);
}

// A refused open must not count as a user: once the source agrees, the next open has to reach it
// and give a handle.
TEST(AudioManipStream, anOpenThatTheSourceRefusesGivesNone) {
    SourceRef source = SourceRef::adopt(new Source(10));
    source->refuses = true;
    Manip manip = Manip::adopt(new AudioManipStream(source));
    EXPECT_EQ(manip->openDataStream(1), nullptr);
    source->refuses = false;
    EXPECT_NE(manip->openDataStream(1), nullptr);
}

TEST(AudioManipStream, destroyingAnOpenStreamClosesTheSource) {
    SourceRef source = SourceRef::adopt(new Source(10));
    {
        // The inner scope drops the only reference to the stream while two opens are still
        // outstanding.
        Manip manip = Manip::adopt(new AudioManipStream(source));
        manip->openDataStream(1);
        manip->openDataStream(1);
    }
    // One close, not two, because both opens shared the one open of the source.
    EXPECT_EQ(source->closes, 1);
    EXPECT_EQ(source->releases, 1);
    // Only the test's own reference remains, so the destroyed stream has given its reference back.
    EXPECT_EQ(source->getRefCount(), 1);
}

TEST(AudioManipStream, onlyInterleavedFramesCanBeOverlaid) {
    SourceRef source = SourceRef::adopt(new Source(10));
    source->frameFormat = kFrameFormatBlocks;
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    EXPECT_EQ(manipWriteAt(handle, 0, values(2, 1000)), kAudioResultNotSupported);
    // A start of -1 means there is no window: the refused write created none, and the read below
    // gets the source's frames.
    EXPECT_EQ(manip->getOverlayStart(), -1);
    EXPECT_EQ(manipReadAt(handle, 0, 2), (std::vector<int16>{1, 2}));
}

TEST(AudioManipStream, aCloneCarriesTheWindowAndIsNotOpen) {
    SourceRef source = SourceRef::adopt(new Source(50));
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    manipWriteAt(handle, 5, values(4, 1000));
    // clone returns a more general type, hence the cast; adopt takes over the new object's
    // reference so that it is freed with the pointer.
    Manip copy = Manip::adopt(static_cast<AudioManipStream*>(manip->clone()));
    // The test, the stream and its copy hold one reference each, so the source is shared and not
    // cloned.
    EXPECT_EQ(source->getRefCount(), 3);
    EXPECT_EQ(copy->getOverlayStart(), 5);
    EXPECT_EQ(copy->getOverlayEnd(), 8);
    AudioStreamHandle* copied = copy->openDataStream(1);
    EXPECT_NE(copied, handle);
    // The copy began without an open of the source, so its first open must reach the source again.
    EXPECT_EQ(source->opens, 2);
    // Frames 4 to 9 give the source's 5, the four written values and the source's 10, which proves
    // that the contents came along and not just the bounds.
    EXPECT_EQ(manipReadAt(copied, 4, 6), (std::vector<int16>{5, 1000, 1001, 1002, 1003, 10}));
}

TEST(AudioManipStream, writesTheWindowCannotHoldFailAndLeaveItAsItWas) {
    struct Case {
        const char* what;
        int64 position;
        int32 frames;
        int32 result;
    };
    // A window is one unbroken block, so a far write would have to cover everything from frame 20
    // on. Near INT64_MAX, position plus count would overflow 64 bits. A write of zero frames
    // succeeds, but must not stretch the window to frame 40.
    const Case cases[] = {
        {"a negative count", 30, -1, kAudioResultFailed},
        {"so far away that the window would pass 2^31 bytes", int64(1) << 31, 1, kAudioResultFailed},
        {"at the far end of the time line", INT64_MAX - 1, 4, kAudioResultFailed},
        {"nothing", 40, 0, 0},
    };
    for (const Case& c : cases) {
        SourceRef source = SourceRef::adopt(new Source(100));
        Manip manip = Manip::adopt(new AudioManipStream(source));
        AudioStreamHandle* handle = manip->openDataStream(1);
        manipWriteAt(handle, 20, values(5, 1000));
        handle->seek(c.position);
        // Holds at least one frame, so the pointer is valid even for counts of -1 and 0 and a
        // missing buffer can't be what decides the result.
        const std::vector<int16> frames = values(c.frames > 0 ? c.frames : 1, 2000);
        EXPECT_EQ(handle->write(c.frames, frames.data()), c.result) << c.what;
        EXPECT_EQ(manip->getOverlayStart(), 20) << c.what;
        EXPECT_EQ(manip->getOverlayEnd(), 24) << c.what;
        EXPECT_EQ(manipReadAt(handle, 18, 8), (std::vector<int16>{19, 20, 1000, 1001, 1002, 1003, 1004, 26}))
            << c.what;
    }
}

TEST(AudioManipStream, aReadOverTheWindowNeedsABuffer) {
    SourceRef source = SourceRef::adopt(new Source(100));
    Manip manip = Manip::adopt(new AudioManipStream(source));
    AudioStreamHandle* handle = manip->openDataStream(1);
    manipWriteAt(handle, 20, values(5, 1000));
    // Frames 18 to 21 take in the window's first two, so there are written values to deliver and
    // nowhere to put them.
    handle->seek(18);
    EXPECT_EQ(handle->read(4, nullptr), kAudioResultFailed);
}

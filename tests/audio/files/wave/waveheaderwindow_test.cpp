#include "sequencer/audio/files/wave/waveheaderwindow.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

FFileStream* openWindowFile(FNPath& path) {
    FStream* stream = nativeFileSystem().openStream(&path, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    return stream ? static_cast<FFileStream*>(stream) : nullptr;
}

std::string windowFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One step of a script: a seek (from the start, or from the end when fromEnd), then a write of
// the text or, with an empty text, a read of count bytes.
struct WindowStep {
    int64 at;
    bool fromEnd;
    std::string text;
    int64 count;
};

// A window over a file behaves as the file itself: every read answers what the file would, and
// once committed the file holds what the same steps on the file give. Until the commit the
// window's part of the file is untouched: its changes reach the file in one write.
TEST(WaveHeaderWindowTest, aWindowOverAFileReadsAndWritesAsTheFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    std::string original;
    for (int i = 0; i < 40; ++i) original.push_back(static_cast<char>('A' + i % 26));
    constexpr int64 kWindow = 16;
    struct Case {
        const char* what;
        int64 window;
        std::vector<WindowStep> steps;
    } cases[] = {
        {"writes and reads within the window", kWindow, {{4, false, "wxyz", 0}, {2, false, "", 8}}},
        {"a write across the window's end, read back across it",
         kWindow,
         {{12, false, "0123456789", 0}, {10, false, "", 12}}},
        {"a write after the window", kWindow, {{30, false, "abc", 0}, {28, false, "", 8}}},
        {"a write that extends the file, from its end", kWindow, {{0, true, "tail", 0}, {-6, true, "", 6}}},
        {"the same bytes written again change nothing", kWindow, {{0, false, "ABCD", 0}, {0, false, "", 4}}},
        {"a window longer than the file", 100, {{38, false, "0123", 0}, {0, false, "", 42}}},
    };
    int32 index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plainName = "plain" + std::to_string(index);
        const std::string windowName = "window" + std::to_string(index++);
        temp.writeFile(plainName, original);
        temp.writeFile(windowName, original);
        FNPath plainPath = temp.path(plainName);
        FNPath windowPath = temp.path(windowName);
        FFileStream* plain = openWindowFile(plainPath);
        FFileStream* file = openWindowFile(windowPath);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(file, nullptr);
        {
            WaveHeaderWindow window(*file, c.window);
            ASSERT_TRUE(window.isValid());
            for (const WindowStep& step : c.steps) {
                const int32 mode = step.fromEnd ? FStreamer::kSeekEnd : FStreamer::kSeekSet;
                ASSERT_EQ(window.seek(step.at, mode), plain->seek(step.at, mode));
                if (!step.text.empty()) {
                    const int64 size = static_cast<int64>(step.text.size());
                    ASSERT_EQ(window.writeRaw(step.text.data(), size),
                              plain->writeRaw(step.text.data(), size));
                } else {
                    std::string expected(static_cast<size_t>(step.count), '\0');
                    std::string read(static_cast<size_t>(step.count), '\0');
                    const int64 plainRead = plain->readRaw(expected.data(), step.count);
                    ASSERT_EQ(window.readRaw(read.data(), step.count), plainRead);
                    EXPECT_EQ(read, expected);
                }
                EXPECT_EQ(window.tell(), plain->tell());
            }
            const std::string before = windowFileBytes(temp.nativeOf(windowName));
            EXPECT_EQ(before.substr(0, size_t(kWindow)), original.substr(0, size_t(kWindow)))
                << "the window is written only by its commit";
            EXPECT_TRUE(window.commit());
        }
        nativeFileSystem().closeStream(plain);
        nativeFileSystem().closeStream(file);
        EXPECT_EQ(windowFileBytes(temp.nativeOf(windowName)), windowFileBytes(temp.nativeOf(plainName)));
    }
}

} // namespace

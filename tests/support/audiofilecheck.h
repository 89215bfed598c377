// Checks an audio file with programs no one here wrote: `soxi`, `soxi -s`, `sndfile-info`,
// `ffprobe` and `mediainfo` must each report the channels, rate and frames a test expects, the
// tests' own chunk walk (audiochunkwalk.h) must hold, and an iXML chunk must pass
// `xmllint --noout`. A tool that is missing fails the check with "run scripts/setup"; the check
// never skips.
//
// Remarks a tool prints fail the check, except these, which the tools print about legal files:
// - sndfile-info's "*** Fake : 0 (unknown marker)" and "*** Fake : 2 (unknown marker)" (the
//   filler chunk of this program's WAV files);
// - sndfile-info's request for a "fact" chunk on a float (tag 3) or extensible (0xFFFE) file;
// - sndfile-info's "Unknown chunk marker" lines on Wave64 files (it knows few chunk GUIDs) and
//   its "*** iXML : <size> (unknown marker)" on RF64 files;
// - sndfile-info's "'data' chunk should be an even number of bytes" when the walk found the
//   pad byte after that odd "data" chunk, as RIFF asks;
// - sndfile-info's "Error : psf_fread returned short count." about a file without samples.
// Known miscounts of mediainfo are accepted where the walk shows their cause (see the .cpp), and
// so are the tools' answers about a file without samples that the walk found whole: soxi and
// ffprobe give no count, and ffprobe refuses every Wave64 file whose "data" chunk is empty.
//
// The tools are started directly through outsidetool.h, never through a shell. Any thread.
#pragma once

#include "tests/support/audiochunkwalk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

enum class AudioTool { kSoxi, kSoxiSamples, kSndfileInfo, kFfprobe, kMediainfo };

// What one tool said about a file; -1 for a value it did not report.
struct AudioToolReport {
    AudioTool tool = AudioTool::kSoxi;
    std::string name; // the command as run, e.g. "soxi -s"
    bool ran = false; // false when the tool is missing or could not start
    int exitCode = -1;
    int channels = -1;
    int sampleRate = -1;
    int64_t frames = -1;
    std::vector<std::string> remarks; // warning and error lines, trimmed
    std::string output;               // everything it printed
};

struct ExpectedAudio {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    AudioChunkRules rules; // e.g. dataLast for Wave64 files this program writes
};

// Every tool of AudioTool in order.
std::vector<AudioTool> allAudioTools();

// Runs one tool on the file at the native path and parses its report.
AudioToolReport runAudioTool(AudioTool tool, const std::string& path);

// Success when the walk holds and every tool reports what is expected without a remark it may
// not make; otherwise one failure listing everything that disagrees, tool by tool.
::testing::AssertionResult checkAudioFile(const std::string& path, const ExpectedAudio& expected);

// The same with the walk handed back, for tests that go on to assert the layout.
::testing::AssertionResult checkAudioFile(const std::string& path, const ExpectedAudio& expected,
                                          AudioChunkWalk& walk);

// The "bext" fields of a Broadcast Wave file as `sndfile-info --broadcast` prints them, texts
// trimmed; the time reference in samples. ran is false when the tool is missing, could not start
// or failed (output then says why).
struct BroadcastToolFields {
    bool ran = false;
    std::string description;
    std::string originator;
    std::string originationReference;
    std::string originationDate; // as printed, "yyyy-mm-dd"
    std::string originationTime; // as printed, "hh:mm:ss"
    uint64_t timeReference = 0;
    std::string codingHistory;
    std::string output; // everything it printed
};

BroadcastToolFields sndfileInfoBroadcast(const std::string& path);

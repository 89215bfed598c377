#include "tests/support/audiofilecheck.h"

#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <sstream>

namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(trim(line));
    return lines;
}

// The value of a "Key : value" line (any spacing around the colon), or false.
bool valueAfter(const std::string& line, const char* key, std::string& value) {
    const std::string k(key);
    if (line.compare(0, k.size(), k) != 0) return false;
    size_t at = k.size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != ':') return false;
    value = trim(line.substr(at + 1));
    return true;
}

// The leading decimal number of text, or -1.
int64_t leadingNumber(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty() || t[0] < '0' || t[0] > '9') return -1;
    char* end = nullptr;
    const long long value = std::strtoll(t.c_str(), &end, 10);
    return value < 0 ? -1 : int64_t(value);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A relative path starting with '-' would be taken as an option.
std::string argumentPath(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

const char* programOf(AudioTool tool) {
    switch (tool) {
    case AudioTool::kSoxi:
    case AudioTool::kSoxiSamples:
        return "soxi";
    case AudioTool::kSndfileInfo:
        return "sndfile-info";
    case AudioTool::kFfprobe:
        return "ffprobe";
    case AudioTool::kMediainfo:
        return "mediainfo";
    }
    return "";
}

void parseSoxi(AudioToolReport& report) {
    for (const std::string& line : linesOf(report.output)) {
        std::string value;
        if (line.empty()) continue;
        if (contains(line, "WARN") || contains(line, "FAIL") || line.compare(0, 4, "soxi") == 0) {
            report.remarks.push_back(line);
        } else if (valueAfter(line, "Channels", value)) {
            report.channels = int(leadingNumber(value));
        } else if (valueAfter(line, "Sample Rate", value)) {
            report.sampleRate = int(leadingNumber(value));
        } else if (valueAfter(line, "Duration", value)) {
            // "00:00:00.01 = 480 samples ~ 0.75 CDDA sectors"
            const size_t equals = value.find('=');
            if (equals != std::string::npos && contains(value, "samples"))
                report.frames = leadingNumber(value.substr(equals + 1));
        }
    }
}

void parseSoxiSamples(AudioToolReport& report) {
    for (const std::string& line : linesOf(report.output)) {
        if (line.empty()) continue;
        const int64_t n = leadingNumber(line);
        if (n >= 0 && report.frames < 0 && line.find_first_not_of("0123456789") == std::string::npos)
            report.frames = n;
        else
            report.remarks.push_back(line);
    }
}

// sndfile-info prints the header it walked, then a line of dashes and libsndfile's summary.
void parseSndfileInfo(AudioToolReport& report) {
    bool summary = false;
    for (const std::string& line : linesOf(report.output)) {
        std::string value;
        if (line.empty()) continue;
        if (line.find_first_not_of('-') == std::string::npos) {
            summary = true;
            continue;
        }
        if (line[0] == '*' || contains(line, "should") || contains(line, "rror") ||
            contains(line, "arning") || contains(line, "denied") || contains(line, "xiting") ||
            contains(line, "not able") || contains(line, "Not able")) {
            report.remarks.push_back(line);
            continue;
        }
        if (!summary) continue;
        if (valueAfter(line, "Channels", value))
            report.channels = int(leadingNumber(value));
        else if (valueAfter(line, "Sample Rate", value))
            report.sampleRate = int(leadingNumber(value));
        else if (valueAfter(line, "Frames", value))
            report.frames = leadingNumber(value);
    }
}

void parseFfprobe(AudioToolReport& report) {
    double duration = -1;
    for (const std::string& line : linesOf(report.output)) {
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.find(' ') < equals) {
            report.remarks.push_back(line);
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "channels")
            report.channels = int(leadingNumber(value));
        else if (key == "sample_rate")
            report.sampleRate = int(leadingNumber(value));
        else if (key == "duration_ts")
            report.frames = leadingNumber(value);
        else if (key == "duration" && leadingNumber(value) >= 0)
            duration = std::strtod(value.c_str(), nullptr);
    }
    // Some versions leave duration_ts out ("N/A") and give the duration in seconds only.
    if (report.frames < 0 && duration >= 0 && report.sampleRate > 0)
        report.frames = int64_t(std::llround(duration * report.sampleRate));
}

// mediainfo answers the template "channels|rate|samples" with one line per audio stream.
void parseMediainfo(AudioToolReport& report) {
    bool first = true;
    for (const std::string& line : linesOf(report.output)) {
        if (line.empty()) continue;
        if (!first || line.find('|') == std::string::npos) {
            report.remarks.push_back(line);
            continue;
        }
        first = false;
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, '|')) fields.push_back(field);
        fields.resize(3);
        report.channels = int(leadingNumber(fields[0]));
        report.sampleRate = int(leadingNumber(fields[1]));
        report.frames = leadingNumber(fields[2]);
    }
}

// Remarks sndfile-info makes about files that are legal (see the header).
bool isToleratedSndfileRemark(const std::string& remark, const AudioChunkWalk& walk) {
    if (remark == "*** Fake : 2 (unknown marker)" || remark == "*** Fake : 0 (unknown marker)") return true;
    // A fact chunk is needed by compressed formats only; libsndfile asks every tag but PCM for it.
    if ((walk.formatTag == 3 || walk.formatTag == 0xFFFE) && contains(remark, "should have a 'fact' chunk"))
        return true;
    // Its RF64 parser knows fewer chunks than its RIFF one: an iXML chunk is "unknown" there.
    if (walk.container == AudioContainer::kRF64 && remark.compare(0, 11, "*** iXML : ") == 0 &&
        contains(remark, "(unknown marker)"))
        return true;
    if (walk.container == AudioContainer::kWave64 &&
        remark.compare(0, 26, "*** Unknown chunk marker (") == 0 &&
        contains(remark, "Skipping and continuing"))
        return true;
    // Its signal-maximum scan of a file without samples reads nothing (the summary still counts
    // 0 frames, which the check compares).
    if (remark == "Error : psf_fread returned short count.") return walk.dataBytes == 0;
    if (contains(remark, "'data' chunk should be an even number of bytes")) {
        // Tolerated only when the walk proved the pad byte is there (it fails otherwise).
        const AudioChunk* data = walk.find("data");
        return walk.container == AudioContainer::kWave && data && (data->size & 1) != 0;
    }
    return false;
}

// The frame counts mediainfo 23.04 gives, besides the right one, and why:
// - Wave64: it counts the 24-byte "data" header as samples, and pads the chunk by its size
//   mod 8 where the format pads it to a multiple of 8 (24-bit mono with 1056001 frames: 1056010);
// - RIFF with an odd "data" chunk: it counts the pad byte.
bool isKnownMediainfoCount(int64_t frames, const AudioChunkWalk& walk) {
    if (walk.blockAlign <= 0) return false;
    const uint64_t align = uint64_t(walk.blockAlign);
    if (walk.container == AudioContainer::kWave64 &&
        uint64_t(frames) == (walk.dataBytes + 24 + walk.dataBytes % 8) / align)
        return true;
    if (walk.container != AudioContainer::kWave64 && (walk.dataBytes & 1) != 0 &&
        uint64_t(frames) == (walk.dataBytes + 1) / align)
        return true;
    return false;
}

// mediainfo gives no sample count for a Wave64 file with a "bext" or iXML chunk, nor for
// data below about 100 bytes.
bool mediainfoMayOmitCount(const AudioChunkWalk& walk) {
    if (walk.container == AudioContainer::kWave64 && (walk.find("bext") || walk.find("iXML"))) return true;
    return walk.dataBytes < 100;
}

// A file without samples, as the walk found it: soxi prints no "Duration" line for it and ffprobe
// gives its duration as "N/A", as they do for the empty files sox and ffmpeg write themselves.
bool mayOmitEmptyCount(AudioTool tool, const AudioChunkWalk& walk) {
    return (tool == AudioTool::kSoxi || tool == AudioTool::kFfprobe) && walk.dataBytes == 0;
}

// ffmpeg takes a Wave64 chunk of no payload for a broken one and so refuses every Wave64 file
// without samples (sox's and its own too), with this one line and nothing read.
bool ffprobeRefusesEmptyWave64(const AudioToolReport& report, const AudioChunkWalk& walk) {
    static const std::string kRefusal = ": Invalid data found when processing input";
    const std::string& remark = report.remarks.size() == 1 ? report.remarks[0] : std::string();
    return report.tool == AudioTool::kFfprobe && walk.container == AudioContainer::kWave64 &&
           walk.dataBytes == 0 && report.exitCode == 1 && remark.size() > kRefusal.size() &&
           remark.compare(remark.size() - kRefusal.size(), kRefusal.size(), kRefusal) == 0;
}

} // namespace

std::vector<AudioTool> allAudioTools() {
    return {AudioTool::kSoxi, AudioTool::kSoxiSamples, AudioTool::kSndfileInfo, AudioTool::kFfprobe,
            AudioTool::kMediainfo};
}

AudioToolReport runAudioTool(AudioTool tool, const std::string& path) {
    AudioToolReport report;
    report.tool = tool;
    const std::string file = argumentPath(path);
    std::vector<std::string> argv;
    switch (tool) {
    case AudioTool::kSoxi:
        argv = {"soxi", file};
        break;
    case AudioTool::kSoxiSamples:
        argv = {"soxi", "-s", file};
        break;
    case AudioTool::kSndfileInfo:
        argv = {"sndfile-info", file};
        break;
    case AudioTool::kFfprobe:
        argv = {"ffprobe",
                "-v",
                "error",
                "-select_streams",
                "a:0",
                "-show_entries",
                "stream=channels,sample_rate,duration_ts,duration",
                "-of",
                "default=noprint_wrappers=1",
                file};
        break;
    case AudioTool::kMediainfo:
        argv = {"mediainfo", "--Output=Audio;%Channels%|%SamplingRate%|%SamplingCount%\\n", file};
        break;
    }
    report.name = tool == AudioTool::kSoxiSamples ? "soxi -s" : programOf(tool);
    if (!isToolInstalled(programOf(tool))) return report;
    const ToolRun run = runTool(argv);
    report.ran = run.started;
    report.exitCode = run.exitCode;
    report.output = run.output;
    switch (tool) {
    case AudioTool::kSoxi:
        parseSoxi(report);
        break;
    case AudioTool::kSoxiSamples:
        parseSoxiSamples(report);
        break;
    case AudioTool::kSndfileInfo:
        parseSndfileInfo(report);
        break;
    case AudioTool::kFfprobe:
        parseFfprobe(report);
        break;
    case AudioTool::kMediainfo:
        parseMediainfo(report);
        break;
    }
    return report;
}

::testing::AssertionResult checkAudioFile(const std::string& path, const ExpectedAudio& expected) {
    AudioChunkWalk walk;
    return checkAudioFile(path, expected, walk);
}

::testing::AssertionResult checkAudioFile(const std::string& path, const ExpectedAudio& expected,
                                          AudioChunkWalk& walk) {
    std::ostringstream problems;
    const ::testing::AssertionResult walked = walkAudioChunks(path, walk, expected.rules);
    if (!walked) {
        problems << "\n  chunk walk: " << walked.message();
    } else {
        if (walk.channels != expected.channels || walk.sampleRate != expected.sampleRate ||
            walk.frames() != expected.frames)
            problems << "\n  chunk walk: " << walk.channels << " channels, " << walk.sampleRate << " Hz, "
                     << walk.frames() << " frames";
        if (const AudioChunk* ixml = walk.find("iXML")) {
            std::string document = readChunkPayload(path, *ixml);
            // Writers may zero-fill the chunk behind the document.
            while (!document.empty() && document.back() == '\0') document.pop_back();
            if (!isToolInstalled("xmllint")) {
                problems << "\n  xmllint is not installed: run scripts/setup";
            } else {
                const ::testing::AssertionResult xml = passesXmllint(document);
                if (!xml)
                    problems << "\n  xmllint --noout on the iXML at " << ixml->offset << ": "
                             << xml.message();
            }
        }
    }
    // The tools run side by side: sox counts the frames of an RF64 file past 4 GiB by decoding
    // them all, which takes about a minute for each of soxi and soxi -s.
    std::vector<std::future<AudioToolReport>> runs;
    for (AudioTool tool : allAudioTools())
        runs.push_back(std::async(std::launch::async, [tool, &path] { return runAudioTool(tool, path); }));
    for (std::future<AudioToolReport>& run : runs) {
        const AudioToolReport report = run.get();
        const AudioTool tool = report.tool;
        if (!report.ran) {
            if (!isToolInstalled(programOf(tool)))
                problems << "\n  " << report.name << ": " << programOf(tool)
                         << " is not installed: run scripts/setup";
            else
                problems << "\n  " << report.name << ": could not be started";
            continue;
        }
        // The walk holds the file's framing; of an empty Wave64 file ffprobe tells nothing.
        if (walked && walk.frames() == expected.frames && ffprobeRefusesEmptyWave64(report, walk)) continue;
        std::ostringstream says;
        if (report.exitCode != 0) says << " exit code " << report.exitCode << ";";
        for (const std::string& remark : report.remarks) {
            if (tool == AudioTool::kSndfileInfo && walked && isToleratedSndfileRemark(remark, walk)) continue;
            says << " remark \"" << remark << "\";";
        }
        if (tool != AudioTool::kSoxiSamples) {
            if (report.channels != expected.channels) says << " channels " << report.channels << ";";
            if (report.sampleRate != expected.sampleRate) says << " rate " << report.sampleRate << ";";
        }
        bool framesAgree = report.frames == expected.frames;
        if (!framesAgree && tool == AudioTool::kMediainfo && walked && walk.frames() == expected.frames)
            framesAgree =
                report.frames < 0 ? mediainfoMayOmitCount(walk) : isKnownMediainfoCount(report.frames, walk);
        if (!framesAgree && report.frames < 0 && walked && walk.frames() == expected.frames)
            framesAgree = mayOmitEmptyCount(tool, walk);
        if (!framesAgree) says << " frames " << report.frames << ";";
        if (!says.str().empty()) problems << "\n  " << report.name << ":" << says.str();
    }
    if (problems.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << path << " (expected " << expected.channels << " channels, " << expected.sampleRate << " Hz, "
           << expected.frames << " frames) disagrees:" << problems.str();
}

BroadcastToolFields sndfileInfoBroadcast(const std::string& path) {
    BroadcastToolFields fields;
    if (!isToolInstalled("sndfile-info")) {
        fields.output = "sndfile-info is not installed: run scripts/setup";
        return fields;
    }
    const ToolRun run = runTool({"sndfile-info", "--broadcast", argumentPath(path)}, std::string(), 30000);
    fields.output = run.output;
    fields.ran = run.finished && run.exitCode == 0;
    for (const std::string& line : linesOf(run.output)) {
        std::string value;
        if (valueAfter(line, "Description", value))
            fields.description = value;
        else if (valueAfter(line, "Originator", value))
            fields.originator = value;
        else if (valueAfter(line, "Origination ref", value))
            fields.originationReference = value;
        else if (valueAfter(line, "Origination date", value))
            fields.originationDate = value;
        else if (valueAfter(line, "Origination time", value))
            fields.originationTime = value;
        else if (valueAfter(line, "Time ref", value)) // "0x<hex> (<seconds> seconds)"
            fields.timeReference = std::strtoull(value.c_str(), nullptr, 0);
        else if (valueAfter(line, "Coding history", value))
            fields.codingHistory = value;
    }
    return fields;
}

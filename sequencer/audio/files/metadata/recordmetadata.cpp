/*
 * Keeps three process-wide texts and writes them, along with format and time facts, into the
 * attributes of audio files. The setters store under one mutex and the readers take copies under
 * it, so a caller works on its own text while another thread changes a default. The apply, stamp
 * and origin functions turn those copies, the local clock or a project position into attributes of
 * the file they are given.
 */
#include "sequencer/audio/files/metadata/recordmetadata.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/imediaattributes.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

// A function-local static is built on first use, so a setter called during static initialisation
// still finds a constructed mutex. The texts below follow the same pattern.
std::mutex& metadataLock() {
    static std::mutex lock;
    return lock;
}
std::u16string& description() {
    static std::u16string text;
    return text;
}
std::u16string& author() {
    static std::u16string text;
    return text;
}
std::u16string& programName() {
    static std::u16string text;
    return text;
}

void storeMetadataText(std::u16string& target, const String& text) {
    std::lock_guard<std::mutex> guard(metadataLock());
    target.assign(text.text16(), size_t(text.length()));
}

String load(const std::u16string& source) {
    std::u16string copy;
    {
        std::lock_guard<std::mutex> guard(metadataLock());
        copy = source;
    }
    return String(copy.c_str());
}

} // namespace

void setDefaultBwfDescription(const String& text) {
    storeMetadataText(description(), text);
}

void setDefaultBwfAuthor(const String& text) {
    storeMetadataText(author(), text);
}

void setRecordProgramName(const String& text) {
    storeMetadataText(programName(), text);
}

String makeRecordCodingHistory(int32 rate, int32 bits, int32 channels) {
    char8 format[64];
    // A rate of 48000 with 24 bits and 2 channels gives A=PCM,F=48000,W=24,M=stereo; six channels
    // get no M part. Two 11-character numbers and the stereo suffix make 42 characters at most, so
    // the buffer cannot cut the line short.
    std::snprintf(format, sizeof(format), "A=PCM,F=%d,W=%d%s", rate, bits,
                  channels == 2   ? ",M=stereo"
                  : channels == 1 ? ",M=mono"
                                  : "");
    String line(format);
    // Loaded once, so the test and the append see the same text even if another thread sets a new
    // name in between.
    const String program = load(programName());
    if (!program.isEmpty()) {
        line.append(u",T=");
        line.append(program);
    }
    line.append(u"\r\n");
    return line;
}

String getDefaultBwfDescription() {
    return load(description());
}

String getDefaultBwfAuthor() {
    return load(author());
}

void applyDefaultRecordMetadata(AudioFile& file) {
    const String text = getDefaultBwfDescription();
    if (!text.isEmpty())
        file.setTextAttribute(AudioFileAttributes::kAudioBWFDescription, text.text16(), false);
    const String name = getDefaultBwfAuthor();
    if (!name.isEmpty()) file.setTextAttribute(AudioFileAttributes::kMediaAuthor, name.text16(), false);
    const String history = makeRecordCodingHistory(static_cast<int32>(file.getSampleRate()),
                                                   file.getSampleSize(), file.getChannelCount());
    file.getMediaAttributes().setAttribute(AudioFileAttributes::kAudioBWFCodingHistory,
                                           FTaggedValue(history.text16()), AudioFileAttributes::kFlagsFormat);
}

int64 recordDateNow() {
    CmDate today;
    today.setToday();
    CmTime now;
    now.setNow();
    const CmTime moment(today, now);
    return int64(moment.getSeconds());
}

void stampRecordDate(AudioFile& file, int64 date) {
    file.getMediaAttributes().setAttribute(AudioFileAttributes::kAudioRecordDate, FTaggedValue(date),
                                           AudioFileAttributes::kFlagsFormat);
}

void stampRecordStart(AudioFile& file) {
    stampRecordDate(file, recordDateNow());
}

// The rate is read from the file at this moment, so the file needs its final rate before the
// origin is set.
void setRecordOrigin(AudioFile& file, double projectSeconds) {
    file.getMediaAttributes().setAttribute(
        AudioFileAttributes::kAudioOriginTime,
        FTaggedValue(ABroadcastChunk::fromProjectRateTime(file.getSampleRate(), projectSeconds)),
        AudioFileAttributes::kFlagsFormat);
}

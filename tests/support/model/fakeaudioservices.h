// `FakeAudioServices`: a stand-in for the audio file layer the media pool reaches through
// `IAudioServices`, for the model's headless tests. It installs itself while it lives (and puts
// back what was installed before) and:
//   - "converts" by copying the source clip's first file to the target and recording the format
//     asked for; a test makes the n-th conversion fail or open badly (`failConversion`), and a
//     progress link whose cancel flag is set cancels before anything is written;
//   - answers `probeFile` from the facts a test set for a path (`setFacts`), else with
//     `defaultFacts` for any file that exists;
//   - knows three file types: "Wave File" (wav, readable and writable), "Broadcast Wave File"
//     (bwf, readable and writable) and "MP3 File" (mp3, readable and encoded); records into Wave;
//   - counts the disk-streaming suspensions and their depth.
// Main thread; one at a time.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/iaudioservices.h"
#include "tests/support/text.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

class FakeAudioServices : public IAudioServices {
public:
    // One conversion as asked.
    struct Conversion {
        std::string source;
        std::string target;
        AudioWriteFormat format;
        int32 result = kCopyDone;
    };

    FakeAudioServices()
        : waveType(u"Wave File", u"WAVE", u"wav", u"wav", u"audio/wav"),
          broadcastType(u"Broadcast Wave File", u"BWF ", u"bwf", u"wav", u"audio/wav"),
          mp3Type(u"MP3 File", u"MP3 ", u"mp3", u"mp3", u"audio/mpeg") {
        previous = IAudioServices::install(this);
    }
    ~FakeAudioServices() { IAudioServices::install(previous); }
    FakeAudioServices(const FakeAudioServices&) = delete;
    FakeAudioServices& operator=(const FakeAudioServices&) = delete;

    // The n-th conversion from now (1 = the next) answers result and writes nothing.
    void failConversion(int32 n, int32 result) { failures[int32(conversions.size()) + n] = result; }
    void setFacts(const FNPath& path, const AudioFileFacts& facts) { factsByPath[nativeText(path)] = facts; }

    const std::vector<Conversion>& getConversions() const { return conversions; }
    int32 getSuspendDepth() const { return suspendDepth; }
    int32 countSuspensions() const { return suspensions; }
    int32 countPlaybackStops() const { return playbackStops; }
    int32 getDeepestSuspension() const { return deepestSuspension; }

    const FFileType& getWaveType() const { return waveType; }
    const FFileType& getMp3Type() const { return mp3Type; }

    AudioFileFacts defaultFacts = makeDefaultFacts();

    int32 convertAudio(const PClipAudio& source, const FNPath& target, const AudioWriteFormat& format,
                       UProgressNotifier* progress) override {
        Conversion made;
        FNPath* first = source.getFilePath(0);
        made.source = first ? nativeText(*first) : std::string();
        made.target = nativeText(target);
        made.format = format;
        made.result = runConversion(made, source, progress);
        conversions.push_back(made);
        return made.result;
    }
    bool probeFile(const FNPath& path, AudioFileFacts& facts) override {
        std::string native = nativeText(path);
        auto found = factsByPath.find(native);
        if (found != factsByPath.end()) {
            facts = found->second;
            return true;
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(native, error)) return false;
        facts = defaultFacts;
        return true;
    }
    bool collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf) override {
        struct KindOfType {
            FFileType* type;
            int32 kinds;
        };
        const KindOfType known[] = {{&waveType, kReadableKind | kWritableKind},
                                    {&broadcastType, kReadableKind | kWritableKind},
                                    {&mp3Type, kReadableKind | kEncodedKind}};
        for (const KindOfType& entry : known) {
            if (anyOf != 0 && (entry.kinds & anyOf) == 0) continue;
            if ((entry.kinds & noneOf) != 0) continue;
            if (list.getOwnership() == CmContainer::kOwning)
                list.add(static_cast<CmObject*>(entry.type->clone()));
            else
                list.add(entry.type);
        }
        return !list.isEmpty();
    }
    const FFileType* getBroadcastWaveType() override { return &broadcastType; }
    const FFileType* getDefaultFileType() override { return &waveType; }
    const FFileType* getRecordFileType() override { return &waveType; }
    bool isAudioFileType(const FNPath& path) override {
        String extension;
        if (!path.getExtension(extension)) return false;
        std::string text = utf8(extension);
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text == "wav" || text == "bwf" || text == "mp3";
    }
    void suspendDiskStreaming(bool stopPlayback) override {
        ++suspensions;
        if (stopPlayback) ++playbackStops;
        if (++suspendDepth > deepestSuspension) deepestSuspension = suspendDepth;
    }
    void resumeDiskStreaming() override {
        if (suspendDepth > 0) --suspendDepth;
    }
    bool isDiskStreamingSuspended() override { return suspendDepth > 0; }

private:
    static AudioFileFacts makeDefaultFacts() {
        AudioFileFacts facts;
        facts.channels = 2;
        facts.sampleRate = 48000.0;
        facts.bitDepth = 24;
        facts.frameCount = 48000;
        facts.frameSize = 6;
        facts.fileTypeName = u"Wave File";
        return facts;
    }

    int32 runConversion(const Conversion& made, const PClipAudio& source, UProgressNotifier* progress) {
        auto failure = failures.find(int32(conversions.size()) + 1);
        if (failure != failures.end()) return failure->second;
        std::error_code error;
        if (std::filesystem::exists(made.target, error)) return kCopyOpenFailed;
        if (progress) {
            progress->setRange(0, int32(source.getFrameCount()));
            progress->setValue(0);
            if (progress->isCancelled()) return kCopyCancelled;
        }
        if (made.source.empty() || !std::filesystem::copy_file(made.source, made.target, error))
            return kCopyFailed;
        if (progress) progress->setValue(int32(source.getFrameCount()));
        return kCopyDone;
    }

    IAudioServices* previous = nullptr;
    FFileType waveType;
    FFileType broadcastType;
    FFileType mp3Type;
    std::vector<Conversion> conversions;
    std::map<int32, int32> failures;
    std::map<std::string, AudioFileFacts> factsByPath;
    int32 suspendDepth = 0;
    int32 suspensions = 0;
    int32 playbackStops = 0;
    int32 deepestSuspension = 0;
};

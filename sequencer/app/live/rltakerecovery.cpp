#include "sequencer/app/live/rltakerecovery.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/ualertcontroller.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

std::string nativeOf(const FNPath* path) {
    std::string native;
    if (!path || !FNFileSystem::toNativePath(path, native)) native.clear();
    return native;
}

std::string fileNameOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// What a repaired take file gives.
enum class TakeFile {
    kEvent,  // an event of the take
    kUnread, // no audio: the file stays and is named
    kNoTake, // audio, but none of it after the take's place in it (only pre-record, or only
             // what lies before the project's start): no take to put back
};

// The event of a repaired take file as a finished take would have it (start and offset still in
// project seconds, set once the event has its track); null, with what the file gave, when the
// file gives no audio or nothing of it lies after the take's place in it.
MAudioEvent* makeTakeEvent(MRoot& root, const PluxTakeEntry& entry, double& skipped, TakeFile& kind) {
    kind = TakeFile::kUnread;
    auto* path = new FNPath(FNFileSystem::fromNativePath(entry.file.c_str()).text16(), FPath::kFile);
    auto* clip = new PAudioClip(static_cast<FObject*>(path));
    path->release();
    if (!clip->getAudio() || clip->getFrameCount() <= 0) {
        clip->release();
        return nullptr;
    }
    clip->setRoot(&root);
    auto* event = new MAudioEvent(clip);
    clip->release();
    // The event plays the file from the take's place in it (after the pre-record) to its last
    // frame; what lies before the project's start is skipped.
    const double frames = double(clip->getFrameCount());
    const double before = entry.offset + (entry.start < 0.0 ? -entry.start : 0.0);
    skipped = TTimeDomain::convert(TTimeDomain(), clip->getClipDomain(), before);
    if (skipped >= frames) {
        event->release();
        kind = TakeFile::kNoTake;
        return nullptr;
    }
    event->setLength(frames - skipped);
    kind = TakeFile::kEvent;
    return event;
}

// Puts the event on the track at the take's start (taking over its reference).
bool addTake(MCommandBuilder& builder, MAudioTrackEvent& track, MAudioEvent* event,
             const PluxTakeEntry& entry, double skipped) {
    MDataNode* node = track.getDataNode();
    if (!node) {
        event->release();
        return false;
    }
    auto* context = new MContext(&track, node);
    event->setStart(context->secondsToLocal(std::max(0.0, entry.start)));
    context->release();
    event->setOffset(skipped);
    return builder.add(new MInsertCommand(event, node));
}

// The track name a record file carries: its name without the take number and without what the
// record name put before the last " - " (production, artist).
String trackNameOf(const std::string& file) {
    std::string name = fileNameOf(file);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    const size_t take = name.rfind('_');
    if (take != std::string::npos && take > 0) name.resize(take);
    const size_t parts = name.rfind(" - ");
    if (parts != std::string::npos && parts + 3 < name.size()) name.erase(0, parts + 3);
    String text;
    text.fromUTF8(name.c_str());
    text.toWideString();
    return text;
}

// A track the saved project does not hold (it was added after the last save, and the take began
// before the next one): a new audio track in the same step, named after the take's file.
MAudioTrackEvent* addTrackFor(MCommandBuilder& builder, MRoot& root, const PluxTakeEntry& entry) {
    RLAudioPortHandler* ports = RLAudioPortHandler::instance(true);
    MMacroCommand* macro = builder.getMacro();
    if (!ports || !macro || ports->addAudioTracks(&root, 1, -1, macro, false) != 1) return nullptr;
    const int32 last = macro->countCommands() - 1;
    auto* insert = last >= 0 ? dynamic_cast<MInsertTrackCommand*>(macro->getCommand(last)) : nullptr;
    MTrackEvent* made = insert ? insert->getTrack() : nullptr;
    auto* track = made && made->isTypeOf("MAudioTrackEvent") ? static_cast<MAudioTrackEvent*>(made) : nullptr;
    if (track) track->setName(trackNameOf(entry.file).text16());
    return track;
}

// Adds the native paths of the files the audio events under node play (nested containers too, to
// a bounded depth).
void collectHeldFiles(MDataNode* node, std::vector<std::string>& files, int32 depth) {
    if (!node || depth > 8) return;
    MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
    if (!accessor) return;
    for (accessor->first(); MEvent* event = accessor->next();) {
        if (MAudioEvent* audio = castToMAudioEvent(event)) {
            PClipAudio* clipAudio = audio->getClip() ? audio->getClip()->getAudio() : nullptr;
            for (int32 i = 0, n = clipAudio ? clipAudio->countFiles() : 0; i < n; ++i) {
                const std::string native = nativeOf(clipAudio->getFilePath(i));
                if (!native.empty() && std::find(files.begin(), files.end(), native) == files.end())
                    files.push_back(native);
            }
        } else if (MDataNode* inner = event->getDataNode(); inner && inner != node) {
            collectHeldFiles(inner, files, depth + 1);
        }
    }
    accessor->release();
}

} // namespace

std::vector<std::string> RLTakeRecovery::heldFiles(MRoot& root) {
    std::vector<std::string> files;
    CmArray tracks;
    MTrackCollector collector(tracks, 0, nullptr);
    collectTracks(collector, root.getDataNode());
    for (int32 i = 0, n = tracks.count(); i < n; ++i)
        if (auto* event = dynamic_cast<MEvent*>(tracks.at(i)); event && event->isTypeOf("MAudioTrackEvent"))
            collectHeldFiles(event->getDataNode(), files, 0);
    return files;
}

void RLTakeRecovery::noteProjectSaved(MRoot& root) {
    if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->releaseSavedTakes(heldFiles(root));
}

void RLTakeRecovery::noteProjectClosed(MRoot& root) {
    const std::string project = nativeOf(root.getDocumentPath());
    PLUXRecorder* recorder = PLUXRecorder::instance();
    if (recorder && !project.empty()) recorder->releaseTakesOfProject(project);
}

void RLTakeRecovery::registerTrackIds(MRoot& root) {
    CmArray tracks;
    MTrackCollector collector(tracks, 0, nullptr);
    collectTracks(collector, root.getDataNode());
    for (int32 i = 0, n = tracks.count(); i < n; ++i)
        if (auto* event = dynamic_cast<MEvent*>(tracks.at(i)); event && event->isTypeOf("MAudioTrackEvent"))
            root.registerEventID(event);
}

bool RLTakeRecovery::takeNumberOf(const std::string& file, int64& take) {
    std::string name = fileNameOf(file);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    auto trailingDigits = [](const std::string& text) {
        size_t at = text.size();
        while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
        return at;
    };
    size_t digits = trailingDigits(name);
    // A counter "-01" that kept the file from writing over another comes after the take.
    if (digits < name.size() && digits > 0 && name[digits - 1] == '-') {
        name.resize(digits - 1);
        digits = trailingDigits(name);
    }
    if (digits == name.size() || digits == 0 || name[digits - 1] != '_' || name.size() - digits > 18)
        return false;
    take = std::stoll(name.substr(digits));
    return true;
}

RLTakeRecovery::Result RLTakeRecovery::recoverTakes(MRoot& root, PluxTakeJournal& journal,
                                                    TakeCount* counter) {
    Result result;
    const std::string project = nativeOf(root.getDocumentPath());
    if (project.empty()) return result;
    std::vector<PluxTakeEntry> listed;
    journal.readRecovered(listed);
    std::vector<PluxTakeEntry> others;
    MCommandBuilder builder(&root);
    int64 lastTake = -1;
    std::map<int32, MAudioTrackEvent*> tracksMade;
    std::vector<std::string> held;
    bool heldKnown = false;
    for (const PluxTakeEntry& entry : listed) {
        if (entry.project != project) {
            others.push_back(entry);
            continue;
        }
        FNPath file(FNFileSystem::fromNativePath(entry.file.c_str()).text16(), FPath::kFile);
        // A file gone meanwhile (deleted by the user) is nothing to recover.
        if (!FNFileSystem::instance()->fileExists(&file)) continue;
        int64 take = 0;
        if (takeNumberOf(entry.file, take)) lastTake = std::max(lastTake, take);
        // A take the saved project holds already (the kill came after the save, before the journal
        // let it go) is there once.
        if (!heldKnown) {
            held = heldFiles(root);
            heldKnown = true;
        }
        if (std::find(held.begin(), held.end(), entry.file) != held.end()) continue;
        double skipped = 0.0;
        TakeFile kind = TakeFile::kUnread;
        MAudioEvent* event = makeTakeEvent(root, entry, skipped, kind);
        if (!event) {
            // A kill before the first frame of the take reached the disk leaves a file of
            // pre-record only: the take had not begun, so nothing is put back and nothing is
            // reported (the file stays, unused, for "Delete Unused Audio Files").
            if (kind == TakeFile::kUnread) result.kept.push_back(entry.file);
            continue;
        }
        MEvent* found = root.getEventByID(entry.trackId, true);
        auto* track =
            found && found->isTypeOf("MAudioTrackEvent") ? static_cast<MAudioTrackEvent*>(found) : nullptr;
        if (!track) {
            // The files of one track not in the project (a take split in two) share the track made.
            auto made = tracksMade.find(entry.trackId);
            track = made != tracksMade.end() ? made->second : addTrackFor(builder, root, entry);
            if (track && made == tracksMade.end()) {
                tracksMade[entry.trackId] = track;
                ++result.tracksAdded;
            }
        }
        if (track && addTake(builder, *track, event, entry, skipped)) {
            ++result.recovered;
        } else {
            if (!track) event->release();
            result.kept.push_back(entry.file);
        }
    }
    if (result.recovered > 0) builder.commit(kActionTitle);
    if (counter && lastTake >= 0) counter->moveBeyond(lastTake);
    if (others.size() != listed.size()) journal.writeRecovered(others);
    return result;
}

String RLTakeRecovery::makeMessage(const Result& result) {
    char line[128];
    std::snprintf(line, sizeof(line), kRecoveredText, result.recovered);
    String text(line);
    if (!result.kept.empty()) {
        text.append(u"\n");
        text.append(String(kKeptText));
        for (const std::string& file : result.kept) {
            text.append(u"\n");
            text.append(String(fileNameOf(file).c_str()));
        }
    }
    return text;
}

int32 RLTakeRecovery::recoverInto(MRoot& root) {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    PluxTakeJournal fallback;
    PluxTakeJournal* journal =
        recorder && recorder->getTakeJournal() ? recorder->getTakeJournal() : &fallback;
    MProject* manager = MProject::instance();
    auto* counter = manager ? dynamic_cast<TakeCount*>(manager->getTakeCounter()) : nullptr;
    const Result result = recoverTakes(root, *journal, counter);
    if (result.recovered > 0 || !result.kept.empty()) {
        // Through the application's project messages, which the diagnostic log also keeps.
        const String text = makeMessage(result);
        if (PSequencerApplication* application = PSequencerApplication::instance())
            application->askProjectQuestion(text, UAlertController::kInformation, u"OK");
        else
            UAlertController::alert(text.text16(), UAlertController::kInformation, u"OK");
    }
    return result.recovered;
}

/*
 * Renders the audio of a project to a WAV or MP3 file in the project's working directory.
 * exportActiveProject gathers the project, the main output's signal and the cycle locators, then
 * passes them to exportMixdown, which measures the audio, asks for the options, picks a file name
 * and runs the exporter. All times between these steps are in seconds. The member ui decides
 * whether a dialog and progress are shown, and lastPath and lastMessage keep the outcome of the
 * latest run until the next one starts.
 */
#include "sequencer/app/mixdown/pmixdownexport.h"

#include "sequencer/app/application/palertlog.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/mixdown/pmixdownui.h"

#include "sequencer/audio/files/amp3writer.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/audio/render/pluxofflinerendersource.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/uradiovaluegroup.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>

namespace {

// The events of audio tracks: audio tracks and the folders that may hold them are walked, every
// other track is left out with its events.
class AudioTrackEvents : public MEventFilter {
public:
    bool accepts(MEvent* event) override {
        if (!event) return false;
        // Events that are not tracks pass here; the walk is narrowed by refusing the tracks that
        // would contain them.
        if (!event->isTrack()) return true;
        if (event->isTypeOf("MAudioTrackEvent")) return true;
        MDataNode* content = event->getDataNode();
        // A track without a data node is refused, and one whose content is a track list counts as
        // a folder.
        return content && content->isTypeOf("MTrackList");
    }
};

// The option values, each pair one choice of two (`URadioValueGroup`): the range (whole project
// or cycle) and the format (WAV or MP3). Checking one clears the other; unchecking the chosen one
// keeps it.
class MixdownOptions : public UValueContainer {
public:
    MixdownOptions() {
        UValue* full = addBoolValue(nullptr, PMixdownExport::kTagFull, "exportFull");
        UValue* cycle = addBoolValue(nullptr, PMixdownExport::kTagCycle, "exportCycle");
        UValue* mp3 = addBoolValue(nullptr, PMixdownExport::kTagMp3, "exportMP3");
        UValue* wav = addBoolValue(nullptr, PMixdownExport::kTagWav, "exportWav");
        // The groups already exist here, because member initialisers run before the constructor's
        // body.
        range->addMember(full);
        range->addMember(cycle);
        format->addMember(wav);
        format->addMember(mp3);
    }
    ~MixdownOptions() override {
        // The body of a destructor runs before the base class is destroyed, so the groups are
        // released while the container that made their values still exists.
        range->release();
        format->release();
    }
    MixdownOptions(const MixdownOptions&) = delete;
    MixdownOptions& operator=(const MixdownOptions&) = delete;

    // After the stored values and the enabled states: the cycle only when usable, MP3 only when
    // it can be written.
    void settle(bool cycleUsable, bool mp3Available) {
        // Stored values may leave both or neither of a pair checked, and choosing one member
        // through the group settles that. The cycle wins when it is usable and checked; in each
        // other case the range falls back to the whole project. The format below follows the same
        // pattern with WAV as the fallback.
        range->setChosen(findValueByTag(cycleUsable && getIntValue(PMixdownExport::kTagCycle) != 0
                                            ? PMixdownExport::kTagCycle
                                            : PMixdownExport::kTagFull));
        format->setChosen(findValueByTag(mp3Available && getIntValue(PMixdownExport::kTagMp3) != 0
                                             ? PMixdownExport::kTagMp3
                                             : PMixdownExport::kTagWav));
    }

private:
    URadioValueGroup* range = new URadioValueGroup;
    URadioValueGroup* format = new URadioValueGroup;
};

} // namespace

PMixdownExport::~PMixdownExport() {
    if (lastPath) lastPath->release();
}

void PMixdownExport::findAudioExtent(MRoot& root, double& start, double& end) {
    AudioTrackEvents filter;
    start = root.getFirstEventStart(&filter);
    end = root.getLastEventEnd(&filter);
}

FNPath* PMixdownExport::makeExportPath(const FNPath& folder, const char16* name, const FFileType& type) {
    // A null or empty name gives "Untitled". The extension is added before makeUniqueName runs, so
    // the complete file name is what gets compared: "Song" with the extension "wav" is tried as
    // "Song.wav".
    String file(name && *name ? name : u"Untitled");
    file.append(u".");
    file.append(type.getExtension());
    auto* path = new FNPath(file.text16(), folder, FPath::kFile);
    path->setFileType(type);
    path->makeUniqueName();
    return path;
}

// Keeps the text for later reading, logs it and shows it, then hands the outcome back so that
// callers can report and return in one statement. An empty project is shown as information, the
// other outcomes as a warning.
PMixdownExport::Outcome PMixdownExport::alert(const String& text, Outcome outcome) {
    lastMessage = text;
    logAlertText("mixdown", text);
    UAlertController::alert(
        text.text16(), outcome == kEmptyProject ? UAlertController::kInformation : UAlertController::kWarning,
        u"OK");
    return outcome;
}

// type, start and end arrive holding the defaults, WAV and the whole audio extent, and are
// overwritten only for a choice that differs. False means the dialog was cancelled.
bool PMixdownExport::runMixdownOptions(FFileType& type, double& start, double& end, double left,
                                       double right) {
    // Without a dialog nobody chose: the whole extent as WAV, and nothing is stored.
    if (!ui) return true;
    const bool mp3Available = PAudioExport::isWritableFileType(u"mp3");
    const SharedPtr<MixdownOptions> options = SharedPtr<MixdownOptions>::adopt(new MixdownOptions);
    options->setIntValue(kTagFull, 1);
    const bool cycleUsable = right - left >= kMinimumLength;
    if (mp3Available) {
        // Set before the restore, so a stored choice can replace this default.
        options->setIntValue(kTagMp3, 1);
        options->restoreFromSettings(kSettingsGroup);
    } else {
        options->restoreFromSettings(kSettingsGroup);
        // Here the order is the other way round: the restore comes first, because a stored MP3
        // choice would otherwise undo these two lines.
        options->setIntValue(kTagMp3, 0);
        options->setIntValue(kTagWav, 1);
        options->enableValue(kTagMp3, false);
    }
    // A cycle shorter than the least length cannot be chosen, whatever was stored.
    options->enableValue(kTagCycle, cycleUsable);
    if (!cycleUsable) options->setIntValue(kTagCycle, 0);
    options->settle(cycleUsable, mp3Available);

    // Leaving before storeToSettings means that a cancelled dialog does not change the stored
    // options.
    if (!ui->runMixdownDialog(*options)) return false;
    options->storeToSettings(kSettingsGroup);
    // The usable flag is tested again beside the value, so a cycle that is too short cannot become
    // the range even if its value is on.
    if (options->getIntValue(kTagCycle) != 0 && cycleUsable) {
        start = left;
        end = right;
    }
    if (options->getIntValue(kTagMp3) != 0 && mp3Available) type.assign(*AMp3Writer::getMp3FileType());
    return true;
}

PMixdownExport::Outcome PMixdownExport::exportMixdown(MRoot* root, IAudioExportSource* source, double left,
                                                      double right) {
    lastMessage = String();
    // The path of the previous export is held by reference and dropped before any early return, so
    // a run that ends early leaves no old path behind.
    if (lastPath) lastPath->release();
    lastPath = nullptr;
    FNPath* folder = root ? root->getWorkingDirectory() : nullptr;
    // Nothing is shown for this outcome; the caller learns of it through the return value alone.
    if (!root || !source || !folder) return kNothingToDo;

    double start = 0.0;
    double end = 0.0;
    findAudioExtent(*root, start, end);
    // Written as a negated comparison so that a NaN length also counts as empty. The test comes
    // before the dialog, so no options are asked for when there is no audio to export.
    if (!(end - start >= kMinimumLength)) return alert(String(kEmptyProjectText), kEmptyProject);

    FFileType type(PAudioExport::waveFileType());
    if (!runMixdownOptions(type, start, end, left, right)) return kOptionsCancelled;

    // The project's name: its file's name without the extension, else the document's title.
    String name;
    if (const FNPath* document = root->getDocumentPath()) document->getNameWithoutExtension(name, false);
    // The title is used when the project has no file or its file gives no name; makeExportPath
    // supplies "Untitled" when the title is missing too.
    if (name.isEmpty() && root->getName()) name = String(root->getName());
    FNPath* chosen = makeExportPath(*folder, name.text16(), type);
    // From here lastPath owns the path, and chosen is a second pointer to the same object.
    lastPath = chosen;

    // Done only once the options are accepted, so cancelling the dialog leaves the pool as it was.
    if (PPool* pool = root->getPool()) {
        pool->checkAllMedia();
        pool->removeMissingMedia();
    }

    UProgressNotifier* progress = ui ? ui->openProgress(kProgressTitle) : nullptr;
    PAudioExport exporter(progress, 0);
    exporter.setMultipleChannelSelection(false);
    exporter.setDestinationFolder(*folder);
    exporter.setFileType(type);
    exporter.setBitDepth(kExportBitDepth);
    exporter.setSampleRate(kExportSampleRate);
    exporter.setFileName(chosen->getName().text16());
    exporter.setUniqueNames(true);
    exporter.setSource(source);
    // The exporter takes a start and a length, not an end: a cycle from 4.0 to 10.0 seconds is
    // passed as 4.0 and 6.0.
    exporter.setRange(start, end - start);
    const PAudioExport::Result result = exporter.run();
    // Closed before the result is handled, so that no alert appears while the progress is still
    // showing.
    if (ui) ui->closeProgress(progress);
    // The name the file took: the chosen one, or the next free one when that was taken meanwhile.
    if (FNPath* written = exporter.getExportedPath()) {
        // The copy belongs to this object and does not depend on the exporter, which ends with
        // this method. Without an exported path, lastPath keeps the chosen name, even after a
        // cancelled or failed run.
        lastPath = new FNPath(*written);
        chosen->release();
    }

    switch (result) {
    case PAudioExport::kExportDone:
        FShellActions::revealInShell(lastPath);
        return kExported;
    case PAudioExport::kExportCancelled:
        return alert(String(kCancelledText), kExportCancelled);
    case PAudioExport::kExportFailed:
    // A result without a case of its own is reported as a failure.
    default:
        return alert(withText(kFailedText, exporter.getErrorText()), kExportFailed);
    }
}

PMixdownExport::Outcome PMixdownExport::exportActiveProject() {
    // The offline render stops the transport: a take must never end that way.
    if (RLAudioPortHandler::isRecording()) return kRefusedWhileRecording;
    MProject* manager = MProject::instance();
    MRoot* root = manager ? manager->getActiveProject() : nullptr;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    PLUXChannel* main = mixer ? mixer->getDefaultOutputChannel() : nullptr;
    // What the main output channel sends to its device bus, after its fader.
    PluxProcessChannel* chain = main ? main->getProcessChannel() : nullptr;
    PluxOperator* tap = chain ? chain->getOutputSplitter() : nullptr;
    PluxProcessRoot* engine = PluxProcessRoot::instance();
    // Tested before the transport is touched, so playback goes on when there is nothing to export.
    if (!root || !tap || !engine) return kNothingToDo;
    // Without a transport both stay 0, which describes a cycle of no length.
    double left = 0.0;
    double right = 0.0;
    if (TGTransport* transport = TGTransport::getTransport()) {
        // The export renders offline: playback stops first.
        if (transport->getState() != TGTransport::Stopped) transport->stop();
        left = transport->getLeftLocator().convertTo(gSecondsDomain);
        right = transport->getRightLocator().convertTo(gSecondsDomain);
    }
    // Lives on the stack, which is enough because exportMixdown runs the whole render before it
    // returns.
    PluxOfflineRenderSource source(engine, tap, &PluxPreloader::instance());
    // A ui that is already set is used as it is and stays set afterwards.
    if (ui) return exportMixdown(root, &source, left, right);
    // The program's windows for this export.
    PMixdownUI windows;
    ui = &windows;
    const Outcome outcome = exportMixdown(root, &source, left, right);
    // windows ends with this method, so the member must not keep pointing to it.
    ui = nullptr;
    return outcome;
}

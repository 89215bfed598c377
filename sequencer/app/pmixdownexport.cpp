/*
 * Renders the active project's audio extent, or the span between the locators, into one file and
 * shows that file to the user. exportActiveProject collects the project, a tap on the main output
 * and the locators, then passes them to exportMixdown. That measures the extent, asks for the
 * options, picks a free name, runs PAudioExport and turns its result into an Outcome. lastPath and
 * lastMessage are reset at the start of exportMixdown, so they describe its latest call.
 */
#include "sequencer/app/pmixdownexport.h"

#include "sequencer/audio/amp3writer.h"
#include "sequencer/audio/graph/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/pluxprocesschannel.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/audio/render/pluxofflinerendersource.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/mixer/engine/pluxmixerdevice.h"
#include "sequencer/model/edit/mevent.h"
#include "sequencer/model/edit/meventfilter.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/tgtransport.h"
#include "sequencer/model/time/ttimedomain.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uvaluecontainer.h"

#include <cmath>

namespace {

// The events of audio tracks: audio tracks and the folders that may hold them are walked, every
// other track is left out with its events.
class AudioTrackEvents : public MEventFilter {
public:
    // Events that are not tracks pass without a look at their owner, because the decision about
    // them was already made when their track was accepted or left out.
    bool accepts(MEvent* event) override {
        if (!event) return false;
        if (!event->isTrack()) return true;
        if (event->isTypeOf("MAudioTrackEvent")) return true;
        MDataNode* content = event->getDataNode();
        // A folder counts by its content, a track list, whatever the folder itself is; a track
        // without a data node is left out.
        return content && content->isTypeOf("MTrackList");
    }
};

} // namespace

// Drops the reference that makeExportPath handed over for the last export.
PMixdownExport::~PMixdownExport() {
    if (lastPath) lastPath->release();
}

void PMixdownExport::findAudioExtent(MRoot& root, double& start, double& end) {
    AudioTrackEvents filter;
    start = root.getFirstEventStart(&filter);
    end = root.getLastEventEnd(&filter);
}

FNPath* PMixdownExport::makeExportPath(const FNPath& folder, const char16* name, const FFileType& type) {
    // A null or empty name becomes "Untitled", so the file never consists of an extension alone.
    String file(name && *name ? name : u"Untitled");
    file.append(u".");
    file.append(type.getExtension());
    auto* path = new FNPath(file.text16(), folder, FPath::kFile);
    path->setFileType(type);
    // Comes last because the search for a free name needs the complete file name: with "Song.wav"
    // taken, the result is "Song-01.wav".
    path->makeUniqueName();
    return path;
}

// Returns the outcome it was given, so that a caller can show the text and leave in one statement.
// An empty project is shown as information, any other outcome as a warning.
PMixdownExport::Outcome PMixdownExport::alert(const String& text, Outcome outcome) {
    lastMessage = text;
    UAlertController::alert(
        text.text16(), outcome == kEmptyProject ? UAlertController::kInformation : UAlertController::kWarning,
        u"OK");
    return outcome;
}

bool PMixdownExport::runMixdownOptions(FFileType& type, double& start, double& end, double left,
                                       double right) {
    const bool mp3Available = PAudioExport::isWritableFileType(u"mp3");
    UValueContainer options;
    options.addBoolValue(nullptr, kTagFull, "exportFull");
    options.addBoolValue(nullptr, kTagCycle, "exportCycle");
    options.addBoolValue(nullptr, kTagMp3, "exportMP3");
    options.addBoolValue(nullptr, kTagWav, "exportWav");
    options.setIntValue(kTagFull, 1);
    // The difference is signed, so crossed locators are unusable too: left 8 and right 4 give -4.
    const bool cycleUsable = right - left >= kMinimumLength;
    if (mp3Available) {
        // MP3 is preset before the stored values are restored, so it is only the choice for a user
        // who has none stored.
        options.setIntValue(kTagMp3, 1);
        options.restoreFromDefaults(kSettingsGroup);
    } else {
        // Here the order is reversed: WAV is forced after restoring, or a stored MP3 choice would
        // select a format that cannot be written.
        options.restoreFromDefaults(kSettingsGroup);
        options.setIntValue(kTagMp3, 0);
        options.setIntValue(kTagWav, 1);
        options.enableValue(kTagMp3, false);
    }
    // A cycle shorter than the least length cannot be chosen, whatever was stored.
    options.enableValue(kTagCycle, cycleUsable);
    if (!cycleUsable) options.setIntValue(kTagCycle, 0);

    // Leaves before anything is stored or replaced, so a cancel keeps the earlier defaults and the
    // caller's type and range.
    if (ui && !ui->runMixdownDialog(options)) return false;
    options.storeToDefaults(kSettingsGroup);
    if (options.getIntValue(kTagCycle) != 0 && cycleUsable) {
        start = left;
        end = right;
    }
    // Without this choice the type stays as the caller passed it, which is WAV in exportMixdown.
    if (options.getIntValue(kTagMp3) != 0 && mp3Available) type.assign(*AMp3Writer::getMp3FileType());
    return true;
}

PMixdownExport::Outcome PMixdownExport::exportMixdown(MRoot* root, IAudioExportSource* source, double left,
                                                      double right) {
    // Cleared before the first possible return, so that the getters never show the result of an
    // earlier export.
    lastMessage = String();
    if (lastPath) lastPath->release();
    lastPath = nullptr;
    FNPath* folder = root ? root->getWorkingDirectory() : nullptr;
    if (!root || !source || !folder) return kNothingToDo;

    double start = 0.0;
    double end = 0.0;
    findAudioExtent(*root, start, end);
    // Written as a negated comparison so that a NaN length also counts as empty. Without audio
    // events both ends are 0 and the export stops here, before any dialog.
    if (!(end - start >= kMinimumLength)) return alert(String(kEmptyProjectText), kEmptyProject);

    FFileType type(PAudioExport::waveFileType());
    // Must run before the path is made: the chosen type decides the extension.
    if (!runMixdownOptions(type, start, end, left, right)) return kOptionsCancelled;

    // The project's name: its file's name without the extension, else the document's title.
    String name;
    if (const FNPath* document = root->getDocumentPath()) document->getNameWithoutExtension(name, false);
    if (name.isEmpty() && root->getName()) name = String(root->getName());
    // Kept from here on, also when the export fails or is cancelled, so getLastPath can name the
    // file that was tried.
    lastPath = makeExportPath(*folder, name.text16(), type);

    if (PPool* pool = root->getPool()) {
        pool->checkFiles();
        pool->removeMissingMedia();
    }

    UProgressNotifier* progress = ui ? ui->openProgress(kProgressTitle) : nullptr;
    PAudioExport exporter(progress, 0);
    exporter.setMultipleChannelSelection(false);
    exporter.setDestinationFolder(*folder);
    exporter.setFileType(type);
    exporter.setBitDepth(kExportBitDepth);
    exporter.setSampleRate(kExportSampleRate);
    exporter.setFileName(lastPath->getName().text16());
    exporter.setSource(source);
    // Takes a start and a length, not an end: a cycle from 4 to 10 seconds is passed as 4 and 6.
    exporter.setRange(start, end - start);
    const PAudioExport::Result result = exporter.run();
    // The progress window goes before the result is handled, so it does not stand beside the
    // alert. The pointer may be null here, and closeProgress has to accept that.
    if (ui) ui->closeProgress(progress);

    switch (result) {
    case PAudioExport::kExportDone:
        FShellActions::revealInShell(lastPath);
        return kExported;
    case PAudioExport::kExportCancelled:
        return alert(String(kCancelledText), kExportCancelled);
    // An unknown result is treated as a failure rather than passing for a finished file.
    case PAudioExport::kExportFailed:
    default:
        return alert(withText(kFailedText, exporter.getErrorText()), kExportFailed);
    }
}

PMixdownExport::Outcome PMixdownExport::exportActiveProject() {
    MProject* manager = MProject::instance();
    MRoot* root = manager ? manager->getActiveProject() : nullptr;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    PLUXChannel* main = mixer ? mixer->getDefaultOutputChannel() : nullptr;
    // What the main output channel sends to its device bus, after its fader.
    PluxProcessChannel* chain = main ? main->getProcessChannel() : nullptr;
    // Each lookup yields null when the one before it did, so testing the tap below covers the
    // mixer, the channel and its chain as well.
    PluxOperator* tap = chain ? chain->getOutputSplitter() : nullptr;
    PluxProcessRoot* engine = PluxProcessRoot::instance();
    if (!root || !tap || !engine) return kNothingToDo;
    // Without a transport both locators stay 0, which makes the cycle unusable and leaves the
    // whole extent.
    double left = 0.0;
    double right = 0.0;
    if (TGTransport* transport = TGTransport::getTransport()) {
        // The export renders offline: playback stops first.
        if (transport->getState() != TGTransport::Stopped) transport->stop();
        // The locators are converted because exportMixdown compares and exports in seconds.
        left = transport->getLeftLocator().convertTo(gSecondsDomain);
        right = transport->getRightLocator().convertTo(gSecondsDomain);
    }
    // Lives on the stack for the whole call; exportMixdown only borrows it.
    PluxOfflineRenderSource source(engine, tap, &PluxPreloader::instance());
    return exportMixdown(root, &source, left, right);
}

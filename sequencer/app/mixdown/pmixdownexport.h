// `PMixdownExport`: the live product's mixdown export. It renders the main stereo output of the
// active project over the audio events' extent (or the cycle, when chosen) into the project's
// folder, at 44100 Hz and 24 bit, as "<project>.wav" (or ".mp3"), made unique with "-01",
// "-02"... through `PAudioExport`, and then shows the new file in the file manager.
//
// Every export ends with a result. A finished export reveals its file; a failed or cancelled one
// shows why, has its partial file removed by the export engine, and reveals nothing. Every alert
// is also a line "mixdown: <text>" of the diagnostic log. An empty
// project (no audio events, or the first starts where the last ends) shows "Mixdown is not
// possible with an empty project." and writes nothing. A cancelled options dialog stops the
// export: nothing is written.
//
// The windows are seams (`IMixdownUI`): the options dialog over the template "RLAudioMixdown"
// with the values "exportFull", "exportCycle", "exportMP3" and "exportWav" (each pair one choice
// of two, as option buttons: checking one clears the other), and the progress window titled "Audio
// Mixdown...". In the program they are `PMixdownUI`'s windows. Without a seam no dialog is asked:
// the whole extent is written as WAV and no choice is stored. The audio comes from an
// `IAudioExportSource`, the engine's offline render of the main output channel in the program,
// any source in tests.
//
// The file is made exclusively: a file that takes the chosen name while the export runs is kept,
// and the export moves on to the next free name ("-01", "-02"...). While a take is recorded the
// command's export is refused and leaves the transport alone: the offline render would stop the
// take. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

class FFileType;
class FNPath;
class IAudioExportSource;
class MRoot;
class UProgressNotifier;
class UValueContainer;

// What the next wave's windows do for the mixdown.
class IMixdownUI {
public:
    virtual ~IMixdownUI() = default;
    // Runs the modal "RLAudioMixdown" dialog over the option values; true when confirmed.
    virtual bool runMixdownDialog(UValueContainer& options) = 0;
    // Opens the progress window with the title; the notifier the export reports to (null: no
    // progress shown). closeProgress gets what openProgress answered.
    virtual UProgressNotifier* openProgress(const char16* title) = 0;
    virtual void closeProgress(UProgressNotifier* progress) = 0;
};

class PMixdownExport {
public:
    enum Outcome : int32 {
        kNothingToDo = 0,  // no project, folder or source: nothing happened
        kEmptyProject = 1, // the alert was shown
        kOptionsCancelled = 2,
        kExported = 3,     // the file is whole and was revealed
        kExportFailed = 4, // the reason was shown, no file is left
        kExportCancelled = 5,
        kRefusedWhileRecording = 6, // nothing was touched
    };

    static constexpr const char16* kEmptyProjectText = u"Mixdown is not possible with an empty project.";
    static constexpr const char16* kProgressTitle = u"Audio Mixdown...";
    static constexpr const char16* kFailedText = u"The audio mixdown could not be written, because:\n%s";
    static constexpr const char16* kCancelledText = u"The audio mixdown was cancelled. No file was written.";
    static constexpr const char8* kSettingsGroup = "Mixdown";
    static constexpr double kExportSampleRate = 44100.0;
    static constexpr int32 kExportBitDepth = 24;
    // Ranges shorter than this are empty; a cycle must be at least this long to be offered.
    static constexpr double kMinimumLength = 0.0001;

    // Value tags of the options.
    enum OptionTag : int32 { kTagFull = 1, kTagCycle = 2, kTagMp3 = 3, kTagWav = 4 };

    // The seam; null runs without dialog (WAV, the whole extent) and without progress.
    explicit PMixdownExport(IMixdownUI* ui = nullptr) : ui(ui) {}
    PMixdownExport(const PMixdownExport&) = delete;
    PMixdownExport& operator=(const PMixdownExport&) = delete;
    ~PMixdownExport();

    // Exports root's mix from source (not owned); left and right are the transport's locators in
    // seconds.
    Outcome exportMixdown(MRoot* root, IAudioExportSource* source, double left, double right);
    // The command's export: the project manager's active project, rendered offline from the
    // mixer's main output (its default output channel's bus), with the transport's locators,
    // through the seam or, without one, the program's windows (`PMixdownUI`). Without any of
    // them nothing happens (kNothingToDo); while the audio device records it is refused
    // (kRefusedWhileRecording) before the transport is touched.
    Outcome exportActiveProject();

    // The options dialog: may replace type by "mp3" and the range by the locators. False when the
    // user cancelled (nothing stored or replaced). Without a seam: true, nothing replaced or
    // stored.
    bool runMixdownOptions(FFileType& type, double& start, double& end, double left, double right);

    // Where the audio tracks' events begin and end, in seconds (0, 0 without any).
    static void findAudioExtent(MRoot& root, double& start, double& end);
    // "<name>.<extension>" in folder, made unique with "-%02d"; one reference.
    static FNPath* makeExportPath(const FNPath& folder, const char16* name, const FFileType& type);

    // After exportMixdown: the file written (kExported) or tried, null when none. No reference.
    FNPath* getLastPath() const { return lastPath; }
    // The text of the last alert this export showed, empty when none.
    const String& getLastMessage() const { return lastMessage; }

private:
    Outcome alert(const String& text, Outcome outcome);

    IMixdownUI* ui;
    FNPath* lastPath = nullptr;
    String lastMessage;
};

// `RLTakeRecovery`: puts the takes that a crash cut (kill -9, a power cut) back into their
// project.
//
// While a take runs the recorder's take journal names, per file, the project file, the event ID of
// the track, the take's start and its place in the file. At the next start the recorder repairs the
// files and keeps those whose project is known in the list of recovered takes. When that project
// is next opened, `recoverTakes` turns each of its files into an audio event on its track at its
// start, playing from the take's place in the file to its last frame, as a finished take would
// (all in one undo entry "Recover Take"), moves the take count past the takes found and
// tells the user "%d recordings of an interrupted take were recovered". A take whose track the
// saved project does not hold (a track added after the last save) gets a new audio track in the
// same step, named after the file's track part ("... - Kick_03.wav": "Kick"). A file that no
// longer reads (or whose track cannot be made) stays where it is, in the project's Audio folder,
// and the message names it. A file that holds nothing after the take's place in it (the kill
// came before the take's first frame reached the disk: only pre-record) held no take: it is
// dropped quietly from the list, left unused in the folder, and the take count still moves past
// it. The caller then saves the project (the take is in the project from
// then on).
//
// The take journal keeps a take's entries until a saved project holds its events
// (`noteProjectSaved`) or its project closes (`noteProjectClosed`), so that a kill after Record
// off, or during the save that follows the stop, still brings the take back. A listed file an
// event of the opened project already plays is in the project: it is not put back a second time.
//
// The track's event ID is only found again when the project file holds it: `registerTrackIds`
// gives every audio track one before each save (the name handler calls it).
//
// Main thread.
#pragma once

#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <vector>

class MRoot;
class TakeCount;

class RLTakeRecovery {
public:
    static constexpr const char16* kActionTitle = u"Recover Take";
    static constexpr const char8* kRecoveredText = "%d recordings of an interrupted take were recovered";
    static constexpr const char8* kKeptText =
        "These recordings stay in the Audio folder, their track is gone:";

    struct Result {
        // Events made.
        int32 recovered = 0;
        // Tracks made for takes whose track the saved project does not hold.
        int32 tracksAdded = 0;
        // The files (native paths) whose track is gone.
        std::vector<std::string> kept;
    };

    // Gives every audio track of root an event ID (kept in the project file).
    static void registerTrackIds(MRoot& root);
    // The entries of journal's recovered list that belong to root's project file go back into
    // it (see above) and leave the list; counter (may be null) is moved past their takes. Shows
    // nothing.
    static Result recoverTakes(MRoot& root, PluxTakeJournal& journal, TakeCount* counter);
    // recoverTakes with the recorder's journal (else the one at the default place) and the
    // project manager's take counter when it is a `TakeCount`; shows the message when anything
    // was found. Answers the events made: above 0 the project has changed and is to be saved.
    static int32 recoverInto(MRoot& root);
    // The native paths of the files root's audio events play.
    static std::vector<std::string> heldFiles(MRoot& root);
    // root was saved to its project file: the finished takes whose files its events play leave
    // the recorder's journal.
    static void noteProjectSaved(MRoot& root);
    // root's project closes: its finished takes leave the recorder's journal.
    static void noteProjectClosed(MRoot& root);
    // The message for result ("%d recordings ...", then the kept files by name).
    static String makeMessage(const Result& result);
    // The take number a record file's name ends with ("Kick_07.wav" 7, "Kick_02-01.wav" 2);
    // false when it ends with none.
    static bool takeNumberOf(const std::string& file, int64& take);
};

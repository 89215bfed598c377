// `MEditGroupHandler`: finds the events and tracks that are edited together with an event or a
// track. Tracks inside a folder track (`MFolderTrack`) marked as an edit group (its "EditGroup"
// switch, `MFolderTrack::isEditGroup`) form a group; with wholeProject every track of the project is in one
// group. An event's mates are the events on the other tracks of its group that start and end where it does
// (within the tolerance, in project seconds), matched rank by rank in stacking order when several do.
//
// Every operation first asks the product's edition for its edit-group switch
// (`EditionKey::kEditGroups`): while that switch is off
// (0 or missing) nothing is found. One process-wide handler (wholeProject false, tolerance
// kDefaultTolerance) is made on first use and released with the other singletons at exit;
// callers may make handlers of their own.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class MContext;
class MContextCandidateList;
class MEditCandidateList;
class MEvent;
class MRoot;
class MTrackEvent;

class MEditGroupHandler : public FObject {
public:
    FOBJECT_TYPE(MEditGroupHandler, FObject)

    // How far two starts or two ends may lie apart and still match, in seconds.
    static constexpr double kDefaultTolerance = 0.0001;

    explicit MEditGroupHandler(bool wholeProject = false, double tolerance = kDefaultTolerance);

    // The process-wide handler, made on first use; null once the singletons are being released.
    static MEditGroupHandler* instance();
    // Whether the edition has edit groups.
    static bool areEditGroupsOn();

    // Adds the mates of event (chosen in context; null: the root's context of its track) to
    // out, with their contexts; the own track's other events only with includeOwnTrack. True
    // when out holds a candidate afterwards.
    bool findMates(MEvent* event, MContext* context, MEditCandidateList& out, bool includeOwnTrack);
    // Adds the mates of every candidate (own tracks excluded), each event once; true when any.
    bool addMates(MEditCandidateList& list);
    bool addMatesTo(MEditCandidateList& from, MEditCandidateList& to);
    bool addGroupMates(MContextCandidateList& from, MContextCandidateList& to);
    // Adds to tracks the other tracks of the track's edit-group folder (for a lane, the lanes of
    // the same index of the folder's other tracks, their lane nodes going to laneNodes); true
    // when it added any. Always needs the folder, whatever wholeProject says.
    bool collectGroupTracks(MTrackEvent* track, CmContainer& tracks, CmContainer* laneNodes,
                            bool includeSelf);

    bool isWholeProject() const { return wholeProject; }
    void setWholeProject(bool on) { wholeProject = on; }
    double getTolerance() const { return tolerance; }

    // The folder track (`MFolderTrack`) that holds track when its edit-group switch is on, else
    // null. A lane asks for its parent track's folder.
    static MTrackEvent* editGroupFolderOf(MTrackEvent* track);

private:
    bool wholeProject;
    double tolerance;
};

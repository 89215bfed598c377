// `MMarkerIdCommand`, the undoable edit that gives one marker a new ID. When another marker of the
// same kind in the track holds that ID, the two swap IDs, so IDs stay unique in each kind; a
// partner that cannot be moved makes the command fail and change nothing. After each run the
// command keeps the ID the marker had before, so undo and redo swap back and forth.
//
// A command with a second track works on the first track in its first run only and on the second
// from then on (a marker moved between tracks). The command keeps plain pointers: no reference to
// the marker, its partner or the tracks. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

#include <memory>

class MMarkerEvent;
class MMarkerIdIndex;
class MMarkerTrackEvent;

class MMarkerIdCommand : public MCommand {
public:
    CMOBJECT_CLASS(MMarkerIdCommand, MCommand)

    // No marker, no tracks, ID 0: the command refuses to run.
    MMarkerIdCommand() = default;
    MMarkerIdCommand(MMarkerEvent* marker, MMarkerTrackEvent* track, int32 newId,
                     MMarkerTrackEvent* secondTrack);
    MMarkerIdCommand(const MMarkerIdCommand& other) = default;

    CmObject* clone() const override { return new MMarkerIdCommand(*this); }

    // The exchange; see the file comment.
    bool doIt() override;
    // Gives back exactly what the last run changed: the marker its ID before, and the partner it
    // swapped with the ID that partner held. A fresh search for the holder could meet another
    // marker of the same ID (IDs from older files or pastes need not be unique) and leave the
    // IDs other than they were. Fails, changing nothing, when that partner cannot be moved now.
    // The redo that follows swaps with the same partner again.
    bool undoIt() override;
    // The track's content node, then the marker.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MMarkerEvent* getMarker() const { return marker; }
    MMarkerTrackEvent* getTrack() const { return track; }
    // The new ID before the first run; afterwards the ID the marker had before the last run.
    int32 getTargetId() const { return targetId; }
    bool isRange() const { return range; }
    // An index of the track's markers by ID that answers the holder search of the first run, for
    // the many commands of one renumbering; one of another track or kind is not used.
    void setIdIndex(std::shared_ptr<MMarkerIdIndex> index) { idIndex = std::move(index); }

private:
    // Gives other (when there is one) otherId and the marker markerId, each change told to the
    // track's node, under one write access of the node.
    void exchangeIds(MMarkerEvent* other, int32 otherId, int32 markerId);

    MMarkerEvent* marker = nullptr;
    MMarkerTrackEvent* track = nullptr;
    MMarkerTrackEvent* secondTrack = nullptr;
    int32 targetId = 0;
    bool range = false;
    // The marker the last do swapped with (not referenced), null when it swapped with none.
    MMarkerEvent* partner = nullptr;
    bool hasRun = false;
    // After an undo: the next do is a redo, with the same partner.
    bool redoing = false;
    std::shared_ptr<MMarkerIdIndex> idIndex;
};

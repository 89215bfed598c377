// `MarkerEditPolicy`, the edit handler of marker tracks (`MMarkerTrackEvent::getHandler`): how
// markers are taken in, numbered, made and placed, and how they shift, grow, shrink or go when
// time is inserted into or deleted from a range.
//
// Every marker that joins a track through a paste gets an ID here when it has none (the next free
// one of its kind); one that has an ID keeps it, and the track's own rules settle clashes. The
// time edits look only at the markers that can move (`MEvent::canMove`), in the order of the
// given accessor or of the context's data node, and compare positions in project seconds through
// the context. In test mode they answer true at the first marker that would change and false when
// none would or when a blocking marker comes first; nothing is built. Otherwise each change is a
// command added to the builder, and the answer turns false as soon as a marker blocks (the
// commands added before stay).
//
// One stateless instance serves every marker track. Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventhandler.h"

class MarkerEditPolicy : public MEventHandler {
public:
    MarkerEditPolicy() = default;

    // Markers of every kind.
    bool handlesObject(FObject* object, MContext* context) override;
    bool ownsEventClass(FObject* object) override;
    // False when the context's object is no marker track or the event no marker. A marker with ID
    // 0 takes the next free ID of its kind; one with an ID keeps it. True otherwise.
    bool prepareInsert(MContext* context, MEvent* event) override;
    // Null for an object that is no marker; otherwise the marker, moved to seconds through the
    // context when one is given and prepared for insertion.
    MEvent* eventForObject(MContext* context, FObject* object, double seconds) override;
    // A new position marker (not inserted) with the next free position ID of the context's marker
    // track; null when the context's object is no marker track.
    MEvent* createEvent(MContext* context, bool flag) override;

    // Inserting [b, b + c]: a marker starting at or after b moves right by c (a position-locked
    // one blocks); a cycle marker with b strictly inside grows by c (a fully locked one blocks).
    // With inMusicalUnits the shift is the range's length in the track's units, otherwise it is
    // made in seconds and converted back. An empty range changes nothing: false.
    bool insertTime(MCommandBuilder* builder, MContext* context, const MRange& range, bool testOnly,
                    bool inMusicalUnits, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;
    // Deleting [x, x + d] (end f): a marker at or after f moves left by d; one lying wholly inside
    // goes; a cycle marker reaching into the range from before is cut at x (keeping what lies
    // after f, so it shrinks by d when it reaches past f); one reaching out of it after f starts
    // at x with what lies after f. Nothing blocks. A length of 0 or less changes nothing: false.
    bool cutTime(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                 bool keepLocal, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;

    // Markers are never split, and pasting them removes no overlaps.
    bool canSplit(MEvent* event) override;
    bool deleteOverlaps() override;

    static MarkerEditPolicy* instance();
};

// `MRegionMarker`, a named range of an audio clip's audio (the clip keeps its regions among its
// own events), and `MRegionSnapPointCommand`, the undoable change of a region's snap point.
//
// A region counts in frames of its clip: start, length and snap (0 by default). Its origin is
// the project time (seconds, with the transport's project time offset) where the region's start
// was recorded, -1 when unknown. The recorder adds one per cycle pass ("Take %d").
//
// Stored forms. Binary (class version 2): the name (a length-prefixed string), start, length,
// origin and snap (doubles), then the event's attribute list; version 0 ends after the length
// (origin -1, snap 0), version 1 after the origin. Attribute form: "Name", "Start", "Length",
// "Origin" and "Snap"; a missing key leaves its field as it is. Reading stops at the first
// short read and fails. Registered as "MRegionMarker". Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/events/mevent.h"

class MDataNode;

class MRegionMarker : public MEvent {
public:
    CMOBJECT_CLASS(MRegionMarker, MEvent)

    // The event type code of regions.
    static constexpr int32 kTypeCode = 2;
    // The origin of a region whose recording time is not known.
    static constexpr double kUnknownOrigin = -1.0;

    // An empty name; origin -1, start, length and snap 0.
    MRegionMarker() = default;
    explicit MRegionMarker(const char16* name);
    MRegionMarker(const MRegionMarker& other);
    MRegionMarker& operator=(const MRegionMarker&) = delete;

    CmObject* clone() const override { return new MRegionMarker(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void setStart(double frames) override { start = frames; }
    double getStart() const override { return start; }
    void setLength(double frames) override { length = frames; }
    double getLength() const override { return length; }
    void setName(const char16* text) override { name = text ? text : u""; }
    const char16* getName() const override { return name.text16(); }
    int32 getStackingKind() const override { return kStackByStart; }
    int32 getTypeCode() const { return kTypeCode; }

    double getOrigin() const { return origin; }
    void setOrigin(double seconds) { origin = seconds; }
    double getSnap() const { return snap; }
    void setSnap(double frames) { snap = frames; }
    // The snap position; with clamp, kept inside start .. start + length.
    double getSnapPosition(bool clamp) const;

private:
    double origin = kUnknownOrigin;
    String name;
    double start = 0.0;
    double length = 0.0;
    double snap = 0.0;
};

// Sets a region's snap point; doing it again swaps the values back, so one run serves do, undo
// and redo. Holds plain pointers to the region and the clip node it lives in.
class MRegionSnapPointCommand : public MCommand {
public:
    CMOBJECT_CLASS(MRegionSnapPointCommand, MCommand)

    MRegionSnapPointCommand() = default;
    MRegionSnapPointCommand(double snap, MRegionMarker* region, MDataNode* container)
        : value(snap), region(region), container(container) {}
    MRegionSnapPointCommand(const MRegionSnapPointCommand& other) = default;

    CmObject* clone() const override { return new MRegionSnapPointCommand(*this); }
    // False without region or container, or when the container grants no write access;
    // otherwise swaps the snap values and tells the container that the region changed.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    // The container, then the region.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // Repeated edits of the same region's snap point are one undo step.
    bool merge(IActionTarget* other) override;
    // Another snap command on the same region in the same container.
    bool isSameTarget(const MRegionSnapPointCommand* other) const;

    double getValue() const { return value; }

private:
    double value = 0.0;
    MRegionMarker* region = nullptr;
    MDataNode* container = nullptr;
};

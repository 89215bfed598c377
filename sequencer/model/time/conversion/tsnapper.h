// The snappers of the time-based editors: while the user drags, sizes or places something, every
// candidate time goes through the editor's snapper, which pulls it to the grid, to the edges of
// other events, to the song cursor, or to a combination of these.
//
// `PTimeSnapper` ("PTimeSnapper") is the plain snapper: it snaps to the grid of its owner's time
// scale. `PSnapper` ("PSnapper") adds the eight snap modes, chosen by a string-list value the
// editors bind to ("Mode" in the editor's attributes), the origin of a relative snap (the time at
// which a drag began) and the building blocks the modes are made of.
//
// The owner (isnapperowner.h) is the editor that holds the snapper; it is not counted and
// outlives the snapper. Also here: the process-wide snap-to-zero-crossing option the audio
// editors read, kept in the program's defaults. Everything runs on the main thread; a snap
// allocates nothing.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/conversion/ttime.h"

class FObject;
class ISnapperOwner;
class ISnapperTimeView;
class MEvent;
class UStringListValue;
class UValue;

class PTimeSnapper : public CmObject {
public:
    CMOBJECT_CLASS(PTimeSnapper, CmObject)

    explicit PTimeSnapper(ISnapperOwner* owner = nullptr) : owner(owner) {}
    PTimeSnapper(const PTimeSnapper& other) : CmObject(), owner(other.owner) {}
    PTimeSnapper& operator=(const PTimeSnapper&) = delete;

    // time becomes the nearest grid position of the owner's time scale. context is the dragged
    // object (a drag pack whose first item is an event, or an event), null when there is none.
    // False when nothing could be snapped.
    virtual bool snapTime(TTime& time, FObject* context, int32 flags);
    // The pixel through the owner's time scale, snapTime, and back. False without change in
    // shuffle mode; true without change while snapping is off in the owner.
    virtual bool snapPixel(int32& x, int32 flags);
    virtual bool isShuffleMode() const { return false; }
    virtual bool snapsToZeroCrossing() const { return false; }
    // The reference time of a relative snap, set when a drag begins and cleared after it.
    virtual void setOrigin(const TTime& time) = 0;
    virtual void clearOrigin() = 0;
    // The mode value, null when the snapper has none; no reference added.
    virtual UStringListValue* getModeValue() const { return nullptr; }

    ISnapperOwner* getOwner() const { return owner; }

protected:
    ISnapperOwner* owner;
};

class PSnapper : public PTimeSnapper {
public:
    CMOBJECT_CLASS(PSnapper, PTimeSnapper)

    // The mode numbers, in the order of the mode value's list.
    enum Mode : int32 {
        kGrid = 0,
        kGridRelative = 1,
        kEvents = 2,
        kShuffle = 3,
        kMagneticCursor = 4,
        kGridCursor = 5,
        kEventsCursor = 6,
        kGridEventsCursor = 7,
        kModeCount = 8,
    };
    // The tag under which the mode value reports its edits to the snapper.
    static constexpr int32 kTagMode = 1000;
    // Two times snap to each other when their pixel positions differ by at most this.
    static constexpr int32 kMagneticRange = 20;

    // With an owner, the mode value is made with the eight mode names, reporting to this snapper;
    // without one there is none. The origin is 0 seconds.
    explicit PSnapper(ISnapperOwner* owner = nullptr);
    // The copy shares the mode value (holding a reference of its own) and copies the origin.
    PSnapper(const PSnapper& other);
    // The mode value goes with its last holder; while it lives on in a copy it reports to nobody
    // once its snapper is gone.
    ~PSnapper() override;

    CmObject* clone() const override { return new PSnapper(*this); }
    // The mode value's edit: the owner's time scale shows its grid lines except in the modes
    // without a grid (2, 4 and 6).
    void notify(CmObject* sender, int32 message) override;
    // The integer "Mode" (the mode number).
    bool storeAttributes(FAttributes& attributes) override;
    // An integer "Mode" of 0 to 7 is set into the mode value as an edit. Any other "Mode" is
    // refused (false) and changes nothing; without "Mode" nothing changes.
    bool restoreAttributes(FAttributes& attributes) override;

    // Snaps by mode. While snapping is off in the owner only a negative time changes (to 0). In
    // shuffle mode nothing happens and the answer is false. While the transport runs, the modes
    // with the song cursor leave the cursor out.
    bool snapTime(TTime& time, FObject* context, int32 flags) override;
    // Nothing, false, in shuffle mode; otherwise the pixel's time is snapped and converted back.
    bool snapPixel(int32& x, int32 flags) override;
    // Snapping is on in the owner and the mode is "Shuffle".
    bool isShuffleMode() const override;
    // The zero-crossing option is on.
    bool snapsToZeroCrossing() const override;
    // origin takes time's domain and value.
    void setOrigin(const TTime& time) override;
    // origin's value becomes 0; its domain stays.
    void clearOrigin() override;
    UStringListValue* getModeValue() const override { return mode; }

    // The mode number; kGrid without a mode value.
    int32 getMode() const;
    const TTime& getOrigin() const { return origin; }

    // --- the building blocks of the modes ---

    // The owner's current view when it is a time view, else the first time view among its
    // views; null when there is none.
    ISnapperTimeView* findTimeView() const;
    // The time view's grid snap of time; nothing without a time view.
    void snapToGrid(TTime& time, int32 flags) const;
    // time becomes time - origin (t + origin) computed in origin's domain, converted back into
    // time's domain; nothing while origin is 0.
    void subtractOrigin(TTime& time) const;
    void addOrigin(TTime& time) const;
    // Where the dragged event's end would lie with its start at start (and its start with its end
    // at end), as an absolute time measured in the out time's own domain. False, without change,
    // without a time view, a dragged event or a context in which the view shows it.
    bool eventEndFor(TTime& end, const TTime& start, FObject* dragged) const;
    bool eventStartFor(TTime& start, const TTime& end, FObject* dragged) const;
    // time becomes the event edge nearest to it; false, without change, when there is none.
    bool snapToEventEdge(TTime& time, int32 flags) const;
    // result becomes the song cursor, or the start that puts the dragged event's end on the
    // cursor when its end lies nearer to the cursor than its start (measured in result's own
    // domain). False, without change, without a time view.
    bool snapToCursor(TTime& result, const TTime& time, FObject* dragged) const;
    // result becomes the nearest event edge to time, or the start that puts the dragged event's
    // end on an edge when that end lies nearer to its edge. False when the edge search is not
    // allowed now (tool, modifiers, drag) or finds no edge.
    bool snapToEvents(TTime& result, const TTime& time, FObject* dragged, int32 flags) const;
    // a and b lie at most kMagneticRange pixels apart on the owner's time scale.
    bool withinMagneticRange(const TTime& a, const TTime& b) const;

    // The event a dragged object stands for: an event itself, or the first item of a drag pack
    // when it is an event; null otherwise.
    static MEvent* draggedEvent(FObject* dragged);

    // --- the snap-to-zero-crossing option ---

    // The option value (0 or 1), null before the defaults are read and after they are written;
    // no reference added. The project window publishes it as "snapZeroCrossing".
    static UValue* getZeroCrossingOption();
    // After the defaults are read: makes the option value and reads the integer "lumaTone" of the
    // group "lumaTone" (0 when missing) into it.
    static bool restoreZeroCrossingOption();
    // Before the defaults are written: writes "lumaTone" as 1 when the value is above 0, else 0,
    // then releases the value.
    static bool storeZeroCrossingOption();

private:
    void modeChanged();
    // The transport is running: the song cursor moves, so the modes leave it out.
    static bool cursorSuppressed();

    UStringListValue* mode = nullptr;
    TTime origin;
};

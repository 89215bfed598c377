// The two hooks of the editing layer that a manipulator calls at every phase and move:
// `GDrawFeedbackManipHook` draws transient feedback (a label with the current position or length
// beside the pointer, say) through the manipulator's overlay drawing and erases it before each
// redraw and at the end; `GCrossHairCursorManipHook` keeps the viewer's cross-hair at the drag
// position. `GDrawFeedbackEntry` wraps one `FeedbackDrawer`; `TextFeedbackDrawer` is the base of
// drawers that show a label (the editors give the text).
//
// A hook lives as long as its manipulator (which owns it). Main thread only.
#pragma once

#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/win/urect.h"

class String;
class UDrawPort;
class UView;

// Draws the feedback for one point. Not an object of the object model: an entry owns it or not.
class FeedbackDrawer {
public:
    virtual ~FeedbackDrawer() = default;
    // Draws the feedback for where (view coordinates) into port and sets out to the rect it
    // covered, in the port's coordinates; true when something was drawn.
    virtual bool draw(UView* view, const UPoint& where, UDrawPort& port, URect& out) = 0;
};

// A label beside the pointer: the text (getText) in a filled, framed box 5 pixels right and 3
// up of the point, in font 5 of the view's scheme. The rect it answers is the box with a margin
// of 8 pixels on every side, what the next erase clears.
class TextFeedbackDrawer : public FeedbackDrawer {
public:
    // The margin around the box that the next erase clears.
    static constexpr int32 kEraseMargin = 8;

    // The port is the one of the view's window: the point is placed in window coordinates.
    bool draw(UView* view, const UPoint& where, UDrawPort& port, URect& out) override;
    // The label's text for where; false: no label.
    virtual bool getText(UView* view, const UPoint& where, String& text) = 0;
};

class GDrawFeedbackEntry : public CmObject {
public:
    CMOBJECT_CLASS(GDrawFeedbackEntry, CmObject)

    GDrawFeedbackEntry() = default;
    // owns: the entry deletes the drawer.
    GDrawFeedbackEntry(FeedbackDrawer* drawer, bool owns);
    GDrawFeedbackEntry(const GDrawFeedbackEntry&) = delete;
    GDrawFeedbackEntry& operator=(const GDrawFeedbackEntry&) = delete;
    ~GDrawFeedbackEntry() override;

    CmObject* clone() const override { return nullptr; }

    FeedbackDrawer* getDrawer() const { return drawer; }
    bool ownsDrawer() const { return owns; }

private:
    FeedbackDrawer* drawer = nullptr;
    bool owns = false;
};

class GDrawFeedbackManipHook : public GManipulationHook {
public:
    CMOBJECT_CLASS(GDrawFeedbackManipHook, GManipulationHook)

    // With a drawer: its entry is the first (owns: the entry deletes it).
    explicit GDrawFeedbackManipHook(FeedbackDrawer* drawer = nullptr, bool owns = false);
    GDrawFeedbackManipHook(const GDrawFeedbackManipHook&) = delete;
    GDrawFeedbackManipHook& operator=(const GDrawFeedbackManipHook&) = delete;
    // Releases the entries.
    ~GDrawFeedbackManipHook() override;

    CmObject* clone() const override { return nullptr; }

    // At phases 2 and 3 what was drawn before is erased first; at phase 3 nothing is drawn
    // again. Otherwise every entry's drawer draws through the manipulator's overlay drawing into
    // the port of the viewer's window (the viewer without one), and its rect becomes dirty.
    void onManipulate(GManipulator* manipulator, const UPoint& where) override;
    int32 getHookId() override { return 0; }

    // Appends an entry for drawer.
    void addEntry(FeedbackDrawer* drawer, bool owns);
    int32 countEntries() const;
    // In the coordinates of the port drawn into; empty before phase 1 and after phase 3.
    const URect& getDirtyRect() const { return dirty; }

private:
    URect dirty;
    CmArray* entries = nullptr;
};

class GCrossHairCursorManipHook : public GManipulationHook {
public:
    CMOBJECT_CLASS(GCrossHairCursorManipHook, GManipulationHook)

    // Which lines the cross-hair shows.
    GCrossHairCursorManipHook(bool verticalLine = true, bool horizontalLine = true);
    GCrossHairCursorManipHook(const GCrossHairCursorManipHook& other);

    CmObject* clone() const override { return new GCrossHairCursorManipHook(*this); }

    // In the enclosing viewer when there is one (the point converted into its coordinates):
    // phase 1 shows the cross-hair, phase 2 moves it (shows it when it is gone), phase 3 hides
    // it when this hook made it appear.
    void onManipulate(GManipulator* manipulator, const UPoint& where) override;
    int32 getHookId() override { return 0; }

    bool ownsCrossHair() const { return owns; }
    bool drawsHorizontalLine() const { return horizontalLine; }
    bool drawsVerticalLine() const { return verticalLine; }

private:
    bool owns = true;
    bool horizontalLine = true;
    bool verticalLine = true;
};

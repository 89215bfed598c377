// `GSizeTool`: the trim tool. A press on an object selects it alone (unless it is selected
// already) and resizes it by the edges the tool may move, through a size manipulator; over an
// object it shows the sizing cursor of the edge the press would take.
//
// Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/tools/window/gtool.h"

class GSizeTool : public GTool {
public:
    CMOBJECT_CLASS(GSizeTool, GTool)

    // The edges the tool may move (the size manipulator's edge bits).
    enum Edges : int32 { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

    static constexpr const char8* kCommandName = "Size Tool";
    static constexpr const char8* kIconName = "bmTrimIcon";

    // Flags |= 0x1.
    explicit GSizeTool(int32 edges, GViewer* viewer = nullptr);
    GSizeTool(const GSizeTool& other);

    CmObject* clone() const override { return new GSizeTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    // "size-vertical" over a single edge the tool would take at where, "arrow" over a corner,
    // where no edge is taken and away from objects.
    UCursor* getCursor(const UPoint& where) override;
    // "Size Objects".
    const char16* getTitle() override;
    const char8* getCommandName() override { return kCommandName; }
    UBitmap* getIcon() override;

    int32 getEdges() const { return edges; }
    // The edge (or corner) bits a press at where would take on an object with that rect.
    static int32 edgesAt(int32 edges, const FRect& objectRect, const UPoint& where);

private:
    int32 edges = 0;
};

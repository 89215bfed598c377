// `GDrawTool`, the pencil: each press draws directly through the viewer (a direct manipulator)
// with the cross-hair; `GLineTool` draws a line from the press point.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/tools/window/gtool.h"

class GDrawTool : public GTool {
public:
    CMOBJECT_CLASS(GDrawTool, GTool)

    static constexpr const char8* kCommandName = "Draw Tool";
    static constexpr const char8* kIconName = "bmDrawIcon";
    static constexpr const char8* kCursorName = UCursor::kPencilCursor;

    // Selection kind 1; wants the cross-hair.
    explicit GDrawTool(GViewer* viewer = nullptr);
    GDrawTool(const GDrawTool& other);

    CmObject* clone() const override { return new GDrawTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    // "Draw".
    const char16* getTitle() override;
    String getName() override;
    void setName(const char16* text) override;
    const char8* getCommandName() override { return kCommandName; }
    UBitmap* getIcon() override;
    // True: a drawn position snaps to the grid line at or before it.
    bool snapsToPreviousGridLine() override;

private:
    String name;
};

class GLineTool : public GTool {
public:
    CMOBJECT_CLASS(GLineTool, GTool)

    static constexpr const char8* kCommandName = "Curve Tool";
    static constexpr const char8* kIconName = "bmLineIcon";
    static constexpr const char8* kCursorName = UCursor::kCrossCursor;

    explicit GLineTool(GViewer* viewer = nullptr);
    GLineTool(const GLineTool& other) = default;

    CmObject* clone() const override { return new GLineTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    UCursor* getCursor(const UPoint& where) override;
    // "Line".
    const char16* getTitle() override;
    const char8* getCommandName() override { return kCommandName; }
    UBitmap* getIcon() override;
};

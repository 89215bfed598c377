// `GTool`: the mouse mode of a viewer, and `GToolOption`, one variant a tool offers.
//
// The viewer holds one current tool. On every mouse-down it asks the tool for a manipulator,
// which tracks the drag and ends in an action; while the mouse hovers, the tool gives the cursor
// and says whether the cross-hair is shown. A tool may carry options (chosen from a menu or a
// palette); the current option is told to the viewer with a "ToolConfigure" message. The
// editors and the edit controller make the tools, keep them in their edit units and switch
// between them by tool bar, popup and key commands.
//
// Tools are made directly by their owners (they are not made by class name). The viewer holds a
// reference on its current tool; the tool does not hold its viewer. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

class FMessage;
class GManipulator;
class GToolPanel;
class GViewer;
class UBitmap;
class UCursor;
class UPoint;

class GToolOption : public CmObject {
public:
    CMOBJECT_CLASS(GToolOption, CmObject)

    GToolOption() = default;
    // Holds a reference on icon and cursor (either may be null).
    GToolOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor);
    // Copies all four and takes its own references.
    GToolOption(const GToolOption& other);
    GToolOption& operator=(const GToolOption&) = delete;
    ~GToolOption() override;

    CmObject* clone() const override { return new GToolOption(*this); }

    // Shown in menus.
    const String& getName() const { return name; }
    // What a tool stores as its option.
    int32 getTag() const { return tag; }
    UBitmap* getIcon() const { return icon; }
    UCursor* getCursor() const { return cursor; }

private:
    String name;
    int32 tag = 0;
    UBitmap* icon = nullptr;
    UCursor* cursor = nullptr;
};

class GTool : public CmObject {
public:
    CMOBJECT_CLASS(GTool, CmObject)

    // Capability bits (getFlags). The others (0x1, 0x8, 0x40, 0x80, 0x100, 0x200) are read by
    // the event displays of the editors: which event handles they offer while the tool is
    // current.
    enum Flags : int32 {
        // Not offered in tool popups and tool menus; the tool bar keeps an empty, invisible
        // switch for it.
        kHidden = 0x2,
        // The option menu offers "Open as Palette".
        kOpenAsPalette = 0x20,
    };
    // Cursor overrides the views set (setCursorMode); any other value leaves the cursor to the
    // options.
    enum CursorMode : int32 {
        kCursorFromOption = 0,
        kCursorSizeHorizontal = 1,
        kCursorSizeVertical = 2,
        kCursorSizeSwNe = 3,
        kCursorSizeNwSe = 4,
        kCursorPencil = 5,
    };
    // Selection kinds (getSelectionKinds); 0 means any.
    enum SelectionKinds : int32 { kAnySelection = 0, kObjectSelection = 1, kRangeSelection = 2 };
    // The option value that means no option.
    static constexpr int32 kNoOption = -1;

    // The message that tells the viewer the tool's option: the option's tag under kOptionTag,
    // the tool (not owned by the message) under kToolAttribute.
    static constexpr const char8* kToolConfigure = "ToolConfigure";
    static constexpr const char8* kOptionTag = "OptionTag";
    static constexpr const char8* kToolAttribute = "Tool";
    // The category of the tools' key commands (getCommandName).
    static constexpr const char8* kToolCategory = "Tool";

    // viewer: the viewer the tool works in (not held), may be null.
    explicit GTool(GViewer* viewer = nullptr);
    // modifierState 0, the same flags, cross-hair switches, option, cursor mode and selection
    // kinds, copies of the options; no viewer, no panel.
    GTool(const GTool& other);
    GTool& operator=(const GTool&) = delete;
    // Stops depending on the panel and releases the options.
    ~GTool() override;

    // --- virtual operations ---

    // A new manipulator for a mouse-down at where (viewer coordinates) that the caller owns;
    // null when the tool does nothing there. The base makes none.
    virtual GManipulator* createManipulator(GViewer* viewer, const UPoint& where);
    // The manipulator's perform.
    virtual bool completeManipulation(GManipulator* manipulator);
    // Stores viewer; with a viewer and an option other than kNoOption it sends "ToolConfigure"
    // to the viewer.
    virtual void setViewer(GViewer* newViewer);
    virtual GViewer* getViewer() const { return viewer; }
    // Called by the viewer with true on every mouse move and with false on mouse-leave. The base
    // does nothing.
    virtual void mouseHover(const UPoint& where, bool inside);
    // The cursor over where: the cursor mode's named cursor, else the current option's cursor;
    // null for the desktop's default cursor. No reference for the caller.
    virtual UCursor* getCursor(const UPoint& where);
    // The current option's icon, null without one. No reference for the caller.
    virtual UBitmap* getIcon();
    // The translated display title.
    virtual const char16* getTitle() = 0;
    // The title; the select and draw tools answer their own name when one is set.
    virtual String getName();
    // Nothing in the base; the select and draw tools keep it as their name.
    virtual void setName(const char16* name);
    // Stores the mask of selection kinds; true.
    virtual bool setSelectionKinds(int32 kinds);
    // crossHair or transientCrossHair.
    virtual bool hasCrossHair() const;
    virtual void setCrossHair(bool state);
    virtual bool showsVerticalLine() const;
    virtual void setShowsVerticalLine(bool state);
    virtual bool showsHorizontalLine() const;
    virtual void setShowsHorizontalLine(bool state);
    virtual bool hasTransientCrossHair() const;
    virtual void setTransientCrossHair(bool state);
    // True: the time views snap a manipulation only when the tool allows it.
    virtual bool allowsSnapping();
    // False: a position snaps to the nearest grid line; true: to the grid line at or before it.
    virtual bool snapsToPreviousGridLine();
    // The name of the tool's key command in category kToolCategory.
    virtual const char8* getCommandName() = 0;
    // Makes tag current: announces a change (1), tells the viewer ("ToolConfigure") and moves an
    // open palette's radio value to the option's index.
    virtual void setOption(int32 tag);
    // Opens the option palette for controller, only when none is open and the tool has options.
    virtual void openToolPanel(CmObject* controller);
    // Tells an open palette that the tool became (stopped being) current.
    virtual void toolActivated(bool on);

    // The panel goes away (2): the tool stops depending on it and forgets it.
    void notify(CmObject* sender, int32 message) override;

    // --- options ---

    // The first option added becomes the current one. icon and cursor: one reference each is
    // taken (either may be null).
    void addOption(const char16* name, int32 tag, UBitmap* icon, UCursor* cursor);
    // An option with exactly this name and this tag exists.
    bool hasOption(const char16* name, int32 tag) const;
    // The position of the current option among the options, -1 when none has its tag.
    int32 getOptionIndex() const;
    // setOption with the tag of the option at index; nothing outside the options.
    void setOptionByIndex(int32 index);
    int32 countOptions() const { return options.count(); }
    // Null outside the options.
    GToolOption* getOptionAt(int32 index) const;
    int32 getOption() const { return option; }

    // --- state ---

    int32 getSelectionKinds() const { return selectionKinds; }
    // True when the value changed.
    bool setCursorMode(int32 mode);
    int32 getCursorMode() const { return cursorMode; }
    // The modifier keys (1 Shift, 2 Alt, 4 Control) the viewer last told the tool.
    int32 getModifierState() const { return modifierState; }
    void setModifierState(int32 state) { modifierState = state; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 newFlags) { flags = newFlags; }
    // The open option palette (not held), null when none is open.
    GToolPanel* getPanel() const { return panel; }
    // Keeps panel (not held) as the open palette and depends on it; null forgets the old one.
    // The palette code calls it when it opens one for the tool.
    void setPanel(GToolPanel* newPanel);

    // A named cursor (no reference for the caller); null for an unknown name.
    static UCursor* namedCursor(const char8* name);
    // The bitmap of that name in the application's skin description; null without one.
    static UBitmap* skinBitmap(const char8* name);

protected:
    // Sends "ToolConfigure" with the current option to the viewer.
    void announceOption();

    int32 modifierState = 0;
    int32 flags = 0;
    bool crossHair = false;
    bool transientCrossHair = false;
    bool verticalLine = true;
    bool horizontalLine = true;
    GViewer* viewer = nullptr;
    CmLinkedList options;
    int32 option = 0;
    int32 cursorMode = kCursorFromOption;
    int32 selectionKinds = kAnySelection;
    GToolPanel* panel = nullptr;
};

// `GEditController`: the controller of an editor window. It owns the window's edit units
// (`GEditUnitController`), keeps one selected tool index shared by all of them and turns it into
// each unit's current tool, switches tools on the key commands of category "Tool" ("Next Tool",
// "Previous Tool", "Tool 1" ... "Tool 10", a tool's own command), keeps the options of tools of
// one class in step across the viewers, stores the tool configuration with the window and lets
// the tool cursor follow a change of tool. It offers its action processor (else the process's
// default one) to the window as the window's context, and embeds the window controller that
// publishes the window's values ("window.close", ...).
//
// Tool list: the tools of every unit in unit order, each class once (the first unit's instance
// wins); the selected index is a position in the list with the hidden tools.
//
// The window side (building the window, the tool bar and its tool group from the skin's
// "ToolBarSwitches", the context menu and the popup toolbox) follows in the same class; the
// minimum window size keeps to the window (see getSizeLimits). Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/window/windows/uwindowcontroller.h"

#include <vector>

class FAttributes;
class FDefaults;
class GAction;
class GActionProcessorBase;
class GEditUnitController;
class GTool;
class String;
class UIntValue;
class UIViewElement;
class UMenu;
class URect;
class UView;
class UWindow;

class GEditController : public FController {
public:
    CMOBJECT_CLASS(GEditController, FController)

    enum Flags : int32 {
        // The context menu gets no command items.
        kNoCommandItems = 0x1,
        // The controller offers no action processor at all.
        kNoActionProcessor = 0x2,
        // The window title follows even when another controller owns the window.
        kAlwaysUpdateTitle = 0x4,
    };
    // The tag of the tool index value, and the name a skin control binds it by.
    static constexpr int32 kToolIndexTag = 500000;
    static constexpr const char8* kToolValueName = "tool";
    // The tool configuration kept with the window state: one integer per tool (its option
    // index, under the tool's command name) and the selected index.
    static constexpr const char8* kToolConfiguration = "Tool Configuration";
    static constexpr const char8* kSelectedToolIndex = "SelectedToolIndex";
    // The tool commands (category GTool::kToolCategory) the controller interprets itself, and the
    // message that selects a tool by its position ("Index").
    static constexpr const char8* kNextTool = "Next Tool";
    static constexpr const char8* kPreviousTool = "Previous Tool";
    static constexpr const char8* kToolNumberPrefix = "Tool ";
    static constexpr int32 kToolNumbers = 10;
    static constexpr const char8* kSelectToolMessage = "Select Tool";
    // The key command that opens the popup toolbox at the mouse.
    static constexpr const char8* kPopupTools = "Popup Tools";
    // The view name a skin asks the controller for its tool group by, and the skin element of the
    // group's switch bitmaps with its properties for the first, an inner and the last switch.
    static constexpr const char8* kToolGroupName = "toolGroup";
    static constexpr const char8* kToolBarSwitches = "ToolBarSwitches";
    static constexpr const char8* kLeftSwitch = "left";
    static constexpr const char8* kMiddleSwitch = "middle";
    static constexpr const char8* kRightSwitch = "right";
    static constexpr int32 kDefaultSwitchSize = 30;
    static constexpr const char8* kIndexAttribute = "Index";
    // The sub-list of the units' stored states.
    static constexpr const char8* kControllerList = "Controller";
    // The "Popup Toolbox" preference: a right click without keys opens the popup toolbox while it
    // is on (with a key held while it is off).
    static constexpr const char8* kEditorSection = "GEditor";
    static constexpr const char8* kPopupToolboxKey = "Popup Toolbox";
    static constexpr const char16* kPopupToolboxTitle = u"Popup Toolbox on right Click";
    static constexpr const char16* kToolsPage = u"Editing/Tools";
    // Without a unit minimum the window may shrink to this width, and to its own height less
    // kMinimumHeightMargin; the maximum is kMaximumScreenFactor times the screen.
    static constexpr int32 kDefaultMinimumWidth = 300;
    static constexpr int32 kMinimumHeightMargin = 150;
    static constexpr double kMaximumScreenFactor = 1.5;
    // The window style of the editor's content view, and the height of a tool bar that has none.
    static constexpr uint32 kContentWindowStyle = 0x31FD;
    static constexpr int32 kDefaultToolbarHeight = 30;
    // The tool bar's view name (a translated text: the lookup compares with the same text).
    static constexpr const char16* kToolbarName = u"__Toolbar__";

    GEditController();
    GEditController(const GEditController&) = delete;
    GEditController& operator=(const GEditController&) = delete;
    // Releases the units, the action processor and the tool index value.
    ~GEditController() override;
    CmObject* clone() const override { return nullptr; }
    // Also answers the window context (the action processor).
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The tool index value changed (1): every unit gets the tool at the index. A tool announced
    // an option change: every viewer's tool of the same class takes the option; the tool cursor
    // follows.
    void notify(CmObject* sender, int32 message) override;
    // "MsgWindowSized" ("Window", "OldSize") calls windowSized, then goes to the window
    // controller (1). The window controller first (and "MsgWindowSizeStart"/"MsgWindowSizeEnd");
    // "ContextMenu" adds the command items (unless kNoCommandItems) and goes to the active unit (its -1
    // discards the menu, otherwise 1); "Interpret" and "CanInterpret" of the tool commands; "Select Tool"
    // ("Index"); "Begin Manipulation" / "End Manipulation" and "Before Open" to every unit; window
    // activation; the close request (-1 when a unit refuses); "MsgWindowized" (the window's name
    // and settings key); then the units, the active one first. A final 2 for an "Interpret" not
    // yet performed performs the action on the controller's processor.
    int32 handleMessage(FMessage* message) override;
    // Every unit's state in the sub-list "Controller"; true.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- the controller interface ---
    // The window controller's values, else the units', else "tool" (the tool index value).
    UValue* findValue(const char8* name) override;
    // The first unit's object, else the named objects.
    FUnknown* getObject(const char8* name) override;
    // True when a unit answers true.
    bool checkCondition(const char8* name) override;
    using FController::createView;
    // "toolGroup": buildToolGroup over the element's size; other names: the first unit's view.
    UView* createView(const char8* name, UIViewElement* element) override;
    // A view built from a template, offered to the units in order: the first answer other than
    // the view itself (another view, or none to leave it out) is taken; else the view.
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    // A finished view, told to every unit in order.
    void onViewBuilt(UView* view, UIViewElement* element) override;

    // --- units ---
    // False when the unit is in the controller already; the controller takes over the caller's
    // reference otherwise, the only unit becomes the active one and the tool index is reset.
    bool addUnit(GEditUnitController* unit);
    bool removeUnit(GEditUnitController* unit);
    // False when it is active already.
    bool setActiveUnit(GEditUnitController* unit);
    GEditUnitController* getActiveUnit() const { return activeUnit; }
    int32 countUnits() const { return static_cast<int32>(units.size()); }
    GEditUnitController* getUnitAt(int32 index) const;
    // windowActivated on every unit.
    virtual void activateUnits(bool active);
    // Around a manipulation and a drag inside a viewer; nothing here.
    virtual void beginEndManipulation(bool begin);

    // --- the action processor ---
    // Takes over the caller's reference (null: the default processor serves).
    void setActionProcessor(GActionProcessorBase* processor);
    // None with kNoActionProcessor; else the own processor or the process's default one.
    GActionProcessorBase* getActionProcessor() const;

    // --- tools ---
    // The tool list (not held); all: with the hidden tools. True when it is not empty. The list
    // is kept, and built again when a unit is added or removed and when a unit's tools change.
    bool collectTools(std::vector<GTool*>& out, bool all) const;
    // A unit's tools changed: the tool list is built again, the index's range follows, and the
    // selected tool stays selected when it is still in the list.
    void unitToolsChanged();
    bool hasSeveralTools() const;
    // The tool at the selected index of the full list; none when it is empty.
    GTool* getCurrentTool() const;
    // Every unit's current tool becomes tool; the tool cursor follows.
    void setTool(GTool* tool);
    // The index value's range becomes the full tool list, its value 0.
    void resetToolIndex();
    // Sets the index value as an edit (so that the tools follow) when it differs.
    void selectToolIndex(int32 index);
    // The first tool of that class in the full list (0 when none).
    void selectToolOfClass(const char8* className);
    int32 getCurrentOptionIndex() const;
    void setCurrentOptionIndex(int32 index);
    // A tool command (category "Tool"): with canInterpret whether it is available now, else
    // carries it out ("Next Tool" and "Previous Tool" wrap around; "Tool n" selects position
    // n - 1, or cycles the options of the current tool when it names it). False when the
    // command is not the controller's.
    bool interpretToolCommand(GAction* action, bool canInterpret);
    // The tools' option indexes and "SelectedToolIndex"; false without tools.
    bool storeToolConfiguration(FAttributes& attributes);
    // False without tools or without "SelectedToolIndex"; an index beyond the list selects 0.
    bool restoreToolConfiguration(FAttributes& attributes);
    // The desktop cursor of the tool of the first viewer under the mouse, whose hover follows.
    void updateToolCursor();
    // With more than one tool: one command entry per tool that is not hidden, in list order
    // (category "Tool", the tool's command name and title, its icon as the entry's bitmap). The
    // count added.
    int32 getToolMenuItems(UMenu& menu);
    UIntValue* getToolIndexValue() const { return toolIndex; }

    // --- the window ---
    // The editor window over rect (screen coordinates): a document window with this controller,
    // named after getTitle (else the content's name), titled with getWindowTitle, holding the
    // content view (attached to all edges), kept within getSizeLimits and saving its size and
    // position under getWindowKey (takeWindowKey). It is built while the application's main
    // scheme (UScheme::getApplicationScheme) is the current scheme, when there is one. The
    // caller's reference.
    virtual UWindow* createWindow(const URect& rect, uint32 style);
    // getWindowKey's text and index become the window's settings key (its persistence name and
    // version), under which it restores its size and position when it opens and saves them when
    // it closes. False (the window unchanged) without a key.
    bool takeWindowKey(UWindow& window);
    // The content: a base view (window style kContentWindowStyle) with this controller, the tool
    // bar on top (attachToolbar) and the unit's view below it over the rest.
    virtual UView* createContentView(const URect& rect);
    // Replaces the content's tool bar (the subview named "__Toolbar__") by toolbar, placed across
    // the content's width at its own height (30 when it has none), attached left and right, as
    // the first subview. None only removes the old one. True.
    virtual bool attachToolbar(UView* toolbar, UView* content);
    // The content's subview named "__Toolbar__", or none.
    static UView* findToolbar(UView* content);
    // The tool bar's switches: a radio group over the tool index with one tool button per tool
    // (each holding its tool), laid out in a row with the bitmaps "ToolBarSwitches" names (the
    // first, the inner and the last switch; 30 x 30 without one); a hidden tool keeps an empty,
    // invisible switch so that the positions stay the tool indexes. None without tools or without
    // "ToolBarSwitches".
    UView* buildToolGroup(const URect& rect);
    // Opens the popup toolbox (at the mouse when fromMouse); false when it could not open.
    bool openToolPopup(bool fromMouse);
    // The active unit's tool bar when there is exactly one unit, else none.
    virtual UView* getToolbar();
    // The active unit's view over rect when there is exactly one unit (its frame from then on).
    virtual UView* createUnitView(const URect& rect);
    // Minimum width and height in left and top, maximum in right and bottom: the active unit's
    // minimum, else 300 wide and the window's own height less 150 (never below 0); at most 1.5
    // times the screen. rect: the new window's frame. True.
    virtual bool getSizeLimits(URect& rect);
    // A hook for the editors: the window was resized.
    virtual void windowSized(const URect& oldSize, const URect& newClient);
    virtual bool getTitle(String& out);
    virtual bool getWindowKey(String& out, int32& index);
    virtual bool getWindowTitle(String& out);
    // The window's name follows getTitle (only when this controller owns the window, unless
    // kAlwaysUpdateTitle).
    virtual void updateWindowTitle();
    // A unit's window, else the desktop's window whose controller this is.
    UWindow* getWindow() const;
    // The settings group of the defaults pool named by getWindowKey (its index as version), else
    // the active unit's; made when missing, none without a key or a pool.
    FDefaults* getSettingsGroup();
    UWindowController& getWindowController() { return windowController; }
    // The context menu's command items. With a menu bar (the window's when every window has its
    // own, application mode 1; else the application's) every menu of the bar in order adds the
    // entries whose commands this controller can interpret now (`addInterpretableMenuItems`).
    // Without one: for every category of the command manager but "File", in the manager's order,
    // the commands this controller can interpret now ("CanInterpret" answered above 0): one as an
    // entry titled "<category> - <command>", several in a submenu titled with the category.
    // separator: a "~-~" goes before the first entry. The count of entries added.
    int32 addCommandItems(UMenu& menu, bool separator, UWindow* window = nullptr);
    // Whether the controller answers "CanInterpret" of the command with more than 0.
    bool canInterpretCommand(const char8* category, const char8* name);

    int32 getFlags() const { return flags; }
    void setFlags(int32 bits) { flags = bits; }

    // The "Popup Toolbox" preference ("Popup Toolbox on right Click", page "Editing/Tools",
    // section "GEditor"): filed with the process's preference manager once; on at start.
    static void registerPopupToolboxPreference();
    static void setPopupToolbox(bool on);
    static bool isPopupToolbox();
    // The edit controller behind a controller interface, or null.
    static GEditController* fromUnknown(FUnknown* unknown);

private:
    // The answer of the window context.
    class WindowContext;
    // Builds the tool list from the units: each unit's tools in unit order, each class once.
    void buildTools();

    GActionProcessorBase* actionProcessor = nullptr;
    UIntValue* toolIndex = nullptr;
    UWindowController windowController;
    int32 flags = 0;
    std::vector<GEditUnitController*> units;
    std::vector<GTool*> tools; // the tool list, built by buildTools
    GEditUnitController* activeUnit = nullptr;
    WindowContext* context = nullptr;
    // Set while a right click of this controller's window is turned into a context menu (the
    // menu is then discarded in favour of the popup toolbox).
    bool handlingRightClick = false;
};

// `RLStartupController`: the controller of the start-up view the main window shows while no
// project is open (the main controller's child "startup"): the recent-projects list headed by
// "New Project..." and the buttons Load, Open, New, Settings and Quit.
//
// Creating and opening first tell the main controller "MsgStartupPerform" (which hides the
// start-up view), then ask the application (a `GApplication`) to make or open the document. A
// recent file that no longer exists is not opened: the application asks whether to remove it
// from the list.
//
// Values (boolean buttons; setting one to 1 as an edit acts): 0 "loadSelected", 1 "openOther",
// 2 "newProject", 3 "settings" (the command "Project" / "Settings"), 4 "quitProgram".
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class FMessage;
class FNPath;
class PPathListDef;
class UIViewElement;
class UMatrixView;
class UValueContainer;

class RLStartupController : public FController {
public:
    FOBJECT_TYPE(RLStartupController, FController)

    enum Tag : int32 { kLoadSelected = 0, kOpenOther = 1, kNewProject = 2, kSettings = 3, kQuitProgram = 4 };
    static constexpr const char8* kStartupPerformMessage = "MsgStartupPerform";
    // The recent list's view: its widest, its style, its scroll bar width.
    static constexpr int32 kMaxListWidth = 290;
    static constexpr uint32 kListStyle = 0x24E00082;
    static constexpr int32 kListScrollBarWidth = 16;

    // main (may be null) is not referenced: the main controller outlives its child.
    explicit RLStartupController(FController* main);
    RLStartupController(const RLStartupController& other);
    RLStartupController& operator=(const RLStartupController&) = delete;
    // Clears the list definition's owner; releases the values.
    ~RLStartupController() override;

    CmObject* clone() const override { return new RLStartupController(*this); }

    UValue* findValue(const char8* name) override;
    // "Idle" refreshes the recent list; "MsgPerformSelectedPathAction" runs performSelected;
    // nothing else is handled here (0).
    int32 handleMessage(FMessage* message) override;
    // A button value edited to true acts; the list definition's message 2 forgets it.
    void notify(CmObject* sender, int32 message) override;
    // "recentList": the recent list's matrix view, once; no view for other names.
    UView* createView(const char8* name, UIViewElement* element) override;

    // --- actions ---
    void newProject();
    void openOther();
    // The first selected row: "New Project..." makes a new project, an existing file opens.
    void performSelected();
    void openSettings();
    void quitProgram();

    PPathListDef* getListDefinition() const { return list; }
    UValueContainer* getValues() const { return values; }
    // Called by a main controller before it goes; a copy of the main controller that shares this
    // child leaves the owner's pointer alone.
    void forgetMainController(FController* going) {
        if (main == going) main = nullptr;
    }

private:
    void tellMain();
    void openPath(const FNPath& path);

    FController* main;
    PPathListDef* list = nullptr;
    UValueContainer* values;
};

// `RLMainController`: the controller of the live product's one main window. The window's skin
// template binds to its values and switches between the start-up view (recent projects, child
// "startup") and the open project (its track view, meter view and meter bridge).
//
// It follows the project manager's active project: on activation it rebuilds the busses, restores
// the master volume from the root attribute "SVol", switches the project's automatic fades on and
// attaches the project's children: "project" (the editors' project editor, through
// `IEditorHooks`; none without editors), "record" (the record panel) and "meterView" and
// "bigMeterView" (the meter views of the two meter bridges). Before every save it stores the
// master volume back. It keeps the window title and vets the File commands New, Close and Quit,
// so that no project is closed while the audio device records: then the project manager's close
// is vetoed too, and a command whose close was refused does not carry on.
//
// Values (boolean, tag and name): 100 "hasActiveProject" and 101 "showOpenDocView" (both tell
// their changes at once), 102 "trackView", 103 "meterView", 104 "showMeterBridge".
//
// The one-time procedure "RLMainController" (level 99) takes the compiled-in project window
// component out of the component registry: the main window shows the project.
//
// Main thread only: messages, idle steps and notifications come through the UI controller.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/project/iprojectmanager.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

#include <string>
#include <utility>
#include <vector>

class FMessage;
class GActionProcessorBase;
class MeterBridgeView;
class MRoot;
class MTrackEvent;
class RLMeterViewController;
class RLRecordNameHandler;
class RLRecordPanelToggler;
class UIViewElement;
class UValue;
class UValueContainer;
class UView;
class UWindow;

class RLMainController : public FController, public IProjectListener, public IRootListener {
public:
    FOBJECT_TYPE(RLMainController, FController)

    enum Tag : int32 {
        kTagHasActiveProject = 100,
        kTagShowOpenDocView = 101,
        kTagTrackView = 102,
        kTagMeterView = 103,
        kTagShowMeterBridge = 104
    };
    // The root attribute of the master volume: "SVol", its first character the lowest byte.
    static constexpr int32 kMasterVolumeKey = 0x6C6F5653;
    // The time scale offset when the skin does not define "project.timescale.offset".
    static constexpr int32 kDefaultTimeScaleOffset = 6;
    static constexpr const char8* kTimeScaleOffsetDefine = "project.timescale.offset";
    // The category of the component the start-up procedure removes: the project window
    // (PArrangement::kWindowClass).
    static constexpr const char8* kProjectWindowCategory = "PArrangement";
    // The skin's views of the meter bridge under the track view and of the meter view page.
    static constexpr const char8* kMeterBridgeView = "MeterBridge";
    static constexpr const char8* kBigMeterBridgeView = "BigMeterBridge";

    // Takes over the caller's reference on names (may be null). Makes the children "startup" and
    // "portSetup" (the port settings), registers with the project manager and the UI controller's
    // idle listeners, and attaches the manager's active project when there is one.
    explicit RLMainController(RLRecordNameHandler* names);
    // Copies the values, the children, the references and the pending closes; the copy is
    // registered nowhere.
    RLMainController(const RLMainController& other);
    RLMainController& operator=(const RLMainController&) = delete;
    ~RLMainController() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FController::addRef(); }
    uint32 release() override { return FController::release(); }
    CmObject* clone() const override { return new RLMainController(*this); }

    // The start-up procedure's work: removes the project window component when it is
    // registered. Always true.
    static bool removeProjectWindowComponent();

    // --- controller ---
    UValue* findValue(const char8* name) override;
    // "hasProject" while a project is attached; other names go to the children.
    bool checkCondition(const char8* name) override;
    // "stereoOutChannel" the mixer's main output channel; "record", "meterView", "bigMeterView"
    // (and every other child) the child of that name; else the named objects.
    FUnknown* getObject(const char8* name) override;
    // "MenuBar", "MeterBridge", "BigMeterBridge"; no view for any other name.
    UView* createView(const char8* name, UIViewElement* element) override;
    int32 handleMessage(FMessage* message) override;
    void notify(CmObject* sender, int32 message) override;

    // The audio track of the attached project that plays through the mixer channel, or null.
    MTrackEvent* findTrackOfChannel(CmObject* channel) const;

    // --- project listener and save participant ---
    void projectActivated(IRoot* root) override;
    void projectDeactivated(IRoot* root) override;
    // The start-up view goes.
    void projectAdded(IRoot* root) override;
    void projectRemoved(IRoot* root) override { projectDeactivated(root); }
    // 1 (the close is refused) while the audio device records.
    int32 mayRemoveProject(IRoot* root) override;
    // The master volume goes into the root's "SVol".
    void beforeSave(IRoot* root) override;

    // --- File commands and views ---
    // True when the project closed or none is open: false while the project manager refuses,
    // while the transport records, when the project's controller vetoes the close, or when the
    // application keeps the project's document (a changed project asks whether to save it
    // first: a Cancel or a failed save keeps the project open with its views).
    bool closeProject();
    // The project's children go; the values return to the state without a project.
    void closeProjectViews();
    // Forgets the two meter bridge views (their meter controllers forget them too); done when the
    // controller's own window closes ("Before Close"). The controller holds no reference on a
    // bridge: the bridge holds the controller (its selection target), and the bridge's view tree
    // owns it.
    void releaseBridgeViews();
    // The window title: the application's name and the project's part; window null means the
    // window of this controller.
    void updateTitle(UWindow* window = nullptr);
    String composeTitle();

    // --- the application's commands ---
    void cycleMeterPage();
    void meterViewAction();
    void toggleMeterBridge();
    void switchTrackMeterView();
    bool toggleRecordPanel();
    void recordPanelAction();

    // --- the property provider of mixer channels ---
    FUnknown* getChannelObject(const char8* name, FUnknown* /*requester*/) { return getObject(name); }
    // "stereoMode" of the child "portSetup"; null for any other name.
    UValue* getChannelValue(const char8* name);
    bool hasChannelCondition(const char8*) { return false; }

    // The application's current action processor.
    GActionProcessorBase* getActionProcessor() const;

    // --- state ---
    UValueContainer* getValues() const { return values; }
    int32 getValue(int32 tag) const;
    MRoot* getAttachedProject() const { return attached; }
    // The child of that name, or null; no reference added.
    FController* getChild(const char8* name) const;
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    const char8* getChildName(int32 index) const;
    int32 countPendingCloses() const { return static_cast<int32>(pendingClose.size()); }
    RLRecordNameHandler* getRecordNameHandler() const { return names; }
    // The bridge views while they live (no reference added), else null.
    MeterBridgeView* getMeterBridgeView() const;
    MeterBridgeView* getBigMeterBridgeView() const;
    RLRecordPanelToggler* getRecordPanelToggler() const { return toggler; }

private:
    // Adds child (taking over the reference) under name, replacing one of that name.
    void setChild(const char8* name, FController* child);
    void removeChild(const char8* name);
    void detachProject(MRoot* root);
    UView* makeMeterBridge(UIViewElement* element, MeterBridgeView*& remembered,
                           RLMeterViewController*& meter);
    // The meter controller of a bridge as the project's child of that name (a new one without a
    // bridge).
    void attachMeterController(const char8* name, RLMeterViewController* bridgeMeter);
    UView* makeMenuBar(UIViewElement* element);
    void releaseToggler();
    void setPlugValue(int32 tag, int32 value);
    // The child that the meter commands act on: "meterView" while "trackView" is on.
    RLMeterViewController* activeMeterController() const;
    void registerEverywhere();
    int32 interpretFileAction(FMessage* message, bool execute);
    int32 sendToChildren(FMessage* message);

    RLRecordNameHandler* names = nullptr;
    UValueContainer* values = nullptr;
    std::vector<std::pair<std::string, FController*>> children;
    MRoot* attached = nullptr;
    // Not referenced; valid while its meter controller still points at it.
    MeterBridgeView* bridgeView = nullptr;
    MeterBridgeView* bigBridgeView = nullptr;
    // The meter controllers the bridges were made with: a bridge keeps the controller it was
    // built with, so the project's children "meterView" and "bigMeterView" are these.
    RLMeterViewController* bridgeMeter = nullptr;
    RLMeterViewController* bigBridgeMeter = nullptr;
    RLRecordPanelToggler* toggler = nullptr;
    std::vector<MRoot*> pendingClose;
    bool registered = false;
    bool followingRoot = false;
};

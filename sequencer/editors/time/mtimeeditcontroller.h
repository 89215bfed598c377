// `MTimeEditController`: the edit controller of a project, the controller behind the main
// window's project part. It keeps the project's edit context (the root it shows), its time scale,
// its option bits and its content controller (the arrange controller with the track list).
//
// Messages from the window: "Before Open" (the project's views are being built), "Before Close"
// (they are about to go: the content controller hears it too), "MsgCloseRequest" (1 allows the
// close, -1 vetoes it: the content controller may veto). Other messages go to the content
// controller.
//
// The controller registers the application's editor-project lookup, so the application's active
// document follows the window whose controller is a time edit controller. Main thread only.
#pragma once

#include "sequencer/editors/time/ptimescale.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class MEditContext;
class MRoot;
class PArrangement;
class String;

class MTimeEditController : public FController {
public:
    CMOBJECT_CLASS(MTimeEditController, FController)

    enum Options : int32 {
        // The editor is part of the main window and has no window of its own.
        kEmbeddedEditor = 0x4,
    };
    enum State : int32 { kClosed = 0, kOpen = 1, kClosing = 2 };

    // Keeps context (a reference added; may be null: the controller then shows no root).
    explicit MTimeEditController(MEditContext* context);
    MTimeEditController(const MTimeEditController& other);
    MTimeEditController& operator=(const MTimeEditController&) = delete;
    // Releases the content controller and the edit context.
    ~MTimeEditController() override;

    CmObject* clone() const override { return new MTimeEditController(*this); }

    // The root the editor shows, or null.
    MRoot* getRoot() const;
    MEditContext* getEditContext() const { return editContext; }
    // The open project document of the root, or null.
    PArrangement* getDocument() const;

    void setOption(int32 bits, bool on);
    int32 getOptions() const { return options; }
    bool hasOption(int32 bits) const { return (options & bits) == bits; }

    PTimeScale& getTimeScale() { return timeScale; }
    const PTimeScale& getTimeScale() const { return timeScale; }

    // Holds controller (a reference added; null clears) in place of the current one.
    void setContentController(FController* controller);
    FController* getContentController() const { return content; }

    // Appends " - " and the project's name (the document's, else the root's) to title; nothing
    // without a root.
    void appendTitle(String& title) const;

    int32 getState() const { return state; }

    int32 handleMessage(FMessage* message) override;
    // "content": the content controller's controller interface; else the base lookup.
    FUnknown* getObject(const char8* name) override;
    // "TrackView": the track view of the project; else none.
    UView* createView(const char8* name, UIViewElement* element) override;

    // The time edit controller behind a controller interface or object, or null; no reference.
    static MTimeEditController* fromUnknown(FUnknown* unknown);

private:
    MEditContext* editContext = nullptr;
    FController* content = nullptr;
    PTimeScale timeScale;
    int32 options = 0;
    int32 state = kClosed;
};

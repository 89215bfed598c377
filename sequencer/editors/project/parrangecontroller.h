// `PArrangeController`: the controller of a project window's content, the arrangement: it keeps
// the project's edit context and its track list. Made on an edit context, it registers itself as
// a listener of the project manager (callers that follow the active project themselves take it
// off again) and joins the process-wide list of arrange controllers, through which the project
// window of a root is found (`findForRoot`); it leaves both when it goes.
//
// Main thread only.
#pragma once

#include "sequencer/editors/project/ptracklist.h"
#include "sequencer/model/project/iprojectmanager.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class MEditContext;
class MRoot;
class UWindow;

class PArrangeController : public FController {
public:
    CMOBJECT_CLASS(PArrangeController, FController)

    // Keeps context (a reference added; may be null).
    explicit PArrangeController(MEditContext* context);
    PArrangeController(const PArrangeController& other);
    PArrangeController& operator=(const PArrangeController&) = delete;
    ~PArrangeController() override;

    CmObject* clone() const override { return new PArrangeController(*this); }

    MEditContext* getEditContext() const { return editContext; }
    MRoot* getRoot() const;
    PTrackList& getTrackList() { return trackList; }

    // The interface registered with the project manager (not counted).
    IProjectListener* getProjectListener() { return &listener; }
    // Whether the project manager still lists this controller.
    bool isListening() const { return listening; }
    // Takes the controller off the project manager's listeners (nothing when it is not on).
    void stopListening();

    // The arrange controller among a window's controllers: the window's controller itself, the
    // content of a time edit controller, or either of those as the controller's "project" object.
    static PArrangeController* findInWindow(UWindow* window);
    static PArrangeController* findInController(FUnknown* controller);
    // The arrange controller of root's project window (of the active project for null), or null.
    static PArrangeController* findForRoot(MRoot* root);

private:
    class Listener : public IProjectListener {
    public:
        explicit Listener(PArrangeController& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        // Only the removal matters: the controller leaves with its project.
        void projectRemoved(IRoot* root) override;

    private:
        PArrangeController& owner;
    };

    void enter();

    MEditContext* editContext = nullptr;
    PTrackList trackList;
    Listener listener{*this};
    bool listening = false;
};

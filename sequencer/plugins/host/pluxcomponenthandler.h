// `PluxComponentHandler`: the object a plug-in's edit controller receives as its component
// handler. It takes the plug-in's callbacks (begin, perform and end edit, restart, dirty, open
// editor, group edits, unit selection and program list changes) and hands them to the host
// object that acts on them (`IPluxCallbackTarget`, the plug-in controller device).
//
// Threads: the target runs on the main thread only. A callback on the main thread (the thread
// that made the handler) reaches the target at once and answers the target's result. A callback
// from any other thread (a plug-in's editor or worker thread) is never run there: it is queued
// and the handler posts itself the message kDeliverMessage through the process-wide messenger,
// whose main-loop step delivers the queued callbacks in the order they came; such a callback
// answers ok at once (kResultFalse when no messenger is left at shut-down). `detach` (main
// thread) drops the target and every queued callback; a handler without target answers
// kResultFalse. The queue is guarded by a mutex, which only non-realtime plug-in threads take.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <deque>
#include <mutex>
#include <thread>

// What the plug-in's callbacks reach, on the main thread.
class IPluxCallbackTarget {
public:
    virtual ~IPluxCallbackTarget() = default;
    virtual tresult beginEdit(Plux::ParamID id) = 0;
    virtual tresult performEdit(Plux::ParamID id, Plux::ParamValue value) = 0;
    virtual tresult endEdit(Plux::ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
    virtual tresult setDirty(bool state) = 0;
    virtual tresult requestOpenEditor(const char8* name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;
    virtual tresult notifyUnitSelection(Plux::UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) = 0;
};

class PluxComponentHandler : public CmObject,
                             public IPluxComponentHandler,
                             public IPluxComponentHandler2,
                             public IPluxUnitHandler {
public:
    FOBJECT_TYPE(PluxComponentHandler, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    // The message the handler posts itself to deliver what other threads queued.
    static constexpr const char8* kDeliverMessage = "deliverPluginCallbacks";
    // The longest editor name a queued request keeps (longer names are cut).
    static constexpr int32 kMaxEditorName = 127;

    // The calling thread is the main thread; the target is borrowed (it detaches before it goes).
    explicit PluxComponentHandler(IPluxCallbackTarget* target);
    ~PluxComponentHandler() override;
    PluxComponentHandler(const PluxComponentHandler&) = delete;
    PluxComponentHandler& operator=(const PluxComponentHandler&) = delete;

    // Main thread: no more callbacks reach the target; queued ones are dropped.
    void detach();
    // Callbacks waiting for the main loop; for tests and diagnostics.
    int32 countQueued();

    // IPluxComponentHandler
    tresult beginEdit(Plux::ParamID id) override;
    tresult performEdit(Plux::ParamID id, Plux::ParamValue valueNormalized) override;
    tresult endEdit(Plux::ParamID id) override;
    tresult restartComponent(int32 flags) override;
    // IPluxComponentHandler2
    tresult setDirty(bool state) override;
    tresult requestOpenEditor(const char8* name) override;
    tresult startGroupEdit() override;
    tresult finishGroupEdit() override;
    // IPluxUnitHandler
    tresult notifyUnitSelection(Plux::UnitID unitId) override;
    tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override;

    // Delivers the queued callbacks (kDeliverMessage).
    int32 handleMessage(FMessage* message) override;

private:
    enum class Kind {
        kBeginEdit,
        kPerformEdit,
        kEndEdit,
        kRestart,
        kDirty,
        kOpenEditor,
        kStartGroup,
        kFinishGroup,
        kUnitSelection,
        kProgramListChange
    };
    struct Callback {
        Kind kind = Kind::kBeginEdit;
        int64 first = 0;
        int64 second = 0;
        double value = 0;
        char8 name[kMaxEditorName + 1] = {};
    };

    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
    // At once on the main thread, else queued and posted.
    tresult handle(const Callback& callback);
    tresult run(const Callback& callback);
    void deliverQueued();

    // Written on the main thread under the queue lock; read by other threads under it.
    IPluxCallbackTarget* target;
    const std::thread::id mainThread;
    std::mutex queueLock;
    std::deque<Callback> queue;
    // A delivery message is posted and not yet handled.
    bool posted = false;
};

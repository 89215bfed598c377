// The progress service: what components made by class id (rather than linked against the
// dialogs) use to show a progress dialog. The class id {197F1B0A-1444-477F-9365-D3C6F0B5ACA2}
// makes a `UProgressService`, which answers `IProgressService` (the same id).
//
// `start` makes the dialog (type 1: plain with the time remaining, 2: multi-step, 3: busy bar);
// the other operations answer kUnexpected until then. In multi-step mode the range, value and
// text are the steps' ("stepprogress", "step") and `setSubMax` / `setInfo` reach the bar and line
// of the step under way; elsewhere those two answer kResultFalse. Statuses: kResultOk, kResultFalse
// for a call that does not apply, kUnexpected without a dialog, kResultFailed for a refused start.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>

class UProgressDialog;

class IProgressService : public FUnknown {
public:
    // {197F1B0A-1444-477F-9365-D3C6F0B5ACA2}, also the service's class id.
    static constexpr TUID iid = makeTUID(0x197F1B0A, 0x1444477F, 0x9365D3C6, 0xF0B5ACA2);

    enum Type : int32 { kPlain = 1, kMultiStep = 2, kBusy = 3 };

    // Fails while the application quits and while a dialog was started; an unknown type answers
    // kResultFalse and starts nothing. cancelFlag may be null (no Abort button).
    virtual tresult start(int32 type, const char16* title, std::atomic<bool>* cancelFlag) = 0;
    virtual tresult setMin(int32 value) = 0;
    virtual tresult setMax(int32 value) = 0;
    // Then the time remaining.
    virtual tresult setValue(int32 value) = 0;
    // Then the UI breathes.
    virtual tresult setText(const char16* text) = 0;
    // Multi-step only: the maximum of the bar of the step under way.
    virtual tresult setSubMax(int32 value) = 0;
    // The bar of the step under way moves by delta; then the time remaining.
    virtual tresult advance(int32 delta) = 0;
    // Multi-step only: the line of the step under way; then the UI breathes.
    virtual tresult setInfo(const char16* text) = 0;
    virtual tresult open() = 0;
    // Closes the dialog at once and forgets it.
    virtual tresult close() = 0;

protected:
    ~IProgressService() = default;
};

class UProgressService : public FObject {
public:
    FOBJECT_TYPE(UProgressService, FObject)

    UProgressService() = default;
    ~UProgressService() override;
    UProgressService(const UProgressService&) = delete;
    UProgressService& operator=(const UProgressService&) = delete;

    // Also IProgressService.
    tresult queryInterface(const TUID& iid, void** obj) override;
    IProgressService* getService() { return &servicePart; }
    UProgressDialog* getDialog() const { return dialog; }

private:
    class ServicePart : public IProgressService {
    public:
        explicit ServicePart(UProgressService* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        tresult start(int32 type, const char16* title, std::atomic<bool>* cancelFlag) override;
        tresult setMin(int32 value) override;
        tresult setMax(int32 value) override;
        tresult setValue(int32 value) override;
        tresult setText(const char16* text) override;
        tresult setSubMax(int32 value) override;
        tresult advance(int32 delta) override;
        tresult setInfo(const char16* text) override;
        tresult open() override;
        tresult close() override;

    private:
        UProgressService* owner;
    };

    void closeDialog();

    ServicePart servicePart{this};
    UProgressDialog* dialog = nullptr;
    bool multiStep = false;
    bool opened = false;
};

// `Plux::EditController`: the controller half of a plug-in written on these classes. It keeps its
// parameters in a `ParameterContainer`, answers every parameter question of
// `IPluxEditController` from there, and passes the user's edits to the component handler the
// host gives it (and to the second handler interface when the handler offers it).
//
// A derived controller creates its parameters in `initialize` and gives `createView` its editor;
// `terminate` releases the parameters and the handlers. The host's `setParamNormalized` only
// changes the parameter and never calls the handler back. Main thread; no locks.
#pragma once

#include "sequencer/plugins/sdk/componentbase.h"
#include "sequencer/plugins/sdk/parameter.h"

class CPluginView;

namespace Plux {

class EditController : public ComponentBase, public IPluxEditController, public IPluxEditController2 {
public:
    PLUX_OBJECT_TYPE("EditController", ComponentBase)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    EditController();
    ~EditController() override;

    // To the component handler: 1 without one.
    virtual tresult beginEdit(ParamID id);
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID id);
    // To the second handler interface: not implemented without one.
    virtual tresult startGroupEdit();
    virtual tresult finishGroupEdit();
    // Called by the controller's editor views; nothing in the base.
    virtual void editorDestroyed(CPluginView* view);
    virtual void editorAttached(CPluginView* view);
    virtual void editorRemoved(CPluginView* view);
    virtual Parameter* getParameterObject(ParamID id);
    // 1 when there is no such parameter, else the record and 0.
    virtual tresult getParameterInfoByTag(ParamID id, ParameterInfo& info);
    virtual tresult setDirty(bool state);
    virtual tresult requestOpenEditor(const char8* name);

    // initialize: ComponentBase's. terminate: releases the parameters and both handlers first.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // setComponentState, setState, getState: not implemented in the base. Unknown ids and
    // indexes: 1, the value unchanged in the conversions, 0.0 for getParamNormalized.
    // setParamNormalized: the parameter's setNormalized, 0 also when unchanged. createView: null.
    tresult setComponentState(IPluxStream* state) override;
    tresult setState(IPluxStream* state) override;
    tresult getState(IPluxStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 index, ParameterInfo* info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, const char16* string, ParamValue* valueNormalized) override;
    double normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, double plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    // The same handler again changes nothing; otherwise the old handlers are released and the new
    // one kept, with its second interface when it offers it.
    tresult setComponentHandler(IPluxComponentHandler* handler) override;
    IPluxPlugView* createView(const char8* name) override;

    // setKnobMode answers 0, openHelp and openAboutBox 1.
    tresult setKnobMode(int32 mode) override;
    tresult openHelp(bool onlyCheck) override;
    tresult openAboutBox(bool onlyCheck) override;

    IPluxComponentHandler* getComponentHandler() const { return componentHandler; }
    ParameterContainer& getParameters() { return parameters; }

protected:
    IPluxComponentHandler* componentHandler = nullptr;
    IPluxComponentHandler2* componentHandler2 = nullptr;
    ParameterContainer parameters;
};

} // namespace Plux

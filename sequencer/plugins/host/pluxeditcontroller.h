// `PluxEditController`: the host's holder of the edit-controller half of one loaded plug-in (its
// parameters and their texts, its state, units and programs, its editor view). It keeps the
// interfaces the plug-in's controller object answers and turns each call into a boolean or value
// result for the plug-in controller device, so that nothing else in the program calls the
// plug-in's controller interfaces directly.
//
// Plug-in answers are bounded: parameter indexes are checked against the count the plug-in
// reports, and the 128-unit texts it writes are terminated by the host whatever it wrote.
//
// A plug-in whose processor object is also its controller gets a holder over that interface
// (the processor holder already initialises and terminates the shared object): it is marked
// initialised and never terminates the object. A clone shares the object and its interfaces with
// references of its own; the object is terminated when its last holder goes (pluginstance.h).
//
// Main thread only (the plug-in's callbacks reach the host through `PluxComponentHandler`,
// pluxcomponenthandler.h).
#pragma once

#include "sequencer/plugins/host/pluginstance.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

class FComponentRegistry;
class IPluxKeyswitchController;

// Optional controller interfaces the holder queries and passes on. Their ids are the plug-in
// boundary's; the calls the host makes are declared with them.
// Begin and end of a host's own edit of a parameter. {C1271208-7059-4098-B9DD-34B36BB0195E}
class IPluxHostEditing : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E);
    virtual tresult beginEditFromHost(Plux::ParamID id) = 0;
    virtual tresult endEditFromHost(Plux::ParamID id) = 0;

protected:
    ~IPluxHostEditing() = default;
};

// A parameter's extra text and the value of such a text. {DB51DA00-8FD5-416D-B848-94D87FDE73E4}
class IPluxParameterText : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xDB51DA00, 0x8FD5416D, 0xB84894D8, 0x7FDE73E4);
    virtual tresult getParamExtraText(Plux::ParamID id, Plux::String128 text) = 0;
    virtual tresult getParamExtraValueByString(Plux::ParamID id, const char16* text,
                                               Plux::ParamValue* value) = 0;

protected:
    ~IPluxParameterText() = default;
};

// The parameter a MIDI controller of an event bus channel is assigned to; 0 with an assignment,
// 1 without. {DF0FF9F7-49B7-4669-B63A-B7327ADBF5E5}
class IPluxMidiMapping : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, int16 controllerNumber,
                                                Plux::ParamID& id) = 0;

protected:
    ~IPluxMidiMapping() = default;
};

class PluxEditController : public PlugInstance {
public:
    CMOBJECT_CLASS(PluxEditController, PlugInstance)

    // The ids of the optional interfaces held only (queried at construction, passed on to the
    // MIDI input ports and the controller device; the key-switch controller is queried under
    // IPluxKeyswitchController::iid).
    // {B7F8F859-4123-4872-9116-95814F3721A3}
    static constexpr TUID kNoteExpressionIid = makeTUID(0xB7F8F859, 0x41234872, 0x91169581, 0x4F3721A3);
    // {67800560-5E78-4D90-B97B-AB4C8DC5BAA3}
    static constexpr TUID kFurtherIid = makeTUID(0x67800560, 0x5E784D90, 0xB97BAB4C, 0x8DC5BAA3);
    // Asked on demand: legacy programs {E90FC54F-76F2-4235-8AF8-BD1568C663D6}, offline
    // processing {02DB947D-961D-49A8-85E1-8417A4BDD6D8}.
    static constexpr TUID kLegacyProgramIid = makeTUID(0xE90FC54F, 0x76F24235, 0x8AF8BD15, 0x68C663D6);
    static constexpr TUID kOfflineIid = makeTUID(0x02DB947D, 0x961D49A8, 0x85E18417, 0xA4BDD6D8);

    // The most parameters the host takes from one plug-in: the device sizes its realtime tables
    // from the count, so a larger answer is cut to this.
    static constexpr int32 kMaxParameterCount = 65536;

    // The knob mode given to controllers that ask for one.
    static constexpr int32 kDefaultKnobMode = 2;

    // The registry creates an object of the class, wrapped with its registered description; null
    // when the class cannot be made or its object is no edit controller. The caller initialises it. The
    // registry defaults to the process-wide one.
    static PluxEditController* createForClassID(const FUID& classID, FComponentRegistry* registry = nullptr);

    // Over a controller object; queries its interfaces and calls nothing else.
    explicit PluxEditController(FUnknown* controllerObject = nullptr,
                                FComponentDescription* classDescription = nullptr);
    // A holder over the controller interface of a processor object that is its own controller
    // (one reference for the caller).
    static PluxEditController* createShared(IPluxEditController* sharedController,
                                            FComponentDescription* classDescription);
    ~PluxEditController() override;
    CmObject* clone() const override { return new PluxEditController(*this); }

    // A controller interface and a description; a holder over a shared object needs no object.
    bool isValid() const override;
    bool isShared() const { return shared; }

    bool setComponentHandler(IPluxComponentHandler* handler);
    // The processor's state handed to the controller.
    bool setComponentState(IPluxStream* stream);
    // Ok and not implemented count as success; true without controller or stream.
    bool setState(IPluxStream* stream);
    bool getState(IPluxStream* stream);

    // Asked once and cached; a count of 0 (or a negative one) is asked again; at most
    // kMaxParameterCount.
    int32 getParameterCount();
    // False for an index outside the count; the record's texts are terminated.
    bool getParameterInfo(int32 index, Plux::ParameterInfo& info);
    float getNormalizedValue(Plux::ParamID id) const;
    bool setNormalizedValue(Plux::ParamID id, float value);
    bool getTextOfValue(Plux::ParamID id, float value, String& text) const;
    // Limited to 0..1; false for an empty text.
    bool getValueOfText(Plux::ParamID id, const String& text, float& value) const;
    // Through the parameter text interface: the extra text (terminated), and the value of such a
    // text (not limited; false for an empty text).
    bool getExtraText(Plux::ParamID id, String& text) const;
    bool getExtraValueOfText(Plux::ParamID id, const String& text, float& value) const;
    bool beginHostEdit(Plux::ParamID id);
    bool endHostEdit(Plux::ParamID id);

    // Through the second controller interface; with onlyCheck nothing opens.
    bool openHelp(bool onlyCheck);
    bool openAboutBox(bool onlyCheck);
    bool applyKnobMode();
    static void setKnobMode(int32 mode) { knobMode = mode; }
    static int32 getKnobMode() { return knobMode; }

    // The plug-in's own view (one reference for the caller), after the knob mode; null without
    // controller, before initialisation, or when the plug-in makes none.
    IPluxPlugView* createView(const char8* name);

    // The unit of an event bus channel and its program list; both -1 when not found. True when
    // the unit exists and has a program list.
    bool getUnitOfEventBus(int32 busIndex, int16 channel, Plux::UnitID& unitId, Plux::ProgramListID& listId);

    // True when the plug-in's MIDI mapping answers 0 or 1 (an exception escaping the plug-in
    // counts as 1); the id is written only by a plug-in with an assignment.
    bool getMidiControllerAssignment(int32 busIndex, int16 channel, int16 controllerNumber,
                                     Plux::ParamID& id);

    bool offersLegacyPrograms() const;
    bool offersOffline() const;

    // Connects the controller with the processor's connection point.
    bool connect(IPluxConnectionPoint* other);
    bool disconnect(IPluxConnectionPoint* other);

    // Borrowed.
    IPluxEditController* getController() const { return controller; }
    IPluxConnectionPoint* getConnectionPoint() const { return connectionPoint; }
    IPluxUnitInfo* getUnitInfo() const { return unitInfo; }
    FUnknown* getNoteExpression() const { return noteExpression; }
    IPluxKeyswitchController* getKeyswitchController() const { return keyswitches; }

protected:
    PluxEditController(const PluxEditController& other);

private:
    struct SharedTag {};
    PluxEditController(IPluxEditController* sharedController, FComponentDescription* classDescription,
                       SharedTag);
    void queryInterfaces(FUnknown* object);
    bool answers(const TUID& iid) const;

    IPluxEditController* controller = nullptr;
    IPluxParameterText* parameterText = nullptr;
    IPluxConnectionPoint* connectionPoint = nullptr;
    IPluxHostEditing* hostEditing = nullptr;
    FUnknown* noteExpression = nullptr;
    IPluxKeyswitchController* keyswitches = nullptr;
    IPluxUnitInfo* unitInfo = nullptr;
    FUnknown* further = nullptr;
    int32 parameterCount = 0;
    bool shared = false;

    static int32 knobMode;
};

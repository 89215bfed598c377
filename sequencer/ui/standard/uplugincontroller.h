// `UPluginController`: lets a component outside the UI framework (a plug-in or module, handed
// over as its controller object, iplugcomponent.h) serve as the controller of skin-built views.
// Each question of the views is turned into a question to the component:
//
// - values by name: the component's value objects are wrapped in `UPluginValue`s (one per
//   distinct name, case-sensitive, cached in creation order); one of the program's own values is
//   handed back unwrapped and not cached;
// - conditions through `IPlugConditionSource`, else `IPlugViewFactory`;
// - "Interpret"/"CanInterpret" through `IPlugCommandHandler`, "modal apply"/"Apply" through
//   `IPlugApplyHandler`, "Selection Changed" through `IMessageReceiver`;
// - named objects: "Preset" is the component's preset controller over the preset list kept under
//   its class id; any other name is a sub-controller from `IPlugSubControllerSource`, made once;
// - custom views from `IPlugViewFactory2` (preferred) or `IPlugViewFactory`, hosted as plug-in
//   editor views.
//
// Message answers: 1 handled, -1 refused, 0 not handled. The controller holds one reference on the
// component, on each sub-controller, on the preset controller and on each wrapper it made. When
// the last controller sharing a wrapper goes, the wrapper unregisters from its source and releases
// it; views that still hold the wrapper then read neutral values until they release it.
//
// Made by code only (no meta class). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/standard/iplugcomponent.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"

#include <memory>
#include <vector>

class UPluginValue;

class UPluginController : public FController {
public:
    FOBJECT_TYPE(UPluginController, FController)

    // The name of the preset sub-controller.
    static constexpr const char8* kPresetObjectName = "Preset";
    // The messages the controller passes on.
    static constexpr const char8* kInterpretMessage = "Interpret";
    static constexpr const char8* kCanInterpretMessage = "CanInterpret";
    static constexpr const char8* kActionAttribute = "Action";
    static constexpr const char8* kModalApplyMessage = "modal apply";
    static constexpr const char8* kApplyMessage = "Apply";
    static constexpr const char8* kSelectionChangedMessage = "Selection Changed";

    // Makes the preset controller of a component: listName is the component's class id as 32
    // uppercase hexadecimal digits, provider the controller whose getPresetData and
    // setPresetData serve the preset list value. Answers the controller with one reference for
    // the caller, or null. Installed by the preset UI; without it "Preset" answers null.
    using PresetControllerMaker = FController* (*)(const char8* listName, UPluginController& provider);
    static void setPresetControllerMaker(PresetControllerMaker maker);
    static PresetControllerMaker getPresetControllerMaker();

    // Takes one reference on the component (null: every question has its neutral answer).
    explicit UPluginController(IPlugComponentController* component = nullptr);
    // Over the same component, sharing the preset controller, the sub-controllers and the cached
    // wrappers, with references of its own.
    UPluginController(const UPluginController& other);
    UPluginController& operator=(const UPluginController&) = delete;
    ~UPluginController() override;

    CmObject* clone() const override { return new UPluginController(*this); }

    IPlugComponentController* getComponent() const { return component; }

    int32 handleMessage(FMessage* message) override;
    // No reference added.
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    // No reference added.
    FUnknown* getObject(const char8* name) override;
    // The caller takes over the view.
    UView* createView(const char8* name, UIViewElement* element) override;

    // The preset data of the component's preset list (the target is not used): a new
    // `FAttributes` filled by the component's storeState, owned by the caller, or null.
    CmObject* getPresetData(CmObject* target);
    // True when the preset is an `FAttributes` and the component's restoreState took it.
    bool setPresetData(CmObject* target, CmObject* preset);

    // The wrappers made so far, in creation order.
    int32 countWrappers() const { return static_cast<int32>(values->size()); }

private:
    struct SubControllers;
    using Wrappers = std::vector<UPluginValue*>;

    IPlugComponentController* component;
    // Shared with the clones; each controller holds its own reference on every entry.
    std::shared_ptr<Wrappers> values;
    std::shared_ptr<SubControllers> subControllers;
    FController* presetController;
};

// `UPluginValue`: a component's value object as a `UValue` that skin controls show and edit.
// Reads and writes go to the source (`IPlugValueSource`) or, when it offers one, to its value plug
// interface (the extension); the wrapper keeps no copy. Changes reported by the source (through
// `IValueListenerRegistry`, else the update handler) reach the wrapper's dependents at once.
//
// Reference counted inside the program; the component sees it as an `IValueListener` whose
// addRef and release do nothing and answer 1. After `detach` (its controller went) it answers 0
// and an empty text and changes nothing.
class UPluginValue : public UValue {
public:
    FOBJECT_TYPE(UPluginValue, UValue)

    // A null value gives a detached wrapper.
    UPluginValue(FUnknown* value, const char8* name);
    // Over the same source, registered as by the constructor.
    UPluginValue(const UPluginValue& other);
    UPluginValue& operator=(const UPluginValue&) = delete;
    ~UPluginValue() override;

    // Also `IValueListener` with the listener part.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // A change of the source, passed on to the wrapper's own dependents.
    void update(FUnknown* changed, int32 message) override;
    CmObject* clone() const override { return new UPluginValue(*this); }

    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override;
    void setMin(int32 value) override;
    int32 getMax() const override;
    void setMax(int32 value) override;
    void setNormalized(float normalized) override;
    void enableNotification(bool on) override;
    void beginEdit() override;
    void endEdit(bool flag) override;
    bool isEditing() const override;
    void setEditing(bool on) override;
    void toString(String& out) override;
    void plugSetText(const char16* text) override;
    void plugSetValueEdited(int32 value) override;
    float plugGetNormalized() override;

    const String& getName() const { return name; }
    bool isDetached() const { return source == nullptr; }
    // Unregisters from the source and releases it.
    void detach();

    // How many controllers hold the wrapper; the last one going detaches it.
    void addOwner() { ++owners; }
    void removeOwner();

private:
    class ListenerPart : public IValueListener {
    public:
        explicit ListenerPart(UPluginValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        tresult findByName(const char8* name, FUnknown** value) override;
        tresult changed() override;

    private:
        UPluginValue* owner;
    };

    void attach(FUnknown* value);

    ListenerPart listener{this};
    String name;
    IPlugValueSource* source = nullptr;
    // Held alive by the reference on source.
    IValuePlug* extension = nullptr;
    // Registered through a listener registry (else through the update handler).
    bool listening = false;
    int32 owners = 0;
};

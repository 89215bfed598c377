// `UPresetController`: the skin controller of one preset list value. Skin templates place preset
// controls by name through it: the value itself ("preset list"), three command values ("store
// preset", "remove preset", "rename preset", each acting when it turns non-zero), a store/remove
// menu value ("storeremovemenu": "Save Preset", a separator, "Remove Preset") and the preset
// option menu view ("preset control"). Other controllers hand it out under the name "Preset".
//
// The controller holds one reference on the value (taken over from its creator) and on each
// command value, made on its first request and kept until the controller goes. A copy holds its
// own reference on the same value and makes its own command values. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class UMenuValue;
class UPresetListValue;
class UValue;

class UPresetController : public FController {
public:
    CMOBJECT_CLASS(UPresetController, FController)

    // The names skin templates bind to (exact).
    static constexpr const char8* kStoreRemoveMenuName = "storeremovemenu";
    static constexpr const char8* kStorePresetName = "store preset";
    static constexpr const char8* kRemovePresetName = "remove preset";
    static constexpr const char8* kRenamePresetName = "rename preset";
    static constexpr const char8* kPresetListName = "preset list";
    // The program skin's template of the preset controls (the preset menu, Store, Remove and the
    // store/remove menu) that other templates place with a preset controller.
    static constexpr const char8* kControlsTemplate = "PresetControls";
    // The element name of the preset option menu the controller builds.
    static constexpr const char8* kPresetControlView = "preset control";
    // The boolean properties of a "preset control" element.
    static constexpr const char8* kMidiPlugStyleProperty = "midiplugstyle";
    static constexpr const char8* kInvisibleProperty = "invisible";
    static constexpr const char8* kHideFirstProperty = "hidefirst";

    // The store/remove menu's entries.
    enum MenuTag : int32 { kSaveTag = 8888, kRemoveTag = 8889 };
    // The option menu's style flags: the start, what "midiplugstyle" adds (it also clears bit
    // 0), what "invisible" and "hidefirst" add.
    static constexpr uint32 kControlStyle = 0x8000001;
    static constexpr uint32 kMidiPlugStyle = 0x220;
    static constexpr uint32 kInvisibleStyle = 0x2000000;
    static constexpr uint32 kHideFirstStyle = 0x4000000;

    UPresetController();
    // Takes over one reference on value.
    explicit UPresetController(UPresetListValue* value);
    UPresetController(const UPresetController& other);
    UPresetController& operator=(const UPresetController&) = delete;
    ~UPresetController() override;

    CmObject* clone() const override { return new UPresetController(*this); }

    // The values under the names above (the command values made on first request); null for
    // any other name. No reference added.
    UValue* findValue(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    // "preset control": a new `UPresetOptionMenu` on the value, for the caller; else null.
    UView* createView(const char8* name, UIViewElement* element) override;
    // The command values and the menu value act on the preset list value.
    void notify(CmObject* sender, int32 message) override;

    UPresetListValue* getValue() const { return value; }
    // The style flags a "preset control" element gives the option menu.
    static uint32 styleOf(const UIViewElement* element);

protected:
    // Takes over one reference on the value (the controller had none).
    void takeValue(UPresetListValue* presetValue);

private:
    UValue* commandValue(UValue*& slot, int32 tag);
    UMenuValue* storeRemoveMenu();

    UPresetListValue* value = nullptr;
    UValue* storeValue = nullptr;
    UValue* removeValue = nullptr;
    UValue* renameValue = nullptr;
    UMenuValue* menuValue = nullptr;
};

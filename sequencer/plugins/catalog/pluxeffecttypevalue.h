// `PluxEffectTypeValue`: the menu value with which the user picks a plug-in class (insert and
// instrument slots, panners, up/down-mixers). Its value is the chosen class's registry ordinal
// + 1, 0 for none; the menu lists the available classes of one kind from the registry's
// "Audio Module Class" category, in submenus by category, sorted, with an icon for the plug-in's
// technology, single entries lifted up a level and long levels split into chained
// "More Plug-ins..." submenus. The built-in channel processors and the other classes of the
// hidden list never appear. Main thread only.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/ui/values/menus/umenuvalue.h"

#include <vector>

class FComponentDescription;
class FComponentRegistry;

class PluxEffectTypeValue : public UMenuValue {
public:
    CMOBJECT_CLASS(PluxEffectTypeValue, UMenuValue)

    enum Kind : int32 { kEffects = 0, kInstruments = 1, kSpatial = 2, kUpDownMix = 3 };
    enum FilterFlags : uint32 {
        kWithNone = 0x01,
        kNoBridged = 0x02,
        kNoDspOrExternal = 0x04,
        kNoOfflineOnly = 0x08,
        kNoMissing = 0x10,
    };

    // The start-up procedure that fills the hidden list.
    static constexpr const char8* kProcedureName = "PluxEffectTypeValue";
    // The most entries of one menu level before it is split.
    static constexpr int32 kSplitLimit = 33;
    // Tag of the category submenus.
    static constexpr int32 kSubMenuTag = 4;
    // Icons (skin bitmaps).
    static constexpr const char8* kIconDSProcess = "bmPlugTypeDSProcess";
    static constexpr const char8* kIconExternal = "bmPlugTypeExternal";
    static constexpr const char8* kIconSDK3Native = "bmPlugTypeSDK3Native";
    static constexpr const char8* kIconSDK2Bridge = "bmPlugTypeSDK2Bridge";
    static constexpr const char8* kIconSDK2Native = "bmPlugTypeSDK2Native";
    static constexpr const char8* kIconSDK1Native = "bmPlugTypeSDK1Native";
    static constexpr const char8* kIconFolder = "bmPlugTypeFolder";

    PluxEffectTypeValue();
    PluxEffectTypeValue(const PluxEffectTypeValue& other) = default;
    CmObject* clone() const override { return new PluxEffectTypeValue(*this); }

    int32 getKind() const { return kind; }
    void setKind(int32 value) { kind = value; }
    uint32 getFilterFlags() const { return filterFlags; }
    void setFilterFlags(uint32 value) { filterFlags = value; }
    // Tests use a registry of their own; null is the process one.
    void setRegistry(FComponentRegistry* other) { registry = other; }

    // Fills the menu (see the header comment); true.
    bool buildMenu(UMenu* menu);
    // Empties the value's own menu, builds it again and follows it.
    void rebuildMenu();
    // The option menu asks before it shows the menu: the classes are listed afresh (the registry
    // and the instances in use change between popups), then the base finishes.
    void beforePopup() override;
    // The chosen class; false with an empty id for none or an ordinal no class has.
    bool getClassID(FUID& out) const;
    // Chooses the class; false when it is not registered.
    bool selectClass(const FUID& classId);
    // Whether the class with that ordinal has an enabled entry in the menu.
    bool isEntryEnabled(int32 ordinal);
    // The class entry with the tag (ordinal + 1) in the menu or its submenus, null when none. The
    // category submenus carry tag 4 too, which is no class: they are entered, never answered.
    static UMenuItem* findClassEntry(UMenu* menu, int32 tag);
    // "No Effect" ("No PLUX Instrument" for instruments) for 0, else the class's name
    // ("!!! name !!!" for a missing one); empty when no class has the ordinal.
    void toString(String& out) override;
    // The same text for any value.
    void textForValue(int32 value, String& out) override;

    // The classes that never appear in these menus.
    static const std::vector<FUID>& hiddenClasses();
    static bool isHiddenClass(const FUID& classId);

private:
    FComponentRegistry& getRegistry() const;
    void addEntry(UMenu* menu, FComponentDescription* description, int32 ordinal);

    int32 kind = kEffects;
    uint32 filterFlags = kWithNone | kNoOfflineOnly;
    FComponentRegistry* registry = nullptr;
};

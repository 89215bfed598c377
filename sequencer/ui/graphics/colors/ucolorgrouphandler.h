// The colour groups of the skin and the transforms that recolour them.
//
// `IColorGroupHandler`: the handler's list of transforms as the appearance preferences and the
// applier reach it.
//
// `UColorGroupHandler`: the one process-wide handler (made by the "ColorGroupHandler" start-up
// procedure, level 50, released by the shut-down procedure of that name). It owns one
// `UColorTransform` per group the skin's "ColorTransforms" property collection lists, in the
// collection's order. Its settings are the group "ColorGroupHandler" of the private settings
// file "Sorrelby" when that reads, else of the application's pool, at the application's
// settings version.
//
// `ColorTransformApplier`: applies every active transform to the loaded skin: the bitmaps of
// the transform's group (at the root of their source chain) get `UBitmap::adjustHSL`, the
// colours of the group `UColor::adjustHLS`, each with the deltas the element's component
// keywords let through; then the default scheme takes the skin's colours again. Applying twice
// to one loaded skin compounds.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class FDefaults;
class IColorTransform;
class UColorTransform;
class UIWizard;

class IColorGroupHandler : public FUnknown {
public:
    // In memory: FD B5 04 7D C9 E2 FB 43 9C E9 5C 90 38 99 4D 1C.
    static constexpr TUID iid = makeTUID(0x7D04B5FD, 0xE2C943FB, 0x9CE95C90, 0x38994D1C);

    // Writes the number of transforms; 1 when there are none, else 0.
    virtual tresult getCount(int32& count) = 0;
    // The transform at index (borrowed) and 0; 1 (out null) when there is none.
    virtual tresult getTransform(int32 index, IColorTransform*& out) = 0;

protected:
    ~IColorGroupHandler() = default;
};

class UColorGroupHandler : public CmObject, public IColorGroupHandler {
public:
    FOBJECT_TYPE(UColorGroupHandler, CmObject)

    // The settings group of the colour groups.
    static constexpr const char8* kSettingsGroup = "ColorGroupHandler";

    // Published as the process's handler; the destructor clears that.
    UColorGroupHandler();
    ~UColorGroupHandler() override;
    UColorGroupHandler(const UColorGroupHandler&) = delete;
    UColorGroupHandler& operator=(const UColorGroupHandler&) = delete;
    CmObject* clone() const override { return nullptr; }

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // The process's handler, or null.
    static UColorGroupHandler* instance();
    // Makes the handler (when there is none) and loads the transforms; true.
    static bool startUp();
    // Releases the handler and its transforms; true.
    static bool shutDown();
    // One transform per "property" child of the skin's "ColorTransforms" collection, whose name
    // gives the group (the first group keyword found); nothing without a handler or a skin.
    static void loadTransforms();
    // A transform of group bits with the skin's defaults and the stored deltas, appended.
    static void addTransform(int32 group);
    // The first transform sharing a bit with mask; null when none does.
    static UColorTransform* findTransform(int32 mask);
    // The settings group "ColorGroupHandler"; a stored group of another version is replaced.
    // Null when no pool is open.
    static FDefaults* getSettings();

    int32 countTransforms() const;
    UColorTransform* getTransformAt(int32 index) const;

    // IColorGroupHandler.
    tresult getCount(int32& count) override;
    tresult getTransform(int32 index, IColorTransform*& out) override;

private:
    // Owned; only transforms are added, yet the interface checks each entry's class.
    std::vector<CmObject*> transforms;
};

class ColorTransformApplier {
public:
    // Neither is owned; both may be null, and apply then does nothing.
    ColorTransformApplier(UIWizard* skinManager, IColorGroupHandler* handler);

    void apply();

    // The deltas a skin element of group bits g takes from a transform's (h, s, l): all three
    // without component bits, else only those its "hue", "sat", "lum", "sat25" ... "lum75" bits
    // let through (scaled ones truncated toward zero; a later bit wins for one component).
    static void getEffectiveDeltas(int32 g, const int32 deltas[3], int32 out[3]);

private:
    void applyToBitmaps(IColorTransform& transform);
    void applyToColors(IColorTransform& transform);

    UIWizard* skinManager;
    IColorGroupHandler* handler;
};

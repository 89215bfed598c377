// Colour transforms: user deltas of hue, saturation and lightness for one colour group of the
// skin ("chassis" or "display"), applied to the skin's colours and bitmaps of that group.
//
// `IColorTransform`: what the appearance preferences and the applier see of a transform.
//
// `UColorTransform`: one group's transform. Its name is "ColorTransform" followed by the group
// keyword with a capital first letter ("ColorTransformChassis"; just "ColorTransform" when the
// group is not exactly one keyword). The skin's "propertycollection" of that name gives the
// ranges (180, 100, 100 by default) and the default deltas (0); the settings group keeps the
// current deltas under the name followed by "(dH)", "(dS)" and "(dL)". Deltas read from the
// settings are kept within default ± range, the window the preferences let the user choose in.
//
// Reference counted; the colour group handler owns the transforms. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FDefaults;

class IColorTransform : public FUnknown {
public:
    // In memory: B6 CA 98 AF AA 6F CE 47 86 F8 4A 9D 27 98 8C 42.
    static constexpr TUID iid = makeTUID(0xAF98CAB6, 0x6FAA47CE, 0x86F84A9D, 0x27988C42);

    virtual int32 getGroup() = 0;
    virtual void setDeltaHue(int32 value) = 0;
    virtual void setDeltaSat(int32 value) = 0;
    virtual void setDeltaLum(int32 value) = 0;
    virtual int32 getDeltaHue() = 0;
    virtual int32 getDeltaSat() = 0;
    virtual int32 getDeltaLum() = 0;
    virtual int32 getRangeHue() = 0;
    virtual int32 getRangeSat() = 0;
    virtual int32 getRangeLum() = 0;
    virtual int32 getDefaultDeltaHue() = 0;
    virtual int32 getDefaultDeltaSat() = 0;
    virtual int32 getDefaultDeltaLum() = 0;
    // True when any current delta is not 0.
    virtual bool isActive() = 0;

protected:
    ~IColorTransform() = default;
};

// The deltas a user may choose around a default: default - range to default + range, a negative
// range taken as 0 and both ends kept within int32 (skins may give any numbers).
void getDeltaWindow(int32 defaultDelta, int32 range, int32& low, int32& high);

class UColorTransform : public CmObject, public IColorTransform {
public:
    FOBJECT_TYPE(UColorTransform, CmObject)

    // The stored settings keys of the three deltas: the transform's name followed by these.
    static constexpr const char8* kHueKeySuffix = "(dH)";
    static constexpr const char8* kSatKeySuffix = "(dS)";
    static constexpr const char8* kLumKeySuffix = "(dL)";

    // Ranges 180, 100, 100; default deltas 0; the name from the group.
    UColorTransform(int32 group, int32 deltaHue, int32 deltaSat, int32 deltaLum);
    UColorTransform(const UColorTransform& other);
    UColorTransform& operator=(const UColorTransform&) = delete;
    CmObject* clone() const override { return new UColorTransform(*this); }

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    const String& getName() const { return name; }

    // Ranges and default deltas from the skin's "propertycollection" of the transform's name
    // ("rangeHue", "rangeSat", "rangeLum", "deltaHue", "deltaSat", "deltaLum"); false, nothing
    // changed, without a loaded skin or such a collection.
    bool loadDefaults();
    // The three current deltas from settings, only when all three keys are there (each kept
    // within default ± range); false otherwise.
    bool readSettings(FDefaults* settings);
    // Stores the current deltas, replacing stored values.
    void writeSettings(FDefaults* settings) const;
    // Stores the current deltas only under keys that are missing.
    void initSettings(FDefaults* settings) const;
    // readSettings from the handler's settings group; when that fails the current deltas become
    // the defaults, which initSettings stores. False only without a settings group.
    bool loadSettings();

    // The settings keys: the name followed by "(dH)", "(dS)" or "(dL)".
    String getSettingsKey(const char8* suffix) const;

    // IColorTransform.
    int32 getGroup() override { return group; }
    void setDeltaHue(int32 value) override { deltaHue = value; }
    void setDeltaSat(int32 value) override { deltaSat = value; }
    void setDeltaLum(int32 value) override { deltaLum = value; }
    int32 getDeltaHue() override { return deltaHue; }
    int32 getDeltaSat() override { return deltaSat; }
    int32 getDeltaLum() override { return deltaLum; }
    int32 getRangeHue() override { return rangeHue; }
    int32 getRangeSat() override { return rangeSat; }
    int32 getRangeLum() override { return rangeLum; }
    int32 getDefaultDeltaHue() override { return defaultDeltaHue; }
    int32 getDefaultDeltaSat() override { return defaultDeltaSat; }
    int32 getDefaultDeltaLum() override { return defaultDeltaLum; }
    bool isActive() override { return deltaHue != 0 || deltaSat != 0 || deltaLum != 0; }

private:
    String name;
    int32 group;
    int32 deltaHue;
    int32 deltaSat;
    int32 deltaLum;
    int32 rangeHue = 180;
    int32 rangeSat = 100;
    int32 rangeLum = 100;
    int32 defaultDeltaHue = 0;
    int32 defaultDeltaSat = 0;
    int32 defaultDeltaLum = 0;
};

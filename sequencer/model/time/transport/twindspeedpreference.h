// `TWindspeedPreference`, the "Wind Speed Options" page of the transport preferences: how fast
// the transport winds. "Adjust to Zoom" lets the speed follow the editor's zoom; "Fixed" winds
// at the speed factor. The fast wind factor multiplies either speed for fast winding.
//
// The page reads the transport device when it is made and writes to it on `apply`; it keeps its
// own state as object "Attributes" of the settings group "WindSpeedOptions". Exactly one of the
// two choice switches is on; the speed factor is enabled only while "Fixed" is chosen. Main
// thread only.
#pragma once

#include "sequencer/ui/preferences/gpreference.h"

class UIntValue;
class URadioValueGroup;
class UValue;

class TWindspeedPreference : public GPreference {
public:
    CMOBJECT_CLASS(TWindspeedPreference, GPreference)

    // The settings group the preference keeps its state in, as the object kStateEntry.
    static constexpr const char8* kWindSpeedGroup = "WindSpeedOptions";
    static constexpr const char8* kStateEntry = "Attributes";
    // The sort key it is filed with.
    static constexpr const char8* kSortKey = "TWindspeedPreference";

    // Tags of the page's values.
    enum Tag : int32 { kTagAdjustToZoom = 1, kTagFixed = 2, kTagSpeedFactor = 3, kTagFastWindFactor = 4 };
    // The speed factor shown while the speed follows the zoom, and the factors' range.
    static constexpr int32 kZoomSpeedFactor = 4;
    static constexpr int32 kFactorMinimum = 2;
    static constexpr int32 kFactorMaximum = 50;

    // Reads the transport device (defaults without one).
    TWindspeedPreference();
    TWindspeedPreference(const TWindspeedPreference& other);
    ~TWindspeedPreference() override;

    CmObject* clone() const override { return new TWindspeedPreference(*this); }

    // A choice was edited (the radio group passes it on): the speed factor is enabled while
    // "Fixed" is on.
    void notify(CmObject* sender, int32 message) override;
    // "Mode", "FixSpeed" and "FastWindFactor": the page's values while its view exists, else the
    // device's.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    void resetToDefault() override;
    // The device takes the chosen mode and factors.
    void apply() override;
    // No skins yet: no view, and the page stays unbuilt.
    UView* createView(const URect&) override { return nullptr; }
    void closeView() override { pageBuilt = false; }
    // The object kStateEntry of the group kWindSpeedGroup.
    void store() override;
    void restore() override;

    // The choice: true for "Adjust to Zoom".
    void setAdjustToZoom(bool on);
    // While the view exists, the page's own values are what it stores.
    void setPageBuilt(bool built) { pageBuilt = built; }
    bool isPageBuilt() const { return pageBuilt; }

    // Holds the two choices: exactly one is on.
    URadioValueGroup* choices;
    UValue* adjustToZoom;
    UValue* fixed;
    UIntValue* speedFactor;
    UIntValue* fastWindFactorValue;

private:
    void createValues();
    void updateEnabling();

    bool pageBuilt = false;
};

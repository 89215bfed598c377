// `TLocacteMarkerValue`, the transport's menu of the project's markers: a menu value in tag mode
// whose value is the chosen marker's id (-1 while none is chosen). Before the menu pops up it is
// rebuilt from the marker provider of the transport device: one entry per position marker, titled
// with the marker's name ("Marker <id>" when the name is empty) and tagged with its id; cycle
// markers are left out. The device gives it tag 4123, so choosing an entry locates to the marker.
// Main thread only.
#pragma once

#include "sequencer/ui/values/menus/umenuvalue.h"

class IMarkerProvider;

class TLocacteMarkerValue : public UMenuValue {
public:
    CMOBJECT_CLASS(TLocacteMarkerValue, UMenuValue)

    // An empty menu in tag mode.
    TLocacteMarkerValue();
    TLocacteMarkerValue(const TLocacteMarkerValue& other) = default;

    CmObject* clone() const override { return new TLocacteMarkerValue(*this); }

    // Rebuilds the menu from the markers, then the menu value's own steps.
    void beforePopup() override;
    // The rebuild alone: the value becomes -1 and the menu lists the provider's position markers.
    void rebuildMenu();

private:
    // The marker provider of the device that controls the value, else of the published device.
    IMarkerProvider* findMarkerProvider() const;
};

/*
 * Refills the marker menu from scratch each time it is about to open, looking the provider up
 * afresh, so no marker list is kept in step between openings.
 */
#include "sequencer/model/time/transport/tlocactemarkervalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <cstring>

CMOBJECT_REGISTER(TLocacteMarkerValue, UMenuValue, 0)

TLocacteMarkerValue::TLocacteMarkerValue() : UMenuValue(nullptr, kTagMode) {}

IMarkerProvider* TLocacteMarkerValue::findMarkerProvider() const {
    TransportDevice* device = nullptr;
    // The type check guards the cast; with another kind of controller, or none, the published
    // device serves, and without one the result is null.
    if (controller && controller->isTypeOf("TransportDevice"))
        device = static_cast<TransportDevice*>(controller);
    else
        device = TransportDevice::getInstance();
    return device ? device->getMarkerProvider() : nullptr;
}

void TLocacteMarkerValue::rebuildMenu() {
    setValue(-1);
    menu->removeAllItems();
    if (IMarkerProvider* provider = findMarkerProvider()) {
        const int32 count = provider->countMarkers();
        String title;
        for (int32 i = 0; i < count; i++) {
            IMarkerProvider::Entry entry;
            // A marker the provider cannot describe is left out.
            if (!provider->getMarker(i, entry)) continue;
            // An entry with a null kind stays in the menu.
            if (entry.kind && std::strcmp(entry.kind, "range") == 0) continue;
            // An unnamed marker with id 7 becomes "Marker 7", whatever its place in the menu.
            if (entry.name && entry.name[0])
                title = entry.name;
            else
                title.printf("Marker %d", entry.id);
            menu->addItem(title, entry.id, nullptr);
        }
    }
    // Runs without a provider too, after the menu was only emptied.
    updateRange();
}

void TLocacteMarkerValue::beforePopup() {
    // Comes first so that the base steps work on the new entries.
    rebuildMenu();
    UMenuValue::beforePopup();
}

// `USkinListener`: the part of an object that follows the skin (skin bitmaps, bitmap fills and
// collections, skin-bound views). Making one registers it with the process skin loader
// (`UIWizard::instance`, made on first use); destroying it unregisters it from the loader current
// then. A listener outlives the loader it registered with: when that loader goes, the next one
// that becomes current tells it. After every skin load the loader calls skinChanged, and the
// object takes again what it took from the skin. A copy registers itself as well. Main thread
// only.
#pragma once

class USkinListener {
public:
    USkinListener();
    USkinListener(const USkinListener& other);
    USkinListener& operator=(const USkinListener&) { return *this; }
    virtual ~USkinListener();

    // The skin was loaded or reloaded.
    virtual void skinChanged() = 0;
    // A second notification, which the loader never sends.
    virtual void skinNotification() {}
};

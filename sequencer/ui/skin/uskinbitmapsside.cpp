// The skin's side of `ISkinBitmaps`, installed while static data is initialised: each call asks
// the current skin's description.
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/window/core/iskinbitmaps.h"

// Joins `ISkinBitmaps` to the skin through one static object, which passes itself to `install`
// when built and null when destroyed. Both queries go through `currentDescription`, so no pointer
// to a description is kept between calls.
class USkinBitmapsSide : public ISkinBitmaps {
public:
    USkinBitmapsSide() { ISkinBitmaps::install(this); }
    ~USkinBitmapsSide() { ISkinBitmaps::install(nullptr); }

    FObject* findBitmap(const char8* name, int32 flag) override {
        UIDescription* description = currentDescription();
        return description ? description->findBitmap(name, flag) : nullptr;
    }
    bool hasBitmapElement(const char8* name) override {
        UIDescription* description = currentDescription();
        return description && description->findBitmapElement(name);
    }

private:
    // Null without a current skin or without a description; the callers then answer null or false.
    static UIDescription* currentDescription() {
        UIWizard* skin = UIWizard::current();
        return skin ? skin->getDescription() : nullptr;
    }
};

namespace {
USkinBitmapsSide skinBitmapsSide;
} // namespace

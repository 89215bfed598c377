// `UIDescription`: a loaded skin description and its resource lookups. The skin subsystem's
// reader fills it; so far it holds the scheme section (colour, size and font entries), which
// answers the skin's colours by name, and the cursor resources, which the loader makes into
// named cursors.
//
// Reference counted; the skin loader owns the current one (`UIWizard::getDescription`). Main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FStream;
class UBitmap;
class UColor;
class UCursor;
class UISchemeElement;
class UPoint;

class UIDescription : public CmObject {
public:
    FOBJECT_TYPE(UIDescription, CmObject)

    UIDescription();
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;
    ~UIDescription() override;

    CmObject* clone() const override { return nullptr; }

    // The scheme section; never null.
    UISchemeElement& getScheme() const { return *scheme; }
    // The colour of the scheme section's first colour entry of that exact name; false (out
    // unchanged) when there is none.
    bool findColor(const char8* name, UColor& out) const;
    // That entry's colour; a new colour entry (group 0) at the end of the section when there is
    // none.
    void setColor(const char8* name, const UColor& colour);

    // Adds a cursor resource: its file (a cursor file, or whatever else the resource holds) and,
    // for a resource that is a bitmap, the bitmap with its hot spot. Both may be null; the
    // description keeps a reference on each.
    void addCursor(const char8* name, FStream* file, UBitmap* bitmap, const UPoint& hotSpot);
    // Makes every cursor resource into a cursor (its file as a cursor file, else its bitmap)
    // and registers it under the resource's name, so the skin's cursors win over the built-in
    // ones. A resource that gives no cursor is left out. Answers how many were registered.
    int32 registerCursors();
    // The cursor registerCursors made for that resource name (borrowed); null when none.
    UCursor* findCursor(const char8* name) const;

private:
    struct CursorResources;

    UISchemeElement* scheme;
    CursorResources* cursors;
};

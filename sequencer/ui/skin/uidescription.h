// `UIDescription`: a loaded skin description and its resource lookups. The skin subsystem's
// reader fills it; so far it holds the scheme section (colour, size and font entries), which
// answers the skin's colours by name, and the resources section ("bitmap" elements with their
// bitmaps, "propertycollection" elements), which answers the skin's bitmaps and resource
// elements by name, and the cursor resources, which the loader makes into
// named cursors, and the templates and defines the skin's views are built from. Colour and bitmap resources
// carry colour-group bits: component flags "hue" 0x1, "sat" 0x2, "lum" 0x4, "sat25" 0x8, "lum25" 0x10,
// "sat50" 0x20, "lum50" 0x40, "sat75" 0x80, "lum75" 0x100 and one group, "chassis" 0x10000 or "display"
// 0x20000.
//
// Reference counted; the skin loader owns the current one (`UIWizard::getDescription`). Main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FStream;
class String;
class UBitmap;
class UBitmapCollection;
class UColor;
class UCursor;
class UIBitmapElement;
class UIElement;
class UISchemeElement;
class UIViewElement;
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

    // The templates: top-level view elements (`UIViewElement`) by name, from which the skin
    // loader builds views. The description takes ownership of the element given (null or an
    // element with a parent is refused, answer null); a template of the same name is replaced
    // and destroyed.
    UIViewElement* addTemplate(UIViewElement* element);
    // The template of that exact name; null when there is none.
    UIViewElement* findTemplate(const char8* name) const;
    int32 countTemplates() const;

    // Defines: named integers of the skin ("project.timescale.offset"). Setting a name again
    // changes its value.
    void setDefine(const char8* name, int32 value);
    // The define's value into value; false (value unchanged) when the skin does not define it.
    bool findDefine(const char8* name, int32& value) const;

    // The resources section; never null. Its children are the resource elements.
    UIElement& getResources() const { return *resources; }
    // The first resource element of that kind (`UIElement::isKindOf`) and exact name; null when
    // there is none.
    UIElement* findResource(int32 kind, const char8* name) const;
    // The "bitmap" resource of that name; null when there is none.
    UIBitmapElement* findBitmapElement(const char8* name) const;
    // The bitmap of the "bitmap" resource of that name (borrowed, kept by its element); null for
    // a null or empty name and when there is none. flag is handed to the lookups of derived
    // bitmaps.
    UBitmap* findBitmap(const char8* name, int32 flag) const;
    // The element's bitmap (borrowed); null while none is built.
    UBitmap* getBitmap(UIBitmapElement* element, int32 flag) const;
    // The collection of the "bitmapcollection" resource of that name (borrowed); null when
    // there is none.
    UBitmapCollection* findBitmapCollection(const char8* name) const;

    // The bits of a "group" attribute: the first group keyword found ("chassis", then
    // "display") plus every component keyword found; keywords count as whole words only, not
    // preceded or followed by a letter or "-" (a digit or any other sign may touch them).
    static int32 parseGroup(const char16* text);
    // The bits of the first group keyword ("chassis", then "display") that text holds as a
    // whole word; 0 for none. Component keywords name no group.
    static int32 matchGroupKeyword(const char16* text);
    // The keyword of exactly that group or component value; empty when there is none.
    static void getGroupKeyword(int32 value, String& out);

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
    struct Defines;

    UISchemeElement* scheme;
    UIElement* resources;
    CursorResources* cursors;
    UIElement* templates;
    Defines* defines;
};

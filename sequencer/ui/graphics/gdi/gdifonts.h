// The fonts of the "GDI" back end: `GdiFontDescription` (one family, a LOGFONTW with the text
// metrics the enumeration reported), `GdiFontFace` (one GDI font made from a description, which
// measures text and which the draw device draws with) and `GdiFontCollection` (the installed
// families, listed once at creation, plus those of private font files added later).
//
// Face names ignore case; each appears once in a collection, with the first character set
// reported for it. A face's font handle is deleted with the face. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace Graphics {

// One family: what a face of it is made from.
class GdiFontDescription : public FObject, public IFontFamily {
public:
    FOBJECT_TYPE(GdiFontDescription, FObject)

    // metrics may be null (zero metrics).
    GdiFontDescription(const LOGFONTW& description, const win32::TEXTMETRICW* metrics);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // The face name of the description.
    const char16* getName() override;
    // A face of size pixels (character height, truncated) and style (bit 0 bold, bit 1 italic).
    IFontFace* createFace(double size, int32 style) override;

    const LOGFONTW& getDescription() const { return description; }
    const win32::TEXTMETRICW& getTextMetrics() const { return metrics; }

private:
    LOGFONTW description;
    win32::TEXTMETRICW metrics;
};

// One GDI font; also keeps the same font in GDI+ once the draw device asked for it.
class GdiFontFace : public FObject, public IFontFace {
public:
    FOBJECT_TYPE(GdiFontFace, FObject)

    // Adds a reference to family (may be null); takes over font (may be null: a face without
    // font, whose measuring answers 0x8000FFFF).
    GdiFontFace(GdiFontDescription* family, double size, int32 style, const LOGFONTW& description,
                win32::HGDIOBJ font);
    ~GdiFontFace() override;
    GdiFontFace(const GdiFontFace&) = delete;
    GdiFontFace& operator=(const GdiFontFace&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // getMetrics: pixels: ascent, descent, height + external leading, ascent again. 1 when the screen DC
    // cannot measure. measureText: the extent of the text on the screen DC plus one pixel.
    GRAPHICS_FONT_FACE_OPS(FDECLARE_OVERRIDE)

    // Borrowed; null when no description was given or GDI refused it.
    win32::HGDIOBJ getFont() const { return font; }
    // The same font in GDI+ (through the inner GDI+ factory's font collection), made on first
    // call and kept; borrowed; null when it cannot be had.
    IFontFace* getGdiPlusTwin();

    // A face made from a system description as it is (null: a face without font).
    static GdiFontFace* createFromDescription(const LOGFONTW* description);
    // The face behind an interface pointer (only this class passes), or null; no reference.
    static GdiFontFace* fromUnknown(FUnknown* unknown);

private:
    GdiFontDescription* family;
    double size;
    int32 style;
    LOGFONTW description;
    win32::HGDIOBJ font;
    IFontFace* twin = nullptr;
};

class GdiFontCollection : public FObject, public IFontCollection {
public:
    FOBJECT_TYPE(GdiFontCollection, FObject)

    // Lists the installed families.
    GdiFontCollection();
    ~GdiFontCollection() override;
    GdiFontCollection(const GdiFontCollection&) = delete;
    GdiFontCollection& operator=(const GdiFontCollection&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // getFamily: borrowed; null outside the list. findFamily: borrowed: the first family of that face name
    // ignoring case; null when none. addFontFiles: fileSource: a file iterator (`FFileIterator`). The inner
    // GDI+ factory's collection gets the files first; then each ".ttf" entry (any letter case) is added
    // privately. 0 when a file was added (the new families are listed), else 1 and nothing changes.
    GRAPHICS_FONT_COLLECTION_OPS(FDECLARE_OVERRIDE)

    // Appends the families GDI reports that are not listed yet.
    void enumerateFamilies();
    // Appends a family of the enumeration (whose name is not listed yet).
    void appendFamily(const LOGFONTW& description, const win32::TEXTMETRICW* metrics);

private:
    std::vector<GdiFontDescription*> families;
};

} // namespace Graphics

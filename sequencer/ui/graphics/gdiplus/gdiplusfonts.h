// The fonts of the "GDI+" back end: `GdiPlusFontCollection` (the installed families plus those
// of font files the program adds, and a default family), `GdiPlusFontFamiliy` (one family; the
// class name is spelled so) and `GdiPlusFontFace` (one font of a family at a pixel size and
// style, which measures text and which the draw device draws with).
//
// Family names ignore case. The GDI+ objects are deleted with their owners only while GDI+ runs;
// after the last factory has stopped only the objects' memory is freed. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace win32 {
class GpFont;
class GpFontCollection;
class GpFontFamily;
} // namespace win32

namespace Graphics {

// One family: its name and a GDI+ font family, owned.
class GdiPlusFontFamiliy : public FObject, public IFontFamily {
public:
    FOBJECT_TYPE(GdiPlusFontFamiliy, FObject)

    // Takes over family (may be null: such a family makes faces without a font).
    GdiPlusFontFamiliy(const char16* name, win32::GpFontFamily* family);
    ~GdiPlusFontFamiliy() override;
    GdiPlusFontFamiliy(const GdiPlusFontFamiliy&) = delete;
    GdiPlusFontFamiliy& operator=(const GdiPlusFontFamiliy&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    const char16* getName() override;
    // A face of size pixels and style & 3 (bit 0 bold, bit 1 italic); a face is answered even
    // when GDI+ made no font.
    IFontFace* createFace(double size, int32 style) override;

    // Borrowed; null when the family has none.
    win32::GpFontFamily* getGpFamily() const { return family; }

    // The family behind an interface pointer (only this class passes), or null; no reference.
    static GdiPlusFontFamiliy* fromUnknown(FUnknown* unknown);

private:
    String name;
    win32::GpFontFamily* family;
};

// One font: a reference to its family and a GDI+ font, owned. Also answers its own second id
// (`iid`), under which the GDI back end recognises a GDI+ face.
class GdiPlusFontFace : public FObject, public IFontFace {
public:
    FOBJECT_TYPE(GdiPlusFontFace, FObject)

    // {1E7A93C5-4B08-4F6D-A2C1-58D9E36B07F4}
    static constexpr TUID iid = makeTUID(0x1E7A93C5, 0x4B084F6D, 0xA2C158D9, 0xE36B07F4);

    // Adds a reference to family (may be null); takes over font (may be null).
    GdiPlusFontFace(GdiPlusFontFamiliy* family, win32::GpFont* font);
    ~GdiPlusFontFace() override;
    GdiPlusFontFace(const GdiPlusFontFace&) = delete;
    GdiPlusFontFace& operator=(const GdiPlusFontFace&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // getMetrics: pixels: out[0] ascent, out[1] descent, out[2] leading (line spacing less both), out[3] the
    // ascent again. 0x8000FFFF, out untouched, without a family or its GDI+ family. getFaceSize: the em size
    // in pixels; 0 without a font. getFaceStyle: bit 0 bold, bit 1 italic; 0 without a font. measureText: the
    // width of the text laid out typographically, plus one pixel; 1 with width untouched when GDI+ cannot
    // measure. getLOGFONT: the font as a system description on the screen; 1 without a font or when GDI+
    // fails.
    GRAPHICS_FONT_FACE_OPS(FDECLARE_OVERRIDE)

    // Borrowed; null when GDI+ made no font.
    win32::GpFont* getGpFont() const { return font; }
    // The cell ascent in pixels (the distance from the top of a text box to its baseline); 0
    // without a font or family.
    double getCellAscent();

    // A face for a system font description (null: the screen's current font), with a family of
    // its own that no collection lists; null when GDI+ makes no font or family from it.
    static GdiPlusFontFace* createFromDescription(const LOGFONTW* description);
    // The face behind an interface pointer (only this class passes), or null; no reference.
    static GdiPlusFontFace* fromUnknown(FUnknown* unknown);

private:
    GdiPlusFontFamiliy* family;
    win32::GpFont* font;
};

// The families the back end offers: those installed, then those of font files added later in
// order of adding, and a default family ("default", the generic sans-serif) outside the list,
// which findFamily answers for a name it does not know. One per GDI+ factory, which keeps it.
class GdiPlusFontCollection : public FObject, public IFontCollection {
public:
    FOBJECT_TYPE(GdiPlusFontCollection, FObject)

    // Makes the default family and lists the installed families.
    GdiPlusFontCollection();
    ~GdiPlusFontCollection() override;
    GdiPlusFontCollection(const GdiPlusFontCollection&) = delete;
    GdiPlusFontCollection& operator=(const GdiPlusFontCollection&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // countFamilies: the listed families; the default family is not counted. getFamily: borrowed; null
    // outside the list. findFamily: borrowed: the first listed family of that name ignoring case, else the
    // default family; never null. addFontFiles: fileSource: a file iterator (`FFileIterator`). Adds the
    // families of the entries whose extension is "ttf" in any letter case; 0 when a file was added, else 1
    // and nothing changes.
    GRAPHICS_FONT_COLLECTION_OPS(FDECLARE_OVERRIDE)

    // Borrowed; null only when GDI+ gave no generic family.
    GdiPlusFontFamiliy* getDefaultFamily() const { return defaultFamily; }

private:
    // Appends the families of a GDI+ collection in its order (families whose name cannot be read
    // are left out).
    void addFamiliesOf(win32::GpFontCollection* collection);

    std::vector<GdiPlusFontFamiliy*> families;
    GdiPlusFontFamiliy* defaultFamily = nullptr;
};

} // namespace Graphics

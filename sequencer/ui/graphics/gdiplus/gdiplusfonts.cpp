/*
 * Wraps GDI+ font families and fonts in counted objects that the rest of the graphics code reaches
 * through interfaces. A collection clones the families GDI+ lists and keeps one object for each; a
 * family makes faces, and a face holds a reference to its family, so it can outlive the
 * collection. Metrics come from the family's design units scaled to the font's size, while text
 * widths are measured on a short-lived screen graphics. GDI+ handles pass into these objects on
 * construction, so each creation path deletes a handle itself when the object meant to own it
 * could not be allocated.
 */
#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/fonts/fontfiles.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <new>
#include <string>

namespace Graphics {

using namespace win32;

namespace {

constexpr tresult kUnexpected = static_cast<tresult>(0x8000FFFF);
// More families than any machine installs; a collection answering more is not believed.
constexpr INT kMaxFamilies = 65536;

// A graphics on the screen DC for measuring; both go with the object.
class ScreenGraphics {
public:
    // The member initialiser has set graphics to null before this body runs, so it stays null if
    // GDI+ creates nothing.
    ScreenGraphics() : dc(GetDC(nullptr)) { GdipCreateFromHDC(dc, &graphics); }
    ~ScreenGraphics() {
        // The graphics draws on the DC, so it has to go before the DC is released.
        if (graphics) GdipDeleteGraphics(graphics);
        ReleaseDC(nullptr, dc);
    }
    // A copy would delete the same graphics and release the same DC a second time.
    ScreenGraphics(const ScreenGraphics&) = delete;
    ScreenGraphics& operator=(const ScreenGraphics&) = delete;

    HDC dc;
    GpGraphics* graphics = nullptr;
};

// The family's design metrics of the font's style scaled to its pixel size: ascent, descent and
// line spacing. False without a font family. A family answering an em height of 0 gives 0s
// rather than values divided by 0.
bool scaledMetrics(GpFont* font, GpFontFamily* family, double size, double& ascent, double& descent,
                   double& spacing) {
    if (!family) return false;
    INT style = 0;
    GdipGetFontStyle(font, &style);
    UINT16 em = 0, cellAscent = 0, cellDescent = 0, lineSpacing = 0;
    GdipGetEmHeight(family, style, &em);
    GdipGetCellAscent(family, style, &cellAscent);
    GdipGetCellDescent(family, style, &cellDescent);
    GdipGetLineSpacing(family, style, &lineSpacing);
    // With em 2048 and size 16 the scale is 1/128, so a cell ascent of 1792 becomes 14 pixels, a
    // descent of 512 becomes 4 and a line spacing of 2432 becomes 19.
    double scale = em ? size / em : 0;
    ascent = cellAscent * scale;
    descent = cellDescent * scale;
    spacing = lineSpacing * scale;
    return true;
}

} // namespace

// --- Family -------------------------------------------------------------------------------------

GdiPlusFontFamiliy::GdiPlusFontFamiliy(const char16* familyName, GpFontFamily* held)
    : name(familyName ? familyName : u""), family(held) {}

GdiPlusFontFamiliy::~GdiPlusFontFamiliy() {
    if (family && gdiplusRunning()) GdipDeleteFontFamily(family);
}

tresult GdiPlusFontFamiliy::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFamily::iid) return answerInterface(this, static_cast<IFontFamily*>(this), obj);
    return FObject::queryInterface(id, obj);
}

const char16* GdiPlusFontFamiliy::getName() {
    return name.text16();
}

// Style bits beyond bold and italic are masked off: 5 (bold and underline) becomes 1. The face
// takes over the font and adds its own reference to this family; if the face cannot be allocated,
// the font is deleted here.
IFontFace* GdiPlusFontFamiliy::createFace(double size, int32 style) {
    GpFont* font = nullptr;
    GdipCreateFont(family, static_cast<REAL>(size), style & FontStyleBoldItalic, UnitPixel, &font);
    auto* face = new (std::nothrow) GdiPlusFontFace(this, font);
    if (!face && font) GdipDeleteFont(font);
    return face;
}

// The cast relies on gdiplusObjectOf matching this exact class name, so the string has to follow
// the class's spelling.
GdiPlusFontFamiliy* GdiPlusFontFamiliy::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusFontFamiliy*>(gdiplusObjectOf(unknown, "GdiPlusFontFamiliy"));
}

// --- Face ---------------------------------------------------------------------------------------

GdiPlusFontFace::GdiPlusFontFace(GdiPlusFontFamiliy* owner, GpFont* held) : family(owner), font(held) {
    if (family) family->addRef();
}

GdiPlusFontFace::~GdiPlusFontFace() {
    if (font && gdiplusRunning()) GdipDeleteFont(font);
    // This is the object's own reference count, not a GDI+ call, so it is dropped whether or not
    // GDI+ still runs.
    if (family) family->release();
}

// Both ids answer the same IFontFace pointer. A caller that asks by the class's own id must not
// treat the result as a GdiPlusFontFace pointer; fromUnknown gives that.
tresult GdiPlusFontFace::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFace::iid || id == GdiPlusFontFace::iid)
        return answerInterface(this, static_cast<IFontFace*>(this), obj);
    return FObject::queryInterface(id, obj);
}

// Adds no reference: the pointer is good only as long as something, such as this face, holds the
// family.
IFontFamily* GdiPlusFontFace::getFaceFamily() {
    return family;
}

tresult GdiPlusFontFace::getMetrics(double out[4]) {
    double ascent = 0, descent = 0, spacing = 0;
    if (!out || !family ||
        !scaledMetrics(font, family->getGpFamily(), getFaceSize(), ascent, descent, spacing))
        return kUnexpected;
    out[0] = ascent;
    out[1] = descent;
    // Leading is what the line spacing leaves over: spacing 19 with ascent 14 and descent 4 gives
    // 1.
    out[2] = spacing - ascent - descent;
    out[3] = ascent;
    return kDone;
}

double GdiPlusFontFace::getFaceSize() {
    REAL size = 0;
    if (font) GdipGetFontSize(font, &size);
    return size;
}

int32 GdiPlusFontFace::getFaceStyle() {
    INT style = 0;
    if (font) GdipGetFontStyle(font, &style);
    return style & FontStyleBoldItalic;
}

// The length of -1 makes GDI+ read up to the terminating null. The width is written only after a
// successful measurement, with one pixel added: a measured 41.5 is answered as 42.5.
tresult GdiPlusFontFace::measureText(const char16* text, double* width) {
    if (!text || !width) return kFailed;
    ScreenGraphics screen;
    GdipSetTextRenderingHint(screen.graphics, TextRenderingHintClearTypeGridFit);
    GpStringFormat* format = nullptr;
    GdipStringFormatGetGenericTypographic(&format);
    RectF layout, bounds;
    if (GdipMeasureString(screen.graphics, text, -1, font, &layout, format, &bounds, nullptr, nullptr) != Ok)
        return kFailed;
    *width = bounds.Width + 1.0;
    return kDone;
}

tresult GdiPlusFontFace::getLOGFONT(LOGFONTW* out) {
    if (!font || !out) return kFailed;
    ScreenGraphics screen;
    return GdipGetLogFontW(font, screen.graphics, out) == Ok ? kDone : kFailed;
}

// Unlike getMetrics, this has no way to report failure, so a missing font or family reads as an
// ascent of 0.
double GdiPlusFontFace::getCellAscent() {
    double ascent = 0, descent = 0, spacing = 0;
    if (!font || !family ||
        !scaledMetrics(font, family->getGpFamily(), getFaceSize(), ascent, descent, spacing))
        return 0;
    return ascent;
}

// Builds a font from the description, asks GDI+ for its family, then wraps clones of both. Every
// early return first deletes whatever GDI+ handles exist at that point.
GdiPlusFontFace* GdiPlusFontFace::createFromDescription(const LOGFONTW* description) {
    HDC dc = GetDC(nullptr);
    GpFont* font = nullptr;
    GpStatus status =
        description ? GdipCreateFontFromLogfontW(dc, description, &font) : GdipCreateFontFromDC(dc, &font);
    ReleaseDC(nullptr, dc);
    if (status != Ok) {
        if (font) GdipDeleteFont(font);
        return nullptr;
    }
    GpFontFamily* found = nullptr;
    if (GdipGetFamily(font, &found) != Ok) {
        if (found) GdipDeleteFontFamily(found);
        GdipDeleteFont(font);
        return nullptr;
    }

    // Zero-filled, so the name is empty rather than undefined if GDI+ does not supply one; the
    // call's status is not examined here.
    WCHAR name[LF_FACESIZE + 1] = {};
    GdipGetFamilyName(found, name, 0);
    GpFontFamily* familyClone = nullptr;
    GdipCloneFontFamily(found, &familyClone);
    GpFont* fontClone = nullptr;
    GdipCloneFont(font, &fontClone);
    // The new objects own only the clones, so the originals end here. A clone that failed is still
    // null, which both constructors accept.
    GdipDeleteFontFamily(found);
    GdipDeleteFont(font);

    auto* family = new (std::nothrow) GdiPlusFontFamiliy(name, familyClone);
    if (!family) {
        if (familyClone) GdipDeleteFontFamily(familyClone);
        if (fontClone) GdipDeleteFont(fontClone);
        return nullptr;
    }
    auto* face = new (std::nothrow) GdiPlusFontFace(family, fontClone);
    if (!face && fontClone) GdipDeleteFont(fontClone);
    // Drops the creating reference. The face has added its own, so the family now lives exactly as
    // long as its holders; if no face was made, this frees the family and its clone.
    family->release();
    return face;
}

GdiPlusFontFace* GdiPlusFontFace::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusFontFace*>(gdiplusObjectOf(unknown, "GdiPlusFontFace"));
}

// --- Collection ---------------------------------------------------------------------------------

GdiPlusFontCollection::GdiPlusFontCollection() {
    GpFontFamily* generic = nullptr;
    GpFontFamily* clone = nullptr;
    // Cloned because a family object deletes the GDI+ family it holds. If this fails, the default
    // family still exists but makes faces without a font.
    if (GdipGetGenericFontFamilySansSerif(&generic) == Ok && generic) GdipCloneFontFamily(generic, &clone);
    defaultFamily = new (std::nothrow) GdiPlusFontFamiliy(u"default", clone);
    if (!defaultFamily && clone) GdipDeleteFontFamily(clone);

    GpFontCollection* installed = nullptr;
    if (GdipNewInstalledFontCollection(&installed) == Ok) addFamiliesOf(installed);
}

GdiPlusFontCollection::~GdiPlusFontCollection() {
    // Gives up only the collection's references; a family still held by a face lives on.
    for (GdiPlusFontFamiliy* family : families) family->release();
    if (defaultFamily) defaultFamily->release();
}

tresult GdiPlusFontCollection::queryInterface(const TUID& id, void** obj) {
    if (id == IFontCollection::iid) return answerInterface(this, static_cast<IFontCollection*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiPlusFontCollection::countFamilies() {
    return static_cast<int32>(families.size());
}

IFontFamily* GdiPlusFontCollection::getFamily(int32 index) {
    if (index < 0 || index >= countFamilies()) return nullptr;
    return families[static_cast<size_t>(index)];
}

// A linear search in list order, so with an installed "Arial" and a later added "arial" the
// installed one is found. A null or empty name goes straight to the default family.
IFontFamily* GdiPlusFontCollection::findFamily(const char16* name) {
    if (name && *name) {
        ConstString wanted(name);
        for (GdiPlusFontFamiliy* family : families)
            if (wanted.compare(ConstString(family->getName()), ConstString::kCaseInsensitive) == 0)
                return family;
    }
    return defaultFamily;
}

// The result depends on files GDI+ accepted, not on families listed: one good file among three
// still answers kDone.
tresult GdiPlusFontCollection::addFontFiles(FUnknown* fileSource) {
    FFileIterator* iterator = fontFileIterator(fileSource);
    if (!iterator) return kFailed;

    GpFontCollection* privateFonts = nullptr;
    if (GdipNewPrivateFontCollection(&privateFonts) != Ok) return kFailed;
    int32 added = 0;
    std::u16string path;
    while (nextFontFile(*iterator, path)) {
        if (GdipPrivateAddFontFile(privateFonts, path.c_str()) == Ok) ++added;
    }
    // Has to come before the private collection is deleted, since the families are read from it.
    if (added) addFamiliesOf(privateFonts);
    GdipDeletePrivateFontCollection(&privateFonts);
    return added ? kDone : kFailed;
}

// Appends without looking for duplicates, so a family present in two collections is listed twice.
void GdiPlusFontCollection::addFamiliesOf(GpFontCollection* collection) {
    INT count = 0;
    GdipGetFontCollectionFamilyCount(collection, &count);
    // Checked before the count sizes the vector: 65536 is still accepted, 65537 leaves the list
    // unchanged.
    if (count <= 0 || count > kMaxFamilies) return;
    std::vector<GpFontFamily*> fetched(static_cast<size_t>(count), nullptr);
    INT found = 0;
    if (GdipGetFontCollectionFamilyList(collection, count, fetched.data(), &found) != Ok) found = 0;
    // Keeps the loop inside the vector should GDI+ report more entries than it was given room for.
    if (found > count) found = count;
    for (INT i = 0; i < found; ++i) {
        WCHAR name[LF_FACESIZE + 1] = {};
        if (!fetched[i] || GdipGetFamilyName(fetched[i], name, 0) != Ok) continue;
        GpFontFamily* clone = nullptr;
        if (GdipCloneFontFamily(fetched[i], &clone) != Ok || !clone) continue;
        auto* family = new (std::nothrow) GdiPlusFontFamiliy(name, clone);
        if (family)
            families.push_back(family);
        else
            GdipDeleteFontFamily(clone);
    }
    // Walks the whole vector, so families skipped by a continue above are deleted too; the listed
    // objects own separate clones.
    for (GpFontFamily* family : fetched)
        if (family) GdipDeleteFontFamily(family);
}

} // namespace Graphics

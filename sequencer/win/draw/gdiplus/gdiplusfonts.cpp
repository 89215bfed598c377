// Fonts and text of the GDI+-shaped stand-in: font collections (installed and private), families
// with their design metrics, fonts, and drawing and measuring strings, all through FontCore.
#include "sequencer/win/draw/core/fontcore.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace win32::gdip {
namespace {

// The string format handle is just the address of one static instance. It carries no settings of
// its own, and it isn't registered in the object table as fonts and families are, so it is
// recognised by pointer comparison alone.
struct FormatObject : GpStringFormat {};
FormatObject typographic;

// Both shared handles are created on first request and handed to every later caller, so two
// callers can hold the same pointer. Their getters check the pointer with isObject before reuse
// and make a new object if the check fails.
CollectionObject* installedCollection = nullptr;
FamilyObject* genericSansSerif = nullptr;

core::FontCore& gdipFontCore() {
    return core::FontCore::instance();
}

// The installed collection leaves out the families only private font files brought, though the
// font core offers them to every text call once added.
std::vector<std::u16string> installedFamilies() {
    // The list is rebuilt on each call, so a family count and a later family list can differ if
    // the font core's families change in between.
    std::vector<std::u16string> names;
    for (const auto& name : gdipFontCore().families())
        if (!gdipFontCore().isPrivateFamily(name)) names.push_back(name);
    return names;
}
// Makes a fresh, registered handle on each call, even for a name that already has one, so equal
// families don't compare equal as pointers. Null means the allocation failed, which callers turn
// into OutOfMemory.
FamilyObject* newFamily(const std::u16string& name) {
    auto* family = new (std::nothrow) FamilyObject;
    if (!family) return nullptr;
    family->name = name;
    registerObject(family, Kind::Family);
    return family;
}

const FamilyObject* familyOf(const GpFontFamily* handle) {
    return lookup<FamilyObject>(handle, Kind::Family);
}

const FontObject* fontOf(const GpFont* handle) {
    return lookup<FontObject>(handle, Kind::Font);
}

// Rounds to the nearest unit and clamps before narrowing, because a plain cast would wrap: 70000
// gives 65535 here rather than 4464, and a negative value gives 0.
UINT16 designUnits(double value) {
    return static_cast<UINT16>(std::clamp<long>(std::lround(value), 0, 65535));
}

// Shared body of the four metric getters. They differ only in pick, a captureless lambda that
// chooses the value from the face metrics; the state and argument checks and the rounding happen
// here.
GpStatus familyMetric(const GpFontFamily* handle, INT style, UINT16* out,
                      double (*pick)(const core::FaceMetrics&)) {
    if (!running()) return GdiplusNotInitialized;
    const FamilyObject* family = familyOf(handle);
    if (!family || !out) return InvalidParameter;
    // Only the bold and italic bits select a face. Underline and strikeout are masked off, so bold
    // with underline, 5, looks up the same metrics as bold, 1.
    core::FontSpec spec{family->name, 16, style & 3};
    *out = designUnits(pick(gdipFontCore().metrics(spec)));
    return Ok;
}

// Stops at the terminator or at the end of the array, whichever comes first, so a face name that
// fills all LF_FACESIZE characters without a terminator is still read within bounds.
std::u16string descriptionFaceName(const LOGFONTW& description) {
    std::u16string name;
    for (int i = 0; i < LF_FACESIZE && description.lfFaceName[i]; ++i) name += description.lfFaceName[i];
    return name;
}

// Common path for fonts made from a device context or from a LOGFONTW. The callers must already
// have checked out and set it to null, since it is written here only on success.
GpStatus fontFromDescription(const LOGFONTW& description, GpFont** out) {
    std::u16string name = descriptionFaceName(description);
    // An unknown face is replaced by the name the font core resolves it to. The font keeps that
    // substitute, so GdipGetFamily later reports it and not the name requested.
    if (!gdipFontCore().hasFamily(name)) name = gdipFontCore().resolve(name);
    INT style = 0;
    // Weight is reduced to a single flag: 600 becomes bold and 500 becomes regular. The original
    // weight isn't kept, so reading the font back gives only FW_BOLD or FW_NORMAL.
    if (description.lfWeight >= 600) style |= FontStyleBold;
    if (description.lfItalic) style |= FontStyleItalic;
    if (description.lfUnderline) style |= FontStyleUnderline;
    if (description.lfStrikeOut) style |= FontStyleStrikeout;
    core::FontSpec spec{name, 16, style};
    // In GDI a positive height is the cell height and a negative one the em height, so the
    // conversion needs the metrics of the face. The style has to be settled first, because a bold
    // face can have other metrics.
    double em = core::emFromLogfontHeight(description.lfHeight, gdipFontCore().metrics(spec));
    auto* font = new (std::nothrow) FontObject;
    if (!font) return OutOfMemory;
    font->family = name;
    font->size = REAL(em);
    font->style = style;
    // World units make emPixels return the size unchanged, which fits an em that was already
    // worked out from the logical height. A point unit would scale it again by 96/72.
    font->unit = UnitWorld;
    registerObject(font, Kind::Font);
    *out = font;
    return Ok;
}

core::FontSpec fontObjectSpec(const FontObject& font) {
    return core::FontSpec{font.family, font.emPixels(), font.style};
}

// A negative length means the text is null-terminated, and callers reject anything below -1
// beforehand. An explicit length is taken as given, so embedded nulls count as characters.
int textLength(const WCHAR* text, INT length) {
    if (length >= 0) return length;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

// Converts the stored size to pixels at a fixed 96 per inch, whatever surface is drawn on: 12
// points give 16, and 25.4 millimetres give 96. World and pixel sizes take the default branch and
// pass through unchanged.
double FontObject::emPixels() const {
    switch (unit) {
    case UnitPoint:
        return size * 96.0 / 72.0;
    case UnitInch:
        return size * 96.0;
    case UnitDocument:
        return size * 96.0 / 300.0;
    case UnitMillimeter:
        return size * 96.0 / 25.4;
    default:
        return size;
    }
}

// Only drops the cached pointers and deletes nothing. The next request for either shared object
// then creates a new one.
void forgetSharedFonts() {
    installedCollection = nullptr;
    genericSansSerif = nullptr;
}

// Compares identity, not content. Drawing and measuring accept this one format or null, and reject
// any other pointer.
bool isTypographicFormat(const GpStringFormat* format) {
    return format == &typographic;
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

GpStatus GdipNewInstalledFontCollection(GpFontCollection** out) {
    // The call is recorded before any check, here and in the other entry points, so calls that
    // then fail are recorded too.
    record("GdipNewInstalledFontCollection");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    if (!isObject(installedCollection, Kind::Collection)) {
        installedCollection = new (std::nothrow) CollectionObject;
        if (!installedCollection) {
            *out = nullptr;
            return OutOfMemory;
        }
        // This flag makes the delete and add-file calls refuse the shared collection, and makes
        // the count and list calls ask the font core instead of the object's own name list.
        installedCollection->installed = true;
        registerObject(installedCollection, Kind::Collection);
    }
    *out = installedCollection;
    return Ok;
}

GpStatus GdipNewPrivateFontCollection(GpFontCollection** out) {
    record("GdipNewPrivateFontCollection");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    CollectionObject* collection = newObject<CollectionObject>(out, Kind::Collection);
    if (!collection) return OutOfMemory;
    return Ok;
}

GpStatus GdipDeletePrivateFontCollection(GpFontCollection** handle) {
    record("GdipDeletePrivateFontCollection", handle ? *handle : nullptr);
    if (!running()) return GdiplusNotInitialized;
    if (!handle) return InvalidParameter;
    auto* collection = lookup<CollectionObject>(*handle, Kind::Collection);
    // The installed collection is shared between callers, so deleting it through this call is
    // refused.
    if (!collection || collection->installed) return InvalidParameter;
    // The object leaves the registry before its memory is freed, so that no lookup can find a
    // dangling pointer.
    removeObject(collection);
    delete collection;
    *handle = nullptr;
    return Ok;
}

GpStatus GdipPrivateAddFontFile(GpFontCollection* handle, const WCHAR* path) {
    record("GdipPrivateAddFontFile", handle, Text{path, -1});
    if (!running()) return GdiplusNotInitialized;
    auto* collection = lookup<CollectionObject>(handle, Kind::Collection);
    if (!collection || collection->installed || !path) return InvalidParameter;
    std::string file = pathToUtf8(path);
    // Opening the file first separates a path that can't be read, FileNotFound, from a file that
    // opens but yields no usable font, NotTrueTypeFont.
    std::FILE* probe = std::fopen(file.c_str(), "rb");
    if (!probe) return FileNotFound;
    std::fclose(probe);
    std::vector<std::u16string> families = gdipFontCore().familiesOfFile(file);
    if (families.empty()) return NotTrueTypeFont;
    if (!gdipFontCore().addPrivateFile(file)) return NotTrueTypeFont;
    // Names are added only once the font core has accepted the file, so a failed add leaves the
    // collection unchanged. Duplicates are skipped: a regular and a bold file of one family count
    // as one entry, as does adding the same file twice.
    for (const auto& name : families)
        if (std::find(collection->families.begin(), collection->families.end(), name) ==
            collection->families.end())
            collection->families.push_back(name);
    return Ok;
}

GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection* handle, INT* count) {
    record("GdipGetFontCollectionFamilyCount", handle);
    if (!running()) return GdiplusNotInitialized;
    auto* collection = lookup<CollectionObject>(handle, Kind::Collection);
    if (!collection || !count) return InvalidParameter;
    *count = INT(collection->installed ? installedFamilies().size() : collection->families.size());
    return Ok;
}

// Fills the caller's array with new family handles, each of which the caller releases with
// GdipDeleteFontFamily. Asking for 10 when 3 exist sets found to 3 and leaves the other slots
// untouched; asking for 0 succeeds with 0.
GpStatus GdipGetFontCollectionFamilyList(GpFontCollection* handle, INT sought, GpFontFamily** families,
                                         INT* found) {
    record("GdipGetFontCollectionFamilyList", handle, sought);
    if (!running()) return GdiplusNotInitialized;
    auto* collection = lookup<CollectionObject>(handle, Kind::Collection);
    if (!collection || !families || !found || sought < 0) return InvalidParameter;
    const auto names = collection->installed ? installedFamilies() : collection->families;
    INT n = std::min<INT>(sought, INT(names.size()));
    *found = 0;
    for (INT i = 0; i < n; ++i) {
        FamilyObject* family = newFamily(names[size_t(i)]);
        // found has been advanced after each stored handle, so on this early return it still tells
        // the caller how many entries are valid and need releasing.
        if (!family) return OutOfMemory;
        families[i] = family;
        *found = i + 1;
    }
    return Ok;
}

// Returns the same handle on each call while it stays registered, unlike the other calls that hand
// out families.
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** out) {
    record("GdipGetGenericFontFamilySansSerif");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    if (!isObject(genericSansSerif, Kind::Family)) genericSansSerif = newFamily(core::kDefaultFamily);
    *out = genericSansSerif;
    return genericSansSerif ? Ok : OutOfMemory;
}

// The clone is a separate object with the same name. Cloning the shared generic family therefore
// gives a handle that GdipDeleteFontFamily really deletes.
GpStatus GdipCloneFontFamily(GpFontFamily* handle, GpFontFamily** clone) {
    record("GdipCloneFontFamily", handle);
    if (!running()) return GdiplusNotInitialized;
    const FamilyObject* family = familyOf(handle);
    if (!family || !clone) return InvalidParameter;
    *clone = newFamily(family->name);
    return *clone ? Ok : OutOfMemory;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* handle) {
    record("GdipDeleteFontFamily", handle);
    if (!running()) return GdiplusNotInitialized;
    auto* family = lookup<FamilyObject>(handle, Kind::Family);
    if (!family) return InvalidParameter;
    if (family == genericSansSerif) return Ok; // the shared generic family stays
    removeObject(family);
    delete family;
    return Ok;
}

// The buffer must have room for LF_FACESIZE characters, since no size is passed. A 40-character
// name is cut to 31 plus the terminator. The language is recorded but doesn't affect the result.
GpStatus GdipGetFamilyName(const GpFontFamily* handle, WCHAR* name, LANGID language) {
    record("GdipGetFamilyName", handle, static_cast<int>(language));
    if (!running()) return GdiplusNotInitialized;
    const FamilyObject* family = familyOf(handle);
    if (!family || !name) return InvalidParameter;
    size_t n = std::min<size_t>(family->name.size(), LF_FACESIZE - 1);
    std::copy(family->name.begin(), family->name.begin() + std::ptrdiff_t(n), name);
    name[n] = 0;
    return Ok;
}

GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* height) {
    record("GdipGetEmHeight", family, style);
    return familyMetric(family, style, height, [](const core::FaceMetrics& m) { return m.unitsPerEm; });
}

GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent) {
    record("GdipGetCellAscent", family, style);
    return familyMetric(family, style, ascent, [](const core::FaceMetrics& m) { return m.ascent; });
}

GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent) {
    record("GdipGetCellDescent", family, style);
    return familyMetric(family, style, descent, [](const core::FaceMetrics& m) { return m.descent; });
}

GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing) {
    record("GdipGetLineSpacing", family, style);
    // The three parts are summed before rounding, so the result can differ from the sum of
    // separately rounded values: 1000.4 + 200.4 + 0 gives 1201, not 1200.
    return familyMetric(family, style, spacing,
                        [](const core::FaceMetrics& m) { return m.ascent + m.descent + m.lineGap; });
}

GpStatus GdipCreateFont(const GpFontFamily* handle, REAL emSize, INT style, Unit unit, GpFont** out) {
    record("GdipCreateFont", handle, emSize, style, unit);
    if (!running()) return GdiplusNotInitialized;
    const FamilyObject* family = familyOf(handle);
    if (!family || !out) return InvalidParameter;
    *out = nullptr;
    // Display units are refused because emPixels has no conversion for them and would treat them
    // as pixels. The range check keeps out unit values beyond the enumeration for the same reason.
    if (!std::isfinite(emSize) || !(emSize > 0) || unit == UnitDisplay || unit < UnitWorld ||
        unit > UnitMillimeter)
        return InvalidParameter;
    auto* font = new (std::nothrow) FontObject;
    if (!font) return OutOfMemory;
    // The font copies the family name and keeps no link to the handle, so the caller may delete
    // the family straight after this call.
    font->family = family->name;
    // The size stays in the caller's unit and is converted only by emPixels, so GdipGetFontSize
    // returns 12 for a 12-point font, not 16.
    font->size = emSize;
    // Keeps the bold, italic, underline and strikeout bits and silently drops higher ones: 17
    // becomes 1.
    font->style = style & 15;
    font->unit = unit;
    registerObject(font, Kind::Font);
    *out = font;
    return Ok;
}

GpStatus GdipCreateFontFromDC(HDC dc, GpFont** out) {
    record("GdipCreateFontFromDC", dc);
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    LOGFONTW description;
    if (!dc || !core::fontOfDC(dc, &description)) return InvalidParameter;
    return fontFromDescription(description, out);
}

GpStatus GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* description, GpFont** out) {
    // This runs before the null check, so a null description is replaced by empty values. The name
    // length is passed explicitly because the array may lack a terminator.
    record("GdipCreateFontFromLogfontW", dc,
           description ? Text{description->lfFaceName, int(descriptionFaceName(*description).size())}
                       : Text{nullptr, 0},
           description ? int(description->lfHeight) : 0);
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    // The device context's own font is fetched only to prove that the context is valid. The new
    // font is built from the caller's description alone.
    LOGFONTW probe;
    if (!dc || !description || !core::fontOfDC(dc, &probe)) return InvalidParameter;
    return fontFromDescription(*description, out);
}

GpStatus GdipCloneFont(GpFont* handle, GpFont** clone) {
    record("GdipCloneFont", handle);
    if (!running()) return GdiplusNotInitialized;
    const FontObject* font = fontOf(handle);
    if (!font || !clone) return InvalidParameter;
    return newObject<FontObject>(clone, Kind::Font, *font) ? Ok : OutOfMemory;
}

GpStatus GdipDeleteFont(GpFont* handle) {
    record("GdipDeleteFont", handle);
    return deleteObject<FontObject>(handle, Kind::Font);
}

// Creates a new family handle from the stored name on each call, and the caller must release it.
GpStatus GdipGetFamily(GpFont* handle, GpFontFamily** family) {
    record("GdipGetFamily", handle);
    if (!running()) return GdiplusNotInitialized;
    const FontObject* font = fontOf(handle);
    if (!font || !family) return InvalidParameter;
    *family = newFamily(font->family);
    return *family ? Ok : OutOfMemory;
}

GpStatus GdipGetFontSize(GpFont* handle, REAL* size) {
    record("GdipGetFontSize", handle);
    if (!running()) return GdiplusNotInitialized;
    const FontObject* font = fontOf(handle);
    if (!font || !size) return InvalidParameter;
    *size = font->size;
    return Ok;
}

GpStatus GdipGetFontStyle(GpFont* handle, INT* style) {
    record("GdipGetFontStyle", handle);
    if (!running()) return GdiplusNotInitialized;
    const FontObject* font = fontOf(handle);
    if (!font || !style) return InvalidParameter;
    *style = font->style;
    return Ok;
}

GpStatus GdipGetLogFontW(GpFont* handle, GpGraphics* graphics, LOGFONTW* description) {
    record("GdipGetLogFontW", handle, graphics);
    if (!running()) return GdiplusNotInitialized;
    const FontObject* font = fontOf(handle);
    // The graphics object must be valid, but nothing of it enters the result: its transform and
    // resolution don't scale the height.
    if (!font || !description || !lookup<GraphicsObject>(graphics, Kind::Graphics)) return InvalidParameter;
    LOGFONTW out;
    // The negative sign marks an em height rather than a cell height. A 12-point font gives -16,
    // and a 10-point one, 13.33 pixels, is rounded to -13.
    out.lfHeight = -static_cast<LONG>(std::lround(font->emPixels()));
    out.lfWeight = (font->style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    out.lfItalic = (font->style & FontStyleItalic) ? 1 : 0;
    out.lfUnderline = (font->style & FontStyleUnderline) ? 1 : 0;
    out.lfStrikeOut = (font->style & FontStyleStrikeout) ? 1 : 0;
    out.lfCharSet = DEFAULT_CHARSET;
    size_t n = std::min<size_t>(font->family.size(), LF_FACESIZE - 1);
    std::copy(font->family.begin(), font->family.begin() + std::ptrdiff_t(n), out.lfFaceName);
    *description = out;
    return Ok;
}

GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
    record("GdipStringFormatGetGenericTypographic");
    if (!running()) return GdiplusNotInitialized;
    if (!format) return InvalidParameter;
    *format = &typographic;
    return Ok;
}

// Draws the text as a single run from the top left of the layout rectangle. The rectangle never
// wraps or aligns the text; it only clips it, and only when both its width and height are
// positive.
GpStatus GdipDrawString(GpGraphics* handle, const WCHAR* text, INT length, const GpFont* fontHandle,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brushHandle) {
    record("GdipDrawString", handle, Text{text, length < -1 ? 0 : length}, fontHandle,
           layout ? layout->X : 0.0f, layout ? layout->Y : 0.0f, layout ? layout->Width : 0.0f,
           layout ? layout->Height : 0.0f, format, brushHandle);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(handle, Kind::Graphics);
    const FontObject* font = fontOf(fontHandle);
    const BrushObject* brush = lookup<BrushObject>(brushHandle, Kind::Brush);
    if (!graphics || !font || !brush || !text || !layout || length < -1 ||
        (format && !isTypographicFormat(format)))
        return InvalidParameter;
    if (!std::isfinite(layout->X) || !std::isfinite(layout->Y) || !std::isfinite(layout->Width) ||
        !std::isfinite(layout->Height))
        return InvalidParameter;
    GpStatus status = checkGraphics(graphics);
    if (status != Ok) return status;
    int count = textLength(text, length);
    // Empty text succeeds without opening a canvas, but only after the arguments and the graphics
    // state have been checked.
    if (count == 0) return Ok;
    core::FontSpec spec = fontObjectSpec(*font);
    core::FaceMetrics metrics = gdipFontCore().metrics(spec);
    double em = spec.emPixels;
    double width = gdipFontCore().measure(spec, text, count);
    // A rectangle of width 200 and height 0 counts as unclipped. The area to paint then comes from
    // the measured width and one line height instead of the rectangle.
    bool clipped = layout->Width > 0 && layout->Height > 0;
    double x0 = layout->X, y0 = layout->Y;
    double x1 = clipped ? x0 + layout->Width : x0 + width;
    double y1 = clipped ? y0 + layout->Height : y0 + metrics.lineSpacing(em);
    double device[4];
    // The canvas is opened only for the device area the text can touch, so the rectangle passed
    // here has to cover whatever is drawn below.
    deviceBounds(*graphics, x0, y0, x1, y1, em, device);
    Canvas canvas(graphics, device);
    // Without a drawing context nothing is painted, and the call still returns Ok.
    if (cairo_t* cr = canvas.context()) {
        canvas.setImageTransform();
        if (clipped) {
            // Cairo applies the current antialias mode to clips too. Turning it off gives the clip
            // a hard edge, with each pixel wholly inside or outside.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(cr, layout->X, layout->Y, layout->Width, layout->Height);
            cairo_clip(cr);
        }
        // The layout gives the top of the cell while the font core draws from the baseline, so the
        // cell ascent is added: a top of 10 and an ascent of 15 put the baseline at 25.
        gdipFontCore().draw(cr, spec, text, count, layout->X, layout->Y + metrics.cellAscent(em),
                            brush->colour);
    }
    return Ok;
}

// Measures the text as one unwrapped line. Only the layout's position is used, as the origin of
// the bounds; its width and height limit neither the result nor the count of fitted characters.
GpStatus GdipMeasureString(GpGraphics* handle, const WCHAR* text, INT length, const GpFont* fontHandle,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           INT* codepointsFitted, INT* linesFilled) {
    record("GdipMeasureString", handle, Text{text, length < -1 ? 0 : length}, fontHandle,
           layout ? layout->X : 0.0f, layout ? layout->Y : 0.0f, layout ? layout->Width : 0.0f,
           layout ? layout->Height : 0.0f, format);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(handle, Kind::Graphics);
    const FontObject* font = fontOf(fontHandle);
    if (!graphics || !font || !text || !layout || !bounds || length < -1 ||
        (format && !isTypographicFormat(format)))
        return InvalidParameter;
    // While a device context is lent out, the graphics object is busy even for measuring, which
    // paints nothing.
    if (graphics->lentDC) return ObjectBusy;
    int count = textLength(text, length);
    core::FontSpec spec = fontObjectSpec(*font);
    core::FaceMetrics metrics = gdipFontCore().metrics(spec);
    // Empty text has zero width, but the bounds still get a full line height, so a caller can size
    // an empty line.
    double width = count > 0 ? gdipFontCore().measure(spec, text, count) : 0.0;
    *bounds = RectF{layout->X, layout->Y, REAL(width), REAL(metrics.lineSpacing(spec.emPixels))};
    // Both counters are optional. The first counts UTF-16 units, so a character stored as a
    // surrogate pair counts as two.
    if (codepointsFitted) *codepointsFitted = count;
    if (linesFilled) *linesFilled = count > 0 ? 1 : 0;
    return Ok;
}

} // namespace win32

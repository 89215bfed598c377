/*
 * Lists the font families GDI reports, makes GDI fonts from them and measures text with those
 * fonts. The collection's constructor enumerates the system, and GDI calls addFamily for each
 * report, which appends names not listed yet. A family then copies its stored description, adjusts
 * it for size and style and wraps the resulting font handle in a face. Faces measure by selecting
 * their font into the screen DC for a moment, and find a GDI+ counterpart by face name through the
 * newest factory. Each face holds a reference to its family, so it can outlive the collection.
 */
#include "sequencer/ui/graphics/gdi/gdifonts.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/fonts/fontfiles.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"

#include <cmath>
#include <new>
#include <string>

namespace Graphics {

using namespace win32;

namespace {

// The screen DC with a font selected for measuring; both are put back when it goes.
class ScreenFont {
public:
    // A null previous doubles as the sign that nothing was selected, whether the DC or the
    // selection failed; get() then answers null.
    explicit ScreenFont(HGDIOBJ font) : dc(GetDC(nullptr)) {
        if (dc) previous = SelectObject(dc, font);
    }
    // The old font goes back first: the face's font must not stay selected in a DC that is handed
    // back, since the face deletes it later.
    ~ScreenFont() {
        if (previous) SelectObject(dc, previous);
        if (dc) ReleaseDC(nullptr, dc);
    }
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;

    // Null when the font could not be selected.
    HDC get() const { return previous ? dc : nullptr; }

private:
    HDC dc;
    HGDIOBJ previous = nullptr;
};

// A character height as lfHeight takes it: trunc(-size), kept inside int32.
LONG heightOf(double size) {
    // A negative lfHeight asks GDI for a character height instead of a cell height. A size of 12.9
    // gives -12; not a number gives 0, which leaves the height to GDI.
    const double height = -size;
    if (height != height) return 0;
    if (height <= -2147483647.0) return -2147483647;
    if (height >= 2147483647.0) return 2147483647;
    return static_cast<LONG>(height);
}

bool sameName(const char16* a, const char16* b) {
    return ConstString(a).compare(ConstString(b), ConstString::kCaseInsensitive) == 0;
}

// Declared early because enumerateFamilies passes its address; the definition follows the
// collection's methods.
int addFamily(const LOGFONTW* description, const TEXTMETRICW* metrics, DWORD, LPARAM context);

} // namespace

GdiFontDescription::GdiFontDescription(const LOGFONTW& made, const TEXTMETRICW* reported)
    : description(made) {
    if (reported) metrics = *reported;
    // The face name is read as a terminated string.
    description.lfFaceName[LF_FACESIZE - 1] = 0;
}

tresult GdiFontDescription::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFamily::iid) return answerInterface(this, static_cast<IFontFamily*>(this), obj);
    return FObject::queryInterface(id, obj);
}

const char16* GdiFontDescription::getName() {
    return description.lfFaceName;
}

IFontFace* GdiFontDescription::createFace(double size, int32 style) {
    LOGFONTW made = description;
    // Weight and slant come from the style bits alone, whatever the enumeration reported: style 3
    // gives bold italic, style 0 normal upright.
    made.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    made.lfItalic = (style & 2) ? 1 : 0;
    made.lfUnderline = 0;
    made.lfStrikeOut = 0;
    made.lfHeight = heightOf(size);
    // Zero lets GDI choose the width that fits the new height; the enumerated width belonged to
    // another size.
    made.lfWidth = 0;
    // A symbol family keeps its character set, because asking for the default one could make GDI
    // pick a different font. The others drop the set they were first reported with, so a face is
    // not tied to it.
    if (made.lfCharSet != SYMBOL_CHARSET) {
        made.lfCharSet = DEFAULT_CHARSET;
        made.lfQuality = PROOF_QUALITY;
    }
    HGDIOBJ font = CreateFontIndirectW(&made);
    // A null font still yields a face, whose measuring then reports kUnexpected. The face takes
    // the handle over; only when no face could be made is it deleted here.
    auto* face = new (std::nothrow) GdiFontFace(this, size, style & 3, made, font);
    if (!face && font) DeleteObject(font);
    return face;
}

GdiFontFace::GdiFontFace(GdiFontDescription* owner, double faceSize, int32 faceStyle, const LOGFONTW& made,
                         HGDIOBJ handle)
    : family(owner), size(faceSize), style(faceStyle), description(made), font(handle) {
    if (family) family->addRef();
}

GdiFontFace::~GdiFontFace() {
    if (twin) twin->release();
    if (font) DeleteObject(font);
    if (family) family->release();
}

tresult GdiFontFace::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFace::iid) return answerInterface(this, static_cast<IFontFace*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IFontFamily* GdiFontFace::getFaceFamily() {
    return family;
}

tresult GdiFontFace::getMetrics(double out[4]) {
    // A face without a font is told apart from a failed measurement: kUnexpected here, kFailed
    // below.
    if (!font) return kUnexpected;
    ScreenFont screen(font);
    TEXTMETRICW metrics;
    if (!out || !screen.get() || !GetTextMetricsW(screen.get(), &metrics)) return kFailed;
    out[0] = metrics.tmAscent;
    out[1] = metrics.tmDescent;
    // With ascent 13, descent 3, height 16 and external leading 1, the four values are 13, 3, 17
    // and 13.
    out[2] = double(metrics.tmHeight) + metrics.tmExternalLeading;
    out[3] = metrics.tmAscent;
    return kDone;
}

double GdiFontFace::getFaceSize() {
    return size;
}

int32 GdiFontFace::getFaceStyle() {
    return style;
}

tresult GdiFontFace::measureText(const char16* text, double* width) {
    if (!font) return kUnexpected;
    if (!text || !width) return kFailed;
    ScreenFont screen(font);
    // GDI takes a character count, not a terminated string. The bound keeps the counter from
    // overflowing.
    int length = 0;
    while (text[length] && length < 0x7FFFFFFF) ++length;
    SIZE extent;
    if (!screen.get() || !GetTextExtentPoint32W(screen.get(), text, length, &extent)) return kFailed;
    *width = double(extent.cx) + 1;
    return kDone;
}

tresult GdiFontFace::getLOGFONT(LOGFONTW* out) {
    if (out) *out = description;
    return kDone;
}

IFontFace* GdiFontFace::getGdiPlusTwin() {
    // Only success is remembered: while there is no factory or no family of that name, each call
    // searches again. The twin gets the untruncated size, so at 12.5 it is asked for 12.5 while
    // the GDI font has height -12. The destructor releases it.
    if (twin) return twin;
    IFactory* inner = GdiFactory::getProcessInnerFactory();
    IFontCollection* collection = inner ? inner->getFontCollection() : nullptr;
    IFontFamily* found = collection ? collection->findFamily(description.lfFaceName) : nullptr;
    twin = found ? found->createFace(size, style) : nullptr;
    return twin;
}

GdiFontFace* GdiFontFace::createFromDescription(const LOGFONTW* given) {
    if (!given) return new (std::nothrow) GdiFontFace(nullptr, 0, 0, LOGFONTW(), nullptr);
    auto* family = new (std::nothrow) GdiFontDescription(*given, nullptr);
    if (!family) return nullptr;
    HGDIOBJ font = CreateFontIndirectW(given);
    // Cell heights and character heights both become a positive size: 12 and -12 give 12. Weights
    // above 500 count as bold, so semibold (600) does and medium (500) does not.
    const double size = std::fabs(double(given->lfHeight));
    const int32 style = (given->lfWeight > 500 ? 1 : 0) | (given->lfItalic ? 2 : 0);
    auto* face = new (std::nothrow) GdiFontFace(family, size, style, *given, font);
    // The face holds its own reference by now, so the one from creation is dropped. If no face was
    // made, this ends the family.
    family->release();
    if (!face && font) DeleteObject(font);
    return face;
}

GdiFontFace* GdiFontFace::fromUnknown(FUnknown* unknown) {
    return dynamic_cast<GdiFontFace*>(gdiplusObjectOf(unknown, "GdiFontFace"));
}

GdiFontCollection::GdiFontCollection() {
    enumerateFamilies();
}

GdiFontCollection::~GdiFontCollection() {
    for (GdiFontDescription* family : families) family->release();
}

tresult GdiFontCollection::queryInterface(const TUID& id, void** obj) {
    if (id == IFontCollection::iid) return answerInterface(this, static_cast<IFontCollection*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiFontCollection::countFamilies() {
    return static_cast<int32>(families.size());
}

IFontFamily* GdiFontCollection::getFamily(int32 index) {
    if (index < 0 || index >= countFamilies()) return nullptr;
    return families[size_t(index)];
}

IFontFamily* GdiFontCollection::findFamily(const char16* name) {
    if (!name) return nullptr;
    for (GdiFontDescription* family : families)
        if (sameName(family->getName(), name)) return family;
    return nullptr;
}

tresult GdiFontCollection::addFontFiles(FUnknown* fileSource) {
    FFileIterator* iterator = fontFileIterator(fileSource);
    if (!iterator) return kFailed;
    if (IFactory* inner = GdiFactory::getProcessInnerFactory()) {
        if (IFontCollection* gdiplusFonts = inner->getFontCollection())
            gdiplusFonts->addFontFiles(fileSource);
        // The GDI+ collection may have walked the same iterator to its end; without the reset the
        // loop below could find no files.
        iterator->reset();
    }
    bool added = false;
    std::u16string path;
    while (nextFontFile(*iterator, path)) {
        // FR_PRIVATE makes the font available to this process only. The call returns the number of
        // fonts added, so one file that fails does not stop the others.
        if (AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) > 0) added = true;
    }
    if (!added) return kFailed;
    // Running the whole enumeration again is enough, as names already listed are skipped and
    // existing families keep their index.
    enumerateFamilies();
    return kDone;
}

void GdiFontCollection::appendFamily(const LOGFONTW& description, const TEXTMETRICW* metrics) {
    auto* family = new (std::nothrow) GdiFontDescription(description, metrics);
    if (!family) return;
    if (families.size() == families.capacity()) families.reserve(families.size() + 10);
    families.push_back(family);
}

void GdiFontCollection::enumerateFamilies() {
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    LOGFONTW all;
    // With the default character set GDI reports fonts of every set, so one family can arrive
    // several times; addFamily keeps its first report.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &all, &addFamily, reinterpret_cast<LPARAM>(this), 0);
    ReleaseDC(nullptr, screen);
}

namespace {

int addFamily(const LOGFONTW* description, const TEXTMETRICW* metrics, DWORD, LPARAM context) {
    auto* collection = reinterpret_cast<GdiFontCollection*>(context);
    // Returning 1 continues the enumeration and 0 would end it, so skipped entries return 1 as
    // well.
    if (!description || !collection) return 1;
    // The name is terminated in a copy before the lookup, because findFamily reads it up to its
    // terminator.
    LOGFONTW copy = *description;
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    if (collection->countFamilies() > 0 && collection->findFamily(copy.lfFaceName)) return 1;
    // Reaches the private list through the collection's own operation.
    collection->appendFamily(copy, metrics);
    return 1;
}

} // namespace

} // namespace Graphics

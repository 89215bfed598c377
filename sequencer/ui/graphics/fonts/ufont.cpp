/*
 * Turns a font's name, size and style into a back-end face on first use and measures text with it.
 * A font without a face asks the process-wide list, and a miss there finds the family in the
 * factory's collection and creates the face. The list keeps the creation reference and a font adds
 * its own, so emptying the list does not take a face from a font that holds it. Changing name,
 * size or style drops the font's face. A generation counter, raised when the back end changes,
 * makes a font drop an outdated face the next time it needs one.
 */
#include "sequencer/ui/graphics/fonts/ufont.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <cmath>
#include <vector>

CMOBJECT_REGISTER(UFont, CmObject, 0)

namespace {

// This table and the next share one index, so their order must stay in step: a skin's "Helvetica"
// is index 2 here and becomes "Microsoft Sans Serif" there.
const char16* const kPortableFaces[UFont::kStandardFontCount] = {u"System",  u"Geneva", u"Helvetica",
                                                                 u"Courier", u"Times",  u"Symbol"};
const char16* const kPlatformFaces[UFont::kStandardFontCount] = {
    u"System", u"Arial", u"Microsoft Sans Serif", u"Courier New", u"Times New Roman", u"Wingdings"};

const char16* platformFaceOf(int32 index) {
    return kPlatformFaces[(index >= 0 && index < UFont::kStandardFontCount) ? index : 1];
}

// ⌊alpha × 65535⌋ kept within the channel: an alpha above 1 is opaque, below 0 (or not a number)
// transparent, where a plain conversion would wrap or be undefined.
uint16 alphaChannel(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    // An alpha of 0.5 gives floor(32767.5) = 32767. The limit is tested on the float, before the
    // conversion to 16 bits.
    const float scaled = std::floor(alpha * 65535.0f);
    return scaled >= 65535.0f ? uint16(65535) : static_cast<uint16>(scaled);
}

// Rounds towards the larger integer so that a fraction of a pixel still gets room: 12.1 becomes
// 13.
int32 roundUp(double value) {
    return static_cast<int32>(std::ceil(value));
}

// One reference to font belongs to the entry and is given back in clear(). The key holds the whole
// style although faces are made from its two low bits, so styles 0 and 4 take two entries.
struct CacheEntry {
    String faceName;
    int32 size;
    int16 style;
    Graphics::IFontFace* font;
};

// Main thread only; emptied at shut-down before the back end goes. The list itself lives for the
// whole process, so that a program which never runs its shut-down still holds what is cached (the
// faces stay reachable, and no face is released after the back end went at exit).
std::vector<CacheEntry>& cacheEntries() {
    static auto* entries = new std::vector<CacheEntry>;
    return *entries;
}

bool clearFaceCache() {
    return UFontFaceCache::clear();
}

const OneTimeProcedure faceCacheShutdown(false, &clearFaceCache, "UFontFaceCache", 50);

// Set once the program's fonts reached the back end; never reset.
bool fontsLoaded = false;
// Counts the process factory's changes (UFontFaceCache::backEndChanged).
uint32 backEndGeneration = 0;

// The cached face of the key, or the face make() answers, kept under the key; null when make
// answers null.
template <typename Make>
Graphics::IFontFace* findOrMakeFace(const String& name, int32 size, int16 style, Make make) {
    std::vector<CacheEntry>& entries = cacheEntries();
    for (const CacheEntry& entry : entries)
        if (entry.faceName == name && entry.size == size && entry.style == style) return entry.font;
    // The list is emptied as a whole, not by age. A borrowed face from an earlier request may die
    // here, so whoever keeps one across requests must hold a reference, as UFont does.
    if (static_cast<int32>(entries.size()) >= UFontFaceCache::kMaxEntries) UFontFaceCache::clear();
    Graphics::IFontFace* font = make();
    // A failure is not stored, so the next request for the same key tries again.
    if (!font) return nullptr;
    // The cache keeps the creation reference.
    cacheEntries().push_back({name, size, style, font});
    return font;
}

} // namespace

UFont::UFont() = default;

UFont::UFont(int32 standardIndex, int32 size, int16 style, int16 mode, float alpha)
    : UFont(platformFaceOf(standardIndex), size, style, mode, alpha) {}

UFont::UFont(const char16* name, int32 size, int16 style, int16 mode, float alpha)
    : size(size), style(style), mode(mode), faceName(name ? name : u"") {
    if (alpha != 1.0f) colour.alpha = alphaChannel(alpha);
}

// The template's face is not taken over, because it was made for the template's size; the new font
// asks for its own on first use.
UFont::UFont(const UFont* templateFont, int32 size) : size(size) {
    if (templateFont) {
        colour = templateFont->colour;
        faceName = templateFont->faceName;
        mode = templateFont->mode;
        style = templateFont->style;
    } else {
        faceName = u"System";
    }
}

// The generation is copied along with the shared face, so a copy of an outdated face is recognised
// as outdated too.
UFont::UFont(const UFont& other)
    : CmObject(other), size(other.size), style(other.style), mode(other.mode), colour(other.colour),
      faceName(other.faceName), platformFont(other.platformFont), faceGeneration(other.faceGeneration) {
    if (platformFont) platformFont->addRef();
}

UFont& UFont::operator=(const UFont& other) {
    if (this == &other) return *this;
    size = other.size;
    style = other.style;
    mode = other.mode;
    colour = other.colour;
    faceName = other.faceName;
    // The new face is counted before the old one is dropped: both fonts may hold the same face,
    // and releasing first could destroy it.
    if (other.platformFont) other.platformFont->addRef();
    dropPlatformFont();
    platformFont = other.platformFont;
    faceGeneration = other.faceGeneration;
    return *this;
}

UFont::~UFont() {
    dropPlatformFont();
}

bool UFont::operator==(const UFont& other) const {
    return faceName == other.faceName && mode == other.mode && size == other.size && style == other.style &&
           colour == other.colour;
}

// Const because getPlatformFont() const drops outdated faces. The member is cleared before the
// release, so the font never points to a face it no longer holds.
void UFont::dropPlatformFont() const {
    if (!platformFont) return;
    Graphics::IFontFace* old = platformFont;
    platformFont = nullptr;
    old->release();
}

void UFont::setFaceName(const char16* name) {
    // Null counts as the empty name. An unchanged name returns early and keeps the face.
    if (faceName == (name ? name : u"")) return;
    faceName = name ? name : u"";
    dropPlatformFont();
}

void UFont::setStandardFace(int32 index) {
    setFaceName(platformFaceOf(index));
}

void UFont::setSize(int32 value) {
    if (value == size) return;
    size = value;
    dropPlatformFont();
}

void UFont::setStyle(int16 value) {
    if (value == style) return;
    style = value;
    dropPlatformFont();
}

// Goes through setStyle(), so adding a bit that is already set keeps the face.
void UFont::addStyle(int16 bits) {
    setStyle(static_cast<int16>(style | bits));
}

void UFont::removeStyle(int16 bits) {
    setStyle(static_cast<int16>(style & ~bits));
}

Graphics::IFontFace* UFont::getPlatformFont() const {
    // The face belongs to an earlier back end, so it is let go before a new one is requested.
    if (platformFont && faceGeneration != backEndGeneration) dropPlatformFont();
    if (!platformFont) {
        platformFont = UFontFaceCache::getFont(faceName.text16(), size, style);
        // The font needs its own reference, since the list may be emptied by any later request. If
        // no face came back, the pointer stays null and the next call asks again.
        if (platformFont) platformFont->addRef();
        faceGeneration = backEndGeneration;
    }
    return platformFont;
}

// Counts the new face first, since it may be the one already held. With null, name, size and style
// stay as they are, and the next getPlatformFont() asks the cache for them.
void UFont::setPlatformFont(Graphics::IFontFace* font) {
    if (font) font->addRef();
    dropPlatformFont();
    platformFont = font;
    faceGeneration = backEndGeneration;
    if (!font) return;
    // The fields are written directly, because the setters would drop the face just set. A family
    // without a name leaves the old face name, and style bits beyond bold and italic are lost.
    if (Graphics::IFontFamily* family = font->getFaceFamily())
        if (const char16* name = family->getName()) faceName = name;
    size = static_cast<int32>(font->getFaceSize());
    style = static_cast<int16>(font->getFaceStyle() & 3);
}

// The font is touched only once a face is found. Its name afterwards is the one the face's family
// reports, which can differ from the name asked for.
bool UFont::setFont(const char16* name, int32 newSize, int16 newStyle) {
    Graphics::IFontFace* font = UFontFaceCache::getFont(name, newSize, newStyle);
    if (!font) return false;
    setPlatformFont(font);
    return true;
}

bool UFont::setFontFamily(int32 familyIndex, int32 newSize, int16 newStyle) {
    if (familyIndex < 0) return false;
    Graphics::IFontCollection* collection = getFontCollection();
    Graphics::IFontFamily* family = collection ? collection->getFamily(familyIndex) : nullptr;
    if (!family) return false;
    Graphics::IFontFace* font = UFontFaceCache::getFontForFamily(family, newSize, newStyle);
    if (!font) return false;
    setPlatformFont(font);
    return true;
}

// The estimate also serves when the face fails to measure: 5 characters at size 12 give 60.
int32 UFont::getStringWidth(const char16* text) const {
    if (Graphics::IFontFace* face = getPlatformFont()) {
        double width = 0;
        if (text && face->measureText(text, &width) == 0) return roundUp(width);
    }
    if (!text) return 0;
    return String(text).length() * size;
}

tresult UFont::getFontMetrics(UFontMetrics& out) const {
    if (Graphics::IFontFace* face = getPlatformFont()) {
        double metrics[4] = {0, 0, 0, 0};
        // On failure the back end's result is passed on and out stays unchanged.
        const tresult result = face->getMetrics(metrics);
        if (result != 0) return result;
        out.ascent = roundUp(metrics[0]);
        out.descent = roundUp(metrics[1]);
        // The height adds the parts after rounding, so ascent 10.2 and descent 2.5 give 11 + 3 =
        // 14, not 13. getStringExtent() adds them the same way.
        out.height = out.ascent + out.descent;
        out.leading = roundUp(metrics[2]);
        return 0;
    }
    out = {10, 7, 3, 3};
    return 0;
}

int32 UFont::getStringExtent(const char16* text, URect& out) const {
    const int32 width = getStringWidth(text);
    // This height stays when there is no face or when its metrics fail.
    int32 height = 10;
    if (Graphics::IFontFace* face = getPlatformFont()) {
        double metrics[4] = {0, 0, 0, 0};
        if (face->getMetrics(metrics) == 0) height = roundUp(metrics[0]) + roundUp(metrics[1]);
    }
    out.rect = FRect(0, 0, width, height);
    return width;
}

// Searches the portable names only: "helvetica" gives 2, while "Arial" gives -1.
int32 UFont::findStandardFont(const char8* text) {
    if (!text) return -1;
    const String asked(text);
    for (int32 i = 0; i < kStandardFontCount; ++i)
        if (asked.compare(ConstString(kPortableFaces[i]), String::kCaseInsensitive) == 0) return i;
    return -1;
}

const char16* UFont::getStandardFontName(int32 index) {
    return (index >= 0 && index < kStandardFontCount) ? kPortableFaces[index] : nullptr;
}

const char16* UFont::getStandardFace(int32 index) {
    return (index >= 0 && index < kStandardFontCount) ? kPlatformFaces[index] : nullptr;
}

Graphics::IFontCollection* UFont::getFontCollection() {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    return factory ? factory->getFontCollection() : nullptr;
}

int32 UFont::findFontFamily(const char16* name) {
    Graphics::IFontCollection* collection = getFontCollection();
    if (!collection || !name) return -1;
    const int32 count = collection->countFamilies();
    for (int32 i = 0; i < count; ++i) {
        Graphics::IFontFamily* family = collection->getFamily(i);
        const char16* familyName = family ? family->getName() : nullptr;
        // Families without a name are passed over but still count in the index, which therefore
        // suits setFontFamily().
        if (familyName && String(familyName) == name) return i;
    }
    return -1;
}

bool UFont::loadFonts() {
    // The flag is set only when the back end accepts the files, so a failed attempt is repeated at
    // the next call.
    if (fontsLoaded) return true;
    UController* controller = UController::instance();
    if (!controller) return false;
    Graphics::IFontCollection* collection = getFontCollection();
    if (!collection) return false;
    auto* folder = new FNPath(controller->getApplicationPath());
    folder->append(u"fonts", FPath::kFolder);
    // The iterator comes from the class factory by its class id, as for any file system.
    FUnknown* made = ClassFactory::instance()->createInstance(FNFileIterator::classId);
    CmObject* object = made ? castToCmObject(made) : nullptr;
    // The type is checked before the cast because the class factory answers a general object.
    auto* files =
        object && object->isTypeOf("FNFileIterator") ? static_cast<FNFileIterator*>(object) : nullptr;
    if (files && files->open(folder))
        fontsLoaded = collection->addFontFiles(static_cast<FObject*>(files)) == 0;
    // Both releases come after addFontFiles(), which reads through the iterator opened on this
    // folder. Here object and files are only other views of made, so made alone is released.
    folder->release();
    if (made) made->release();
    return fontsLoaded;
}

Graphics::IFontFace* UFontFaceCache::getFont(const char16* faceName, int32 size, int16 style) {
    const String name(faceName ? faceName : u"");
    // The function runs only when the list has no such entry. An empty name stays the key even
    // though the family asked for is "default" or the sans-serif one.
    return findOrMakeFace(name, size, style, [&]() -> Graphics::IFontFace* {
        Graphics::IFontCollection* collection = UFont::getFontCollection();
        if (!collection) return nullptr;
        Graphics::IFontFamily* family = collection->findFamily(name.isEmpty() ? u"default" : name.text16());
        // A back end that lists only the machine's real faces (GDI) has no family "default"; a
        // font without a face name then draws in the standard sans-serif face instead of not
        // at all.
        if (!family && name.isEmpty()) family = collection->findFamily(platformFaceOf(1));
        return family ? family->createFace(static_cast<double>(size), style & 3) : nullptr;
    });
}

// The key is the family's name, so entries are shared with getFont(): a face made by one is found
// by the other.
Graphics::IFontFace* UFontFaceCache::getFontForFamily(Graphics::IFontFamily* family, int32 size,
                                                      int16 style) {
    if (!family) return nullptr;
    const char16* familyName = family->getName();
    const String name(familyName ? familyName : u"");
    return findOrMakeFace(name, size, style,
                          [&]() { return family->createFace(static_cast<double>(size), style & 3); });
}

bool UFontFaceCache::clear() {
    std::vector<CacheEntry> old;
    // The entries are moved out first, so the list is already empty and consistent while the faces
    // are released.
    old.swap(cacheEntries());
    for (CacheEntry& entry : old) entry.font->release();
    return true;
}

// Faces that fonts still hold survive clear(). The new generation makes each such font release its
// face at its next getPlatformFont().
void UFontFaceCache::backEndChanged() {
    clear();
    ++backEndGeneration;
}

int32 UFontFaceCache::countEntries() {
    return static_cast<int32>(cacheEntries().size());
}

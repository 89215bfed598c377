/*
 * Builds the bitmaps a skin description names and keeps one reference to each in its element.
 * Attributes are read first and drop a bitmap built earlier; a later build request then loads the
 * image file or derives a film strip, nine-part bitmap or section from a source. That source is
 * the element's own file or another bitmap element found through the description, which is built
 * in turn by the same path. The bitmap field serves both as the cache and as the place where a
 * file source waits until the derived bitmap replaces it.
 */
#include "sequencer/ui/skin/uibitmapelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapsection.h"
#include "sequencer/ui/graphics/bitmaps/udynamicbitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/win/urect.h"

namespace {

// (x, y, x + width, y + height), the far edges held at the largest int32 ("*" stands for it).
FRect rectOfPosSize(const FPoint& at, int32 width, int32 height) {
    // Adds in 64 bits, since the sum may not fit an int32: from 10 with extent 20 gives 30, from
    // 2147483640 with extent 100 gives 2147483647.
    const auto edge = [](int32 from, int32 extent) {
        const int64 far = int64(from) + extent;
        return int32(far > INT32_MAX ? INT32_MAX : far < INT32_MIN ? INT32_MIN : far);
    };
    return FRect(at.x, at.y, edge(at.x, width), edge(at.y, height));
}

} // namespace

const UIKeyword UIFilmStripElement::kAlignWords[] = {{"vertical", 0}, {"horizontal", 1}, {nullptr, 0}};
// The values are bits, so both words together give 1 | 2 = 3.
const UIKeyword UIDBitmapElement::kStyleWords[] = {{"hrepeat", 1}, {"vrepeat", 2}, {nullptr, 0}};

UIBitmapElement::UIBitmapElement(const char16* name, const char16* path)
    : UIKindElement(name, path), mask(new String), colorize(new String) {}

// The bitmap is released and not deleted, because others may still hold references to it.
UIBitmapElement::~UIBitmapElement() {
    if (bitmap) bitmap->release();
    delete colorize;
    delete mask;
}

void UIBitmapElement::readAttributes(const UIAttributeList& attributes) {
    // A re-read element is built again on its next request.
    setBitmap(nullptr);
    UIResElement::readAttributes(attributes);
    const char8* text = attributes.getValue("mask");
    *mask = text ? text : "";
    text = attributes.getValue("colorize");
    *colorize = text ? text : "";
    // The default -1 is what applyColorSettings takes as not set; 0 is a real value and makes the
    // bitmap fully transparent.
    alpha = int16(attributes.getInt("alpha", -1));
    group = readColorGroup(attributes.getValue("group"));
}

bool UIBitmapElement::isTemporary() const {
    return getData().findNext(0, u"temporary") >= 0;
}

bool UIBitmapElement::isReference() const {
    return getData().findNext(0, u"reference") >= 0;
}

// The caller must release what it gets. With the field empty again, the next build starts anew.
UBitmap* UIBitmapElement::takeBitmap() {
    UBitmap* taken = bitmap;
    bitmap = nullptr;
    return taken;
}

// Scales alpha to 0..1, so 51 gives 0.2. Tint and key colour are skipped when their text does not
// parse.
void UIBitmapElement::applyColorSettings(UBitmap& target) const {
    if (alpha != -1) target.setAlpha(alpha / 255.0);
    UColor colour;
    if (parseColorText(String(*colorize).text8(), colour)) target.colorize(colour, 1);
    if (parseColorText(String(*mask).text8(), colour)) target.setTransparentColor(colour);
}

UBitmap* UIBitmapElement::buildFileBitmap(FFileSystem* files) {
    if (bitmap) return bitmap;
    if (!files) return nullptr;
    FPath file(getPath().text16(), FPath::kFile);
    if (!files->fileExists(&file)) return nullptr;
    FStream* stream = files->openStream(&file, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return nullptr;
    auto* image = new UBitmap(static_cast<IPluxStream*>(stream));
    // Closed before the image is checked, so that the failing path closes the stream too.
    files->closeStream(stream);
    if (!image->isValid()) {
        image->release();
        return nullptr;
    }
    applyColorSettings(*image);
    bitmap = image;
    return bitmap;
}

// The file decides alone once it exists: if it does not decode, the result is null and no resource
// of the same name is tried. fromFile is set in either case.
UBitmap* UIBitmapElement::findSource(const UIDescription& description, FFileSystem* files, int32 flag,
                                     bool& fromFile) {
    FPath file(getPath().text16(), FPath::kFile);
    fromFile = files && files->fileExists(&file);
    if (fromFile) return buildFileBitmap(files);
    UIBitmapElement* source = description.findBitmapElement(String(getPath()).text8());
    return source ? source->build(description, files, flag) : nullptr;
}

UBitmap* UIBitmapElement::build(const UIDescription& description, FFileSystem* files, int32 flag) {
    if (bitmap) return bitmap;
    // A chain of named sources that comes back here (a section of itself) builds nothing.
    if (building) return nullptr;
    building = true;
    // A null result is not remembered, so a later call tries again. The flag must be cleared on
    // this path, or the element could not be built any more.
    UBitmap* made = getKind() == kBitmap ? buildFileBitmap(files) : buildDerived(description, files, flag);
    building = false;
    return made;
}

// From the addRef or takeBitmap on, this method owns one reference to the source in both cases,
// and the single release at the end balances it.
UBitmap* UIBitmapElement::buildDerived(const UIDescription& description, FFileSystem* files, int32 flag) {
    bool fromFile = false;
    UBitmap* source = findSource(description, files, flag, fromFile);
    if (!source) return nullptr;
    // A file source is held by this element until the derived bitmap holds it.
    if (fromFile)
        source = takeBitmap();
    else
        source->addRef();
    UBitmap* made = nullptr;
    switch (getKind()) {
    case kFilmStrip: {
        const auto& strip = static_cast<const UIFilmStripElement&>(*this);
        made = new UFilmStrip(source, strip.getFrameCount(), strip.getFrameAlign(), strip.getInterval(),
                              strip.getDefaultFrame());
        break;
    }
    case kDBitmap: {
        const auto& dynamic = static_cast<const UIDBitmapElement&>(*this);
        made = new UDynamicBitmap(source, dynamic.getStyle(), URect(dynamic.getCenter()));
        break;
    }
    case kSection: {
        const URect part(static_cast<const UISectionElement&>(*this).getRect());
        // A file section is a copy of its part; the file bitmap had its colour settings already.
        if (fromFile || !isReference())
            made = source->copyRect(part);
        else
            made = new UBitmapSection(source, part);
        // Only a copy made from a named source is coloured here. A referencing section shares its
        // source's pixels, and colouring them would change the source for its other users.
        if (made && !fromFile && !isReference()) applyColorSettings(*made);
        break;
    }
    default:
        break;
    }
    source->release();
    // The new bitmap's first reference passes to the element, so there is no addRef. The field is
    // null here: build returns early otherwise, and takeBitmap emptied it.
    bitmap = made;
    return bitmap;
}

// The new bitmap gets its reference before the old one is released, as the old one may be the last
// holder of the new.
void UIBitmapElement::setBitmap(UBitmap* built) {
    if (built == bitmap) return;
    if (built) built->addRef();
    if (bitmap) bitmap->release();
    bitmap = built;
}

void UIFilmStripElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
    frameCount = attributes.getInt("framecount", 0);
    defaultFrame = attributes.getInt("defaultframe", 0);
    frameAlign = parseEnumWord(attributes.getValue("framealign"), kAlignWords);
    interval = attributes.getInt("interval", 0);
    if (interval <= 0) interval = 100;
}

bool UIFilmStripElement::isValid() const {
    return UIBitmapElement::isValid() && frameCount > 0;
}

void UIDBitmapElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
    if (attributes.getValue("style"))
        style = int32(parseFlagWords(attributes.getValue("style"), kStyleWords));
    FPoint at;
    int32 width = 0;
    int32 height = 0;
    // The position "10, 10" with size 20 by 30 becomes the rectangle (10, 10, 30, 40). Without
    // "center" the former rectangle stays.
    if (attributes.getPosSize("center", at, width, height)) center = rectOfPosSize(at, width, height);
}

// "size" is looked at only when "rect" gives no rectangle.
void UISectionElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
    if (attributes.getRect("rect", rect)) return;
    FPoint at;
    int32 width = 0;
    int32 height = 0;
    if (attributes.getPosSize("size", at, width, height)) rect = rectOfPosSize(at, width, height);
}

// A zero or negative width or height makes the section invalid.
bool UISectionElement::isValid() const {
    return UIBitmapElement::isValid() && rect.left < rect.right && rect.top < rect.bottom;
}

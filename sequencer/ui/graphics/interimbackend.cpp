/*
 * Implements the drawing interfaces of Graphics on top of the interim canvas functions. The
 * factory hands out one font collection and makes devices over windows or drawing contexts; the
 * collection finds or makes families, families make faces, and a device's drawText takes the font
 * description back out of a face. A device draws only while it has a canvas: a window device gets
 * one in beginDraw and loses it in endDraw, a context device keeps one until it is destroyed.
 * Objects are reference counted through FObject. Requests for bitmaps and paths answer null or
 * kFailed.
 */
#include "sequencer/ui/graphics/interimbackend.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/interim/interimcanvas.h"
#include "sequencer/win/plat/window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Graphics {
namespace {

// Window handles arrive as pointers but are integers in plat, so the value is converted through
// uintptr_t and never dereferenced.
plat::HWnd toHWnd(void* handle) {
    return static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(handle));
}

class InterimFontFamily;

// A font description with a reference count, made by a family. It opens nothing itself: measuring
// and drawing pass the description to the interim functions each time.
class InterimFontFace : public CmObject, public IFontFace {
public:
    FOBJECT_TYPE(InterimFontFace, CmObject)

    InterimFontFace(InterimFontFamily* family, const std::string& name, double size, int32 style);
    ~InterimFontFace() override;

    void describe(const std::string& name, double size, int32 style) {
        font.family = name;
        font.size = size;
        // Only the two lowest style bits are kept, so a style of 5 is stored, and reported by
        // getFaceStyle, as 1.
        font.style = style & 3;
    }

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IFontFace::iid) {
            // The reference added here belongs to the caller. The cast matters because the
            // interface part of the object may lie at another address than its CmObject part.
            addRef();
            *obj = static_cast<IFontFace*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    // Both bases declare addRef and release; forwarding to FObject gives one count, whichever
    // interface the caller holds.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IFontFamily* getFaceFamily() override;
    tresult getMetrics(double out[4]) override { return interim::fontMetrics(font, out) ? kDone : kFailed; }
    double getFaceSize() override { return font.size; }
    tresult getLOGFONT(LOGFONTW*) override { return kFailed; }
    int32 getFaceStyle() override { return font.style; }
    tresult measureText(const char16* text, double* width) override {
        if (!width) return kFailed;
        // A null text is not an error: it measures as 0 wide. A null width is refused before that,
        // as there is nowhere to put the result.
        if (!text) {
            *width = 0;
            return kDone;
        }
        return interim::measureText(font, utf16ToUtf8(text), *width) ? kDone : kFailed;
    }

    const interim::Font& getFont() const { return font; }

private:
    // Held, so that a face kept by the face cache outlives the factory that made it.
    InterimFontFamily* family;
    interim::Font font;
};

// Keeps two names: the one it was asked for, which getName reports, and the one its faces are
// drawn with. They differ only for "default".
class InterimFontFamily : public CmObject, public IFontFamily {
public:
    FOBJECT_TYPE(InterimFontFamily, CmObject)

    InterimFontFamily(const char16* name, std::string fontconfigName)
        : name(name), fontconfigName(std::move(fontconfigName)) {}

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IFontFamily::iid) {
            addRef();
            *obj = static_cast<IFontFamily*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    const char16* getName() override { return name.text16(); }
    IFontFace* createFace(double size, int32 style) override {
        // A size of 0 or less makes no face. Otherwise each call makes a new one, which the family
        // does not keep.
        if (size <= 0) return nullptr;
        return new InterimFontFace(this, fontconfigName, size, style);
    }

private:
    String name;
    std::string fontconfigName;
};

InterimFontFace::InterimFontFace(InterimFontFamily* family, const std::string& name, double size, int32 style)
    : family(family) {
    // The face holds its family but the family keeps no list of its faces, so the two cannot keep
    // each other alive in a ring.
    family->addRef();
    describe(name, size, style);
}

InterimFontFace::~InterimFontFace() {
    family->release();
}

IFontFamily* InterimFontFace::getFaceFamily() {
    // Borrowed: no reference is added, and the pointer is good as long as the face lives.
    return family;
}

// The machine's families, listed once. A name the machine lacks still answers a family, whose
// text fontconfig draws with its substitute (as the fonts of skin files name Windows faces);
// "default" is the machine's default family.
class InterimFontCollection : public CmObject, public IFontCollection {
public:
    FOBJECT_TYPE(InterimFontCollection, CmObject)

    ~InterimFontCollection() override {
        // Gives back the collection's own reference to each family. A family that still has faces
        // lives on until the last of them goes.
        for (auto& entry : byName) entry.second->release();
    }

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IFontCollection::iid) {
            addRef();
            *obj = static_cast<IFontCollection*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 countFamilies() override {
        listFamilies();
        return static_cast<int32>(listed.size());
    }
    IFontFamily* getFamily(int32 index) override {
        listFamilies();
        // The size is converted to a signed type for the comparison, so a negative index is caught
        // by the first test and not turned into a large unsigned one.
        if (index < 0 || index >= static_cast<int32>(listed.size())) return nullptr;
        return family(listed[static_cast<size_t>(index)]);
    }
    IFontFamily* findFamily(const char16* name) override {
        if (!name || !*name) return nullptr;
        std::string utf8 = utf16ToUtf8(name);
        // The match is exact, case included. The family is stored under "default" and reports that
        // name, while its faces use the name the machine answers.
        if (utf8 == "default") return family("default", interim::defaultFamily());
        return family(utf8);
    }
    tresult addFontFiles(FUnknown*) override { return kFailed; }

private:
    void listFamilies() {
        // The flag is separate from the list so that a machine answering no families is not asked
        // again on each call. Fonts installed later do not appear in this collection.
        if (!listedOnce) listed = interim::fontFamilies();
        listedOnce = true;
    }
    IFontFamily* family(const std::string& name) { return family(name, name); }
    IFontFamily* family(const std::string& name, const std::string& fontconfigName) {
        // One family per name: a second request for "Arial" answers the same object. The map keeps
        // the reference made by new and the caller borrows the pointer. fontconfigName counts only
        // when the family is made, not for one already found.
        auto found = byName.find(name);
        if (found != byName.end()) return found->second;
        std::u16string text;
        utf8ToUtf16(name.c_str(), text);
        auto* made = new InterimFontFamily(text.c_str(), fontconfigName);
        byName.emplace(name, made);
        return made;
    }

    std::vector<std::string> listed;
    bool listedOnce = false;
    std::map<std::string, InterimFontFamily*> byName;
};

// A device over a window (opened for each pass between beginDraw and endDraw) or over a drawing
// context (open for the device's life). The stroke and fill state is kept here and given to
// every canvas the device opens.
class InterimDrawDevice : public CmObject, public IWindowDrawDevice {
public:
    FOBJECT_TYPE(InterimDrawDevice, CmObject)

    static InterimDrawDevice* overWindow(void* hwnd, bool permanent, const Rect* area) {
        // A null handle or one that is no longer a window makes no device.
        if (!hwnd || !plat::isWindow(toHWnd(hwnd))) return nullptr;
        auto* device = new InterimDrawDevice;
        device->hwnd = toHWnd(hwnd);
        plat::Rect client;
        if (plat::getClientRect(device->hwnd, client))
            device->size = {double(client.width()), double(client.height())};
        // An area less than 1 wide or high is ignored, leaving the device unclipped: 0.5 x 20 sets
        // no clip, 1 x 1 does.
        if (area && area->width >= 1 && area->height >= 1) {
            device->clip = *area;
            device->clipped = true;
        }
        // The clip is stored before this call because beginDraw applies it. A device that is not
        // permanent can therefore draw at once, while a permanent one waits for its caller's
        // beginDraw.
        if (!permanent) device->beginDraw();
        return device;
    }

    static InterimDrawDevice* overContext(void* dc, const Rect* area, bool adopt) {
        interim::Canvas* canvas = interim::openContext(dc, adopt);
        if (!canvas) return nullptr;
        auto* device = new InterimDrawDevice;
        device->canvas = canvas;
        if (area && area->width >= 1 && area->height >= 1) {
            device->clip = *area;
            device->clipped = true;
            // The clip has to reach the canvas here, since beginDraw does nothing for a device
            // without a window.
            interim::setClip(canvas, area->x, area->y, area->width, area->height);
        }
        return device;
    }

    // Ends the life of a context canvas, or of a window pass that was left open without endDraw.
    ~InterimDrawDevice() override { interim::close(canvas); }

    tresult queryInterface(const TUID& id, void** obj) override {
        // The window interface is offered only by a device over a window, so a caller can tell the
        // two kinds apart by asking for it.
        if (id == IDrawDevice::iid || (hwnd && id == IWindowDrawDevice::iid)) {
            addRef();
            *obj = static_cast<IWindowDrawDevice*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult drawLine(const Point* from, const Point* to) override {
        // Between passes a window device has no canvas, so drawing outside beginDraw and endDraw
        // answers kFailed.
        if (!canvas || !from || !to) return kFailed;
        interim::drawLine(canvas, from->x, from->y, to->x, to->y);
        return kDone;
    }
    tresult drawRect(const Rect* rect, int32 mode) override {
        if (!canvas || !rect) return kFailed;
        interim::drawRect(canvas, rect->x, rect->y, rect->width, rect->height, mode);
        return kDone;
    }
    tresult drawEllipse(const Rect* bounds, int32 mode) override {
        if (!canvas || !bounds) return kFailed;
        interim::drawEllipse(canvas, bounds->x, bounds->y, bounds->width, bounds->height, mode);
        return kDone;
    }
    tresult drawPath(IPath*, int32, const double*) override { return kFailed; }
    tresult drawText(const char16* text, const Rect* box, IFontFace* face, uint32 colour,
                     int32 align) override {
        if (!canvas || !text || !box || !face) return kFailed;
        // Only a face of this backend carries an interim font. A face of another kind is answered
        // with a code of its own instead of kFailed.
        auto* own = dynamic_cast<InterimFontFace*>(face);
        if (!own) return static_cast<tresult>(0x80070057);
        interim::drawText(canvas, utf16ToUtf8(text), box->x, box->y, box->width, box->height, own->getFont(),
                          colour, align);
        return kDone;
    }
    tresult drawBitmap(IBitmap*, const Rect*, const Point*, double) override { return kFailed; }
    tresult drawBitmapStretched(IBitmap*, const Rect*, double) override { return kFailed; }
    tresult clearRect(const Rect* rect) override {
        if (!canvas || !rect) return kFailed;
        interim::clearRect(canvas, rect->x, rect->y, rect->width, rect->height);
        return kDone;
    }
    void setAntialias(bool state) override {
        // The setters store the value and also pass it on: the canvas serves the current pass, and
        // the stored copy is what beginDraw gives the next one.
        antialias = state;
        interim::setAntialias(canvas, state);
    }
    void setStrokeColor(uint32 colour) override {
        stroke = colour;
        interim::setStrokeColor(canvas, colour);
    }
    void setStrokeWidth(double width) override {
        strokeWidth = width;
        interim::setStrokeWidth(canvas, width);
    }
    void setStrokeDashes(const penStyleRecord* style) override {
        // Clearing first means that a null style, or one without dashes, goes back to a solid
        // line. The lengths are copied, as beginDraw reads them again after the caller's array may
        // be gone.
        dashes.clear();
        if (style && style->dashes && style->count > 0)
            dashes.assign(style->dashes, style->dashes + style->count);
        interim::setStrokeDashes(canvas, dashes.empty() ? nullptr : dashes.data(), int32(dashes.size()));
    }
    void setFillColor(uint32 colour) override {
        fill = colour;
        interim::setFillColor(canvas, colour);
    }
    // The transform is not stored, so it lasts no longer than the canvas it was set on.
    void concatTransform(const double m[6]) override { interim::concatTransform(canvas, m); }
    void setClip(const Rect* rect) override {
        // Null leaves the present clip in place; it does not remove it.
        if (!rect) return;
        clip = *rect;
        clipped = true;
        interim::setClip(canvas, rect->x, rect->y, rect->width, rect->height);
    }
    // Saving and restoring work on the canvas alone. The stored colours, widths and clip stay as
    // last set, and those are what the next pass starts with.
    void saveState() override { interim::saveState(canvas); }
    tresult restoreState() override { return interim::restoreState(canvas) ? kDone : kFailed; }
    IFastLines* beginFastLines(int32) override { return nullptr; }
    tresult drawFastLines(IFastLines*) override { return kFailed; }
    IFastRects* beginFastRects(int32) override { return nullptr; }
    tresult drawFastRects(IFastRects*, int32) override { return kFailed; }

    void beginDraw() override {
        // Does nothing for a context device or while a pass is open, so a second beginDraw keeps
        // the canvas and what was drawn on it.
        if (!hwnd || canvas) return;
        canvas = interim::openWindow(hwnd);
        if (!canvas) return;
        // A newly opened canvas knows nothing of the earlier pass, so the stored state is replayed
        // on it. Without this, a colour set before beginDraw would be lost.
        interim::setStrokeColor(canvas, stroke);
        interim::setStrokeWidth(canvas, strokeWidth);
        interim::setStrokeDashes(canvas, dashes.empty() ? nullptr : dashes.data(), int32(dashes.size()));
        interim::setFillColor(canvas, fill);
        interim::setAntialias(canvas, antialias);
        if (clipped) interim::setClip(canvas, clip.x, clip.y, clip.width, clip.height);
    }
    tresult endDraw() override {
        // A context device has no passes: its canvas stays open and the call succeeds.
        if (!hwnd) return kDone;
        // Noted before the canvas is closed. A pass whose canvas could not be opened, or a second
        // endDraw in a row, therefore answers kDeviceLost.
        const bool drew = canvas != nullptr;
        interim::close(canvas);
        canvas = nullptr;
        // A window that went away (or never had a back buffer) needs a new device.
        return drew && plat::isWindow(hwnd) ? kDone : kDeviceLost;
    }
    tresult resize(const Point* newSize) override {
        if (!newSize) return kFailed;
        // The size compared is the client size read when the device was made. An unchanged size
        // answers kFailed, which is different from the kDeviceLost that asks for a new device.
        if (newSize->x == size.x && newSize->y == size.y) return kFailed;
        // The back buffer follows the client size; the window makes a device for the new one.
        return kDeviceLost;
    }
    tresult scroll(const Rect* area, int32 dx, int32 dy) override {
        if (!hwnd || !area) return kFailed;
        // The area changes from origin and size to edges, each cut to a whole number after the
        // addition: x 10.5 with width 20 gives left 10 and right 30.
        const plat::Rect rect{int32(area->x), int32(area->y), int32(area->x + area->width),
                              int32(area->y + area->height)};
        return plat::scrollWindow(hwnd, dx, dy, &rect) ? kDone : kFailed;
    }

private:
    InterimDrawDevice() = default;

    // Stays 0 for a device over a drawing context; the methods use it to tell the two kinds apart.
    plat::HWnd hwnd = 0;
    interim::Canvas* canvas = nullptr;
    Point size;
    Rect clip;
    bool clipped = false;
    // The values from here on are what the first window pass uses when nothing has been set.
    uint32 stroke = 0xFF000000;
    uint32 fill = 0xFFFFFFFF;
    double strokeWidth = 1;
    bool antialias = false;
    std::vector<double> dashes;
};

// The entry point to the backend, answering two interfaces from one object with one reference
// count.
class InterimFactory : public CmObject, public IFactory, public IDeviceFactory {
public:
    FOBJECT_TYPE(InterimFactory, CmObject)

    ~InterimFactory() override {
        if (fonts) fonts->release();
    }

    tresult queryInterface(const TUID& id, void** obj) override {
        // The two interfaces are separate bases, so each id needs its own cast; the pointer of one
        // cannot stand in for the other.
        if (id == IFactory::iid) {
            addRef();
            *obj = static_cast<IFactory*>(this);
            return kResultOk;
        }
        if (id == IDeviceFactory::iid) {
            addRef();
            *obj = static_cast<IDeviceFactory*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IBitmapFactory* getBitmapFactory() override { return nullptr; }
    FUnknown* getBitmapFilterFactory() override { return nullptr; }
    IFontCollection* getFontCollection() override {
        // Made on the first request and kept until the factory is destroyed. Callers borrow it,
        // and all of them share its families.
        if (!fonts) fonts = new InterimFontCollection;
        return fonts;
    }
    IPath* createPath() override { return nullptr; }
    IDrawDevice* createBitmapDevice(IBitmap*) override { return nullptr; }

    IDrawDevice* createWindowDevice(HWND hwnd, const Rect* area) override {
        return InterimDrawDevice::overWindow(hwnd, false, area);
    }
    IDrawDevice* createDCDevice(HDC dc, const Rect* area, int32 flags, IGdiPainter*) override {
        // Bit 0 of flags decides whether the canvas adopts the context; the other bits have no
        // effect here.
        return InterimDrawDevice::overContext(dc, area, (flags & 1) != 0);
    }
    IDrawDevice* createPermanentWindowDevice(HWND hwnd, IGdiPainter*) override {
        // No area is passed, so a permanent device starts unclipped until setClip is called.
        return InterimDrawDevice::overWindow(hwnd, true, nullptr);
    }
    IFontFace* createFontFace(const LOGFONTW*) override { return nullptr; }

private:
    InterimFontCollection* fonts = nullptr;
};

} // namespace

// The caller receives the reference made by new and gives it up with release.
IFactory* createInterimFactory() {
    return static_cast<IFactory*>(new InterimFactory);
}

} // namespace Graphics

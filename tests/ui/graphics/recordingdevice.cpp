#include "tests/ui/graphics/recordingdevice.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <cstdio>
#include <sstream>

std::string recorded(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

namespace {

std::string point(const Graphics::Point* p) {
    return p ? recorded(p->x) + " " + recorded(p->y) : "null";
}

std::string box(const Graphics::Rect* r) {
    return r ? recorded(r->x) + " " + recorded(r->y) + " " + recorded(r->width) + " " + recorded(r->height)
             : "null";
}

std::string hex(uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string narrow(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

template <class Interface> tresult answer(FObject* self, Interface* as, const TUID& id, void** obj) {
    if (id == Interface::iid) {
        self->addRef();
        *obj = as;
        return kResultOk;
    }
    return self->FObject::queryInterface(id, obj);
}

class RecordingSink : public FObject, public Graphics::IPathSink {
public:
    explicit RecordingSink(RecordingPath* path) : path(path) { path->addRef(); }
    ~RecordingSink() override { path->release(); }
    tresult queryInterface(const TUID& id, void** obj) override {
        return answer<Graphics::IPathSink>(this, this, id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void beginFigure(const Graphics::Point* start, bool filled) override {
        add(std::string(filled ? "F " : "") + "M " + point(start));
    }
    void endFigure(bool closed) override { add(closed ? "Z" : "|"); }
    void addLine(const Graphics::Point* to) override { add("L " + point(to)); }
    void addBezier(const Graphics::Point* c1, const Graphics::Point* c2,
                   const Graphics::Point* end) override {
        add("C " + point(c1) + " " + point(c2) + " " + point(end));
    }

private:
    void add(const std::string& part) {
        if (!path->figures.empty()) path->figures += " ";
        path->figures += part;
    }
    RecordingPath* path;
};

class RecordingLines : public FObject, public Graphics::IFastLines {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        return answer<Graphics::IFastLines>(this, this, id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void addLine(const Graphics::Point* from, const Graphics::Point* to) override {
        text += " [" + point(from) + " " + point(to) + "]";
    }
    std::string text;
};

class RecordingRects : public FObject, public Graphics::IFastRects {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        return answer<Graphics::IFastRects>(this, this, id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void addRect(const Graphics::Rect* rect) override { text += " [" + box(rect) + "]"; }
    std::string text;
};

} // namespace

tresult RecordingPath::queryInterface(const TUID& id, void** obj) {
    return answer<Graphics::IPath>(this, this, id, obj);
}

Graphics::IPathSink* RecordingPath::openSink() {
    return new RecordingSink(this);
}

tresult RecordingPath::getBounds(Graphics::Rect*) {
    return 1;
}

tresult RecordingDevice::queryInterface(const TUID& id, void** obj) {
    return answer<Graphics::IDrawDevice>(this, this, id, obj);
}

tresult RecordingDevice::drawLine(const Graphics::Point* from, const Graphics::Point* to) {
    calls.push_back("drawLine " + point(from) + " " + point(to));
    return lineResult;
}

tresult RecordingDevice::drawRect(const Graphics::Rect* rect, int32 mode) {
    calls.push_back("drawRect " + box(rect) + " mode " + std::to_string(mode));
    return 0;
}

tresult RecordingDevice::drawEllipse(const Graphics::Rect* bounds, int32 mode) {
    calls.push_back("drawEllipse " + box(bounds) + " mode " + std::to_string(mode));
    return 0;
}

tresult RecordingDevice::drawPath(Graphics::IPath* path, int32 mode, const double* matrix) {
    std::string figures = "?";
    Graphics::IPath* asked = nullptr;
    if (path && path->queryInterface(Graphics::IPath::iid, reinterpret_cast<void**>(&asked)) == kResultOk) {
        // Only our own paths know their figures.
        auto* object = dynamic_cast<RecordingPath*>(asked);
        if (object) figures = object->figures;
        asked->release();
    }
    calls.push_back("drawPath mode " + std::to_string(mode) + (matrix ? " matrix" : "") + " " + figures);
    return 0;
}

tresult RecordingDevice::drawText(const char16* text, const Graphics::Rect* rect, Graphics::IFontFace* face,
                                  uint32 colour, int32 align) {
    calls.push_back("drawText \"" + narrow(text) + "\" " + box(rect) + (face ? "" : " noface") + " " +
                    hex(colour) + " align " + std::to_string(align));
    return 0;
}

tresult RecordingDevice::drawBitmap(Graphics::IBitmap* bitmap, const Graphics::Rect* source,
                                    const Graphics::Point* destination, double alpha) {
    calls.push_back(std::string("drawBitmap") + (bitmap ? "" : " null") + " " + box(source) + " at " +
                    point(destination) + " alpha " + recorded(alpha));
    return 0;
}

tresult RecordingDevice::drawBitmapStretched(Graphics::IBitmap* bitmap, const Graphics::Rect* destination,
                                             double alpha) {
    calls.push_back(std::string("drawBitmapStretched") + (bitmap ? "" : " null") + " " + box(destination) +
                    " alpha " + recorded(alpha));
    return 0;
}

tresult RecordingDevice::clearRect(const Graphics::Rect* rect) {
    calls.push_back("clearRect " + box(rect));
    return 0;
}

void RecordingDevice::setAntialias(bool state) {
    calls.push_back(std::string("setAntialias ") + (state ? "on" : "off"));
}

void RecordingDevice::setStrokeColor(uint32 colour) {
    calls.push_back("setStrokeColor " + hex(colour));
}

void RecordingDevice::setStrokeWidth(double width) {
    calls.push_back("setStrokeWidth " + recorded(width));
}

void RecordingDevice::setStrokeDashes(const Graphics::penStyleRecord* style) {
    std::string text = "setStrokeDashes";
    if (!style) {
        calls.push_back(text + " null");
        return;
    }
    text += " cap " + std::to_string(style->cap) + " join " + std::to_string(style->join);
    if (style->miterLimit != 0) text += " miter " + recorded(style->miterLimit);
    if (style->dashOffset != 0) text += " offset " + recorded(style->dashOffset);
    text += " dashes";
    if (style->count == 0) text += " none";
    for (int32 i = 0; i < style->count && i < 12; i++) text += " " + recorded(style->dashes[i]);
    calls.push_back(text);
}

void RecordingDevice::setFillColor(uint32 colour) {
    calls.push_back("setFillColor " + hex(colour));
}

void RecordingDevice::concatTransform(const double m[6]) {
    std::string text = "concatTransform";
    for (int32 i = 0; i < 6; i++) text += " " + recorded(m[i]);
    calls.push_back(text);
}

void RecordingDevice::setClip(const Graphics::Rect* rect) {
    calls.push_back("setClip " + box(rect));
}

void RecordingDevice::saveState() {
    calls.push_back("saveState");
}

tresult RecordingDevice::restoreState() {
    calls.push_back("restoreState");
    return 0;
}

Graphics::IFastLines* RecordingDevice::beginFastLines(int32 count) {
    calls.push_back("beginFastLines " + std::to_string(count));
    return offerBatches ? new RecordingLines : nullptr;
}

tresult RecordingDevice::drawFastLines(Graphics::IFastLines* lines) {
    auto* batch = dynamic_cast<RecordingLines*>(lines);
    calls.push_back("drawFastLines" + (batch ? batch->text : std::string(" ?")));
    return 0;
}

Graphics::IFastRects* RecordingDevice::beginFastRects(int32 count) {
    calls.push_back("beginFastRects " + std::to_string(count));
    return offerBatches ? new RecordingRects : nullptr;
}

tresult RecordingDevice::drawFastRects(Graphics::IFastRects* rects, int32 mode) {
    auto* batch = dynamic_cast<RecordingRects*>(rects);
    calls.push_back("drawFastRects mode " + std::to_string(mode) + (batch ? batch->text : std::string(" ?")));
    return 0;
}

std::vector<std::string> RecordingDevice::take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

Graphics::IPath* RecordingFactory::createPath() {
    return noPaths ? nullptr : new RecordingPath;
}

void RecordingTest::SetUp() {
    UFontFaceCache::clear();
    factory = new RecordingFactory;
    Graphics::setFactory(factory);
    recorder = new RecordingDevice;
}

void RecordingTest::TearDown() {
    recorder->release();
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
    factory->release();
}

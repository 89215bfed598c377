#include "sequencer/ui/graphics/graphics.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/ui/graphics/graphicsids.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>
#include <cmath>

namespace Graphics {

const char8* const kDefaultBackEnd = "GDI";

namespace {

// Main thread only, like every drawing call.
IFactory* processFactory = nullptr;

// The process factory as a class of the registry, known by its id only: each creation hands out
// the process factory with one reference for the caller.
FUnknown* createProcessFactory() {
    IFactory* factory = getFactory(true);
    if (factory) factory->addRef();
    return factory;
}

const MetaClass factoryClass("", &createProcessFactory, &GraphicsIds::kFactoryClassId, nullptr);

bool named(const ConstString& name, const char8* text) {
    return name.compare(ConstString(text), ConstString::kCaseSensitive) == 0;
}

// Direct2D does not exist on this platform yet.
bool direct2DUsable() {
    return false;
}

IFactory* createDirect2DFactory() {
    return nullptr;
}

// The shapes of URect's path makers, built through the process factory's paths.
class FactoryPathMaker final : public URect::PathMaker {
public:
    // A new path of the process factory with its sink open; null (and no sink) where either
    // cannot be had.
    static IPath* openPath(IPathSink*& sink) {
        IFactory* factory = getFactory(true);
        IPath* path = factory ? factory->createPath() : nullptr;
        if (!path) return nullptr;
        sink = path->openSink();
        if (!sink) {
            path->release();
            return nullptr;
        }
        return path;
    }

    IPath* makeRoundRect(const FRect& rect, double radius) override {
        IPathSink* sink = nullptr;
        IPath* path = openPath(sink);
        if (!path) return nullptr;
        const double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
        const double width = right - left, height = bottom - top;
        double r = radius < 0 ? width / 10 : radius;
        r = std::clamp(r, 0.0, std::max(0.0, std::min(width, height) / 2));
        // Quarter circles as cubic curves.
        const double k = r * 0.5522847498;
        const Point start{left + r, top};
        sink->beginFigure(&start, true);
        const Point p1{right - r, top};
        sink->addLine(&p1);
        if (r > 0) {
            const Point c1{right - r + k, top}, c2{right, top + r - k}, e{right, top + r};
            sink->addBezier(&c1, &c2, &e);
        }
        const Point p2{right, bottom - r};
        sink->addLine(&p2);
        if (r > 0) {
            const Point c1{right, bottom - r + k}, c2{right - r + k, bottom}, e{right - r, bottom};
            sink->addBezier(&c1, &c2, &e);
        }
        const Point p3{left + r, bottom};
        sink->addLine(&p3);
        if (r > 0) {
            const Point c1{left + r - k, bottom}, c2{left, bottom - r + k}, e{left, bottom - r};
            sink->addBezier(&c1, &c2, &e);
        }
        const Point p4{left, top + r};
        sink->addLine(&p4);
        if (r > 0) {
            const Point c1{left, top + r - k}, c2{left + r - k, top}, e{left + r, top};
            sink->addBezier(&c1, &c2, &e);
        }
        sink->endFigure(true);
        sink->release();
        return path;
    }

    IPath* makePie(const FRect& rect, float start, float sweep) override {
        // A sweep that is no number would never end the walk below.
        if (!std::isfinite(start) || !std::isfinite(sweep)) return nullptr;
        IPathSink* sink = nullptr;
        IPath* path = openPath(sink);
        if (!path) return nullptr;
        const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
        const double rx = (rect.right - rect.left) / 2.0, ry = (rect.bottom - rect.top) / 2.0;
        const auto onEllipse = [&](double angle) {
            return Point{cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
        };
        const Point centre{cx, cy};
        sink->beginFigure(&centre, true);
        double angle = start;
        Point p = onEllipse(angle);
        sink->addLine(&p);
        // One degree per step, in the sweep's direction; more than one turn is one turn. A rest
        // below a millionth of a radian (what a float angle or the summed steps leave over) adds
        // no step.
        constexpr double kDegree = 3.14159265358979323846 / 180;
        constexpr double kRest = 1e-6;
        double remaining = std::min(std::fabs(double(sweep)), 2 * 3.14159265358979323846);
        const double direction = sweep < 0 ? -1 : 1;
        while (remaining > kRest) {
            const double step = std::min(kDegree, remaining);
            angle += direction * step;
            remaining -= step;
            p = onEllipse(angle);
            sink->addLine(&p);
        }
        sink->addLine(&centre);
        sink->endFigure(true);
        sink->release();
        return path;
    }
};

FactoryPathMaker pathMaker;

// Installed while static data is set up: every program that draws links this file.
const bool pathMakerInstalled = (URect::setPathMaker(&pathMaker), true);

} // namespace

IFactory* createFactory(const ConstString& name) {
    const bool defaultAsked = named(name, "default");
    const ConstString used = defaultAsked ? ConstString(kDefaultBackEnd) : name;
    if (named(used, "D2D") && direct2DUsable()) return createDirect2DFactory();
    if (named(used, "GDI+")) return createGdiPlusFactory();
    // Only the default request falls back to GDI.
    if (named(used, "GDI") || defaultAsked) return createGdiFactory();
    return nullptr;
}

IFactory* getFactory(bool create) {
    if (!processFactory && create) processFactory = createFactory(ConstString("default"));
    return processFactory;
}

void setFactory(IFactory* factory) {
    if (factory == processFactory) return;
    if (factory) factory->addRef();
    IFactory* old = processFactory;
    processFactory = factory;
    // The cached faces are the old back end's: another back end cannot draw with them (GDI+ drew
    // no text with the faces GDI made). They go while their back end still lives.
    UFontFaceCache::backEndChanged();
    if (old) old->release();
}

} // namespace Graphics

namespace {

constexpr const char8* kPermanentDevice = "permanentDD";

} // namespace

Graphics::IWindowDrawDevice* UWindow::getPermanentDrawDevice(bool create) {
    CmOrderedArray** attributes = getAttributeList();
    if (FStringIDAttribute* cell = findAttributeValue(*attributes, kPermanentDevice)) {
        FUnknown* kept = cell->getInterface();
        if (!kept) kept = cell->getObject();
        Graphics::IWindowDrawDevice* device = nullptr;
        if (kept &&
            kept->queryInterface(Graphics::IWindowDrawDevice::iid, reinterpret_cast<void**>(&device)) ==
                kResultOk &&
            device) {
            // The attribute keeps the reference.
            device->release();
            return device;
        }
    }
    if (!create) return nullptr;
    Graphics::IFactory* factory = Graphics::getFactory(true);
    if (!factory) return nullptr;
    IPlatformWindow* platform = getPlatformWindow();
    void* handle = platform ? platform->getHandle() : nullptr;
    if (!handle) return nullptr;
    Graphics::IDeviceFactory* devices = nullptr;
    if (factory->queryInterface(Graphics::IDeviceFactory::iid, reinterpret_cast<void**>(&devices)) !=
            kResultOk ||
        !devices)
        return nullptr;
    // An embedded window hands its platform object's painter.
    Graphics::IGdiPainter* painter = nullptr;
    if (getWindowType() == kOverlay)
        platform->queryInterface(Graphics::IGdiPainter::iid, reinterpret_cast<void**>(&painter));
    Graphics::IDrawDevice* made =
        devices->createPermanentWindowDevice(static_cast<Graphics::HWND>(handle), painter);
    if (painter) painter->release();
    devices->release();
    if (!made) return nullptr;
    Graphics::IWindowDrawDevice* device = nullptr;
    made->queryInterface(Graphics::IWindowDrawDevice::iid, reinterpret_cast<void**>(&device));
    made->release();
    if (!device) return nullptr;
    // Back-end devices are plain counted objects, not necessarily CmObjects: the attribute holds
    // the interface and takes over its reference.
    if (!setAttributeValueUnknown(attributes, kPermanentDevice, device, 1)) {
        device->release();
        return nullptr;
    }
    return device;
}

void UWindow::releasePermanentDrawDevice() {
    removeAttributeValue(*getAttributeList(), kPermanentDevice);
}

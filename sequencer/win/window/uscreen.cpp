#include "sequencer/win/window/uscreen.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mswindow.h"

#include <vector>

// Without arguments: the desktop's device for the whole screen, which draws nothing.
CMOBJECT_REGISTER(UScreen, UPhysicalDrawDevice, 0)

namespace {

IPlatformWindow* screenPlatformWindowOf(UWindow* window) {
    return window ? window->getPlatformWindow() : nullptr;
}

Graphics::IDeviceFactory* deviceFactory() {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    Graphics::IDeviceFactory* devices = nullptr;
    if (!factory || factory->queryInterface(Graphics::IDeviceFactory::iid,
                                            reinterpret_cast<void**>(&devices)) != kResultOk)
        return nullptr;
    return devices;
}

// The screen devices that draw into a window now, oldest first. A device that goes while it is
// not the window's current one (a port's device made during a pass and kept after it) hands the
// device it came after on to the devices made after it, so that none of them gives the window
// back a device that is gone.
std::vector<UScreen*>& liveScreens() {
    static std::vector<UScreen*> screens;
    return screens;
}

} // namespace

void* UScreen::nativeHandleOf(UWindow* window) {
    IPlatformWindow* platform = window ? screenPlatformWindowOf(window) : nullptr;
    return platform ? platform->getHandle() : nullptr;
}

UScreen::UScreen(UWindow* target, void* context, const URect* rect) : dc(context) {
    // An overlay always draws into its offscreen surface, which its platform window presents.
    if (target && !dc && target->getWindowType() != kOverlayWindow) {
        if (Graphics::IWindowDrawDevice* kept = target->getPermanentDrawDevice(true)) {
            setBackEnd(kept);
            kept->beginDraw();
            permanent = true;
            if (rect) setUpdateRect(*rect);
        }
    }
    if (!permanent && (target || dc)) {
        Graphics::Rect area;
        if (rect)
            area = {double(rect->rect.left), double(rect->rect.top), double(rect->rect.getWidth()),
                    double(rect->rect.getHeight())};
        if (Graphics::IDeviceFactory* devices = deviceFactory()) {
            Graphics::IDrawDevice* made = nullptr;
            if (dc) {
                made = devices->createDCDevice(static_cast<Graphics::HDC>(dc), &area, 0, nullptr);
            } else if (target->getWindowType() == kOverlayWindow) {
                // An overlay draws into its offscreen surface; the platform window shows it when the
                // device goes.
                IPlatformWindow* platform = screenPlatformWindowOf(target);
                dc = platform ? platform->getOffscreenDC() : nullptr;
                overlay = dc != nullptr;
                // Its alpha is what shows: the device must write it for every pixel it draws.
                if (dc)
                    made = devices->createDCDevice(static_cast<Graphics::HDC>(dc), &area,
                                                   Graphics::kDCDeviceWritesAlpha, nullptr);
            } else if (void* handle = nativeHandleOf(target)) {
                made = devices->createWindowDevice(static_cast<Graphics::HWND>(handle), &area);
            }
            devices->release();
            if (made) {
                setBackEnd(made);
                made->release();
            }
        }
        if (rect) setUpdateRect(*rect);
    }
    if (device) reset();
    if (target) {
        window = target;
        UPoint origin;
        previousDevice = target->getDrawDevice(origin);
        if (previousDevice) previousDevice->release();
        target->registerDrawDevice(this, true);
        liveScreens().push_back(this);
    }
}

UScreen::UScreen(const UScreen& other) : UPhysicalDrawDevice(other) {
    // The copy draws through the same back end but is not the window's device.
    window = nullptr;
}

UScreen::~UScreen() {
    if (permanent && device) {
        auto* kept = static_cast<Graphics::IWindowDrawDevice*>(device);
        if (kept->endDraw() == Graphics::kDeviceLost && window) {
            // The next pass makes a fresh device.
            setBackEnd(nullptr);
            window->releasePermanentDrawDevice();
        }
    }
    if (overlay && window) {
        // Drawn: the overlay's platform window puts the surface on screen.
        setBackEnd(nullptr);
        if (IPlatformWindow* platform = screenPlatformWindowOf(window)) {
            IOffscreenUpdate* update = nullptr;
            if (platform->queryInterface(IOffscreenUpdate::iid, reinterpret_cast<void**>(&update)) ==
                    kResultOk &&
                update) {
                update->update(dc);
                update->release();
            }
        }
    }
    if (window) {
        std::vector<UScreen*>& live = liveScreens();
        std::erase(live, this);
        for (UScreen* later : live)
            if (later->previousDevice == this) later->previousDevice = previousDevice;
        UPoint origin;
        FObject* current = window->getDrawDevice(origin);
        if (current) current->release();
        if (current == this) {
            if (previousDevice)
                window->registerDrawDevice(previousDevice, true);
            else
                window->registerDrawDevice(this, false);
        }
    }
}

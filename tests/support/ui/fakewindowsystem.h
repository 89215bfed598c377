// The window system of a headless test on fake platform windows: the platform seam opened (this
// thread its main thread), a UI controller, the fake window factory, one 1280x1024 monitor and a
// desktop, for as long as the object lives. Main (test) thread only.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"

struct FakeWindowSystem {
    FakeWindowSystem() {
        plat::open(nullptr);
        UpdateHandler::instance(true);
        info.setMonitors({FRect(0, 0, 1280, 1024)});
        desktop = new UDesktop;
    }
    ~FakeWindowSystem() {
        desktop->release();
        plat::close();
    }
    FakeWindowSystem(const FakeWindowSystem&) = delete;
    FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

    UController controller;
    FakePlatformWindowFactory factory;
    FakePlatformInfo info;
    UDesktop* desktop = nullptr;
};

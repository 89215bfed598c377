// `DibOverlayWindowTest`: a headless window test whose overlays are `DibOverlay`s, so that a test
// reads the pixels an overlay was drawn with. Its TearDown runs after the test's own (which
// closes the test's windows): it removes the factory, releases the overlays kept for the test and
// the drawing factory they made. Main (test) thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlay.h"

class DibOverlayWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setPlatformWindowFactory(&DibOverlay::factory);
    }
    void TearDown() override {
        setPlatformWindowFactory(nullptr);
        DibOverlay::releaseMade();
        Graphics::setFactory(nullptr);
        WindowTest::TearDown();
    }
};

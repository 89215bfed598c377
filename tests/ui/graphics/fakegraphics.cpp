/*
 * Teardown mirrors setup: the default scheme is removed while the fake factory is still installed,
 * and each object is uninstalled before the fixture releases it.
 */
#include "tests/ui/graphics/fakegraphics.h"

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

void FakeGraphicsTest::SetUp() {
    UFontFaceCache::clear();
    factory = new FakeGraphicsFactory;
    Graphics::setFactory(factory);
}

void FakeGraphicsTest::TearDown() {
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
    factory->release();
}

void FakeSchemeTest::SetUp() {
    // The factory goes in first, so prepareScheme already runs with it.
    FakeGraphicsTest::SetUp();
    scheme = new UScheme;
    prepareScheme(*scheme);
    UScheme::setDefaultScheme(scheme);
}

void FakeSchemeTest::TearDown() {
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
    scheme = nullptr;
    FakeGraphicsTest::TearDown();
}

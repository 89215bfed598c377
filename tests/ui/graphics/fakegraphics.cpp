#include "tests/ui/graphics/fakegraphics.h"

#include "sequencer/ui/graphics/ufont.h"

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

// The process graphics factory lives no longer than the application: its destructor releases
// it after the controller (and with it every window that draws) is gone.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/uapplication.h"

#include <gtest/gtest.h>

TEST(ApplicationGraphicsFactory, isReleasedWhenTheApplicationEnds) {
    {
        SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
        ASSERT_NE(Graphics::getFactory(true), nullptr);
    }
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    // A later application makes a fresh factory on first use.
    {
        SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
        EXPECT_NE(Graphics::getFactory(true), nullptr);
    }
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
}

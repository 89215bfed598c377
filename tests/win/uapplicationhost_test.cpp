#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/win/uapplication.h"

#include <gtest/gtest.h>

TEST(ApplicationHostContext, answersModulesThroughTheHostContextWhileItLives) {
    FHostContext& context = FHostContext::instance();
    void* found = nullptr;
    EXPECT_EQ(context.queryInterface(IHostContext::iid, &found), kNoInterface);
    {
        SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
        ASSERT_EQ(context.queryInterface(IHostContext::iid, &found), kResultOk);
        SharedPtr<IHostContext> host = SharedPtr<IHostContext>::adopt(static_cast<IHostContext*>(found));
        EXPECT_EQ(castToCmObject(host.get()), app.get());
    }
    EXPECT_EQ(context.queryInterface(IHostContext::iid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
}

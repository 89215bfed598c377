// Every channel and send of this program's tests carries its panner, as in the program.
#include "tests/support/plugins/channelpanners.h"

namespace {

::testing::Environment* const channelPanners =
    ::testing::AddGlobalTestEnvironment(new ChannelPannersEnvironment);

} // namespace

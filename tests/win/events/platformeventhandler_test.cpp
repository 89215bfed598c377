#include "sequencer/win/events/iplatformeventhandler.h"

#include "sequencer/base/objects/fuid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The id plug-ins and the window system ask for, in its registry text form, so that a slip in
// the word order of the declaration shows.
TEST(PlatformEventHandler, InterfaceIdReadsAsItsRegistryText) {
    char8 text[40] = {};
    FUID(IPlatformEventHandler::iid).toRegistryString(text);
    EXPECT_STREQ(text, "{33E81A69-057F-4EB7-942E-8A6FB35751DB}");
}

} // namespace

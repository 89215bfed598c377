/*
 * Takes the dial-up connection through repeated dial, hang-up and shutdown without its library,
 * expecting success throughout and the loaded state back after a hang-up that follows shutdown.
 */
#include "sequencer/foundation/net/ndialupconnection.h"

#include <gtest/gtest.h>

namespace {

TEST(NDialUpConnection, withoutTheLibraryDialAndHangUpReportSuccess) {
    EXPECT_TRUE(NDialUpConnection::dial());
    EXPECT_TRUE(NDialUpConnection::isLoaded());
    EXPECT_TRUE(NDialUpConnection::dial());
    EXPECT_TRUE(NDialUpConnection::hangUp());
    EXPECT_TRUE(NDialUpConnection::shutDown());
    EXPECT_FALSE(NDialUpConnection::isLoaded());
    EXPECT_TRUE(NDialUpConnection::hangUp());
    EXPECT_TRUE(NDialUpConnection::isLoaded());
}

} // namespace

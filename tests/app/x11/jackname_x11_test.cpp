// The program's JACK client as a user's patchbay lists it: jack_lsp, run against the road's
// private server (jacknewuserroad.h), lists the program's eight capture ports and its playback
// ports under the program's own name, "Marrick Live", and nothing under the audio system's
// name "Halyx".
#include "tests/app/x11/jacknewuserroad.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// What a user reads in a patchbay: the literal name, not the product's constant.
constexpr const char* kPatchbayClient = "Marrick Live:";

TEST_F(JackNewUserRoad, jackPatchbaysListTheProgramsPortsUnderItsOwnName) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("JackName"));
    ASSERT_NO_FATAL_FAILURE(feedTheProgramsCapturePorts());
    const std::vector<std::string> list{"jack_lsp"};
    const ToolResult ports = runToolWithin(list);
    ASSERT_TRUE(ports.ok()) << ports.describe(list);
    SCOPED_TRACE(ports.output);
    std::vector<std::string> lines;
    std::istringstream in(ports.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto listed = [&](const std::string& port) {
        for (const std::string& line : lines)
            if (line == port) return true;
        return false;
    };
    int playback = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("Halyx:", 0), 0u) << "a port under the audio system's name: " << line;
        if (line.rfind(std::string(kPatchbayClient) + "playback_", 0) == 0) ++playback;
    }
    for (int k = 1; k <= kTrackCount; ++k)
        EXPECT_TRUE(listed(kPatchbayClient + std::string("capture_") + std::to_string(k))) << "capture_" << k;
    EXPECT_GE(playback, 2) << "no playback ports under the program's name";
}

} // namespace

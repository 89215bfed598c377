/*
 * Checks the text that diagLog hands to the sink installed by DiagLogCapture: an area prefix and
 * the formatted message, cut to a fixed length and kept whole under threads.
 */
#include "sequencer/base/objects/diaglog.h"

#include "tests/support/diaglogcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(DiagLog, writesOneFormattedLinePerEventToTheInstalledSink) {
    DiagLogCapture capture;
    diagLog("NSocket", "refused %s:%d", "10.0.0.1", 80);
    ASSERT_EQ(capture.lines(), std::vector<std::string>{"NSocket: refused 10.0.0.1:80"});
}

TEST(DiagLog, cutsOverlongLinesAndKeepsLinesOfThreadsWhole) {
    DiagLogCapture capture;
    std::string longText(5000, 'x');
    diagLog("area", "%s", longText.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // The prefix counts towards the limit: "area: " takes 6 characters, which leaves room for 1017
    // of the 5000.
    EXPECT_EQ(capture.lines()[0].size(), 1023u);

    capture.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++) diagLog("t", "%d-%d-end", t, i);
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 800u);
    // A line mixed with another thread's text could lose its ending.
    for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 4), "-end");
}

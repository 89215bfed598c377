#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class Collector : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        ids.push_back(std::string(message->getID()) + ":" + std::to_string(message->getInt("i")));
        return 1;
    }
    std::vector<std::string> ids;
};

// Four threads post while the main loop idles; each thread's messages arrive in posting order,
// delayed ones a cycle later, and a unique message waiting in the queue is not posted twice.
TEST(UControllerMessages, idleStepDeliversMessagesFromFourThreads) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Other tests put stand-ins into the seam.
    FMessenger::connectToIdle();
    UController controller;
    Collector collector;
    constexpr int kPerThread = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto* m = new FMessage(("T" + std::to_string(t)).c_str());
                m->setInt("i", i);
                messenger->postMessage(&collector, m);
            }
        });
    for (auto& poster : posters) poster.join();

    auto* refresh = new FMessage("Refresh");
    messenger->postMessage(&collector, refresh, true, 1);
    messenger->postMessage(&collector, new FMessage("Refresh"), true, 0);
    controller.idle();
    std::vector<int> next(4, 0);
    for (const std::string& id : collector.ids) {
        ASSERT_EQ(id[0], 'T') << "the delayed unique message waits one cycle: " << id;
        int t = id[1] - '0';
        EXPECT_EQ(std::stoi(id.substr(3)), next[size_t(t)]++) << "thread " << t;
    }
    for (int t = 0; t < 4; ++t) EXPECT_EQ(next[size_t(t)], kPerThread);
    collector.ids.clear();
    controller.idle();
    EXPECT_EQ(collector.ids, (std::vector<std::string>{"Refresh:0"}));
    EXPECT_FALSE(messenger->isMessagePending(nullptr, nullptr));
}

} // namespace

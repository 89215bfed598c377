// The transport device's start-up and the engine's reference clock: a default clock is made anew,
// while one an audio device installed before the device started (the multitrack device starts
// first and makes the audio engine's clock the transport's time source) stays in place.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/clocks/ireferenceclock.h"
#include "sequencer/model/time/clocks/treferenceclock.h"
#include "tests/model/time/transportfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An audio device's mapping: eternal time runs 1000 s ahead of clock time.
class DeviceClock final : public FObject, public IReferenceClock {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (obj && iid == IReferenceClock::iid) {
            addRef();
            *obj = static_cast<IReferenceClock*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 setReference(double, double) override { return 0; }
    double clockToEternal(double clockTime) override { return clockTime + 1000.0; }
    double eternalToClock(double eternalTime) override { return eternalTime - 1000.0; }
};

class TransportReferenceClockTest : public TransportFixture {};

TEST_F(TransportReferenceClockTest, theDeviceStartUpRenewsOnlyADefaultClock) {
    struct Case {
        const char* what;
        std::function<IReferenceClock*()> make;
        double eternalAtClock5;
    };
    const Case cases[] = {
        {"an audio device's clock stays", [] { return new DeviceClock; }, 1005.0},
        {"a default clock with a reference is made anew",
         [] {
             auto* clock = new TReferenceClock;
             clock->setReference(100.0, 0.0);
             return static_cast<IReferenceClock*>(clock);
         },
         5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(device->deactivate());
        engine->setReferenceClock(c.make());
        ASSERT_TRUE(device->activate());
        EXPECT_DOUBLE_EQ(engine->clockToEternal(5.0), c.eternalAtClock5);
    }
}

} // namespace

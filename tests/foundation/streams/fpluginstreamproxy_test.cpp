// The program stream over a plug-in stream: what reads and rewinds pass to the wrapped stream and
// which interfaces the proxy answers itself and which it leaves to the wrapped stream.
#include "sequencer/foundation/streams/fpluginstreamproxy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A further interface only the wrapped stream has.
class IExtraInterface : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x6D2A91C4, 0x3B7E4F18, 0x9C05E2A7, 0x41B8D36F);
    virtual int32 answer() = 0;

protected:
    ~IExtraInterface() = default;
};

// Records the seeks it gets; reads report a count and result chosen by the test.
class RecordingStream : public FObject, public IPluxStream, public IExtraInterface {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IExtraInterface::iid) {
            addRef();
            *obj = static_cast<IExtraInterface*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 answer() override { return 42; }
    tresult read(void* buffer, int32 size, int32* done) override {
        if (reportCount >= 0) {
            std::memset(buffer, 'r', size_t(reportCount < size ? reportCount : size));
            *done = reportCount;
        }
        return readResult;
    }
    tresult write(const void*, int32, int32* done) override {
        if (reportCount >= 0) *done = reportCount;
        return readResult;
    }
    tresult seek(int64 position, int32 mode, int64* result) override {
        seeks++;
        lastPosition = position;
        lastMode = mode;
        *result = position;
        return kResultOk;
    }
    tresult tell(int64* position) override {
        *position = 77;
        return kResultFalse;
    }

    int32 reportCount = -1; // -1: the count is left untouched
    tresult readResult = kResultOk;
    int32 seeks = 0;
    int64 lastPosition = -1;
    int32 lastMode = -1;
};

TEST(IStreamProxyTarget, readsAndWritesAnswerTheCountTheTargetReportsWhateverItsResult) {
    struct Case {
        int32 reportCount;
        tresult result;
        int64 answer;
    };
    const Case cases[] = {
        {10, kResultOk, 10},    {10, kResultFalse, 10}, {10, kResultFailed, 10}, {0, kResultOk, 0},
        {-1, kResultFalse, -1}, {-1, kResultOk, -1},    {16, kResultOk, 16},
    };
    for (const Case& c : cases) {
        auto* target = new RecordingStream;
        target->reportCount = c.reportCount;
        target->readResult = c.result;
        IStreamProxy proxy(target);
        char buffer[16];
        EXPECT_EQ(proxy.readRaw(buffer, 16), c.answer) << c.reportCount << "/" << c.result;
        EXPECT_EQ(proxy.writeRaw(buffer, 16), c.answer) << c.reportCount << "/" << c.result;
        target->release();
    }
}

TEST(IStreamProxyTarget, rewindSeeksTheTargetToItsStart) {
    auto* target = new RecordingStream;
    IStreamProxy proxy(target);
    EXPECT_EQ(proxy.seek(25, FStreamer::kSeekEnd), 25);
    EXPECT_EQ(target->lastMode, 2);
    proxy.rewind();
    EXPECT_EQ(target->seeks, 2);
    EXPECT_EQ(target->lastPosition, 0);
    EXPECT_EQ(target->lastMode, 0);
    EXPECT_EQ(proxy.tell(), 77) << "the position the target reports, whatever its result";
    target->release();

    IStreamProxy empty;
    empty.rewind(); // no target: nothing to seek, no crash
    EXPECT_EQ(empty.tell(), -1);
}

TEST(IStreamProxyTarget, queryInterfaceAnswersItselfFirstThenTheTarget) {
    auto* target = new RecordingStream;
    IStreamProxy withTarget(target);
    IStreamProxy withoutTarget;

    // The proxy's own plug-in stream interface, not the target's.
    void* answered = nullptr;
    ASSERT_EQ(withTarget.queryInterface(kIPluxStreamIid, &answered), kResultOk);
    EXPECT_EQ(answered, static_cast<IPluxStream*>(&withTarget));
    static_cast<IPluxStream*>(answered)->release();

    // An id the object model knows: the proxy itself.
    ASSERT_EQ(withTarget.queryInterface(FObject::iid, &answered), kResultOk);
    EXPECT_EQ(answered, static_cast<FObject*>(&withTarget));
    static_cast<FObject*>(answered)->release();

    // An id only the target knows: exactly the target's interface, counted on the target.
    const int32 before = target->getRefCount();
    ASSERT_EQ(withTarget.queryInterface(IExtraInterface::iid, &answered), kResultOk);
    ASSERT_EQ(answered, static_cast<IExtraInterface*>(target));
    EXPECT_EQ(static_cast<IExtraInterface*>(answered)->answer(), 42);
    EXPECT_EQ(target->getRefCount(), before + 1);
    static_cast<IExtraInterface*>(answered)->release();

    const TUID unknown = makeTUID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    struct Case {
        IStreamProxy* proxy;
        const TUID* id;
        const char* label;
    };
    const Case refused[] = {
        {&withTarget, &unknown, "unknown id with target"},
        {&withoutTarget, &unknown, "unknown id without target"},
        {&withoutTarget, &IExtraInterface::iid, "the target's id without target"},
    };
    for (const Case& c : refused) {
        answered = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.proxy->queryInterface(*c.id, &answered), kNoInterface) << c.label;
        EXPECT_EQ(answered, nullptr) << c.label;
    }
    target->release();
}

} // namespace

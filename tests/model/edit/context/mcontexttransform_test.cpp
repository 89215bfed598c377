// A context's transform: made by the process-wide provider when a context is bound (for the
// object, else for the node), kept in the context's domain, applied to every conversion of a
// local position and span, told of a new start, switched into another domain for one mapping of a
// time in that domain, and counted by copies. Without a provider nothing changes.
#include "sequencer/model/edit/context/mcontext.h"

#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Doubles local positions; notes the domains it is given and the starts it hears of.
class DoublingTransform : public FObject, public IContextTransform, public IContextTransformStart {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IContextTransform::iid) {
            addRef();
            *obj = static_cast<IContextTransform*>(this);
            return kResultOk;
        }
        if (iid == IContextTransformStart::iid) {
            addRef();
            *obj = static_cast<IContextTransformStart*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    const TTimeDomain& getDomain() override { return domain; }
    void setDomain(const TTimeDomain& value) override {
        domain = value;
        domainTypes.push_back(value.type);
    }
    double forward(double local) override { return 2.0 * local; }
    double inverse(double local) override { return local / 2.0; }
    void startChanged(const TTime& start) override { starts.push_back(start.convertTo(gSecondsDomain)); }

    TTimeDomain domain;
    std::vector<int32> domainTypes;
    std::vector<double> starts;
};

// Gives the transform to one object or one node, a new reference each time.
class TransformProviderForTest : public FObject, public IContextTransformProvider {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IContextTransform* transformForObject(MEvent* object) override { return hand(object == forObject); }
    IContextTransform* transformForNode(MDataNode* node) override { return hand(node == forNode); }

    IContextTransform* hand(bool matches) {
        if (!matches) return nullptr;
        transform->addRef();
        return transform;
    }

    DoublingTransform* transform = new DoublingTransform;
    MEvent* forObject = nullptr;
    MDataNode* forNode = nullptr;
};

class TransformTestEvent : public TimedTestEvent<> {
public:
    TransformTestEvent(double start, double length) : TimedTestEvent(start, length) {}
    CmObject* clone() const override { return new TransformTestEvent(start, length); }
};

// A root with one track, its content in the node given to the test, one event at 1 s for 0.5 s.
struct TransformProject {
    TransformProject() {
        root->setLength(60.0);
        root->setDataNode(trackList);
        track = new MTrackEvent(trackNode);
        EXPECT_TRUE(trackList->addEvent(track));
        EXPECT_TRUE(trackNode->addEvent(event));
        rootContext = new MContext(root);
    }
    ~TransformProject() {
        MContext::setTransformProvider(nullptr);
        rootContext->release();
        trackNode->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
    }
    TransformProject(const TransformProject&) = delete;
    TransformProject& operator=(const TransformProject&) = delete;

    MRoot* root = new MRoot;
    MListNode* trackList = new MListNode(u"Tracks");
    MListNode* trackNode = new MListNode(u"Track");
    MTrackEvent* track = nullptr;
    TransformTestEvent* event = new TransformTestEvent(1.0, 0.5);
    MContext* rootContext = nullptr;
};

} // namespace

TEST(MContextTransformTest, aTransformFromTheProviderMapsEveryLocalPositionAndSpan) {
    struct Case {
        const char* name;
        bool provider;
        bool byNode;
        double start, length, local, span;
    } cases[] = {
        // start 2 x 1, length 2 x 1.5 - 2 x 1; 1 s is local 0.5; a second from the event's start
        // is half a unit.
        {"for the object", true, false, 2.0, 1.0, 0.5, 0.5},
        {"for the node", true, true, 2.0, 1.0, 0.5, 0.5},
        {"without a provider", false, false, 1.0, 0.5, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformProject p;
        auto* provider = new TransformProviderForTest;
        if (c.byNode)
            provider->forNode = p.trackNode;
        else
            provider->forObject = p.track;
        if (c.provider) MContext::setTransformProvider(provider);
        auto* context = new MContext(p.rootContext, p.track);
        EXPECT_EQ(context->getTransform() != nullptr, c.provider);
        EXPECT_EQ(p.rootContext->getTransform(), nullptr);
        EXPECT_DOUBLE_EQ(context->getEventStart(p.event), c.start);
        EXPECT_DOUBLE_EQ(context->getEventLength(p.event), c.length);
        EXPECT_DOUBLE_EQ(context->secondsToLocal(1.0), c.local);
        EXPECT_DOUBLE_EQ(context->localToSeconds(c.local), 1.0);
        EXPECT_DOUBLE_EQ(context->secondsToEventSpan(p.event, 1.0), c.span);
        EXPECT_DOUBLE_EQ(context->eventSpanToSeconds(p.event, c.span), 1.0);
        EXPECT_EQ(context->secondsToEventSpan(p.event, 0.0), 0.0);
        // An edit through the context lands where the mapping says.
        context->setEventStartSeconds(p.event, 3.0);
        EXPECT_DOUBLE_EQ(context->getEventStart(p.event), 3.0);
        context->release();
        MContext::setTransformProvider(nullptr);
        provider->transform->release();
        provider->release();
    }
}

TEST(MContextTransformTest, theTransformFollowsTheContextsDomainAndHearsItsNewStart) {
    TransformProject p;
    p.trackNode->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    auto* provider = new TransformProviderForTest;
    provider->forObject = p.track;
    MContext::setTransformProvider(provider);
    DoublingTransform* transform = provider->transform;

    auto* context = new MContext(p.rootContext, p.track);
    ASSERT_EQ(context->getTransform(), transform);
    EXPECT_EQ(transform->domainTypes, std::vector<int32>{TTimeDomain::kSamples});
    EXPECT_EQ(transform->starts, std::vector<double>{0.0});

    // A time in seconds is mapped in seconds, then the transform is back in samples.
    TTime local(gSecondsDomain, 0.0);
    EXPECT_DOUBLE_EQ(context->toContextTime(TTime(gSecondsDomain, 4.0), local), 2.0);
    TTime absolute(gSecondsDomain, 0.0);
    EXPECT_DOUBLE_EQ(context->localTimeToAbsolute(TTime(gSecondsDomain, 2.0), absolute), 4.0);
    EXPECT_EQ(transform->domainTypes,
              (std::vector<int32>{TTimeDomain::kSamples, TTimeDomain::kSeconds, TTimeDomain::kSamples,
                                  TTimeDomain::kSeconds, TTimeDomain::kSamples}));

    context->setStart(TTime(gSecondsDomain, 5.0));
    EXPECT_EQ(transform->starts, (std::vector<double>{0.0, 5.0}));

    // A copy holds the transform too; the child of a context starts without one.
    const uint32 held = transform->getRefCount();
    auto* copy = static_cast<MContext*>(context->clone());
    EXPECT_EQ(copy->getTransform(), transform);
    EXPECT_EQ(transform->getRefCount(), held + 1);
    copy->release();
    EXPECT_EQ(transform->getRefCount(), held);
    context->release();

    // Taking the provider out leaves new contexts without a transform.
    MContext::setTransformProvider(nullptr);
    EXPECT_EQ(MContext::getTransformProvider(), nullptr);
    auto* plain = new MContext(p.rootContext, p.track);
    EXPECT_EQ(plain->getTransform(), nullptr);
    plain->release();
    transform->release();
    provider->release();
}

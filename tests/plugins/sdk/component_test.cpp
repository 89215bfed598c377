// The component base classes as a host meets them: context and peer connection, text messages,
// busses and their information, speaker arrangements and the processing set-up.
#include "sequencer/plugins/sdk/audioeffect.h"

#include "tests/support/plugins/fakeplughost.h"

#include <gtest/gtest.h>

#include <string>

using fakeplughost::FakeHostApplication;
using fakeplughost::FakeMessage;

namespace {

// A component half that keeps the texts it receives.
class TextReceiver : public Plux::AudioEffect {
public:
    // Copies the text into a std::string, so a test can still read it after the message that
    // carried it has been released.
    tresult receiveText(const char8* text) override {
        texts.push_back(text);
        return kResultOk;
    }
    // In order of arrival. The message test empties it before each case, so a size of 1 there
    // means exactly one delivery for that case.
    std::vector<std::string> texts;
};

// Returns a borrowed pointer: the reference that queryInterface adds is given back at once, so the
// reference counts checked later include only the test's own reference and those held by connected
// peers. The caller must keep the object alive, and the object must answer this interface, since
// the result is used unchecked.
IPluxConnectionPoint* connectionOf(Plux::FObject* object) {
    void* answer = nullptr;
    object->queryInterface(IPluxConnectionPoint::iid, &answer);
    // The void pointer holds the address of the interface part, so it is cast back to exactly that
    // interface and not to the object's class.
    auto* point = static_cast<IPluxConnectionPoint*>(answer);
    point->release(); // the object itself keeps it alive
    return point;
}

} // namespace

// Follows one pair of objects through connection and teardown. The steps share state, so their
// order matters: the reference counts and peers checked after terminate are right only if both
// sides were connected before it.
TEST(PluxComponentBase, keepsOneContextAndOnePeerAndDisconnectsBothSidesOnTerminate) {
    FakeHostApplication host, other;
    auto* component = new TextReceiver;
    auto* controller = new TextReceiver;
    EXPECT_EQ(component->initialize(&host), kResultOk);
    // A second initialize is refused and must not replace the context; the next check still finds
    // the first host.
    EXPECT_EQ(component->initialize(&other), kResultFalse);
    EXPECT_EQ(component->getHostContext(), &host);

    IPluxConnectionPoint* componentPoint = connectionOf(component);
    IPluxConnectionPoint* controllerPoint = connectionOf(controller);
    struct Case {
        const char* what;
        tresult result, expected;
    };
    // The calls run while this table is being filled, from the first row to the last, so each row
    // meets the state the earlier ones left. "connect again" is refused because a peer is already
    // set, and "disconnect another" because the point passed is not that peer. Moving a row
    // changes the expected results.
    const Case cases[] = {
        {"connect null", componentPoint->connect(nullptr), kInvalidArgument},
        {"connect", componentPoint->connect(controllerPoint), kResultOk},
        {"connect again", componentPoint->connect(componentPoint), kResultFalse},
        {"disconnect another", componentPoint->disconnect(componentPoint), kResultFalse},
        {"peer side connect", controllerPoint->connect(componentPoint), kResultOk},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(component->getPeer(), controllerPoint) << "the first peer is kept";
    // One reference is the test's, the other is held by the component for its peer.
    EXPECT_EQ(controller->getRefCount(), 2);

    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->getHostContext(), nullptr);
    EXPECT_EQ(component->getPeer(), nullptr);
    EXPECT_EQ(controller->getPeer(), nullptr) << "terminate disconnects the peer from this object too";
    EXPECT_EQ(controller->getRefCount(), 1);
    // The controller's reference to the component is gone as well, which leaves only the test's
    // own on each side.
    EXPECT_EQ(component->getRefCount(), 1);
    // With no peer left, a further disconnect is refused and does not count as a success.
    EXPECT_EQ(componentPoint->disconnect(controllerPoint), kResultFalse);
    component->release();
    controller->release();
}

// Sends one text through the whole path, from postTextMessage over the host's message object to
// the peer, then hands prepared messages straight to notify to reach ids and texts that the first
// path does not cover.
TEST(PluxComponentBase, textMessagesTravelToThePeersReceiveText) {
    FakeHostApplication host;
    auto* component = new TextReceiver;
    auto* controller = new TextReceiver;
    component->initialize(&host);
    // Only this direction is connected. The controller gets neither a peer nor a context, and the
    // check near the end that it cannot post depends on that.
    connectionOf(component)->connect(connectionOf(controller));

    EXPECT_EQ(component->postTextMessage("level \xE9"), kResultOk);
    ASSERT_EQ(controller->texts.size(), 1u);
    EXPECT_EQ(controller->texts[0], "level \xE9") << "bytes widen to UTF-16 and return to the code page";
    EXPECT_EQ(host.created, 1);

    // An empty received text means that nothing may arrive at all, not that an empty text arrives.
    struct Case {
        const char* what;
        const char8* id;
        std::u16string text;
        tresult expected;
        std::string received;
    };
    // The two long texts lie on either side of the limit: 200 characters pass unchanged, while 300
    // come out as 255. The euro sign is one UTF-16 unit and comes back as the single byte 0x80; a
    // unit with no counterpart becomes a question mark and the message still succeeds.
    const Case cases[] = {
        {"another message id", "Other", u"x", kResultFalse, ""},
        {"no message id", nullptr, u"x", kResultFalse, ""},
        {"the euro sign in the code page", "TextMessage", u"5 \u20AC", kResultOk, "5 \x80"},
        {"a unit the code page lacks", "TextMessage", u"\u4E00", kResultOk, "?"},
        {"a text of 200 characters arrives whole", "TextMessage", std::u16string(200, u'b'), kResultOk,
         std::string(200, 'b')},
        {"a longer text is cut to 255 characters", "TextMessage", std::u16string(300, u'a'), kResultOk,
         std::string(255, 'a')},
    };
    for (const Case& c : cases) {
        controller->texts.clear();
        auto* message = new FakeMessage;
        message->setMessageID(c.id);
        message->attributes->setString("Text", c.text.c_str());
        EXPECT_EQ(controller->notify(message), c.expected) << c.what;
        if (c.received.empty()) {
            EXPECT_TRUE(controller->texts.empty()) << c.what;
        } else {
            // Stops the test here if nothing arrived, since the next lines read the first element.
            ASSERT_EQ(controller->texts.size(), 1u) << c.what;
            EXPECT_EQ(controller->texts[0], c.received) << c.what;
            EXPECT_LE(controller->texts[0].size(), 255u) << c.what;
        }
        message->release();
    }
    // A null message gives kInvalidArgument, unlike a message with a foreign id, which gives
    // kResultFalse.
    EXPECT_EQ(controller->notify(nullptr), kInvalidArgument);

    // Without a context or a peer nothing is sent.
    EXPECT_EQ(controller->postTextMessage("x"), kResultFalse);
    // Terminate drops both the context and the peer, so the same component that posted before now
    // fails to.
    component->terminate();
    EXPECT_EQ(component->postTextMessage("x"), kResultFalse);
    component->release();
    controller->release();
}

// Audio busses take a speaker arrangement whose set bits are the channels: 3 gives two channels, 1
// gives one and 0x3F gives six. The event bus takes its channel count directly.
TEST(PluxComponent, reportsItsBussesByMediaTypeAndDirection) {
    auto* effect = new Plux::AudioEffect;
    effect->addAudioInput(u"Stereo In", 3);
    effect->addAudioInput(u"Side", 1, Plux::kAux, 0);
    effect->addAudioOutput(u"Surround Out", 0x3F);
    effect->addEventInput(u"Events", 16);

    // Media type and direction are plain integers so that rows can pass values outside the
    // enumerations, such as 2 or -1.
    struct Case {
        const char* what;
        int32 media, direction, index;
        tresult result;
        int32 channels;
        std::u16string name;
        int32 busType;
    };
    // Indices count separately for each media type and direction: "Side" is audio input 1, while
    // the event input starts again at 0.
    const Case cases[] = {
        {"stereo input", Plux::kAudio, Plux::kInput, 0, kResultOk, 2, u"Stereo In", Plux::kMain},
        {"mono side input", Plux::kAudio, Plux::kInput, 1, kResultOk, 1, u"Side", Plux::kAux},
        {"six-channel output", Plux::kAudio, Plux::kOutput, 0, kResultOk, 6, u"Surround Out", Plux::kMain},
        {"event input", Plux::kEvent, Plux::kInput, 0, kResultOk, 16, u"Events", Plux::kMain},
        {"past the end", Plux::kAudio, Plux::kInput, 2, kResultFalse, 0, u"", 0},
        {"no event output", Plux::kEvent, Plux::kOutput, 0, kResultFalse, 0, u"", 0},
        {"unknown media type", 2, Plux::kInput, 0, kResultFalse, 0, u"", 0},
        {"unknown direction", Plux::kAudio, 2, 0, kResultFalse, 0, u"", 0},
        {"negative direction", Plux::kAudio, -1, 0, kResultFalse, 0, u"", 0},
    };
    for (const Case& c : cases) {
        Plux::BusInfo info{};
        EXPECT_EQ(effect->getBusInfo(c.media, c.direction, c.index, &info), c.result) << c.what;
        // A refused query promises nothing about the record, so its fields are compared only after
        // a success.
        if (c.result != kResultOk) continue;
        EXPECT_EQ(info.mediaType, c.media) << c.what;
        EXPECT_EQ(info.direction, c.direction) << c.what;
        EXPECT_EQ(info.channelCount, c.channels) << c.what;
        EXPECT_EQ(std::u16string(info.name), c.name) << c.what;
        EXPECT_EQ(info.busType, c.busType) << c.what;
    }
    EXPECT_EQ(effect->getBusCount(Plux::kAudio, Plux::kInput), 2);
    // Counting busses of an unknown type or direction gives 0, so a loop over the count simply
    // does not run.
    EXPECT_EQ(effect->getBusCount(2, Plux::kInput), 0);
    EXPECT_EQ(effect->getBusCount(Plux::kAudio, 2), 0);
    EXPECT_EQ(effect->activateBus(Plux::kAudio, 2, 0, true), kResultFalse);
    EXPECT_FALSE(effect->getAudioOutput(0)->isActive()) << "no other direction reaches the outputs";
    EXPECT_EQ(effect->getAudioInput(0)->getFlags(), int32(Plux::kDefaultActive));
    EXPECT_EQ(effect->getEventInput(0)->getChannelCount(), 16);
    EXPECT_EQ(effect->getAudioInput(2), nullptr);

    // A bus name longer than the record holds is cut and terminated.
    effect->renameBus(Plux::kAudio, Plux::kOutput, 0, std::u16string(200, u'n').c_str());
    Plux::BusInfo info{};
    effect->getBusInfo(Plux::kAudio, Plux::kOutput, 0, &info);
    // Of 200 units 127 are kept. Building the string stops at the first zero, so the exact length
    // also shows that the terminator is in place.
    EXPECT_EQ(std::u16string(info.name), std::u16string(127, u'n'));
    EXPECT_EQ(effect->renameBus(Plux::kEvent, Plux::kOutput, 0, u"x"), kResultFalse);

    EXPECT_EQ(effect->activateBus(Plux::kAudio, Plux::kInput, 1, true), kResultOk);
    EXPECT_TRUE(effect->getAudioInput(1)->isActive());
    EXPECT_EQ(effect->activateBus(Plux::kEvent, Plux::kOutput, 0, true), kResultFalse);

    TUID controllerClass{};
    EXPECT_EQ(effect->getControllerClassId(&controllerClass), kResultFalse) << "no controller class";
    // Any id would do here; an interface's id is borrowed as a sample value and must come back
    // unchanged.
    effect->setControllerClass(IPluxMessage::iid);
    EXPECT_EQ(effect->getControllerClassId(&controllerClass), kResultOk);
    EXPECT_EQ(controllerClass, IPluxMessage::iid);

    // Terminate removes the busses of both media types, here even though initialize was never
    // called.
    effect->terminate();
    EXPECT_EQ(effect->getBusCount(Plux::kAudio, Plux::kInput), 0);
    EXPECT_EQ(effect->getBusCount(Plux::kEvent, Plux::kInput), 0);
    effect->release();
}

TEST(PluxComponent, answersItsInterfacesAndTypeTestsAlongTheChain) {
    auto* effect = new Plux::AudioEffect;
    const TUID answered[] = {IPluxComponent::iid,      IPluginBase::iid, IPluxConnectionPoint::iid,
                             IPluxAudioProcessor::iid, FUnknown::iid,    Plux::FObject::iid};
    for (const TUID& iid : answered) {
        void* answer = nullptr;
        ASSERT_EQ(effect->queryInterface(iid, &answer), kResultOk);
        ASSERT_NE(answer, nullptr);
        // Each successful query adds a reference. Without this release the count of 1 expected
        // further down would not hold.
        static_cast<FUnknown*>(answer)->release();
    }
    // Starts as a non-null address, its own, so the null check below proves that a refused query
    // clears the pointer.
    void* answer = &answer;
    EXPECT_EQ(effect->queryInterface(IPluxEditController::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(effect->getRefCount(), 1);

    // initialize through either interface reaches the same object.
    void* base = nullptr;
    effect->queryInterface(IPluginBase::iid, &base);
    FakeHostApplication host;
    EXPECT_EQ(static_cast<IPluginBase*>(base)->initialize(&host), kResultOk);
    EXPECT_EQ(effect->getHostContext(), &host);
    static_cast<IPluginBase*>(base)->release();

    for (const char* name : {"AudioEffect", "Component", "ComponentBase", "FObject"})
        EXPECT_TRUE(effect->isTypeOf(name)) << name;
    // With false as second argument only the object's own class matches, so the base class name
    // that matched in the loop no longer does.
    EXPECT_FALSE(effect->isTypeOf("Component", false));
    EXPECT_FALSE(effect->isTypeOf(nullptr));
    EXPECT_STREQ(effect->getClassName(), "AudioEffect");
    effect->terminate();
    effect->release();
}

// Arrangements are applied bus by bus, and the later table reads the combined result of both
// calls. A processing set-up, by contrast, is taken or refused as a whole.
TEST(PluxAudioEffect, takesArrangementsAndSetUpsItCanProcess) {
    auto* effect = new Plux::AudioEffect;
    effect->addAudioInput(u"In 1", 3);
    effect->addAudioInput(u"In 2", 3);
    effect->addAudioOutput(u"Out", 3);

    Plux::SpeakerArrangement mono = 1, surround = 0x3F;
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, nullptr, 0), kResultOk);
    Plux::SpeakerArrangement inputs[3] = {1, 1, 1};
    Plux::SpeakerArrangement outputs[2] = {surround, 1};
    // The counts decide, not the array sizes: one input arrangement is passed, so "In 2" keeps its
    // stereo value 3. The second output arrangement has no bus to go to, and the call still
    // succeeds.
    EXPECT_EQ(effect->setBusArrangements(inputs, 1, outputs, 2), kResultOk) << "surplus arrangements ignored";

    struct Case {
        int32 direction, index;
        tresult result;
        Plux::SpeakerArrangement arrangement;
    };
    const Case cases[] = {{Plux::kInput, 0, kResultOk, 1},
                          {Plux::kInput, 1, kResultOk, 3},
                          {Plux::kOutput, 0, kResultOk, surround},
                          {Plux::kOutput, 1, kResultFalse, 0},
                          {2, 0, kResultFalse, 0}};
    for (const Case& c : cases) {
        Plux::SpeakerArrangement got = 0;
        EXPECT_EQ(effect->getBusArrangement(c.direction, c.index, &got), c.result) << c.direction << c.index;
        EXPECT_EQ(got, c.arrangement) << c.direction << c.index;
    }

    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), 0u);
    EXPECT_EQ(effect->canProcessSampleSize(Plux::kSample32), kResultOk);
    EXPECT_EQ(effect->canProcessSampleSize(Plux::kSample64), kResultFalse);
    Plux::ProcessSetup wide{1, Plux::kSample64, 64, 96000.};
    EXPECT_EQ(effect->setupProcessing(&wide), kResultFalse);
    // The refused set-up leaves the defaults in place, including the block size and rate that
    // would have been acceptable on their own.
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.);
    // Differs from the refused set-up only in its sample size, so that alone decides the outcome.
    Plux::ProcessSetup narrow{1, Plux::kSample32, 64, 96000.};
    EXPECT_EQ(effect->setupProcessing(&narrow), kResultOk);
    EXPECT_EQ(effect->getProcessSetup().processMode, 1);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 64);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.);
    EXPECT_EQ(effect->setProcessing(true), kNotImplemented);
    // The base class answers kNotImplemented even for null data; an actual effect overrides
    // process.
    EXPECT_EQ(effect->process(nullptr), kNotImplemented);
    EXPECT_EQ(effect->setState(nullptr), kNotImplemented);
    EXPECT_EQ(effect->setMode(1), kNotImplemented);
    effect->release();
}

// The index is the number of set bits below the speaker's own bit. 0x23 has bits 0, 1 and 5 set,
// so speaker 32 (bit 5) has two below it and gets index 2; speaker 8 is not in the arrangement and
// gives -1. The row with bit 63 needs the full 64-bit width.
TEST(PluxComponent, findsASpeakersChannelIndex) {
    struct Case {
        Plux::SpeakerArrangement arrangement;
        uint64 speaker;
        tresult result;
        int32 index;
    };
    const Case cases[] = {{0x23, 32, kResultOk, 2},
                          {0x23, 8, kResultFalse, -1},
                          {0x23, 1, kResultOk, 0},
                          {uint64(1) << 63 | 1, uint64(1) << 63, kResultOk, 1},
                          {0x23, 0, kResultFalse, -1}};
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a -1 can only have been written by the call.
        int32 index = 99;
        EXPECT_EQ(Plux::Component::getSpeakerChannelIndex(c.arrangement, c.speaker, &index), c.result)
            << c.speaker;
        EXPECT_EQ(index, c.index) << c.speaker;
    }
}

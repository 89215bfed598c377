// The transport device made by its start-up procedure in a studio, over the real engine on a
// clock the test drives: the parameter table and the lookups, the new device's state, the
// engine's state mirrored back, the idle step (meters, rewinding, the relocation after an
// edited display, the upper bound with and without a take), the project length, the control
// interface and the archive form.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/bytes.h"
#include "tests/support/model/stackmarkerprovider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Local names for two helpers of the fixture. `deviceAt(x)` makes a time in the seconds domain
// whose `value` is x, which is why the timecode test can compare `t.value` with plain seconds.
constexpr auto deviceAt = secondsAt;
constexpr auto deviceDeliver = deliverChanges;

// A studio with the device its start-up procedure made and started, over an engine whose
// clock the test advances in 10 ms ticks, with an idle step every 100 ms.
class TransportDeviceTest : public TransportFixture {
protected:
    // The fixture is taken down first, because the two checks describe the state after it: neither
    // the device's own instance pointer nor the registered transport device may remain. A test
    // that leaves one set fails here instead of passing a stale device on to the next test.
    void TearDown() override {
        TransportFixture::TearDown();
        EXPECT_EQ(TransportDevice::getInstance(), nullptr);
        EXPECT_EQ(ITransportDevice::getDevice(), nullptr);
    }
};

//------------------------------------------------------------------------------------------------
// The table and the new device

TEST_F(TransportDeviceTest, TableHasSixtyEightRowsEachFindingItsOwnValue) {
    // The loop below takes its length from `countParameters`, so the count is pinned first. With
    // too few rows the loop would pass without having looked at the missing ones.
    ASSERT_EQ(device->countParameters(), TransportDevice::kParameterCount);
    // Row indices run from 0 to the count less one. The count itself is the first index past the
    // end and is answered with -1.
    EXPECT_EQ(device->getParameterInfo(kParamTagAt, TransportDevice::kParameterCount, nullptr), -1);
    std::vector<UValue*> seen;
    for (int32 i = 0; i < device->countParameters(); ++i) {
        // The tag is read from the row and not computed from the index, so the table may hold gaps
        // between its tags.
        const int32 tag = static_cast<int32>(device->getParameterInfo(kParamTagAt, i, nullptr));
        String name;
        ASSERT_TRUE(device->getParameterName(tag, name)) << tag;
        // `findValue` takes 8-bit names, so the name is converted before `text8()` hands it over.
        name.toMultiByte();
        UValue* byTag = device->getParameterValue(tag);
        ASSERT_NE(byTag, nullptr) << name.text8();
        // Name, tag and the tag form reach one value, which the device controls under that tag.
        EXPECT_EQ(device->findValue(name.text8()), byTag) << name.text8();
        // The third way to a value: for tag 4023 the text is "[Tag:4023]". It has to end at the
        // same object as the plain name and the tag number.
        std::string tagForm = "[Tag:" + std::to_string(tag) + "]";
        EXPECT_EQ(device->findValue(tagForm.c_str()), byTag) << tagForm;
        EXPECT_EQ(byTag->getController(), device) << name.text8();
        EXPECT_EQ(byTag->getTag(), tag) << name.text8();
        // Two rows that share one value would still pass the lookups above, since both would agree
        // on it. The list of values already met makes such a double row fail.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), byTag), seen.end()) << name.text8();
        seen.push_back(byTag);
    }
    String name;
    ASSERT_TRUE(device->getParameterName(TransportDevice::kTagSwapTimeFormats, name));
    name.toMultiByte();
    EXPECT_STREQ(name.text8(), "swapTimeFormats");
    // 4026 is a tag without a row: asking for its name fails, and asking for its value gives 0,
    // unlike the -1 that a row index past the end gives.
    EXPECT_FALSE(device->getParameterName(4026, name));
    EXPECT_EQ(device->getParameterInfo(kParamValue, 4026, nullptr), 0);
}

// Covers what the loop over the table cannot reach: second names of a value, values found by name
// or by tag alone, a value made on demand, one that belongs to the tempo controller, and those of
// an added provider.
TEST_F(TransportDeviceTest, NamesOutsideTheTableAreFound) {
    EXPECT_EQ(device->findValue("time"), device->findValue("[Tag:4023]"));
    EXPECT_EQ(device->findValue("time"), static_cast<UValue*>(device->time));
    EXPECT_EQ(device->findValue("prerolling"), device->prerolling);
    UValue* menu = device->findValue("locateMarkerMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTag(), TransportDevice::kTagLocateMarkerMenu);
    EXPECT_EQ(menu->getController(), device);
    // The same pointer on the second lookup shows that the menu is kept after it was made. A new
    // one for each lookup would lose its state and leave earlier callers with another object.
    EXPECT_EQ(device->findValue("locateMarkerMenu"), menu) << "made once";
    EXPECT_EQ(device->findValue("masterOn"), device->getTempoController()->getMasterValue());
    EXPECT_EQ(device->findValue("noSuchValue"), nullptr);
    // Reached by tag only.
    EXPECT_EQ(device->getParameterValue(1000), device->gotoMarker[0]);
    // Tag 1111 reaches index 11 of the marker buttons, as tag 1000 above reaches index 0 of its
    // own array.
    EXPECT_EQ(device->getParameterValue(1111), device->setMarkerButtons[11]);
    EXPECT_EQ(device->getParameterValue(1302), device->setLeftLocator);

    // A further provider is asked last.
    struct Provider : ITransportValueLookup {
        // The provider lives on the stack, so its reference counting is a stub: both calls answer
        // 1 and nothing is deleted.
        tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        UValue* findValue(const char8* name) override {
            return std::strcmp(name, "extra") == 0 ? &extra : nullptr;
        }
        UValue extra;
    } provider;
    device->addValueProvider(&provider);
    EXPECT_EQ(device->findValue("extra"), &provider.extra);
    // Removed while the object still exists, since the provider ends with this test and the device
    // must not go on asking it. The lookup that follows shows that the name is gone with it.
    device->removeValueProvider(&provider);
    EXPECT_EQ(device->findValue("extra"), nullptr);

    // The control interface hands the value out with a reference.
    ITransportControl* control = TransportDevice::getTransportControl();
    ASSERT_NE(control, nullptr);
    // The count is compared with its value before the call, not with a fixed number, because other
    // holders of the value may have references of their own. The caller owes one release for the
    // value found and one for the control interface.
    const int32 before = device->prerolling->getRefCount();
    UValue* found = control->findValue("prerolling");
    EXPECT_EQ(found, device->prerolling);
    EXPECT_EQ(device->prerolling->getRefCount(), before + 1);
    found->release();
    control->release();
}

// A parameter write normally acts like a press by the user. The time domain is the exception:
// writing the next index leaves both the value and the domain type as they were.
TEST_F(TransportDeviceTest, SetParameterPressesThroughTheEditPathExceptTheTimeDomain) {
    const int32 domainIndex = device->timeDomain->getValue();
    const int32 domainType = device->getTimeDomainType();
    device->setParameterValue(TransportDevice::kTagTimeDomain, domainIndex + 1);
    EXPECT_EQ(device->timeDomain->getValue(), domainIndex);
    EXPECT_EQ(device->getTimeDomainType(), domainType);

    // A press of start reaches the reaction, which starts the engine.
    device->setParameterValue(TransportDevice::kTagStart, 1);
    // The engine moves only when the test's clock does. Half a second is 50 ticks of 10 ms with 5
    // idle steps among them, enough for the start to be carried out and mirrored back into the
    // switches.
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_TRUE(device->isPlaying());
    EXPECT_EQ(device->start->getValue(), 1);
    EXPECT_EQ(device->stop->getValue(), 0);
}

TEST_F(TransportDeviceTest, NewDeviceIsStoppedOfflineInTheStudioAndTheEditTimeSource) {
    for (int32 i = 0; i < device->countParameters(); ++i) {
        const int32 tag = static_cast<int32>(device->getParameterInfo(kParamTagAt, i, nullptr));
        UValue* value = device->getParameterValue(tag);
        // Keeps to the values whose class is exactly `UValue`, the plain switches. Derived classes
        // such as times and lists have starting values of their own. Comparing with a
        // `std::string` compares the text and not two pointers.
        if (value->getClassName() != std::string("UValue")) continue;
        // Stop is the one switch that is on in a new device, every other plain one is 0.
        EXPECT_EQ(value->getValue(), tag == TransportDevice::kTagStop ? 1 : 0) << tag;
    }
    EXPECT_EQ(device->prerolling->getValue(), 0);
    String text;
    device->message->toString(text);
    text.toMultiByte();
    EXPECT_STREQ(text.text8(), "Offline");
    EXPECT_EQ(device->midiInActivity->getValue(), 0);
    EXPECT_EQ(device->midiOutActivity->getValue(), 0);

    EXPECT_EQ(studio->findDevice("Transport"), device);
    // The mask is compared with itself so that all the studio flags have to be set. A test for
    // non-zero would pass with one of them.
    EXPECT_EQ(device->getNodeFlags() & TransportDevice::kStudioFlags, TransportDevice::kStudioFlags);
    // The casts select the interface part of the device, whose address can differ from that of the
    // device itself.
    EXPECT_EQ(getGroupEditTimeSource(), static_cast<IGroupEditTimeSource*>(device));
    EXPECT_EQ(ITransportDevice::getDevice(), static_cast<ITransportDevice*>(device));
    EXPECT_EQ(ITransportDevice::timeFormatValue(), static_cast<UValue*>(device->timeFormat));
    // The bound of 1800 s is kept in more than one place: the static query other code uses, the
    // device's own maximum and the limit of the display value. They are checked together because
    // an edit could otherwise be accepted in one place and cut in another.
    EXPECT_DOUBLE_EQ(ITransportDevice::timeUpperBound(), 1800.0);
    EXPECT_DOUBLE_EQ(device->getTimeMaximum().convertTo(gSecondsDomain), 1800.0);
    EXPECT_DOUBLE_EQ(device->displayTime->getMaxTime().convertTo(gSecondsDomain), 1800.0);
    EXPECT_TRUE(device->displayTime->hasFlag(UValue::kSendEditMessages));
    EXPECT_TRUE(device->time->isFollowTransportFormat());
    EXPECT_FALSE(device->preRoll->hasFlag(UValue::kValueEnabled)) << "usePreRoll is off";
    EXPECT_EQ(device->getLockFrames(), 6) << "kept doubled";

    // A second start-up keeps the one device.
    ASSERT_TRUE(TransportDevice::startUp());
    EXPECT_EQ(TransportDevice::getInstance(), device);
    EXPECT_EQ(studio->countDevices(), 1);
}

//------------------------------------------------------------------------------------------------
// Mirroring the engine

TEST_F(TransportDeviceTest, EngineChangesReachTheValues) {
    // The changes are made on the engine, behind the device's back. The device's values are read
    // after `settle()`, which gives the engine's notices the chance to arrive.
    engine->setLocators(deviceAt(4.0), deviceAt(12.0));
    engine->setCycle(true);
    settle();
    EXPECT_DOUBLE_EQ(device->getLeftLocator(), 4.0);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 12.0);
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_TRUE(device->isCycle());

    engine->locate(deviceAt(7.5));
    settle();
    EXPECT_DOUBLE_EQ(display(), 7.5) << "a stopped engine's position is shown";

    // The engine's view of the device follows the record lock and the switches at once.
    device->recordLock->setValue(1);
    EXPECT_TRUE(ITransportDevice::recordLocked());
    device->recordLock->setValue(0);
    EXPECT_FALSE(ITransportDevice::recordLocked());
    device->syncActive->setValue(1);
    EXPECT_TRUE(device->isSyncActive());
    device->syncActive->setValue(0);
}

// Counts the change notifications of a value.
class DeviceTimeChangeCounter : public CmObject {
public:
    // A value can send other messages to its dependents as well, so just `kChanged` is counted.
    void update(FUnknown*, int32 message) override {
        if (message == UValue::kChanged) ++changes;
    }
    int changes = 0;
};

// A position shown in bars depends on the tempo and signature maps as well as on the time. If both
// are constant an engine change cannot move it, and a redraw would be wasted. With a second
// signature it might move, so the value has to announce itself.
TEST_F(TransportDeviceTest, MusicalPositionRedrawsOnEngineChangesOnlyWhenTheMapsMayMove) {
    engine->setTimeFormat(TTimeDomain::kMusicalBars);
    settle();
    struct Case {
        const char* what;
        bool secondSignature;
        int changes;
    };
    const Case cases[] = {
        {"constant tempo and signature: nothing moves", false, 0},
        {"a second signature: the bars may move", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MSignatureTrackEvent* signatures = MSignatureTrackEvent::createWithDefault();
        // Puts 3/4 at tick 3840, two bars of 1920 ticks after the start. With this the track is no
        // longer constant, which the next line confirms before the case relies on it.
        if (c.secondSignature) signatures->setSignatureAt(2 * 1920, 3, 4);
        EXPECT_EQ(signatures->isConstant(), !c.secondSignature);
        engine->setTempoSignatureTracks(nullptr, signatures);
        // Handing over the track is itself an engine change. It is settled before the counter is
        // attached, so that its notifications are not counted.
        settle();
        DeviceTimeChangeCounter counter;
        device->time->addDependent(&counter);
        // Punch-in stands for an engine change that has nothing to do with time, so a redraw can
        // only come from the rule about the maps.
        engine->setPunchIn(true);
        settle();
        device->time->removeDependent(&counter);
        // What matters is whether the value announced itself at all, not how often, so any count
        // above 1 is taken as 1.
        EXPECT_EQ(std::min(counter.changes, 1), c.changes);
        engine->setPunchIn(false);
        // The engine lets go of the track before the test gives up its reference, so that the
        // engine is not left with a track that may be gone.
        engine->setTempoSignatureTracks(nullptr, nullptr);
        settle();
        signatures->release();
    }
}

TEST_F(TransportDeviceTest, LocateMovesValuesEngineAndShuttle) {
    // Puts the shuttle off its resting value and marks it as being edited, as if it were held. The
    // locate has to bring it back to 500 and end the edit.
    device->shuttlePosition->setValue(900);
    device->shuttlePosition->setEditing(true);
    locateTo(42.0);
    EXPECT_DOUBLE_EQ(device->getPosition(), 42.0);
    EXPECT_DOUBLE_EQ(display(), 42.0);
    EXPECT_DOUBLE_EQ(engine->getPositionSeconds(), 42.0);
    EXPECT_EQ(engine->getState(), TGTransport::Located);
    EXPECT_EQ(device->shuttlePosition->getValue(), 500);
    EXPECT_FALSE(device->shuttlePosition->isEditing());

    // The same position again still locates the engine, which stood elsewhere.
    engine->locate(deviceAt(3.0));
    settle();
    locateTo(42.0);
    EXPECT_DOUBLE_EQ(engine->getPositionSeconds(), 42.0);
}

TEST_F(TransportDeviceTest, EditedDisplayRelocatesTheStoppedEngineAfterTwoSeconds) {
    device->setDisplayTime(deviceAt(9.0));
    // Short of the two seconds: the display already shows 9 while the engine still stands at 0.
    run(1.5);
    EXPECT_DOUBLE_EQ(engine->getPositionSeconds(), 0.0) << "still waiting";
    EXPECT_DOUBLE_EQ(display(), 9.0);
    // 1.5 s and 0.8 s make 2.3 s since the edit, past the wait, so the engine is moved now. A
    // deadline of 0 then means that no relocation is pending.
    run(0.8);
    settle();
    EXPECT_DOUBLE_EQ(engine->getPositionSeconds(), 9.0);
    EXPECT_DOUBLE_EQ(device->lastRelocated->getSeconds(), 9.0);
    EXPECT_DOUBLE_EQ(device->relocateDeadline, 0.0);

    // The end of an edit of the display moves the time at once.
    device->displayTime->setTime(deviceAt(11.0));
    // This message takes the other path: no `run` follows, so the position must have moved inside
    // `handleMessage` and not after the two-second wait.
    FMessage end(UValue::kEndEditMessage);
    end.setObject(UValue::kValueAttribute, device->displayTime, 0);
    EXPECT_EQ(device->handleMessage(&end), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 11.0);
}

TEST_F(TransportDeviceTest, MessagesShowTextAndHandChangedValuesToTheReaction) {
    FMessage shown("DisplayMessage");
    shown.setString("Text", u"Out of range");
    EXPECT_EQ(device->handleMessage(&shown), 1);
    String text;
    device->message->toString(text);
    text.toMultiByte();
    EXPECT_STREQ(text.text8(), "Out of range");

    // "UpdateValue" runs the reaction of the value: the cycle switch reaches the engine.
    device->cycle->setValue(1);
    // Setting the value does not run the reaction, so the engine is still unchanged here. Without
    // this check the test could not tell that it was the message that switched the cycle on.
    EXPECT_FALSE(engine->isCycleEnabled());
    FMessage update("UpdateValue");
    update.setObject(UValue::kValueAttribute, device->cycle, 0);
    EXPECT_EQ(device->handleMessage(&update), 1);
    EXPECT_TRUE(engine->isCycleEnabled());
}

//------------------------------------------------------------------------------------------------
// The idle step

TEST_F(TransportDeviceTest, MetersRiseByTheNoteAndFallByThreePerIdleStep) {
    struct Case {
        int32 before;
        int32 level;
        int32 after;
    };
    const Case cases[] = {{0, 100, 100},   {40, 30, 40},   {40, 50, 90},
                          {100, 100, 100}, {90, 100, 127}, {40, 2147483647, 127}};
    for (const Case& c : cases) {
        device->midiInActivity->setValue(c.before);
        device->noteMidiIn(c.level);
        EXPECT_EQ(device->midiInActivity->getValue(), c.after) << c.before << " + " << c.level;
    }
    // The meter holds 127 from the last case. Cleared first, the note of 100 sets it to exactly
    // 100, and one idle step takes it to 97.
    device->midiInActivity->setValue(0);
    device->noteMidiIn(100);
    device->noteMidiOut(5);
    idle();
    EXPECT_EQ(device->midiInActivity->getValue(), 97);
    EXPECT_EQ(device->midiOutActivity->getValue(), 2);
    // From 97 it takes 33 steps of 3 to reach the bottom, so 40 are enough. The output meter goes
    // from 2 straight to 0: the last step is cut short and not taken below zero.
    for (int i = 0; i < 40; ++i) idle();
    EXPECT_EQ(device->midiInActivity->getValue(), 0);
    EXPECT_EQ(device->midiOutActivity->getValue(), 0);
}

TEST_F(TransportDeviceTest, RewindingStopsAtZeroAndReleasesTheSwitch) {
    locateTo(1.0);
    // The winding is started on the machine directly, so the switch and the direction flag that a
    // press would bring are set by hand. The idle step needs something to release at the end.
    device->rewind->setValue(1);
    device->windingBackward = true;
    device->getTransportMachine()->wind(1.0, 0, -4.0, -1);
    run(0.1);
    // From 1.0 s at speed -4, a tenth of a second goes back 0.4 s and leaves 0.6 s. The tolerance
    // allows for the rounding of many small steps.
    EXPECT_NEAR(display(), 0.6, 1e-6);
    // Zero is reached 0.25 s after the start. Without the limit, the 0.6 s run in all would end at
    // -1.4 s.
    run(0.5);
    EXPECT_DOUBLE_EQ(display(), 0.0) << "never below zero";
    idle();
    EXPECT_EQ(device->rewind->getValue(), 0);
}

TEST_F(TransportDeviceTest, PlaybackEndsAtTheBoundBeforeAnyProject) {
    struct Case {
        const char* what;
        double from;
    };
    // Passing the bound and standing on it are separate cases, since a check that looks just for a
    // crossing would miss a start from exactly 1800 s.
    const Case cases[] = {{"passing the bound", 1799.0}, {"starting on the bound", 1800.0}};
    for (const Case& c : cases) {
        locateTo(c.from);
        device->requestStart();
        // From 1799 s the bound comes after about one second, which leaves some 1.5 s for the stop
        // to be carried out and shown.
        run(2.5);
        EXPECT_NE(engine->getState(), TGTransport::Running) << c.what;
        // The engine may run on a little before the stop takes hold, so less than half a second
        // past the bound is allowed. The display has no such slack and must read exactly 1800.
        EXPECT_LT(engine->getPositionSeconds(), 1800.5) << c.what;
        EXPECT_FALSE(device->isPlaying()) << c.what;
        EXPECT_EQ(device->stop->getValue(), 1) << c.what;
        EXPECT_EQ(device->start->getValue(), 0) << c.what;
        EXPECT_DOUBLE_EQ(display(), 1800.0) << c.what;
    }
}

TEST_F(TransportDeviceTest, TakePastTheBoundKeepsRecordingAndTheDisplayFollows) {
    locateTo(1799.0);
    device->setRecord(true);
    // 3.5 s from 1799 s ends near 1802.5 s. The checks ask for more than 1802, which leaves room
    // for the time the start takes.
    run(3.5);
    ASSERT_TRUE(engine->isRecording());
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(engine->getPositionSeconds(), 1802.0);
    // The display is refreshed by the idle step every 100 ms while the engine moves on between two
    // steps, so it may lag by about that much.
    EXPECT_NEAR(display(), engine->getPositionSeconds(), 0.15);
    EXPECT_GT(device->getPosition(), 1802.0);
    EXPECT_GE(ITransportDevice::timeUpperBound(), 1802.0) << "the engine may start where the take stands";
    EXPECT_EQ(device->record->getValue(), 1);

    // A project length handed over during the take never pulls the bound under the take, nor
    // clamps the shown positions back to it.
    const double shown = display();
    const double position = device->getPosition();
    device->setProjectLength(deviceAt(1000.0));
    EXPECT_GE(device->getTimeMaximum().convertTo(gSecondsDomain), engine->getPositionSeconds());
    EXPECT_GE(ITransportDevice::timeUpperBound(), engine->getPositionSeconds());
    EXPECT_DOUBLE_EQ(display(), shown);
    EXPECT_DOUBLE_EQ(device->getPosition(), position);
    run(0.5);
    EXPECT_TRUE(engine->isRecording());
}

TEST_F(TransportDeviceTest, PrerollingEndsWhenATakeBegins) {
    struct Case {
        const char* what;
        bool playingFirst;
    };
    const Case cases[] = {{"a take from stop", false}, {"a punch-in during playback", true}};
    for (const Case& c : cases) {
        locateTo(10.0);
        if (c.playingFirst) {
            device->requestStart();
            run(0.5);
            ASSERT_TRUE(device->isPlaying()) << c.what;
        }
        // The flag is raised by hand, with no actual pre-roll running. That the next `run` clears
        // it can then be put down to the beginning of the take.
        device->setPrerolling(1);
        ASSERT_EQ(device->findValue("prerolling")->getValue(), 1);
        device->setRecord(true);
        run(0.5);
        ASSERT_TRUE(engine->isRecording()) << c.what;
        EXPECT_EQ(device->findValue("prerolling")->getValue(), 0) << c.what;
        // Recording and playback are both ended, so that the next case does not begin inside the
        // take of this one.
        device->setRecord(false);
        device->requestStop();
        run(0.5);
        ASSERT_FALSE(engine->isRecording()) << c.what;
    }
}

TEST_F(TransportDeviceTest, ProjectLengthSetsTheBound) {
    // The new length has to reach the device's maximum, the limit of the display value, the static
    // query and, as the next checks show, the engine's own range test.
    device->setProjectLength(deviceAt(7200.0));
    EXPECT_DOUBLE_EQ(device->getTimeMaximum().convertTo(gSecondsDomain), 7200.0);
    EXPECT_DOUBLE_EQ(device->displayTime->getMaxTime().convertTo(gSecondsDomain), 7200.0);
    EXPECT_DOUBLE_EQ(ITransportDevice::timeUpperBound(), 7200.0);
    EXPECT_EQ(engine->startAt(200.0, deviceAt(5000.0)), TGTransport::kStartAtPosted);
    // The bound is outside the range for a start: 5000 s is accepted under a length of 7200 s, but
    // 7200 s itself is refused.
    EXPECT_EQ(engine->startAt(200.0, deviceAt(7200.0)), TGTransport::kStartAtOutOfRange);
    // Takes back the start posted two lines above, which would otherwise mix with the playback
    // test that follows.
    engine->stop();
    settle();

    locateTo(1799.0);
    device->requestStart();
    run(2.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running) << "1800 s is no bound any more";
    EXPECT_GT(display(), 1800.5);

    // Lengths that are no length leave the bound alone; the values' own range caps it.
    for (double bad : {0.0, -5.0, std::nan("")}) {
        device->setProjectLength(deviceAt(bad));
        EXPECT_DOUBLE_EQ(ITransportDevice::timeUpperBound(), 7200.0) << bad;
    }
    device->setProjectLength(deviceAt(1e12));
    EXPECT_DOUBLE_EQ(ITransportDevice::timeUpperBound(), TTimeValue::kDefaultRangeSeconds);
}

//------------------------------------------------------------------------------------------------
// The control interface

TEST_F(TransportDeviceTest, ControlInterfaceReadsAndPresses) {
    void* part = nullptr;
    // A successful query hands out a reference, which the release at the end of this test returns.
    ASSERT_EQ(device->queryInterface(ITransportControl::iid, &part), kResultOk);
    auto* control = static_cast<ITransportControl*>(part);

    // One call has to move three things: the device's locators, those of the engine and the punch
    // points.
    control->setLocators(2.0, 6.0);
    EXPECT_DOUBLE_EQ(control->getLeftLocator(), 2.0);
    EXPECT_DOUBLE_EQ(control->getRightLocator(), 6.0);
    EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), 6.0);
    EXPECT_DOUBLE_EQ(device->punchOutTime->getSeconds(), 6.0) << "the punch points follow";

    control->setPreRoll(45.0);
    EXPECT_DOUBLE_EQ(control->getPreRoll(), TransportDevice::kRollMaximum) << "clamped";
    // The pre-roll time can be edited just while the pre-roll is in use, so the switch also
    // enables the value, which starts out disabled.
    control->setUsePreRoll(true);
    EXPECT_TRUE(control->isPreRollOn());
    EXPECT_TRUE(device->preRoll->hasFlag(UValue::kValueEnabled));

    control->setCycle(true);
    EXPECT_TRUE(control->isCycle());
    EXPECT_TRUE(engine->isCycleEnabled());
    control->setCycle(false);

    // Switching record off is ignored while recording from the left locator.
    device->record->setValue(1);
    device->recordFromLeftLocator->setValue(1);
    // The call still answers true although it changes nothing, so the result does not tell whether
    // record was switched off. `isRecord` does.
    EXPECT_TRUE(control->setRecord(false));
    EXPECT_TRUE(control->isRecord());
    device->recordFromLeftLocator->setValue(0);
    device->record->setValue(0);

    control->locate(3.25);
    // Four readings of the position are compared next: the device's, the shown one, the engine's
    // and the group edit time. They have to agree once the locate has settled.
    settle();
    EXPECT_DOUBLE_EQ(control->getPosition(), 3.25);
    EXPECT_DOUBLE_EQ(control->getDisplayPosition(), 3.25);
    EXPECT_DOUBLE_EQ(control->getEnginePosition(), 3.25);
    EXPECT_DOUBLE_EQ(device->getGroupEditTime(), 3.25);

    // Position listeners hear each new display position.
    struct Listener : ITransportPositionListener {
        void displayPositionChanged(double seconds) override { heard.push_back(seconds); }
        std::vector<double> heard;
    } listener;
    control->addListener(&listener);
    control->setDisplayPosition(5.0);
    // Listeners are told in the idle step, so each new position needs one. The whole list is
    // compared at the end, which makes a missing, doubled or late call show: 5.0 once and no 6.0.
    idle();
    control->removeListener(&listener);
    control->setDisplayPosition(6.0);
    idle();
    EXPECT_EQ(listener.heard, std::vector<double>{5.0});

    // A listener that lets another one go while it is told: the one that went hears nothing
    // more, not even in the step that removed it.
    struct Remover : ITransportPositionListener {
        void displayPositionChanged(double) override {
            // `other` is cleared after the removal, so a second call does not try to remove a
            // listener that is already gone.
            if (other) control->removeListener(other);
            other = nullptr;
        }
        ITransportControl* control = nullptr;
        ITransportPositionListener* other = nullptr;
    } remover;
    Listener removed;
    remover.control = control;
    remover.other = &removed;
    // The order of adding matters. The remover is told first, while the other listener is still
    // due in the same step, so the device's pass over its listeners has to cope with an entry that
    // vanishes ahead of it.
    control->addListener(&remover);
    control->addListener(&removed);
    control->setDisplayPosition(7.0);
    idle();
    EXPECT_TRUE(removed.heard.empty());
    control->removeListener(&remover);
    control->release();
}

TEST_F(TransportDeviceTest, WithoutTheEngineLinkRequestsDoNothing) {
    studio->stopDevices();
    // Cuts the device off from the engine by hand. Start and stop still answer true, and the
    // locate has to leave the position at 0.
    device->activeTransport = nullptr;
    EXPECT_TRUE(device->requestStart());
    EXPECT_TRUE(device->requestStop());
    device->locate(deviceAt(30.0), TransportDevice::kLocateUser);
    EXPECT_DOUBLE_EQ(device->getPosition(), 0.0);
    // One tick would carry out a command that had been posted. The engine still being stopped
    // shows that no request got through.
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Stopped);
}

TEST_F(TransportDeviceTest, OffsetsAndTimecodeWrapping) {
    // The two settings are stored apart. The offset given to others is their difference, 3600 -
    // 600 = 3000 s, while the stored offset stays at 3600.
    device->setProjectTimeOffset(deviceAt(3600.0));
    device->setTimeOrigin(deviceAt(600.0));
    EXPECT_DOUBLE_EQ(ITransportDevice::projectTimeOffset().convertTo(gSecondsDomain), 3000.0);
    EXPECT_DOUBLE_EQ(device->getStoredProjectTimeOffset().convertTo(gSecondsDomain), 3600.0);
    device->setBarOffset(4);
    EXPECT_EQ(ITransportDevice::barOffset(), 4);

    struct Case {
        double seconds;
        double wrapped;
    };
    // The stored offset is taken off first, then whole days of 86400 s: 3610 gives 10, 90005 gives
    // 5, and exactly three days past the offset give 0 and not 86400.
    const Case cases[] = {
        {3600.0 + 10.0, 10.0}, {3600.0 + 86400.0 + 5.0, 5.0}, {3600.0 + 3.0 * 86400.0, 0.0}};
    for (const Case& c : cases) {
        TTime t = deviceAt(c.seconds);
        // The time is changed in place, and the result is the length of the day it was wrapped to.
        EXPECT_DOUBLE_EQ(device->wrapTimecode(t), 86400.0);
        EXPECT_DOUBLE_EQ(t.value, c.wrapped) << c.seconds;
    }
}

TEST_F(TransportDeviceTest, MarkerTrackGivesTheProvider) {
    // Only the reference count of this provider matters here. The marker functions are stubs that
    // the interface asks for.
    struct Provider : StackMarkerProvider {
        bool findMarker(double&, int32) override { return false; }
        bool hasPositionMarker(int32) override { return false; }
        bool getMarkerPosition(int32, double&) override { return false; }
        int32 countCycleMarkers(int32) override { return 0; }
        bool getCycleMarkerRange(int32, double&, double&) override { return false; }
        bool addPositionMarker(double, int32) override { return false; }
        bool addCycleMarker(double, double, int32) override { return false; }
        void openMarkerWindow() override {}
        int32 countMarkers() override { return 0; }
        bool getMarker(int32, Entry&) override { return false; }
    } provider;
    device->setMarkerTrack(&provider);
    EXPECT_EQ(device->getMarkerProvider(), &provider);
    // The stack object starts with one reference of its own, so 2 means that the device took
    // exactly one. It has to go back to 1 when the track is taken away.
    EXPECT_EQ(provider.refs, 2u) << "the device keeps one reference";
    device->setMarkerTrack(nullptr);
    EXPECT_EQ(device->getMarkerProvider(), nullptr);
    EXPECT_EQ(provider.refs, 1u);
}

//------------------------------------------------------------------------------------------------
// Archive form

std::string saveDevice(TransportDevice& device) {
    FMemoryStream stream;
    {
        // The writer has its own scope, so it is finished and destroyed before the bytes are taken
        // from the stream.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(device.save(writer));
    }
    return streamBytes(stream);
}

bool loadDevice(TransportDevice& device, const std::string& bytes) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    return device.load(reader);
}

// Gives the four bytes of a number as they lie in memory, for comparing or replacing the version
// word at the head of an archive.
std::string word(uint32 value) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &value, 4);
    return out;
}

TEST_F(TransportDeviceTest, ArchiveRoundTripsTheStateButNotThePosition) {
    // The position is in the archive as 20 s. The device then moves to 50 s before loading, and
    // still being there afterwards shows that the stored position was read past and not applied.
    locateTo(20.0);
    device->setLocators(3.0, 9.0);
    device->cycle->setValue(1);
    device->punchIn->setValue(1);
    device->preRoll->setSeconds(2.0, false);
    device->postRoll->setSeconds(1.5, false);
    device->metronomeOn->setValue(1);
    device->precountOn->setValue(1);
    device->usePostRoll->setValue(1);
    device->midiRecordMode->setValue(2);
    device->midiCycleRecordMode->setValue(1);
    const std::string stored = saveDevice(*device);
    ASSERT_EQ(stored.substr(0, 4), word(TransportDevice::kArchiveVersion1));

    // Another state, then the stored one back.
    locateTo(50.0);
    device->setLocators(1.0, 2.0);
    // Every switch set above is cleared again, so that a field the archive failed to restore
    // cannot pass by still holding its old value.
    for (UValue* value :
         {device->cycle, device->punchIn, device->metronomeOn, device->precountOn, device->usePostRoll})
        value->setValue(0);
    device->preRoll->setSeconds(0.0, false);
    device->midiRecordMode->setValue(0);
    device->midiCycleRecordMode->setValue(0);

    ASSERT_TRUE(loadDevice(*device, stored));
    // Loading has to reach the engine as well: punch-in is checked on the engine too, not just in
    // the device's value.
    settle();
    EXPECT_DOUBLE_EQ(device->getLeftLocator(), 3.0);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 9.0);
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_EQ(device->punchIn->getValue(), 1);
    EXPECT_TRUE(engine->isPunchInOn());
    EXPECT_DOUBLE_EQ(device->getPreRoll(), 2.0);
    EXPECT_DOUBLE_EQ(device->getPostRoll(), 1.5);
    EXPECT_EQ(device->metronomeOn->getValue(), 1);
    EXPECT_EQ(device->precountOn->getValue(), 1);
    EXPECT_EQ(device->usePostRoll->getValue(), 1);
    EXPECT_EQ(device->midiRecordMode->getValue(), 2);
    EXPECT_EQ(device->midiCycleRecordMode->getValue(), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 50.0) << "the stored position is never applied";
    String combined;
    // The combined text is derived from the two record modes and joined by a slash. It is compared
    // with text built from the modes as loaded, which shows that it was refreshed by the load.
    device->midiRecordModesCombined->toString(combined);
    String expected;
    device->midiRecordMode->toString(expected);
    expected.append(u"/");
    String cycleText;
    device->midiCycleRecordMode->toString(cycleText);
    expected.append(cycleText);
    combined.toMultiByte();
    expected.toMultiByte();
    EXPECT_STREQ(combined.text8(), expected.text8());
}

TEST_F(TransportDeviceTest, OlderArchiveLeavesPrecountAndRecordModesAlone) {
    device->precountOn->setValue(1);
    device->usePreRoll->setValue(1);
    device->midiRecordMode->setValue(1);
    device->cycle->setValue(0);
    // The version word takes 4 bytes and the five int32 fields at the end take 20. The older form
    // therefore keeps the stored size less those 24 bytes as its body, behind a version word of
    // its own.
    std::string stored = saveDevice(*device);
    // The older form ends after the sync switch: five int32 fields fewer, and its own word.
    stored = word(TransportDevice::kArchiveVersion0) + stored.substr(4, stored.size() - 4 - 5 * 4);
    // Its values differ from the device's now.
    device->precountOn->setValue(0);
    device->usePreRoll->setValue(0);
    device->midiRecordMode->setValue(2);
    // The archive was written with the metronome off. Switching it on now lets the load show that
    // a field both forms share is applied, while the fields the older form lacks keep what the
    // device has.
    device->metronomeOn->setValue(1);
    ASSERT_TRUE(loadDevice(*device, stored));
    EXPECT_EQ(device->precountOn->getValue(), 0);
    EXPECT_EQ(device->usePreRoll->getValue(), 0);
    EXPECT_EQ(device->midiRecordMode->getValue(), 2);
    EXPECT_EQ(device->metronomeOn->getValue(), 0) << "the fields both forms hold are applied";
}

TEST_F(TransportDeviceTest, OtherWordsAndCutArchivesChangeNothing) {
    device->setLocators(3.0, 9.0);
    device->metronomeOn->setValue(1);
    const std::string stored = saveDevice(*device);
    // The device is moved away from the stored state, so that even one field applied from a bad
    // archive would show.
    device->setLocators(1.0, 2.0);
    device->metronomeOn->setValue(0);
    const std::string body = stored.substr(4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A load has to work completely or not at all. A reader that applied fields as it went would
    // fail here, because many of the cuts end after the locators or the metronome and would leave
    // those changed. The neighbouring version words show that just the known ones are taken, not a
    // range.
    std::vector<Case> cases = {
        {"next version", word(TransportDevice::kArchiveVersion1 + 1) + body},
        {"the older version's neighbour", word(TransportDevice::kArchiveVersion0 - 1) + body},
        {"foreign word", word(0x12345678) + body},
    };
    // Every cut of the archive, down to nothing.
    for (size_t length = 0; length < stored.size(); ++length)
        cases.push_back({"cut", stored.substr(0, length)});
    for (const Case& c : cases) {
        EXPECT_FALSE(loadDevice(*device, c.bytes)) << c.what << " " << c.bytes.size();
        EXPECT_DOUBLE_EQ(device->getLeftLocator(), 1.0) << c.what << " " << c.bytes.size();
        EXPECT_DOUBLE_EQ(device->getRightLocator(), 2.0) << c.what << " " << c.bytes.size();
        EXPECT_EQ(device->metronomeOn->getValue(), 0) << c.what << " " << c.bytes.size();
    }
}

TEST_F(TransportDeviceTest, StoredSeedArchiveReadsFieldByField) {
    // The seed the archive reader is fuzzed from, written by hand in the stored layout.
    std::ifstream file(std::string(MARRICK_SOURCE_DIR) + "/tests/fuzz/corpus/transportdevice/archive_v1",
                       std::ios::binary);
    // Stops here if the file cannot be opened. An empty string would otherwise make the load fail
    // with a misleading message.
    ASSERT_TRUE(file.good());
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A position that can be told from the stored one, so that the check after loading proves it
    // was left alone.
    locateTo(30.0);
    ASSERT_TRUE(loadDevice(*device, bytes));
    EXPECT_DOUBLE_EQ(device->getPosition(), 30.0);
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_DOUBLE_EQ(device->getLeftLocator(), 2.0);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 8.0);
    EXPECT_EQ(device->punchIn->getValue(), 1);
    EXPECT_EQ(device->punchOut->getValue(), 0);
    EXPECT_DOUBLE_EQ(device->getPreRoll(), 1.0);
    EXPECT_DOUBLE_EQ(device->getPostRoll(), 0.5);
    EXPECT_EQ(device->metronomeOn->getValue(), 1);
    EXPECT_EQ(device->precountOn->getValue(), 1);
    EXPECT_EQ(device->usePreRoll->getValue(), 1);
    EXPECT_EQ(device->usePostRoll->getValue(), 0);
    EXPECT_EQ(device->midiRecordMode->getValue(), 1);
    EXPECT_EQ(device->midiCycleRecordMode->getValue(), 2);
    // Leaves out the version word (4 bytes) and the position behind it (20 bytes), because the
    // device stands at its own 30 s. From byte 24 on, what was loaded has to be written back byte
    // for byte.
    EXPECT_EQ(saveDevice(*device).substr(4 + 20), bytes.substr(4 + 20))
        << "all but the position writes back alike";
}

TEST_F(TransportDeviceTest, DirectOperationsOfOtherComponents) {
    struct Zoom {
        double factor;
        double windSpeed;
    };
    // 0.1 gives 25 and 2.0 gives 500, both 250 times the factor. By that measure 0.001 would give
    // 0.25, but the speed does not fall that low and stays at 4. The factor itself is kept as
    // given.
    for (const Zoom& z : {Zoom{0.001, 4.0}, Zoom{0.1, 25.0}, Zoom{2.0, 500.0}}) {
        device->setZoomFactor(z.factor);
        EXPECT_DOUBLE_EQ(device->getWindSpeed(), z.windSpeed) << z.factor;
        EXPECT_DOUBLE_EQ(device->getZoomFactor(), z.factor);
    }

    // The engine disables and enables the transport switches through the device.
    engine->lockControls(true);
    for (UValue* value : {device->start, device->stop, device->forward, device->rewind, device->record,
                          device->cycle, device->gotoNextMarker, device->gotoPrevMarker})
        EXPECT_FALSE(value->hasFlag(UValue::kValueEnabled));
    EXPECT_TRUE(device->metronomeOn->hasFlag(UValue::kValueEnabled));
    engine->lockControls(false);
    EXPECT_TRUE(device->start->hasFlag(UValue::kValueEnabled));

    // A posted text shows once the messenger delivers it.
    device->postDisplayMessage(u"MTC Input");
    // Posting just queues the text. The messenger is run by hand here, since nothing else would
    // deliver it before the check.
    FMessenger::instance()->dispatchMessages();
    String text;
    device->message->toString(text);
    text.toMultiByte();
    EXPECT_STREQ(text.text8(), "MTC Input");

    // The same rate twice: the first report answers false and the repeated one true. The idle step
    // forgets the rate again, so a rate that is no longer reported does not linger.
    EXPECT_FALSE(device->setDetectedFrameRate(5));
    EXPECT_TRUE(device->setDetectedFrameRate(5));
    idle();
    EXPECT_EQ(device->getDetectedFrameRate(), -1) << "cleared by the idle step";
    EXPECT_EQ(engine->getFrameRateType(), 3) << "TimecodeFlags bit 0 is off";

    // The engine's flags for the device, and the chase stop of a locate outside internal sync.
    struct Chase : ITransportChaseSource {
        // Adding the bool counts the requests to stop and leaves out those that pass false.
        void stopChase(bool stop) override { stops += stop; }
        int stops = 0;
    } chase;
    EXPECT_FALSE(engine->isMusicalDisplayLocked());
    EXPECT_FALSE(engine->isResume());
    // There is no source yet, so this call must do nothing. The count of 1 after the next call
    // shows that it was not kept for later either.
    engine->stopChase(true);
    engine->setChaseSource(&chase);
    engine->stopChase(true);
    EXPECT_EQ(chase.stops, 1);
    locateTo(4.0);
    EXPECT_EQ(chase.stops, 1) << "internal sync chases nothing";
    // The mode is changed for the one locate that should stop the chase and set back at once, so
    // the playback below runs under internal sync again.
    engine->setMode(TTransport::Offline);
    device->locate(deviceAt(5.0), TransportDevice::kLocateUser);
    engine->setMode(TTransport::Realtime);
    EXPECT_EQ(chase.stops, 2);
    // The source lives on the stack of this test, so the engine must let go of it before the test
    // ends.
    engine->setChaseSource(nullptr);

    // A time edit during playback asks the engine to resume after its locate.
    device->requestStart();
    run(0.5);
    ASSERT_TRUE(device->isPlaying());
    device->time->setTimeEdited(deviceAt(20.0));
    // Read before the clock moves on: the request to resume has to be in place when the engine
    // gets to the locate, or playback would end there.
    EXPECT_TRUE(engine->isResume());
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(engine->getPositionSeconds(), 20.0);
}

TEST_F(TransportDeviceTest, CloneCopiesTheStateWithoutTakingTheDevicesPlace) {
    device->setLocators(3.0, 9.0);
    device->metronomeOn->setValue(1);
    device->setPreRoll(2.5);
    device->setProjectLength(deviceAt(4000.0));
    auto* copy = static_cast<TransportDevice*>(device->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->getLeftLocator(), 3.0);
    EXPECT_DOUBLE_EQ(copy->getRightLocator(), 9.0);
    EXPECT_EQ(copy->metronomeOn->getValue(), 1);
    EXPECT_DOUBLE_EQ(copy->getPreRoll(), 2.5);
    EXPECT_DOUBLE_EQ(copy->getTimeMaximum().convertTo(gSecondsDomain), 4000.0);
    EXPECT_EQ(copy->stop->getValue(), 1);
    // The copy needs values of its own that report to the copy. If they still named the original
    // as controller, an edit in the copy would act on the original.
    EXPECT_EQ(copy->findValue("time")->getController(), copy);
    EXPECT_NE(copy->findValue("time"), device->findValue("time"));
    EXPECT_EQ(TransportDevice::getInstance(), device);
    // Destroying a copy must not clear the instance pointer, which belongs to the original. The
    // same is asked of the second device below, also for the registered transport device and the
    // edit time source.
    copy->release();
    EXPECT_EQ(TransportDevice::getInstance(), device);

    // Nor does a device made by class name while this one exists.
    auto* another = new TransportDevice;
    EXPECT_EQ(TransportDevice::getInstance(), device);
    EXPECT_EQ(ITransportDevice::getDevice(), static_cast<ITransportDevice*>(device));
    another->release();
    EXPECT_EQ(TransportDevice::getInstance(), device);
    EXPECT_EQ(ITransportDevice::getDevice(), static_cast<ITransportDevice*>(device));
    EXPECT_EQ(getGroupEditTimeSource(), static_cast<IGroupEditTimeSource*>(device));
}

TEST_F(TransportDeviceTest, StartUpSetsUpRecordFromLeftLocator) {
    int32 value = -1;
    // The fixture has already run the start-up, which must have stored a 0 as the default.
    ASSERT_TRUE(FDefaultPool::instance()->getInt("Transport", "RecordFromLeftLoc", value));
    EXPECT_EQ(value, 0);
    FDefaultPool::instance()->setInt("Transport", "RecordFromLeftLoc", int32(1));
    ASSERT_TRUE(TransportDevice::startUp());
    ASSERT_TRUE(FDefaultPool::instance()->getInt("Transport", "RecordFromLeftLoc", value));
    EXPECT_EQ(value, 1) << "a stored setting stays";
    // The pool is shared by the whole process, so the default is put back for the tests that come
    // after.
    FDefaultPool::instance()->setInt("Transport", "RecordFromLeftLoc", int32(0));
}

TEST_F(TransportDeviceTest, EngineChangedStepArmsTheAutomaticStopAndDropsThePunchIn) {
    struct Case {
        bool usePostRoll;
        double stopAt;
    };
    // The stop is set to the right locator at 6.0 s, where the punch-out lies. With the post-roll
    // in use its 0.5 s is added, which gives 6.5.
    for (const Case& c : {Case{false, 6.0}, Case{true, 6.5}}) {
        locateTo(1.0);
        device->setLocators(0.0, 6.0);
        device->stopAfterAutoPunchOut = true;
        device->punchOut->setValue(1);
        device->postRoll->setSeconds(0.5, false);
        device->usePostRoll->setValue(c.usePostRoll);
        device->setRecord(true);
        run(0.5);
        ASSERT_TRUE(engine->isRecording());
        EXPECT_DOUBLE_EQ(engine->getStopAt(), c.stopAt) << c.usePostRoll;
        // The switches and the engine are brought back to rest, so that the second case arms the
        // stop anew and does not find the one from the first.
        device->punchOut->setValue(0);
        device->recordLock->setValue(0);
        device->requestStop();
        run(0.3);
        device->record->setValue(0);
        device->stopAfterAutoPunchOut = false;
    }

    // Punch-in has to survive the start and the playback and fall when the transport stops, both
    // in the device's value and in the engine.
    device->deactivatePunchInOnStop = true;
    device->setPunchIn(true);
    ASSERT_TRUE(engine->isPunchInOn());
    device->requestStart();
    run(0.5);
    ASSERT_TRUE(device->isPlaying());
    EXPECT_EQ(device->punchIn->getValue(), 1);
    device->requestStop();
    run(0.2);
    EXPECT_EQ(device->punchIn->getValue(), 0);
    EXPECT_FALSE(engine->isPunchInOn());
}

// A machine that carries nothing out. It records the locates, the pauses and the shuttle it is
// given, and answers with the position and the abilities the test sets.
class FakeMachine : public ITransportMachine {
public:
    void detach() override { ++detached; }
    void setSpeed(double) override {}
    void wind(double, int32, double, int32) override {}
    void stopChase(bool) override {}
    void stopWind(bool) override {}
    void locateTo(const TTime& time, bool) override { located.push_back(time.value); }
    double getMachinePosition() override { return position; }
    void attachShuttle(UValue* value) override { shuttle = value; }
    bool isStopped() override { return stopped; }
    void pause(bool on) override { pauses.push_back(on); }
    bool canLocate() override { return locatable; }

    double position = 0.0;
    bool stopped = false;
    bool locatable = false;
    int detached = 0;
    UValue* shuttle = nullptr;
    std::vector<double> located;
    std::vector<bool> pauses;
};

TEST_F(TransportDeviceTest, DrivingAMachineShowsItsPositionAndDropsLocatesItRefuses) {
    FakeMachine machine;
    device->setTransportMachine(&machine);
    EXPECT_EQ(machine.shuttle, device->shuttle);
    engine->setMode(TTransport::External);
    machine.position = 12.0;
    // Under external sync the display follows the machine: the 12 s it reports arrive with an idle
    // step, without any movement of the engine.
    idle();
    EXPECT_DOUBLE_EQ(display(), 12.0);
    EXPECT_DOUBLE_EQ(device->getStartPosition().convertTo(gSecondsDomain), 12.0);

    // A machine that cannot locate drops the locate; one that can takes it with the stop.
    device->locate(deviceAt(20.0), TransportDevice::kLocateUser);
    // A refused locate must leave no trace in the device either. If the position went to 20 s, it
    // would no longer agree with where the machine stands.
    EXPECT_TRUE(machine.located.empty());
    EXPECT_DOUBLE_EQ(device->getPosition(), 12.0);
    machine.locatable = true;
    device->locate(deviceAt(20.0), TransportDevice::kLocateUser);
    ASSERT_FALSE(machine.located.empty());
    EXPECT_DOUBLE_EQ(machine.located.back(), 20.0);

    // The start deadline releases the pause and the pending start.
    device->startPendingOnMachine = true;
    device->startDeadline = clock.now + 1.0;
    run(0.5);
    EXPECT_TRUE(device->startPendingOnMachine);
    run(0.6);
    EXPECT_FALSE(device->startPendingOnMachine);
    EXPECT_DOUBLE_EQ(device->startDeadline, 0.0);
    // The locate pressed stop, which paused the running machine; both deadlines release it.
    EXPECT_EQ(machine.pauses, (std::vector<bool>{true, false, false}));

    engine->setMode(TTransport::Realtime);
    // Without a machine the device falls back to the built-in software one. This has to happen
    // before the test ends, because the fake lives on its stack, and the fake must have been told
    // to let go of the shuttle.
    device->setTransportMachine(nullptr);
    EXPECT_EQ(device->getTransportMachine(), static_cast<ITransportMachine*>(&TSoftwareMachine::instance()));
    EXPECT_EQ(machine.shuttle, nullptr);
}

TEST_F(TransportDeviceTest, EngineThatGoesAwayLeavesNothingToDrive) {
    // The global transformer outlives the engine, so both its places are emptied before the engine
    // is destroyed.
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    engine.reset();
    // Delivers the deferred notices, after which the device must have dropped its pointer to the
    // engine. The requests, the locate and the idle step that follow then have to manage without
    // one, and the engine position reads 0.
    deviceDeliver();
    EXPECT_EQ(device->activeTransport, nullptr);
    EXPECT_TRUE(device->requestStart());
    EXPECT_TRUE(device->requestStop());
    device->locate(deviceAt(5.0), TransportDevice::kLocateUser);
    device->onIdle();
    EXPECT_DOUBLE_EQ(device->getEnginePosition(), 0.0);
}

} // namespace

/*
 * Drives the controller behind the choice of replacements for missing ports through the messages
 * it answers to. Each test passes the registry's alias ports to a controller, sets a chosen port
 * on some rows, then sends "modal apply" to carry the choices out or an idle message to tidy the
 * rows. Results are read from the track ports' connections and from the registry, which keeps the
 * alias ports and the remembered mappings. Since that registry is a single shared instance, it is
 * destroyed before and after each test.
 */
#include "sequencer/mixer/ports/paliasportcontroller.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pportmapping.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/mixer/ports/typedport.h"

#include <gtest/gtest.h>

namespace {

// Two missing ports, one input and one source, each holding a track connection.
class AliasPortControllerTest : public ::testing::Test {
protected:
    // The order matters. The tracks ask for ports of "Card" while no such device is there, so the
    // registry makes alias ports to hold the connections: number 0 for trackOut, number 1 for
    // trackIn. Only then is "Card2" made, under other names, so its ports come in by choice alone.
    void SetUp() override {
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        tracks = new TypedPortDevice("Tracks");
        trackOut = tracks->output("Out", "audio");
        trackIn = tracks->input("In", "audio");
        ASSERT_TRUE(registry->connectToRecordedPort(trackOut, PDeviceConnection("Card", "Line In")));
        ASSERT_TRUE(registry->connectToRecordedPort(trackIn, PDeviceConnection("Card", "Line Out")));
        ASSERT_EQ(registry->countAliasPorts(), 2);
        card = new TypedPortDevice("Card2");
        lineIn = card->input("Line In 1", "audio", "system");
        lineOut = card->output("Line Out 1", "audio", "system");
    }
    void TearDown() override {
        tracks->release();
        card->release();
        PPortRegistry::destroyInstance();
    }

    PPortRegistry* registry = nullptr;
    TypedPortDevice* tracks = nullptr;
    TypedPortDevice* card = nullptr;
    TypedPort* trackOut = nullptr;
    TypedPort* trackIn = nullptr;
    TypedPort* lineIn = nullptr;
    TypedPort* lineOut = nullptr;
};

TEST_F(AliasPortControllerTest, listsSourcesFirstAndAppliesTheChoices) {
    CmArray missing(0, 10);
    // Alias port 0 is the input and 1 the source, so the rows come out in the opposite order to
    // this list.
    missing.add(registry->getAliasPort(0));
    missing.add(lineIn); // not an alias port: skipped
    missing.add(registry->getAliasPort(1));
    PAliasPortController controller(missing);
    ASSERT_EQ(controller.countRows(), 2);
    PPortMapping* sourceRow = controller.getRow(0);
    PPortMapping* inputRow = controller.getRow(1);
    EXPECT_TRUE(sourceRow->getAliasPort()->isSource());
    EXPECT_FALSE(inputRow->getAliasPort()->isSource());
    EXPECT_EQ(sourceRow->getChosenPort(), nullptr);

    // A missing source needs an output as its replacement, a missing input needs an input.
    sourceRow->setChosenPort(lineOut);
    sourceRow->setMapAlways(true);
    inputRow->setChosenPort(lineIn);
    FMessage confirm("modal apply");
    EXPECT_EQ(controller.handleMessage(&confirm), 1);
    EXPECT_EQ(trackIn->getConnection(0), lineOut);
    EXPECT_EQ(trackOut->getConnection(0), lineIn);
    // Both rows were applied, but only one had setMapAlways, so one mapping is kept.
    ASSERT_EQ(registry->countIDMappings(), 1);
    // The letter "I" marks the ID of a source, here for the missing port and its replacement
    // alike.
    EXPECT_STREQ(registry->getIDMapping(0)->sourceID.text8(), "I|Card|Line Out");
    EXPECT_STREQ(registry->getIDMapping(0)->destID.text8(), "I|Card2|Line Out 1");

    // The emptied alias ports leave the rows at the next idle step, and the registry after its check.
    FMessage idle(IMainLoop::kIdleMessage);
    EXPECT_EQ(controller.handleMessage(&idle), 1);
    EXPECT_EQ(controller.countRows(), 0);
    for (int i = 0; i < 3; i++) FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(registry->countAliasPorts(), 0);

    // The remembered choice connects the next project without asking.
    auto* next = new TypedPort(tracks, "Next", true, "audio", nullptr);
    tracks->addInput(next, false);
    ASSERT_TRUE(registry->connectToRecordedPort(next, PDeviceConnection("Card", "Line Out")));
    EXPECT_EQ(next->getConnection(0), lineOut);
}

// The chosen port is not held: when its device lets it go before the confirmation, its row is
// unmapped and the alias port keeps its connection.
TEST_F(AliasPortControllerTest, aChosenPortThatWentAwayIsNotApplied) {
    CmArray missing(0, 10);
    missing.add(registry->getAliasPort(0));
    missing.add(registry->getAliasPort(1));
    // Either message may be the first to arrive after the port has gone. The idle step must clear
    // the choice, and an immediate apply must notice the loss by itself.
    const char8* const confirmations[] = {IMainLoop::kIdleMessage, "modal apply"};
    for (const char8* confirmation : confirmations) {
        SCOPED_TRACE(confirmation);
        PAliasPortController controller(missing);
        auto* gone = new TypedPortDevice("Gone");
        controller.getRow(0)->setChosenPort(gone->output("Line Out", "audio", "system"));
        controller.getRow(0)->setMapAlways(true);
        // This drops the device with its port, so from here on the row must not use the pointer it
        // was given.
        gone->release();
        FMessage first(confirmation);
        controller.handleMessage(&first);
        EXPECT_EQ(controller.getRow(0)->getChosenPort(), nullptr);
        FMessage confirm("modal apply");
        controller.handleMessage(&confirm);
        EXPECT_TRUE(trackIn->getConnection(0)->isSubtype("alias"));
        // "Map always" without a port left to map to must not record anything.
        EXPECT_EQ(registry->countIDMappings(), 0);
    }
}

TEST_F(AliasPortControllerTest, idleKeepsRowsWhoseAliasPortStillHoldsConnections) {
    CmArray missing(0, 10);
    missing.add(registry->getAliasPort(0));
    missing.add(registry->getAliasPort(1));
    PAliasPortController controller(missing);
    // Another action replaces one alias port while the choice is open.
    lineOut->takeOverConnections(registry->getAliasPort(1));
    FMessage idle(IMainLoop::kIdleMessage);
    controller.handleMessage(&idle);
    ASSERT_EQ(controller.countRows(), 1);
    // The remaining row moves up to index 0, so a row index is not stable across an idle step.
    EXPECT_EQ(controller.getRow(0)->getAliasPort(), registry->getAliasPort(0));
    FMessage other("Something");
    // An unknown message answers 0, meaning not handled, where the two known ones answer 1.
    EXPECT_EQ(controller.handleMessage(&other), 0);
}

} // namespace

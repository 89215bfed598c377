// The transport device's own value classes: the locate-marker menu rebuilt from a fake marker
// provider before it pops up (and locating the transport when an entry is chosen), the shuttle
// as an endless rotary value, and the family's class names.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/tlocactemarkervalue.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ualphavalue.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/model/stackmarkerprovider.h"
#include "tests/support/text.h"
#include "tests/support/ui/valuetext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the marker menu, the shuttle and the class factory, mostly through a transport device
// built by the fixture. The fake provider is a plain list that the tests edit. The device is
// handed its address, and the menu reads it again at each rebuild, giving every listed marker an
// item whose tag is the marker's id. A choice goes in as text through the value's plug, and the
// resulting locate is checked on device and engine after settle(). The class-name test needs no
// device and asks the factory directly.
constexpr auto valuesDeliver = deliverChanges;

// A marker list as the project's marker track hands it out; entries the provider cannot
// describe (beyond the list) are counted but not given.
class ValuesFakeMarkers : public StackMarkerProvider {
public:
    // One row of the fake list. The kind is compared by content: "range" stands for a cycle
    // marker, which has no place in the menu, and an empty name makes the menu build a title from
    // the id.
    struct Marker {
        const char8* kind;
        std::u16string name;
        int32 id;
        double start;
    };

    bool findMarker(double&, int32) override { return false; }
    bool hasPositionMarker(int32 id) override { return position(id) != nullptr; }
    // On an unknown id this returns false and leaves seconds as it was, so a caller has to look at
    // the result before using the value.
    bool getMarkerPosition(int32 id, double& seconds) override {
        const Marker* marker = position(id);
        if (!marker) return false;
        seconds = marker->start;
        return true;
    }
    // Stays 0 even though the list holds a "range" entry: that entry can be reached only through
    // getMarker, where the menu has to tell it apart by its kind.
    int32 countCycleMarkers(int32) override { return 0; }
    bool getCycleMarkerRange(int32, double&, double&) override { return false; }
    bool addPositionMarker(double, int32) override { return false; }
    bool addCycleMarker(double, double, int32) override { return false; }
    void openMarkerWindow() override {}
    // May promise more than getMarker can deliver. With three markers and undescribed at 1 it
    // returns 4, and index 3 then fails, so a reader has to skip entries whose call returns false.
    int32 countMarkers() override { return static_cast<int32>(markers.size()) + undescribed; }
    bool getMarker(int32 index, Entry& out) override {
        if (index < 0 || index >= static_cast<int32>(markers.size())) return false;
        const Marker& marker = markers[size_t(index)];
        out.kind = marker.kind;
        // Points into the stored string without copying it, so the name is valid only until the
        // markers vector is changed.
        out.name = marker.name.c_str();
        out.id = marker.id;
        out.start = marker.start;
        return true;
    }

    std::vector<Marker> markers;
    int32 undescribed = 0;

private:
    // Looks only at position markers: id 9 belongs to the range entry and gives null. With
    // duplicate ids the first one wins. The pointer leads into the vector and goes stale when the
    // list changes.
    const Marker* position(int32 id) const {
        for (const Marker& marker : markers)
            if (marker.id == id && std::string(marker.kind) != "range") return &marker;
        return nullptr;
    }
};

// Copies the titles in menu order, so one comparison checks the wording, order and number of items
// together.
std::vector<std::string> titlesOf(UMenu* menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu->countItems(); i++) titles.push_back(utf8(menu->getItem(i)->getTitle()));
    return titles;
}

// The device its start-up procedure made in a studio, started over the real engine on a clock
// the test sets.
class TransportValuesTest : public TransportFixture {
protected:
    void SetUp() override {
        TransportFixture::SetUp();
        // One entry for each case the menu must tell apart: a named marker, an unnamed one and a
        // cycle marker. The provider is not attached here, so a test can first look at the menu
        // without one.
        markers.markers = {
            {"position", u"Verse", 3, 12.0},
            {"position", u"", 7, 42.5},
            {"range", u"Loop", 9, 20.0},
        };
        markers.undescribed = 1;
    }
    void TearDown() override {
        // Detaches the provider while the device still exists; the base TearDown removes all
        // devices from the studio, so this has to come first.
        device->setMarkerProvider(nullptr);
        TransportFixture::TearDown();
    }
    // Finds the menu by name, as a lookup from outside the device would. The checks are EXPECTs
    // because the ASSERT macros work only in functions returning void, so each caller asserts on
    // null itself.
    TLocacteMarkerValue* markerMenu() {
        UValue* value = device->findValue("locateMarkerMenu");
        EXPECT_NE(value, nullptr);
        EXPECT_TRUE(value && value->isTypeOf("TLocacteMarkerValue"));
        return static_cast<TLocacteMarkerValue*>(value);
    }

    ValuesFakeMarkers markers;
};

TEST_F(TransportValuesTest, theMarkerMenuListsThePositionMarkersBeforeItPopsUp) {
    TLocacteMarkerValue* menuValue = markerMenu();
    ASSERT_NE(menuValue, nullptr);
    EXPECT_TRUE(menuValue->isTagMode());
    EXPECT_EQ(menuValue->getTag(), TransportDevice::kTagLocateMarkerMenu);

    // Without a provider the menu is empty and nothing is chosen.
    menuValue->beforePopup();
    EXPECT_EQ(menuValue->getMenu()->countItems(), 0);
    EXPECT_EQ(menuValue->getValue(), -1);

    device->setMarkerProvider(&markers);
    // Asks for id 3 before the popup, so that the -1 expected below has to hold after an earlier
    // choice was attempted.
    menuValue->setValue(3);
    {
        // Entering the scope is what triggers the rebuild here; there is no separate beforePopup()
        // call.
        UMenuValue::PopupScope popup(menuValue);
        EXPECT_EQ(titlesOf(menuValue->getMenu()), (std::vector<std::string>{"Verse", "Marker 7"}))
            << "an unnamed marker is called by its id; cycle markers and undescribed ones are left out";
        EXPECT_EQ(menuValue->getMenu()->getItem(0)->getTag(), 3);
        EXPECT_EQ(menuValue->getMenu()->getItem(1)->getTag(), 7);
        EXPECT_EQ(menuValue->getValue(), -1) << "every rebuild starts without a choice";
        EXPECT_EQ(valueUtf8(*menuValue), " - ");
        // The range follows the smallest and largest listed id, 3 and 7. The value -1 lies outside
        // it on purpose, as the mark for no choice.
        EXPECT_EQ(menuValue->getMin(), 3);
        EXPECT_EQ(menuValue->getMax(), 7);
    }

    // Rebuilt each time: the list follows the provider, and no entry is left from before.
    markers.markers.erase(markers.markers.begin());
    menuValue->beforePopup();
    EXPECT_EQ(titlesOf(menuValue->getMenu()), (std::vector<std::string>{"Marker 7"}));
    device->setMarkerProvider(nullptr);
    menuValue->beforePopup();
    EXPECT_EQ(menuValue->getMenu()->countItems(), 0);
}

TEST_F(TransportValuesTest, choosingAMarkerLocatesTheTransportToIt) {
    device->setMarkerProvider(&markers);
    TLocacteMarkerValue* menuValue = markerMenu();
    ASSERT_NE(menuValue, nullptr);
    // The text below is matched against item titles, and those exist only once the menu has been
    // rebuilt.
    menuValue->beforePopup();
    // Enters the title as a user's choice would arrive. "Marker 7" is the made-up title of the
    // unnamed marker, and its tag 7 becomes the value.
    menuValue->getPlug()->setText(u"Marker 7");
    EXPECT_EQ(menuValue->getValue(), 7);
    EXPECT_EQ(valueUtf8(*menuValue), "Marker 7");
    // The engine tick and the delivery of deferred changes both happen here, so the positions are
    // compared only afterwards. Marker 7 starts at 42.5 seconds.
    settle();
    EXPECT_NEAR(device->time->getSeconds(), 42.5, 1e-6);
    EXPECT_NEAR(engine->getPositionSeconds(), 42.5, 1e-6);
}

TEST_F(TransportValuesTest, theShuttleIsAnEndlessRotaryValue) {
    ASSERT_TRUE(device->shuttle->isTypeOf("UAlphaValue"));
    auto* shuttle = static_cast<UAlphaValue*>(device->shuttle);
    EXPECT_EQ(shuttle->getMin(), 0);
    EXPECT_EQ(shuttle->getMax(), 1000);
    // Rests in the middle of 0 to 1000, which leaves equal room for either direction.
    EXPECT_EQ(shuttle->getValue(), 500);
    EXPECT_TRUE(shuttle->isWrapping());
    EXPECT_EQ(shuttle->getTurns(), 0.0f) << "the start position is no movement";
    shuttle->setValue(995);
    // Takes away the movement from 500 to 995, so that the next call reports only the step that
    // follows.
    shuttle->takeTurns();
    shuttle->setValue(5);
    // From 995 to 5 the value wraps past the end: 10 steps forward out of 1000 give 0.01 of a
    // turn, where a plain difference would give -0.99.
    EXPECT_NEAR(shuttle->takeTurns(), 0.01f, 1e-6f);
}

TEST(TransportValueClassesTest, areMadeByNameUnderTheirParents) {
    struct Case {
        const char8* name;
        const char8* parent;
    };
    const Case cases[] = {
        {"TLocacteMarkerValue", "UMenuValue"}, {"TPrerollValue", "TTimeValue"},
        {"TTimeProxyValue", "TTimeValue"},     {"TSignatureValue", "URationalValue"},
        {"UAlphaValue", "UIntValue"},          {"URadioValueGroup", "FController"},
    };
    ClassFactory* factory = ClassFactory::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetaClass* record = factory->findByName(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getClassName(), c.parent);
        FUnknown* made = factory->createInstance(c.name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_TRUE(object->isTypeOf(c.parent));
        CmObject* copy = object->clone();
        EXPECT_STREQ(copy->getClassName(), c.name) << "a clone is of the same class";
        // The clone and the created instance are separate references, each released once. The
        // object pointer is only another view of made and gets no release of its own.
        copy->release();
        made->release();
    }

    // The marker menu made by name, outside any device, is empty and chooses nothing.
    TLocacteMarkerValue loose;
    loose.rebuildMenu();
    EXPECT_EQ(loose.getValue(), -1);
    EXPECT_EQ(loose.getMenu()->countItems(), 0);
}

} // namespace

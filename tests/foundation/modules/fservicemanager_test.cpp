#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/modules/fservicetable.h"

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "tests/support/fakeservices.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

FUnknown* makeServicePlainObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new CmObject);
}

class RecordingActions : public FServiceTable::IActions {
public:
    void alert(const char16* text) override { alerts.push_back(utf8(String(text))); }
    void openAddress(const ConstString& url) override { opened.push_back(utf8(url)); }
    void mailTo(const ConstString& address, const ConstString& subject) override {
        mailed.push_back(utf8(address) + " / " + utf8(subject));
    }
    std::vector<std::string> alerts;
    std::vector<std::string> opened;
    std::vector<std::string> mailed;
};

FUID serviceManagerCid(uint32 n) {
    return FUID(0x5E5E5E5E, 0x11112222, 0x33334444, n);
}

class FServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeService::calls = FakeServiceCalls();
        FakeService::stubbornRefuses = false;
        registry.registerCompiledIn("RLiveService", u"Audio", 1, &FakeService::make, &audio);
        registry.registerCompiledIn("RLiveService", u"Broken", 1, &FakeService::make, &broken);
        registry.registerCompiledIn("RLiveService", u"Plain", 1, &makeServicePlainObject, &plain);
        registry.registerCompiledIn("RLiveService", u"Stubborn", 1, &FakeService::make, &stubborn);
        registry.registerCompiledIn("Service", u"Dumper", 1, &FakeService::make, &dumper);
    }
    void TearDown() override { FakeService::stubbornRefuses = true; }

    FComponentRegistry registry;
    FUID audio = serviceManagerCid(1), broken = serviceManagerCid(2), plain = serviceManagerCid(3),
         stubborn = serviceManagerCid(4), dumper = serviceManagerCid(5);
};

TEST_F(FServiceManagerTest, startsTheActiveComponentsOfItsCategoriesOnly) {
    FServiceManager services(&registry);
    services.addCategory("RLiveService", nullptr);
    EXPECT_EQ(services.startServices(), 2);
    EXPECT_NE(services.getService(audio), nullptr);
    EXPECT_NE(services.getService(stubborn), nullptr);
    EXPECT_EQ(services.getService(dumper), nullptr) << "\"Service\" is no service category here";
    EXPECT_EQ(FakeService::calls.context, static_cast<FUnknown*>(&FHostContext::instance()));
    // Failures are marked inactive (not saved); the object without IPluginBase is not kept.
    EXPECT_FALSE(registry.isActive(broken));
    EXPECT_FALSE(registry.isActive(plain));
    EXPECT_TRUE(registry.isActive(audio));
    EXPECT_EQ(FakeService::calls.terminated, 1) << "the broken service is terminated after its failed start";

    // A running class is not started twice; an unknown class not at all.
    EXPECT_FALSE(services.startService(audio));
    EXPECT_FALSE(services.startService(serviceManagerCid(99)));
    EXPECT_TRUE(services.stopService(audio));
    EXPECT_FALSE(services.stopService(audio));
    EXPECT_TRUE(services.startService(audio));

    FakeService::stubbornRefuses = true;
    EXPECT_FALSE(services.stopService(stubborn));
    EXPECT_NE(services.getService(stubborn), nullptr);
    FakeService::stubbornRefuses = false;
    EXPECT_TRUE(services.stopAll());
    EXPECT_EQ(services.getService(audio), nullptr);
}

TEST_F(FServiceManagerTest, aNewContextReplacesTheOldOneOfACategory) {
    FServiceManager services(&registry);
    CmObject own;
    services.addCategory("RLiveService", nullptr);
    services.addCategory("RLiveService", static_cast<FObject*>(&own));
    services.addCategory("RLiveService", nullptr);
    ASSERT_EQ(services.countCategories(), 1);
    EXPECT_EQ(services.getCategory(0)->context, static_cast<FUnknown*>(static_cast<FObject*>(&own)));
    services.startService(audio);
    EXPECT_EQ(FakeService::calls.context, static_cast<FUnknown*>(static_cast<FObject*>(&own)));
    services.stopAll();
}

TEST_F(FServiceManagerTest, aCopyHasTheCategoriesButNoRunningServices) {
    FServiceManager services(&registry);
    services.addCategory("RLiveService", nullptr);
    ASSERT_TRUE(services.startService(audio));
    ASSERT_EQ(FakeService::calls.initialized, 1);

    auto* copy = static_cast<FServiceManager*>(services.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isA("FServiceManager"));
    EXPECT_NE(copy, FServiceManager::instance());
    ASSERT_EQ(copy->countCategories(), 1);
    EXPECT_NE(copy->getCategory(0), services.getCategory(0));
    EXPECT_EQ(utf8(copy->getCategory(0)->name), "RLiveService");
    EXPECT_EQ(copy->getCategory(0)->context, services.getCategory(0)->context);
    EXPECT_EQ(&copy->getRegistry(), &registry);
    EXPECT_FALSE(copy->isRunning(audio));
    EXPECT_EQ(copy->getService(audio), nullptr);

    // Freeing the copy stops nothing of the original's.
    copy->release();
    EXPECT_EQ(FakeService::calls.terminated, 0);
    EXPECT_TRUE(services.isRunning(audio));
    EXPECT_TRUE(services.stopAll());
    EXPECT_EQ(FakeService::calls.terminated, 1);
}

TEST_F(FServiceManagerTest, theFirstCreateDecidesTheCategories) {
    FServiceManager* manager = FServiceManager::create(false);
    ASSERT_NE(manager, nullptr);
    manager->addCategory("RLiveService", nullptr);
    EXPECT_EQ(FServiceManager::create(true), manager);
    ASSERT_EQ(manager->countCategories(), 1);
    EXPECT_EQ(utf8(manager->getCategory(0)->name), "RLiveService");
    EXPECT_EQ(FServiceManager::instance(), manager);
}

TEST_F(FServiceManagerTest, theTableSwitchesServicesAndOpensTheirAddresses) {
    FUID linked = serviceManagerCid(6);
    registry.addComponent(
        new LinkedDescription(u"Linked", u"http://www.example.com/live", u"mailto:help@example.com", linked));
    String group;
    FComponentRegistry::activeFlagsGroup(String("RLiveService"), group);
    FServiceManager services(&registry);
    services.addCategory("RLiveService", nullptr);
    registry.findComponent(linked)->setActive(false);
    services.startServices();
    EXPECT_EQ(services.getService(linked), nullptr) << "inactive components wait for the table";

    RecordingActions actions;
    FServiceTable table(services, &actions);
    ASSERT_EQ(table.countRows(), 5);
    int32 row = -1;
    for (int32 i = 0; i < table.countRows(); i++)
        if (table.getRow(i)->getClassID() == linked) row = i;
    ASSERT_GE(row, 0);

    struct Case {
        int32 column;
        const char* text;
    };
    const Case cases[] = {
        {FServiceTable::kNameColumn, "Linked"},
        {FServiceTable::kVendorColumn, "Tolvane"},
        {FServiceTable::kWebsiteColumn, "www.example.com/live"},
        {FServiceTable::kContactColumn, "help@example.com"},
        {FServiceTable::kActiveColumn, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(table.getCellText(row, c.column)), c.text) << c.column;
    EXPECT_EQ(utf8(String(FServiceTable::getColumnTitle(FServiceTable::kVersionColumn))), "Version");
    std::string folder = utf8(table.getCellText(row, FServiceTable::kPathColumn));
    ASSERT_FALSE(folder.empty());
    // The folder as the system writes it: a native path without a trailing separator.
    EXPECT_EQ(folder.front(), '/') << folder;
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    EXPECT_NE(folder.back(), '/') << folder;

    // Switching on starts the service and saves the flags.
    EXPECT_FALSE(table.isChecked(row));
    EXPECT_TRUE(table.click(row, FServiceTable::kActiveColumn));
    EXPECT_TRUE(table.isChecked(row));
    EXPECT_NE(services.getService(linked), nullptr);
    FDefaults* saved = FDefaultPool::instance()->getDefaults(group.text8(), 0, false);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getInt("Linked"), 1);
    EXPECT_EQ(saved->getInt("Broken"), 0);

    // The addresses open in full.
    table.click(row, FServiceTable::kWebsiteColumn);
    table.click(row, FServiceTable::kContactColumn);
    ASSERT_EQ(actions.opened.size(), 1u);
    EXPECT_EQ(actions.opened[0], "http://www.example.com/live");
    ASSERT_EQ(actions.mailed.size(), 1u);
    EXPECT_EQ(actions.mailed[0], "mailto:help@example.com / Linked");

    // A stubborn service keeps its check mark; a broken one alerts and stays off.
    for (int32 i = 0; i < table.countRows(); i++) {
        FComponentDescription* description = table.getRow(i);
        if (description->getClassID() == stubborn) {
            FakeService::stubbornRefuses = true;
            table.click(i, FServiceTable::kActiveColumn);
            EXPECT_TRUE(table.isChecked(i));
            FakeService::stubbornRefuses = false;
        }
        if (description->getClassID() == broken) {
            table.click(i, FServiceTable::kActiveColumn);
            EXPECT_FALSE(table.isChecked(i));
        }
    }
    ASSERT_EQ(actions.alerts.size(), 1u);
    EXPECT_EQ(actions.alerts[0], "The Component failed to initialize!");
    services.stopAll();
    FDefaultPool::instance()->removeDefaults(group.text8(), 0);
}

TEST_F(FServiceManagerTest, invalidAddressesAreNotOpened) {
    FUID odd = serviceManagerCid(7);
    registry.addComponent(new LinkedDescription(u"Odd", u"ftp://example.com", u"nobody", odd));
    FServiceManager services(&registry);
    services.addCategory("RLiveService", nullptr);
    RecordingActions actions;
    FServiceTable table(services, &actions);
    for (int32 i = 0; i < table.countRows(); i++) {
        if (table.getRow(i)->getClassID() != odd) continue;
        EXPECT_FALSE(table.click(i, FServiceTable::kWebsiteColumn));
        EXPECT_FALSE(table.click(i, FServiceTable::kContactColumn));
    }
    EXPECT_TRUE(actions.opened.empty());
    EXPECT_TRUE(actions.mailed.empty());
}

} // namespace

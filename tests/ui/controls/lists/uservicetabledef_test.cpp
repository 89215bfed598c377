// The service table as a matrix view over fake service components: its flags, columns and rows,
// check marks that follow the services (a refused stop keeps the mark, a failed start says so),
// and links that open only web and mail addresses through the shell's open.
#include "sequencer/ui/controls/lists/uservicetabledef.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/fakeservices.h"
#include "tests/support/spawnrecorder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ServiceTableView : public ::testing::Test {
protected:
    void SetUp() override {
        registry.addComponent(new LinkedDescription(u"Linked", u"https://example.com/live",
                                                    u"mailto:help@example.com", FakeService::classId(1)));
        registry.addComponent(
            new LinkedDescription(u"Stubborn", u"www.example.com", u"nobody", FakeService::classId(2)));
        registry.addComponent(new LinkedDescription(u"Broken", u"ftp://example.com", u"a b@example.com",
                                                    FakeService::classId(3)));
        services = new FServiceManager(&registry);
        services->addCategory("RLiveService", nullptr);
        services->startServices();
        view = UServiceTableDef::makeTable(*services);
        ASSERT_NE(view, nullptr);
        def = static_cast<UServiceTableDef*>(view->getDefinition());
    }
    void TearDown() override {
        if (view) view->release();
        services->stopAll();
        services->release();
    }
    int32 rowOf(const char16* name) const {
        for (int32 r = 0; r < def->getTable().countRows(); ++r)
            if (def->getTable().getRow(r)->getName() == ConstString(name)) return r;
        return -1;
    }
    // A click in the middle of the cell (column id = visible index here).
    void click(int32 column, int32 row) {
        URect cell;
        ASSERT_TRUE(view->getCellRect(column, row, cell));
        view->getGrid()->onMouseDown(
            UPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2));
    }

    SpawnRecorder shell;
    UController ui;
    FComponentRegistry registry;
    FServiceManager* services = nullptr;
    UMatrixView* view = nullptr;
    UServiceTableDef* def = nullptr;
};

} // namespace

TEST_F(ServiceTableView, isAMatrixViewOfEightColumnsOverTheServiceComponents) {
    EXPECT_EQ(view->getStyle() & UServiceTableDef::kTableStyle, UServiceTableDef::kTableStyle);
    // What the style asks for: the titles above, a vertical scroll bar and grid lines both ways.
    EXPECT_NE(view->getHeaderView(), nullptr);
    for (UMatrixView::StyleBits bit :
         {UMatrixView::kMatrixVScroll, UMatrixView::kMatrixVLines, UMatrixView::kMatrixHLines})
        EXPECT_NE(view->getStyle() & bit, 0u) << bit;
    EXPECT_EQ(view->getRowHeight(), 16);
    EXPECT_EQ(view->getAttach(), UServiceTableDef::kTableAttach);
    EXPECT_EQ(view->getRowCount(), 3);
    ASSERT_EQ(view->getColumnCount(), 8);
    const char* titles[] = {"Active", "Name", "Vendor", "File", "Path", "Website", "Contact", "Version"};
    for (int32 c = 0; c < 8; ++c) {
        EXPECT_EQ(utf8(view->getColumns()->getColumn(c)->getTitle()), titles[c]);
        EXPECT_GT(view->getColumns()->getColumn(c)->getWidth(), UServiceTableDef::kColumnPadding)
            << titles[c];
    }
    String text;
    EXPECT_TRUE(def->getCellText(FServiceTable::kNameColumn, rowOf(u"Linked"), text));
    EXPECT_EQ(utf8(text), "Linked");
    // Links: only http and https addresses and real mail addresses.
    EXPECT_TRUE(def->isLinkCell(FServiceTable::kWebsiteColumn, rowOf(u"Linked")));
    EXPECT_TRUE(def->isLinkCell(FServiceTable::kContactColumn, rowOf(u"Linked")));
    EXPECT_FALSE(def->isLinkCell(FServiceTable::kWebsiteColumn, rowOf(u"Stubborn")));
    EXPECT_FALSE(def->isLinkCell(FServiceTable::kContactColumn, rowOf(u"Broken")));
    EXPECT_FALSE(def->isLinkCell(FServiceTable::kNameColumn, rowOf(u"Linked")));
}

TEST_F(ServiceTableView, checkMarksFollowTheServicesAndAFailedStartSaysSo) {
    AlertRecorder alerts;
    const int32 stubborn = rowOf(u"Stubborn");
    ASSERT_TRUE(def->getTable().isChecked(stubborn));
    click(FServiceTable::kActiveColumn, stubborn);
    EXPECT_TRUE(def->getTable().isChecked(stubborn)) << "terminate refused: it keeps running";
    EXPECT_TRUE(services->isRunning(FakeService::classId(2)));

    const int32 broken = rowOf(u"Broken");
    EXPECT_FALSE(def->getTable().isChecked(broken)) << "failed at start-up";
    click(FServiceTable::kActiveColumn, broken);
    EXPECT_FALSE(def->getTable().isChecked(broken));
    EXPECT_EQ(alerts.countAlerts(), 1);
    EXPECT_EQ(utf8(alerts.getLastText()), "The Component failed to initialize!");

    const int32 linked = rowOf(u"Linked");
    click(FServiceTable::kActiveColumn, linked);
    EXPECT_FALSE(def->getTable().isChecked(linked));
    EXPECT_FALSE(services->isRunning(FakeService::classId(1)));
}

TEST_F(ServiceTableView, linksOpenOnlyWebAndMailAddressesThroughTheShell) {
    click(FServiceTable::kWebsiteColumn, rowOf(u"Linked"));
    click(FServiceTable::kContactColumn, rowOf(u"Linked"));
    const std::vector<std::vector<std::string>> expected{
        {"xdg-open", "https://example.com/live"}, {"xdg-open", "mailto:help@example.com?subject=Linked"}};
    EXPECT_EQ(shell.spawned, expected);
    shell.spawned.clear();
    for (const char16* name : {u"Stubborn", u"Broken"}) {
        click(FServiceTable::kWebsiteColumn, rowOf(name));
        click(FServiceTable::kContactColumn, rowOf(name));
    }
    EXPECT_TRUE(shell.spawned.empty()) << "www., ftp: and broken mail addresses open nothing";
}

TEST(ServiceTableMaker, theManagerMakesTheTableThroughTheInstalledMakerWhenThereAreComponents) {
    UController ui;
    FComponentRegistry registry;
    FServiceManager services(&registry);
    services.addCategory("RLiveService", nullptr);
    UServiceTableDef::install();
    EXPECT_EQ(services.makeServiceTable(nullptr), nullptr) << "no service component";
    registry.addComponent(new LinkedDescription(u"One", u"", u"", FakeService::classId(9)));
    CmObject* made = services.makeServiceTable(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("UMatrixView"));
    made->release();
    FServiceManager::setTableMaker(nullptr);
    EXPECT_EQ(services.makeServiceTable(nullptr), nullptr) << "no maker";
    services.stopAll();
}

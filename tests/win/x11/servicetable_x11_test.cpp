// The service table on a real X server over two fake service components, clicked by the user from
// a second connection: a click on the check mark of a component whose stop is refused keeps the
// mark, a click on a component that fails to start says "The Component failed to initialize!"
// and leaves it unchecked. A picture of the table is kept as servicetable.png in
// <build>/test-artefacts/ui.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/alertrecorder.h"
#include "tests/support/fakeservices.h"
#include "tests/support/spawnrecorder.h"
#include "tests/support/text.h"
#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/lists/uservicetabledef.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/window.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ServiceTableOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        registry.addComponent(new LinkedDescription(u"Stubborn", u"https://example.com/live",
                                                    u"mailto:help@example.com", FakeService::classId(1)));
        registry.addComponent(new LinkedDescription(u"Broken", u"", u"", FakeService::classId(2)));
        services = new FServiceManager(&registry);
        services->addCategory("RLiveService", nullptr);
        services->startServices();
        table = UServiceTableDef::makeTable(*services);
        ASSERT_NE(table, nullptr);
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 700, 300));
        table->setSize(URect(FRect(0, 0, 600, 200)), false);
        window->addSubView(table);
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
    }
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (services) {
            services->stopAll();
            services->release();
        }
        delete controller;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        UFontFaceCache::clear();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    UServiceTableDef* definition() const { return static_cast<UServiceTableDef*>(table->getDefinition()); }
    int32 rowOf(const char16* name) const {
        for (int32 r = 0; r < definition()->getTable().countRows(); ++r)
            if (definition()->getTable().getRow(r)->getName() == ConstString(name)) return r;
        return -1;
    }
    // A click on the middle of the row's check-mark cell, from the user's connection.
    void clickCheckMark(int32 row) {
        URect cell;
        ASSERT_TRUE(table->getCellRect(FServiceTable::kActiveColumn, row, cell));
        UPoint p((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
        table->getGrid()->clientToScreen(p);
        moveMouse(p.x, p.y);
        click(p.x, p.y);
    }

    // The row's check-mark cell as the server shows it, once the table has drawn again.
    std::vector<uint32> checkMarkPixels(int32 row, int32& width) {
        pump([] { return false; }, 200);
        URect cell;
        EXPECT_TRUE(table->getCellRect(FServiceTable::kActiveColumn, row, cell));
        UPoint p(cell.rect.left, cell.rect.top);
        table->getGrid()->clientToScreen(p);
        width = cell.rect.getWidth();
        return seamtest::readPixels(tester, DefaultRootWindow(tester), p.x, p.y, width,
                                    cell.rect.getHeight());
    }

    // Nothing the table opens starts a program.
    SpawnRecorder shell{false};
    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    FComponentRegistry registry;
    FServiceManager* services = nullptr;
    UMatrixView* table = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(ServiceTableOnX, checkMarksFollowTheServicesTheUserSwitches) {
    AlertRecorder alerts;
    const int32 stubborn = rowOf(u"Stubborn");
    const int32 broken = rowOf(u"Broken");
    ASSERT_GE(stubborn, 0);
    ASSERT_GE(broken, 0);
    ASSERT_TRUE(definition()->getTable().isChecked(stubborn));
    ASSERT_FALSE(definition()->getTable().isChecked(broken)) << "it failed to start";

    clickCheckMark(stubborn);
    ASSERT_TRUE(pump([this] { return services->isRunning(FakeService::classId(1)); }));
    pump([] { return false; }, 300);
    EXPECT_TRUE(definition()->getTable().isChecked(stubborn)) << "a refused stop keeps the mark";
    EXPECT_EQ(alerts.countAlerts(), 0);
    int32 width = 0;
    const std::vector<uint32> marked = checkMarkPixels(stubborn, width);

    // The same click on a component that lets itself be stopped takes the mark away, on the
    // screen too: the click above reached the table.
    FakeService::stubbornRefuses = false;
    clickCheckMark(stubborn);
    const bool stopped = pump([this] { return !services->isRunning(FakeService::classId(1)); });
    FakeService::stubbornRefuses = true;
    ASSERT_TRUE(stopped) << "the click on the check mark did not stop the component";
    EXPECT_FALSE(definition()->getTable().isChecked(stubborn));
    EXPECT_FALSE(seamtest::pixelDifferences(marked, checkMarkPixels(stubborn, width), width).empty())
        << "the check mark is still drawn";
    clickCheckMark(stubborn);
    ASSERT_TRUE(pump([this] { return services->isRunning(FakeService::classId(1)); })) << "started again";
    EXPECT_TRUE(seamtest::pixelDifferences(marked, checkMarkPixels(stubborn, width), width).empty())
        << "the check mark is drawn again";

    clickCheckMark(broken);
    ASSERT_TRUE(pump([&alerts] { return alerts.countAlerts() > 0; }));
    EXPECT_EQ(utf8(alerts.getLastText()), "The Component failed to initialize!");
    EXPECT_FALSE(definition()->getTable().isChecked(broken));

    const int32 draws = window->draws;
    window->invalidate();
    pump([this, draws] { return window->draws > draws; }, 1000);
    std::string error;
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "servicetable", &error).empty()) << error;
}

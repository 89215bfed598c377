// A plug-in's context menu pops up at the point the plug-in gives in its view's coordinates, turned
// into screen coordinates by the desktop, and for that view.
#include "sequencer/plugins/host/pluxcontextmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/fakeplatformmenu.h"

#include <gtest/gtest.h>

namespace {

// A plug-in's target that notes where the shown form of the menu popped up when its entry runs.
class PopupPlaceTarget : public FObject, public IPluxContextMenuTarget {
public:
    PopupPlaceTarget(FakePlatformMenus& shown, UMenu* menu) : shown(shown), menu(menu) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult executeMenuItem(int32) override {
        if (FakePlatformMenu* form = shown.of(menu)) {
            where = form->popupWhere;
            view = form->popupView;
        }
        return kResultOk;
    }
    FakePlatformMenus& shown;
    UMenu* menu;
    UPoint where{-1, -1};
    UView* view = nullptr;
};

} // namespace

TEST(PluxContextMenuPopup, showsAtThePluginsPointInScreenCoordinatesForItsView) {
    FakePlatformMenus shown;
    shown.popupChoice = "Mine";
    auto* view = new UView(URect(FRect(30, 40, 230, 240)), u"Editor");
    auto* menu = new PluxContextMenu(nullptr, view);
    PopupPlaceTarget target(shown, menu->getHostMenu());
    Plux::ContextMenuItem item{};
    item.name[0] = u'M', item.name[1] = u'i', item.name[2] = u'n', item.name[3] = u'e';
    item.tag = 1;
    ASSERT_EQ(static_cast<IPluxContextMenu*>(menu)->addItem(item, &target), kResultOk);
    EXPECT_EQ(static_cast<IPluxContextMenu*>(menu)->popup(5, 6), kResultOk);
    EXPECT_EQ(target.where.x, 35);
    EXPECT_EQ(target.where.y, 46);
    EXPECT_EQ(target.view, view);
    menu->release();
    view->release();
}

// The skin service for modules: created by each of its class ids, the statuses of its load and
// build operations, its colour lookups, the plug-in controller it builds with, and the current
// skin manager put back after every build, and the windows it opened closed when it goes.
#include "sequencer/ui/skin/uiwizardservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/uplugincontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kText = "<skin><scheme><color name=\"accent\" value=\"#102030\"/></scheme>"
                          "<templates><template name=\"Panel\" size=\"0,0,120,40\"><view name=\"inner\" "
                          "size=\"0,0,10,10\"/></template></templates></skin>";

// A service made the way a module makes one: by class id through the class factory.
IUIWizardService* createService(int32 which) {
    FUnknown* made = ClassFactory::instance()->createInstance(UIWizardService::kClassIds[which]);
    return static_cast<IUIWizardService*>(made);
}

} // namespace

TEST(WizardService, eachClassIdMakesANewComponentWithItsOwnSkinManager) {
    IUIWizardService* first = createService(0);
    ASSERT_NE(first, nullptr);
    for (int32 which = 0; which < 4; ++which) {
        IUIWizardService* made = createService(which);
        ASSERT_NE(made, nullptr) << which;
        EXPECT_NE(made, first) << "a new component each time";
        // Every class id is also an interface id of the main interface.
        for (const TUID& id : UIWizardService::kClassIds) {
            void* asked = nullptr;
            ASSERT_EQ(made->queryInterface(id, &asked), kResultOk);
            EXPECT_EQ(asked, made);
            made->release();
        }
        made->release();
    }
    // The program's object interface answers the private skin manager.
    void* object = nullptr;
    ASSERT_EQ(first->queryInterface(FObject::iid, &object), kResultOk);
    auto* wizard = static_cast<FObject*>(object);
    EXPECT_TRUE(wizard->isTypeOf("UIWizard"));
    EXPECT_NE(static_cast<UIWizard*>(wizard), UIWizard::instance());
    wizard->release();
    first->release();
}

TEST(WizardService, loadsAndBuildsAnswerOkFailedOrInvalidArgument) {
    // Failed loads show the validation error; answered here.
    AlertRecorder alerts;
    auto service = SharedPtr<UIWizardService>::adopt(new UIWizardService);
    UIWizard* before = UIWizard::current();
    // Loading.
    auto value = SharedPtr<UIntValue>::adopt(new UIntValue(0, 1));
    EXPECT_EQ(service->loadSkin(nullptr), UIWizardService::kInvalidArgument);
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(value.get())), UIWizardService::kInvalidArgument)
        << "not a native path";
    FNPath missing(u"/no/such/skin.xml", FPath::kFile);
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(&missing)), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinFromMemory("<skin <<<", 9), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinFromMemory(nullptr, 0), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinPackage("not an archive", 14), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinFromMemory(kText.data(), static_cast<int32>(kText.size())),
              UIWizardService::kOk);
    EXPECT_NE(service->getWizard()->getDescription()->findTemplate("Panel"), nullptr);
    EXPECT_EQ(service->addDescription("<skin><templates><template name=\"More\"/></templates></skin>"),
              UIWizardService::kOk);
    EXPECT_NE(service->getWizard()->getDescription()->findTemplate("More"), nullptr);
    EXPECT_EQ(UIWizard::instance()->getDescription()->findTemplate("Panel"), nullptr)
        << "private to the module";

    // Building, with the module's controller behind a plug-in controller.
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    UView* view = nullptr;
    EXPECT_EQ(service->createView("Panel", controller->getController(), &view), UIWizardService::kOk);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120);
    view->release();
    EXPECT_EQ(service->createView("Missing", controller->getController(), &view), UIWizardService::kFailed);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(UIWizard::current(), before) << "the current skin manager is put back";

    // Colours of the module's skin.
    uint32 argb = 0;
    int32 index = -1;
    EXPECT_EQ(service->findColor("accent", &argb), UIWizardService::kOk);
    EXPECT_EQ(argb, 0xFF102030u);
    EXPECT_EQ(service->findColorEntry("accent", &argb, &index), UIWizardService::kOk);
    EXPECT_EQ(index, 0) << "the entry's group";
    EXPECT_EQ(service->findColor("missing", &argb), UIWizardService::kFailed);
    EXPECT_EQ(service->findColorEntry("missing", &argb, &index), UIWizardService::kFailed);
    UBitmap* bitmap = nullptr;
    EXPECT_EQ(service->findBitmap("none", &bitmap), UIWizardService::kFailed);
    EXPECT_EQ(service->openDocumentWindow("Missing", controller->getController(), nullptr),
              UIWizardService::kFailed);
    EXPECT_EQ(service->countWindows(), 0);
}

TEST(WizardService, thePluginControllerPassesEverythingToTheCallersController) {
    auto caller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    auto* level = new UIntValue(0, 10);
    caller->publish("level", level);
    caller->defineCondition("wide");
    auto wrapped = SharedPtr<UPluginController>::adopt(new UPluginController(caller->getController()));
    EXPECT_EQ(wrapped->findValue("level"), level);
    EXPECT_EQ(wrapped->findValue("other"), nullptr);
    EXPECT_TRUE(wrapped->checkCondition("wide"));
    EXPECT_FALSE(wrapped->checkCondition("narrow"));
    EXPECT_EQ(caller->asked.size(), 2u) << "the caller was asked";
    auto alone = SharedPtr<UPluginController>::adopt(new UPluginController(nullptr));
    EXPECT_EQ(alone->findValue("level"), nullptr);
    EXPECT_FALSE(alone->checkCondition("wide"));

    // Named objects go to the caller too; without one the controller keeps its own.
    auto object = SharedPtr<CmObject>::adopt(new CmObject);
    FUnknown* unknown = static_cast<FObject*>(object.get());
    EXPECT_TRUE(wrapped->setObject(unknown, "shared", false));
    EXPECT_EQ(caller->getObject("shared"), unknown);
    EXPECT_EQ(wrapped->getObject("shared"), unknown);
    EXPECT_TRUE(alone->setObject(unknown, "own", false));
    EXPECT_EQ(alone->getObject("own"), unknown);
    EXPECT_EQ(alone->getObject("shared"), nullptr);
}

TEST(WizardService, thePluginControllerAndItsCopiesEachHoldTheCallerUntilTheyGo) {
    auto caller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    const int32 before = caller->getRefCount();
    auto* wrapped = new UPluginController(caller->getController());
    EXPECT_EQ(caller->getRefCount(), before + 1);
    auto* copy = static_cast<UPluginController*>(wrapped->clone());
    EXPECT_EQ(copy->getCaller(), caller->getController());
    EXPECT_EQ(caller->getRefCount(), before + 2);
    wrapped->release();
    EXPECT_EQ(caller->getRefCount(), before + 1);
    copy->release();
    EXPECT_EQ(caller->getRefCount(), before);
}

namespace {

using WizardServiceWindows = WindowTest;

} // namespace

TEST_F(WizardServiceWindows, theWindowsItOpenedCloseWithTheComponentAndAClosedOneLeavesItsList) {
    auto* service = new UIWizardService;
    ASSERT_EQ(service->loadSkinFromMemory(kText.data(), static_cast<int32>(kText.size())),
              UIWizardService::kOk);
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    UWindow* windows[3] = {};
    for (UWindow*& window : windows) {
        IWindow* opened = nullptr;
        ASSERT_EQ(service->openWindow("Panel", controller->getController(), UBaseView::kDocumentWindow,
                                      &opened, &window),
                  UIWizardService::kOk);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(opened, window->getWindowInterface());
        EXPECT_TRUE(window->isWindowOpen());
        EXPECT_EQ(window->getName(), String(u"Panel")) << "named after its template";
        window->addRef();
    }
    EXPECT_EQ(service->countWindows(), 3);
    // One closed by the user leaves the list at once.
    windows[1]->close();
    EXPECT_EQ(service->countWindows(), 2);
    service->release();
    for (UWindow* window : windows) {
        EXPECT_FALSE(window->isWindowOpen()) << "closed with the component";
        window->release();
    }
}

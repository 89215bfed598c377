#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/ihostservices.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/uapplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ApplicationHostContext, answersModulesThroughTheHostContextWhileItLives) {
    FHostContext& context = FHostContext::instance();
    void* found = nullptr;
    EXPECT_EQ(context.queryInterface(IHostContext::iid, &found), kNoInterface);
    {
        SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
        ASSERT_EQ(context.queryInterface(IHostContext::iid, &found), kResultOk);
        SharedPtr<IHostContext> host = SharedPtr<IHostContext>::adopt(static_cast<IHostContext*>(found));
        EXPECT_EQ(castToCmObject(host.get()), app.get());
    }
    EXPECT_EQ(context.queryInterface(IHostContext::iid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
}

namespace {

// An application that keeps what reaches its start-up text, its component news and its open
// operation.
class ServicesTestApplication : public UApplication {
public:
    ServicesTestApplication() : UApplication(1, u"Tolvane Live") { setVersion(u"2.1", u"Build 77"); }
    void setSplashText(const char16* text) override { splashTexts.emplace_back(text ? text : u""); }
    void componentAdded(FComponentDescription* description) override {
        components.emplace_back(description ? description->getName().text16() : u"");
    }
    bool openFile(const FNPath* path, const FNPath* projectFolder) override {
        String name;
        if (path) path->getFullPath(name);
        opened.emplace_back(name.text16() ? name.text16() : u"");
        openedWithFolder = projectFolder != nullptr;
        return true;
    }

    std::vector<std::u16string> splashTexts;
    std::vector<std::u16string> components;
    std::vector<std::u16string> opened;
    bool openedWithFolder = false;
};

template <class T> T* servicesQuery(const TUID& iid) {
    void* answer = nullptr;
    return FHostContext::instance().queryInterface(iid, &answer) == kResultOk ? static_cast<T*>(answer)
                                                                              : nullptr;
}

FUnknown* servicesTestCreate(FObject*, FComponentDescription*) {
    return nullptr;
}

} // namespace

// From its construction to its destruction the application is what the file, module and
// service code and the modules' host services reach as the application.
TEST(ApplicationServices, theApplicationServesTheFileModuleAndServiceCodeWhileItLives) {
    EXPECT_EQ(getApplicationServices(), nullptr);
    {
        SharedPtr<ServicesTestApplication> app =
            SharedPtr<ServicesTestApplication>::adopt(new ServicesTestApplication);
        ASSERT_EQ(getApplicationServices(), static_cast<IApplicationServices*>(app.get()));
        FHostServices::resetTexts();

        // The texts the host services publish to modules are the application's.
        auto* host = servicesQuery<IHostApplication>(IHostApplication::iid);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(std::string(host->name()), "Tolvane Live");
        EXPECT_EQ(std::string(host->version()), "2.1");
        EXPECT_EQ(std::string(host->build()), "Build 77");
        char8 language[kHostLanguageCapacity] = {};
        EXPECT_EQ(host->language(language), kResultOk);
        EXPECT_EQ(std::string(language), UApplication::kBuiltInLanguage);
        auto* info = servicesQuery<IApplicationInfo>(IApplicationInfo::iid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::u16string(info->name()), u"Tolvane Live");

        // Start-up messages of modules and of the module code reach the splash text.
        auto* startup = servicesQuery<IStartupMessage>(IStartupMessage::iid);
        ASSERT_NE(startup, nullptr);
        startup->showMessage("Scanning Modules");
        auto* startupWide = servicesQuery<IStartupMessageWide>(IStartupMessageWide::iid);
        ASSERT_NE(startupWide, nullptr);
        startupWide->showMessage(u"Grüße");
        showStartupMessage(String(u"Components"));
        EXPECT_EQ(app->splashTexts,
                  (std::vector<std::u16string>{u"Scanning Modules", u"Grüße", u"Components"}));

        // Every component the registry adds is news for the application.
        const FUID cid(0x5E7A11C3, 0x4B2D4E8F, 0x9A6B0C1D, 0x2E3F4A5B);
        ASSERT_TRUE(FComponentRegistry::instance().registerCompiledIn(
            "ApplicationServicesTest", u"Test Component", 1, &servicesTestCreate, &cid));
        FComponentRegistry::instance().removeComponent(cid);
        EXPECT_EQ(app->components, (std::vector<std::u16string>{u"Test Component"}));

        // An alert of the file code is an alert box with one button.
        const int32 alertsBefore = UAlertController::countAlerts();
        showAlert(String(u"Resource File Error: Compression not supported!"));
        EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1);
        EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()),
                  u"Resource File Error: Compression not supported!");

        // A document a module opens is posted to the application.
        FMessenger* messenger = FMessenger::instance();
        ASSERT_NE(messenger, nullptr);
        EXPECT_EQ(host->openDocument(u"/tmp/Show.mlp", nullptr), kResultOk);
        EXPECT_TRUE(messenger->isMessagePending(static_cast<CmObject*>(app.get()),
                                                IApplicationServices::kServiceActionMessage));
        messenger->cancelMessages(static_cast<CmObject*>(app.get()));

        // Opened at once, a document goes to the application's openFile.
        FNPath document(u"/tmp/Take.wav", FPath::kFile);
        EXPECT_TRUE(getApplicationServices()->openDocumentNow(&document, nullptr));
        ASSERT_EQ(app->opened.size(), 1u);
        EXPECT_NE(app->opened[0].find(u"Take.wav"), std::u16string::npos);
        EXPECT_FALSE(app->openedWithFolder);
    }
    EXPECT_EQ(getApplicationServices(), nullptr);
    FHostServices::resetTexts();
}

// An application released after a newer one was made leaves the newer one serving.
TEST(ApplicationServices, anOlderApplicationGoingLeavesTheNewerOne) {
    auto* older = new UApplication;
    auto* newer = new UApplication;
    EXPECT_EQ(getApplicationServices(), static_cast<IApplicationServices*>(newer));
    older->release();
    EXPECT_EQ(getApplicationServices(), static_cast<IApplicationServices*>(newer));
    newer->release();
    EXPECT_EQ(getApplicationServices(), nullptr);
}

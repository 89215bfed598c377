/*
 * Checks that the host context answers queries only through the providers added to it, in the
 * order they were added. The usual provider is the FHostServices singleton, which passes calls on
 * to whatever application setApplicationServices has installed. Tests take an interface from the
 * context, call it, and read what FakeApplication recorded or returned. The context, the services
 * and the messenger outlive a test, so a test that changes the provider list or leaves a message
 * posted undoes that itself, while the fixture installs and removes the application.
 */
#include "sequencer/foundation/modules/fhostcontext.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/icomponentregistry.h"
#include "sequencer/foundation/modules/ihostservices.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The application side as the host services see it, with its own interface answers.
class FakeApplication : public IApplicationServices, public CmObject, public IApplicationExtension {
public:
    void showStartupMessage(const ConstString& text) override { lastMessage = utf8(text); }
    const char16* getProductText(int32 which) override {
        static const char16* texts[] = {u"Tolvane Live", u"2.1", u"Build 77"};
        return which >= 0 && which < 3 ? texts[which] : nullptr;
    }
    bool isReady() override { return ready; }
    bool openDocumentNow(FPath* path, FPath*) override {
        opened = utf8(path->getName());
        return true;
    }
    FUnknown* getUnknown() override { return static_cast<CmObject*>(this); }

    // The extension interface is answered here and everything else by CmObject. No reference is
    // taken, which fits the constant counts below.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IApplicationExtension::iid) {
            *obj = static_cast<IApplicationExtension*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // The fixture owns this object as a plain member, so the counts are constant and a release
    // does not delete it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 extend(uint64 argument) override { return static_cast<int32>(argument * 2); }

    std::string lastMessage;
    std::string opened;
    bool ready = false;
};

// The stored pointer arrives as void*, so the cast is right only when T is the interface that iid
// names. A refused query gives null.
template <class T> T* query(FUnknown* unknown, const TUID& iid) {
    void* answer = nullptr;
    return unknown->queryInterface(iid, &answer) == kResultOk ? static_cast<T*>(answer) : nullptr;
}

class FHostContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        setApplicationServices(&application);
        FHostServices::resetTexts();
    }
    // The global pointer is cleared before the member it points to is destroyed. Resetting the
    // texts on both sides keeps one test's application texts out of the next.
    void TearDown() override {
        setApplicationServices(nullptr);
        FHostServices::resetTexts();
    }
    FHostContext& context = FHostContext::instance();
    FakeApplication application;
};

TEST_F(FHostContextTest, answersOnlyWhatAProviderAnswers) {
    FUnknown* services = FHostServices::instance();
    context.removeProvider(services);
    // Starting from a non-null value lets the check below prove that a failed query clears the
    // pointer.
    void* answer = &answer;
    EXPECT_EQ(context.queryInterface(FUnknown::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    context.addProvider(services);

    // Rows with answered false must both fail and leave the pointer null. The component registry
    // is such a row: the context does not answer it as an interface, but getService hands it out
    // by class id.
    struct Case {
        const char* what;
        TUID iid;
        bool answered;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, true},
        {"host application", IHostApplication::iid, true},
        {"older host application", IHostApplication::kOlderIid, true},
        {"document opener", IHostDocumentOpener::iid, true},
        {"application info", IApplicationInfo::iid, true},
        {"application extension", IApplicationExtension::iid, true},
        {"start-up message", IStartupMessage::iid, true},
        {"wide start-up message", IStartupMessageWide::iid, true},
        {"service provider", IHostServiceProvider::iid, true},
        {"component registry", IComponentRegistry::iid, false},
    };
    for (const Case& c : cases) {
        answer = nullptr;
        EXPECT_EQ(context.queryInterface(c.iid, &answer) == kResultOk, c.answered) << c.what;
        EXPECT_EQ(answer != nullptr, c.answered) << c.what;
    }
    // Neither call moves a count: a counter that started at 0 would give 1 and then 0, not 1
    // twice.
    EXPECT_EQ(context.addRef(), 1u);
    EXPECT_EQ(context.release(), 1u);
}

TEST_F(FHostContextTest, laterProvidersAnswerWhatTheServicesDoNot) {
    CmObject provider;
    context.addProvider(&provider);
    void* answer = nullptr;
    ASSERT_EQ(context.queryInterface(FObject::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<FObject*>(&provider));
    static_cast<FObject*>(answer)->release();
    context.removeProvider(&provider);
    EXPECT_EQ(context.queryInterface(FObject::iid, &answer), kNoInterface);
}

TEST_F(FHostContextTest, theFirstProviderThatAnswersWinsAndTheContextNeverAnswersItself) {
    // Two providers that both answer FUnknown and the object id; only the second answers a
    // registry query. The host services are taken out so that the order is the test's own.
    FUnknown* services = FHostServices::instance();
    context.removeProvider(services);
    CmObject first, second;
    FComponentRegistry registry;
    // Adding and removing go through the same cast to FObject, so the context is given the same
    // FUnknown address both times.
    context.addProvider(static_cast<FObject*>(&first));
    context.addProvider(static_cast<FObject*>(&second));
    context.addProvider(static_cast<FObject*>(&registry));

    struct Case {
        const char* what;
        TUID iid;
        void* expected;
    };
    // Addresses are compared as void*, so each expected pointer is first cast to the exact
    // interface asked for; another base of the same object may lie at a different address.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<FObject*>(&first))},
        {"object id", FObject::iid, static_cast<FObject*>(&first)},
        {"only the third answers", IComponentRegistry::iid, static_cast<IComponentRegistry*>(&registry)},
        {"nobody answers", makeTUID(1, 2, 3, 4), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* answer = &answer;
        const tresult result = context.queryInterface(c.iid, &answer);
        EXPECT_EQ(result, c.expected ? kResultOk : kNoInterface);
        EXPECT_EQ(answer, c.expected);
        EXPECT_NE(answer, static_cast<void*>(&context));
        if (answer) static_cast<FUnknown*>(answer)->release();
    }
    // FUnknown and the object id were both answered by the first provider, so without the releases
    // the count would be 1 + 2 = 3.
    EXPECT_EQ(first.getRefCount(), 1) << "each answer came with one reference, released above";

    // The providers are locals and must leave the context before they are destroyed. The services
    // go back in last so that later tests find them again.
    context.removeProvider(static_cast<FObject*>(&registry));
    context.removeProvider(static_cast<FObject*>(&second));
    context.removeProvider(static_cast<FObject*>(&first));
    context.addProvider(services);
}

TEST_F(FHostContextTest, providesServicesByClassId) {
    auto* provider = query<IHostServiceProvider>(&context, IHostServiceProvider::iid);
    ASSERT_NE(provider, nullptr);
    // A non-null start value shows that an unknown class id also clears the result, here with
    // kResultFalse instead of kNoInterface.
    FUnknown* service = &context;
    EXPECT_EQ(provider->getService(makeTUID(1, 2, 3, 4), &service), kResultFalse);
    EXPECT_EQ(service, nullptr);
    ASSERT_EQ(provider->getService(IComponentRegistry::iid, &service), kResultOk);
    EXPECT_EQ(service, static_cast<IComponentRegistry*>(&FComponentRegistry::instance()));
}

TEST_F(FHostContextTest, givesTheApplicationTextsInBothWidths) {
    auto* host = query<IHostApplication>(&context, IHostApplication::iid);
    auto* info = query<IApplicationInfo>(&context, IApplicationInfo::iid);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(host->name(), "Tolvane Live");
    EXPECT_STREQ(host->version(), "2.1");
    EXPECT_STREQ(host->build(), "Build 77");
    EXPECT_EQ(std::u16string(info->name()), u"Tolvane Live");
    EXPECT_EQ(std::u16string(info->build()), u"Build 77");
    EXPECT_EQ(info->reserved(), kResultOk);
    char8 language[kHostLanguageCapacity];
    EXPECT_EQ(host->language(language), kResultOk);
    EXPECT_STREQ(language, "en");
    // Success with a null window is the expected answer, so the variable starts non-null to show
    // that the call wrote it.
    void* window = &window;
    EXPECT_EQ(host->mainWindow(&window), kResultOk);
    EXPECT_EQ(window, nullptr);
    char16 current[kHostPathCapacity];
    EXPECT_EQ(host->currentPath(current), kResultFalse);
}

TEST_F(FHostContextTest, translatesIntoTheCallersBufferOrWritesNothing) {
    auto* host = query<IHostApplication>(&context, IHostApplication::iid);
    ASSERT_NE(host, nullptr);
    char8 out[32];
    struct Case {
        const char8* key;
        uint32 size;
        tresult result;
        const char* text;
    };
    // "Cancel" needs 7 bytes with its terminating zero. Size 7 gives the whole word, while size 6
    // gives an empty text and still kResultOk, not a cut-off word. Size 0 and a null key are
    // invalid arguments, and a null text in the row skips the buffer check.
    const Case cases[] = {
        {"Cancel", sizeof(out), kResultOk, "Cancel"}, {"Cancel", 6, kResultOk, ""},
        {"Cancel", 7, kResultOk, "Cancel"},           {nullptr, sizeof(out), kInvalidArgument, nullptr},
        {"Cancel", 0, kInvalidArgument, nullptr},
    };
    for (const Case& c : cases) {
        std::strcpy(out, "unchanged");
        EXPECT_EQ(host->translate(c.key, out, c.size), c.result) << c.size;
        if (c.text) {
            EXPECT_STREQ(out, c.text) << c.size;
        }
    }
    EXPECT_EQ(host->translate("Cancel", nullptr, 8), kInvalidArgument);
}

TEST_F(FHostContextTest, opensDocumentsAtOnceWhenReadyElsePostsThem) {
    auto* opener = query<IHostDocumentOpener>(&context, IHostDocumentOpener::iid);
    ASSERT_NE(opener, nullptr);
    FNPath document(u"\\songs\\take.trf", FPath::kFile);
    CmObject notAPath;
    EXPECT_EQ(opener->openDocument(static_cast<CmObject*>(&notAPath), nullptr), kResultFalse);

    application.ready = true;
    EXPECT_EQ(opener->openDocument(static_cast<CmObject*>(&document), nullptr), kResultOk);
    EXPECT_EQ(application.opened, "take.trf");

    application.ready = false;
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    FUnknown* receiver = application.getUnknown();
    EXPECT_EQ(opener->openDocument(static_cast<CmObject*>(&document), nullptr), kResultOk);
    // The posted message is filed under the pointer getUnknown returns, so the test must ask and
    // cancel with that same pointer.
    EXPECT_TRUE(messenger->isMessagePending(receiver, "ServiceAction"));
    // Cancelling keeps the message from outliving the application member, and lets the next check
    // start with nothing pending.
    messenger->cancelMessages(receiver);

    auto* host = query<IHostApplication>(&context, IHostApplication::iid);
    EXPECT_EQ(host->openDocument(u"/songs/take.trf", nullptr), kResultOk);
    EXPECT_TRUE(messenger->isMessagePending(receiver, "ServiceAction"));
    messenger->cancelMessages(receiver);
}

TEST_F(FHostContextTest, passesStartupMessagesAndExtensionsToTheApplication) {
    auto* narrow = query<IStartupMessage>(&context, IStartupMessage::iid);
    auto* wide = query<IStartupMessageWide>(&context, IStartupMessageWide::iid);
    auto* extension = query<IApplicationExtension>(&context, IApplicationExtension::iid);
    ASSERT_TRUE(narrow && wide && extension);
    narrow->showMessage("Loading Components");
    EXPECT_EQ(application.lastMessage, "Loading Components");
    wide->showMessage(u"Devices");
    EXPECT_EQ(application.lastMessage, "Devices");
    EXPECT_EQ(extension->extend(21), 42);
    // The extension pointer was taken while the application was installed. That it now answers -1
    // and not 42 shows it belongs to the services, which look up the application when called, and
    // not to the fake itself.
    setApplicationServices(nullptr);
    EXPECT_EQ(extension->extend(21), -1);
}

} // namespace

// The skin service for modules: created by each of its class ids, the statuses of its load and
// build operations, its colour lookups, the plug-in controller it builds with, the editor views
// it presents, the skin it applies to a module's entries, the current skin manager put back after
// every build, and the windows it opened closed when it goes.
#include "sequencer/ui/skin/uiwizardservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/uplugincontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/ui/fakeplugcomponent.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kText = "<skin><scheme><color name=\"accent\" value=\"#102030\"/></scheme>"
                          "<templates><template name=\"Panel\" size=\"0,0,120,40\"><view name=\"inner\" "
                          "size=\"0,0,10,10\"/></template></templates></skin>";

// A service made the way a module makes one: by class id through the class factory.
IUIWizardService* createService(int32 which) {
    // The argument must index kClassIds, 0 to 3 in the loop below. The cast checks nothing: it
    // relies on the factory answering a pointer to the main interface. The caller owns the
    // reference and has to release it.
    FUnknown* made = ClassFactory::instance()->createInstance(UIWizardService::kClassIds[which]);
    return static_cast<IUIWizardService*>(made);
}

} // namespace

TEST(WizardService, eachClassIdMakesANewComponentWithItsOwnSkinManager) {
    // This one stays alive through the loop, so a component made later cannot sit at its address
    // and the comparison really tells two components apart.
    IUIWizardService* first = createService(0);
    ASSERT_NE(first, nullptr);
    for (int32 which = 0; which < 4; ++which) {
        IUIWizardService* made = createService(which);
        ASSERT_NE(made, nullptr) << which;
        EXPECT_NE(made, first) << "a new component each time";
        // Every class id is also an interface id of the main interface.
        for (const TUID& id : UIWizardService::kClassIds) {
            void* asked = nullptr;
            // Equal addresses show that each id leads to the interface already held. A successful
            // queryInterface adds a reference, which the release after it gives back.
            ASSERT_EQ(made->queryInterface(id, &asked), kResultOk);
            EXPECT_EQ(asked, made);
            made->release();
        }
        made->release();
    }
    // The program's object interface answers the private skin manager.
    void* object = nullptr;
    // This id answers another object, not the service, so the void pointer is read as FObject
    // first and cast to UIWizard after its type has been checked.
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
    // Compared again after one build that succeeds and one that fails.
    UIWizard* before = UIWizard::current();
    // Loading.
    auto value = SharedPtr<UIntValue>::adopt(new UIntValue(0, 1));
    EXPECT_EQ(service->loadSkin(nullptr), UIWizardService::kInvalidArgument);
    // A value is an FObject like a path, so it gets past the cast and has to be refused by its
    // type.
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(value.get())), UIWizardService::kInvalidArgument)
        << "not a native path";
    FNPath missing(u"/no/such/skin.xml", FPath::kFile);
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(&missing)), UIWizardService::kFailed);
    // The lengths are counted without a terminator: 9 characters here and 14 for the package.
    EXPECT_EQ(service->loadSkinFromMemory("<skin <<<", 9), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinFromMemory(nullptr, 0), UIWizardService::kFailed);
    EXPECT_EQ(service->loadSkinPackage("not an archive", 14), UIWizardService::kFailed);
    // The failed loads above must leave the service able to take a good skin.
    EXPECT_EQ(service->loadSkinFromMemory(kText.data(), static_cast<int32>(kText.size())),
              UIWizardService::kOk);
    EXPECT_NE(service->getWizard()->getDescription()->findTemplate("Panel"), nullptr);
    // The description is added to the loaded one, not put in its place: Panel is still built
    // further down.
    EXPECT_EQ(service->addDescription("<skin><templates><template name=\"More\"/></templates></skin>"),
              UIWizardService::kOk);
    EXPECT_NE(service->getWizard()->getDescription()->findTemplate("More"), nullptr);
    EXPECT_EQ(UIWizard::instance()->getDescription()->findTemplate("Panel"), nullptr)
        << "private to the module";

    // Building, with the module's controller behind a plug-in controller.
    auto controller = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    UView* view = nullptr;
    // On success the out parameter carries a reference that the caller releases.
    EXPECT_EQ(service->createView("Panel", controller.get(), &view), UIWizardService::kOk);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120);
    view->release();
    // view still holds the address of the released view, so the null below shows that a failed
    // build writes its out parameter.
    EXPECT_EQ(service->createView("Missing", controller.get(), &view), UIWizardService::kFailed);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(UIWizard::current(), before) << "the current skin manager is put back";

    // Colours of the module's skin.
    uint32 argb = 0;
    // Starting at -1 shows that the 0 below was really written.
    int32 index = -1;
    EXPECT_EQ(service->findColor("accent", &argb), UIWizardService::kOk);
    EXPECT_EQ(argb, 0xFF102030u);
    EXPECT_EQ(service->findColorEntry("accent", &argb, &index), UIWizardService::kOk);
    EXPECT_EQ(index, 0) << "the entry's group";
    EXPECT_EQ(service->findColor("missing", &argb), UIWizardService::kFailed);
    EXPECT_EQ(service->findColorEntry("missing", &argb, &index), UIWizardService::kFailed);
    UBitmap* bitmap = nullptr;
    EXPECT_EQ(service->findBitmap("none", &bitmap), UIWizardService::kFailed);
    EXPECT_EQ(service->openDocumentWindow("Missing", controller.get(), nullptr), UIWizardService::kFailed);
    EXPECT_EQ(service->countWindows(), 0);
}

TEST(WizardService, thePluginControllerAnswersFromTheModulesComponent) {
    auto component = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    component->offered = {IPlugConditionSource::iid};
    auto level = SharedPtr<UIntValue>::adopt(new UIntValue(0, 10));
    component->publishObject("level", static_cast<FObject*>(level.get()));
    component->conditions["wide"] = true;
    auto wrapped = SharedPtr<UPluginController>::adopt(new UPluginController(component.get()));
    // The value was published as an FObject of the program, so the same pointer comes back; a
    // value foreign to the program is wrapped, as in the next test.
    EXPECT_EQ(wrapped->findValue("level"), level.get()) << "the program's own value, unwrapped";
    EXPECT_EQ(wrapped->findValue("other"), nullptr);
    EXPECT_TRUE(wrapped->checkCondition("wide"));
    EXPECT_FALSE(wrapped->checkCondition("narrow"));
    // Two findValue and two checkCondition calls make four questions, those without an answer
    // included.
    EXPECT_EQ(component->asked.size(), 4u) << "the component was asked";
    // Without a component there is nobody to ask, and the lookups answer null and false.
    auto alone = SharedPtr<UPluginController>::adopt(new UPluginController(nullptr));
    EXPECT_EQ(alone->findValue("level"), nullptr);
    EXPECT_FALSE(alone->checkCondition("wide"));

    // Named objects stored in the controller stay its own.
    auto object = SharedPtr<CmObject>::adopt(new CmObject);
    FUnknown* unknown = static_cast<FObject*>(object.get());
    EXPECT_TRUE(alone->setObject(unknown, "own", false));
    // The qualified call takes FController's own lookup and passes by any override in the derived
    // class, so it reads what this controller stores itself.
    EXPECT_EQ(alone->FController::getObject("own"), unknown);
}

TEST(WizardService, aBuiltControlShowsTheComponentsValueUntilTheViewGoes) {
    auto service = SharedPtr<UIWizardService>::adopt(new UIWizardService);
    const std::string text = "<skin><templates><template name=\"Meter\" size=\"0,0,100,40\">"
                             "<scrollbar name=\"level\" size=\"0,0,16,40\" style=\"vertical\"/>"
                             "</template></templates></skin>";
    ASSERT_EQ(service->loadSkinFromMemory(text.data(), static_cast<int32>(text.size())),
              UIWizardService::kOk);
    auto component = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    // This value is not one of the program's own, so the controller has to wrap it for the
    // control, and the wrapper listens to it as long as it lives.
    FakePlugValue* level = component->publish("level");
    level->offersRegistry = true;
    level->value = 30;
    // Counted after publishing and before building, so the last check shows that view, controller
    // and wrapper have together left no reference behind.
    const int32 references = level->references();
    UView* view = nullptr;
    ASSERT_EQ(service->createView("Meter", component.get(), &view), UIWizardService::kOk);
    ASSERT_NE(view, nullptr);
    // This has to hold before the next steps: the sub-view is fetched by index and, once its type
    // is confirmed, cast without a check.
    ASSERT_EQ(view->countSubViews(), 1);
    UView* made = view->getSubViewAt(0);
    ASSERT_TRUE(made->isTypeOf("UControl"));
    UValue* shown = static_cast<UControl*>(made)->getValue();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isTypeOf("UPluginValue"));
    EXPECT_EQ(shown->getValue(), 30) << "the built view keeps its controller";
    EXPECT_EQ(level->listeners.size(), 1u);
    // Nothing else keeps the view, so this release ends it, and with it the controller and the
    // wrapped value.
    view->release();
    EXPECT_TRUE(level->listeners.empty()) << "the wrapper let go with the view";
    EXPECT_EQ(level->references(), references);
}

TEST(WizardService, thePluginControllerAndItsCopiesEachHoldTheComponentUntilTheyGo) {
    auto component = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    // The fake may already be held more than once, so the counts are compared with this start and
    // not with fixed numbers.
    const int32 before = component->references();
    auto* wrapped = new UPluginController(component.get());
    EXPECT_EQ(component->references(), before + 1);
    // clone copies the pointer to the component, not the component, and takes a reference of its
    // own.
    auto* copy = static_cast<UPluginController*>(wrapped->clone());
    EXPECT_EQ(copy->getComponent(), component.get());
    EXPECT_EQ(component->references(), before + 2);
    // The original goes first, to show that the copy does not live on its reference.
    wrapped->release();
    EXPECT_EQ(component->references(), before + 1);
    copy->release();
    EXPECT_EQ(component->references(), before);
}

namespace {

using WizardServiceWindows = WindowTest;

} // namespace

TEST_F(WizardServiceWindows, theWindowsItOpenedCloseWithTheComponentAndAClosedOneLeavesItsList) {
    // A plain pointer, because the release in the middle of the test is the event under test.
    auto* service = new UIWizardService;
    ASSERT_EQ(service->loadSkinFromMemory(kText.data(), static_cast<int32>(kText.size())),
              UIWizardService::kOk);
    auto controller = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    UWindow* windows[3] = {};
    for (UWindow*& window : windows) {
        IWindow* opened = nullptr;
        ASSERT_EQ(
            service->openWindow("Panel", controller.get(), UBaseView::kDocumentWindow, &opened, &window),
            UIWizardService::kOk);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(opened, window->getWindowInterface());
        EXPECT_TRUE(window->isWindowOpen());
        EXPECT_EQ(window->getName(), String(u"Panel")) << "named after its template";
        // Closing may give up the window's other references; this one keeps the object alive so
        // that it can still be asked whether it is open.
        window->addRef();
    }
    EXPECT_EQ(service->countWindows(), 3);
    // One closed by the user leaves the list at once.
    windows[1]->close();
    // The middle one of three is gone, so the release below has to close the windows on both sides
    // of the gap.
    EXPECT_EQ(service->countWindows(), 2);
    service->release();
    for (UWindow* window : windows) {
        EXPECT_FALSE(window->isWindowOpen()) << "closed with the component";
        window->release();
    }
}

TEST(WizardService, thePlugViewOperationsPresentTheBuiltViewAsAnEditorView) {
    auto service = SharedPtr<UIWizardService>::adopt(new UIWizardService);
    // Apart from their names the templates differ in the size limit alone, which is what makes the
    // second host view resizable.
    const std::string text = "<skin><templates><template name=\"Panel\" size=\"0,0,120,40\"/>"
                             "<template name=\"Sized\" size=\"0,0,120,40\" sizelimit=\"100,30,400,300\"/>"
                             "</templates></skin>";
    ASSERT_EQ(service->loadSkinFromMemory(text.data(), static_cast<int32>(text.size())),
              UIWizardService::kOk);
    auto controller = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    UIWizard* before = UIWizard::current();
    struct Case {
        bool current; // the current host view, else the first-generation one
        const char8* name;
        tresult status;
        bool resizable;
    };
    const Case cases[] = {
        {false, "Panel", UIWizardService::kOk, false},
        {false, "Missing", UIWizardService::kFailed, false},
        {true, "Panel", UIWizardService::kOk, false},
        {true, "Sized", UIWizardService::kOk, true},
        {true, "Missing", UIWizardService::kFailed, false},
    };
    for (const Case& c : cases) {
        // The start value is never used as an object; a failed operation must replace it with
        // null.
        FUnknown* out = reinterpret_cast<FUnknown*>(&before); // anything but null
        const tresult status = c.current ? service->createHostPlugView(c.name, controller.get(), &out)
                                         : service->createPlugView(c.name, controller.get(), &out);
        EXPECT_EQ(status, c.status) << c.name;
        if (c.status != UIWizardService::kOk) {
            EXPECT_EQ(out, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(out, nullptr) << c.name;
        UView* view = nullptr;
        if (c.current) {
            UHostPlugView* host = UHostPlugView::fromUnknown(out);
            ASSERT_NE(host, nullptr) << c.name;
            EXPECT_EQ(host->isResizable(), c.resizable) << c.name;
            view = host->getView();
            void* asked = nullptr;
            ASSERT_EQ(out->queryInterface(IPluxPlugView::iid, &asked), kResultOk);
            // Equality means out already points at the IPluxPlugView part, so no adjustment is
            // needed between the two.
            EXPECT_EQ(asked, static_cast<void*>(out)) << "the editor-view interface itself";
            static_cast<FUnknown*>(asked)->release();
        } else {
            UHostPlugViewObsolete* host = UHostPlugViewObsolete::fromUnknown(out);
            ASSERT_NE(host, nullptr) << c.name;
            view = host->getView();
        }
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120) << c.name;
        // A count of 1 means the service kept no reference after building, so releasing out also
        // ends the view.
        EXPECT_EQ(view->getRefCount(), 1) << "the host view holds the only reference";
        out->release();
    }
    EXPECT_EQ(service->createHostPlugView("Panel", controller.get(), nullptr), UIWizardService::kOk)
        << "without an out the host view goes at once";
    // Holds after the failed builds of both kinds as well.
    EXPECT_EQ(UIWizard::current(), before);
}

namespace {

// A module's skin entry recording what it was handed.
class RecordingSkinEntry : public IUIWizardSkinEntry {
public:
    RecordingSkinEntry(bool active, uint32 typeFlags) : active(active), typeFlags(typeFlags) {}
    virtual ~RecordingSkinEntry() = default;
    // Refusing every interface is what makes an entry count as not a list in the last checks of
    // the test.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Entries live on the test's stack, so the counts are fixed and release never deletes.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool isActive() override { return active; }
    uint32 getTypeFlags() override { return typeFlags; }
    // A call with a null bitmap leaves no trace, so the lists name only bitmaps that really
    // arrived.
    void applyBitmap(const char8* name, UBitmap* bitmap) override {
        if (bitmap) bitmaps.emplace_back(name);
    }
    void applyColor(const char8* name, uint32 argb) override { colors.emplace_back(name, argb); }

    bool active;
    uint32 typeFlags;
    std::vector<std::string> bitmaps;
    std::vector<std::pair<std::string, uint32>> colors;
};

class RecordingSkinList : public IUIWizardSkinList {
public:
    virtual ~RecordingSkinList() = default;
    // The list's own id is the one answered. No reference is added because the counts here are
    // fixed.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IUIWizardSkinList::iid) {
            *obj = static_cast<IUIWizardSkinList*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 countEntries() override { return static_cast<int32>(entries.size()); }
    IUIWizardSkinEntry* getEntry(int32 index) override {
        // Negative or too large indexes answer null, as does an entry stored as null; the cast is
        // reached only for a valid index.
        return index >= 0 && index < countEntries() ? entries[static_cast<size_t>(index)] : nullptr;
    }

    std::vector<IUIWizardSkinEntry*> entries;
};

using WizardServiceSkin = skintest::SkinPackTest;

} // namespace

TEST_F(WizardServiceSkin, applyingTheSkinHandsActiveEntriesTheirBitmapsAndTheSchemesColours) {
    writePatternedImage("hue.png", 8, 8);
    writePatternedImage("lum.png", 8, 8);
    // One bitmap has one group, one has two and one has none. The flag 0x1 meets hue but neither
    // lum nor sat; 0x1FF, the nine lowest bits, meets both grouped bitmaps.
    writePackFile("skin.xml", R"(<skin><resources><bitmap name="tinted" path="hue.png" group="hue"/>
  <bitmap name="shaded" path="lum.png" group="lum sat"/><bitmap name="plain" path="hue.png"/></resources>
  <scheme><color name="accent" value="#102030"/><color name="back" value="#FFFFFF"/></scheme></skin>)");
    auto service = SharedPtr<UIWizardService>::adopt(new UIWizardService);
    FNPath path = temp.path(std::string(kPack) + "/skin.xml");
    ASSERT_EQ(service->loadSkin(static_cast<FObject*>(&path)), UIWizardService::kOk);

    void* asked = nullptr;
    ASSERT_EQ(service->queryInterface(IUIWizardSkin::iid, &asked), kResultOk);
    auto* skin = static_cast<IUIWizardSkin*>(asked);
    RecordingSkinEntry hue(true, 0x1);
    RecordingSkinEntry all(true, 0x1FF);
    RecordingSkinEntry sleeping(false, 0x1FF);
    RecordingSkinEntry none(true, 0);
    RecordingSkinList list;
    // The list mixes in an inactive entry, one without flags and a null; applySkin has to pass
    // over the null and still answer kOk.
    list.entries = {&hue, &all, &sleeping, &none, nullptr};
    EXPECT_EQ(skin->applySkin(&list), UIWizardService::kOk);
    EXPECT_EQ(hue.bitmaps, (std::vector<std::string>{"tinted"}));
    // The order in which bitmaps arrive is not relied on, so it is sorted away. The colours below
    // are compared unsorted and must come as accent, then back.
    std::sort(all.bitmaps.begin(), all.bitmaps.end());
    EXPECT_EQ(all.bitmaps, (std::vector<std::string>{"shaded", "tinted"}))
        << "a bitmap without group meets none";
    EXPECT_TRUE(sleeping.bitmaps.empty());
    EXPECT_TRUE(sleeping.colors.empty()) << "an inactive entry takes nothing";
    EXPECT_TRUE(none.bitmaps.empty());
    const std::vector<std::pair<std::string, uint32>> colours = {{"accent", 0xFF102030u},
                                                                 {"back", 0xFFFFFFFFu}};
    EXPECT_EQ(hue.colors, colours) << "every colour of the scheme section, whatever the flags";
    EXPECT_EQ(none.colors, colours);

    // A real interface object, but one whose queryInterface refuses the list's id.
    RecordingSkinEntry notAList(true, 1);
    EXPECT_EQ(skin->applySkin(&notAList), UIWizardService::kInvalidArgument);
    EXPECT_EQ(skin->applySkin(nullptr), UIWizardService::kInvalidArgument);
    FUnknown* out = reinterpret_cast<FUnknown*>(&list);
    EXPECT_EQ(skin->getSkinObject(&out), UIWizardService::kFailed);
    EXPECT_EQ(out, nullptr);
    // Fails even though a skin has just been applied.
    EXPECT_EQ(skin->releaseSkin(), UIWizardService::kFailed);
    skin->release();
}

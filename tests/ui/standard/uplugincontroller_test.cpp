// The controller through which an outside component drives skin-built views, against a fake
// component: how its answers map onto the framework's, its value wrappers and what they pass on,
// the preset side under the component's class id, its view factories and the element attributes
// a component reads, and the wrappers views still hold after the controller went.
#include "sequencer/ui/standard/uplugincontroller.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"
#include "tests/support/ui/fakeplugcomponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using PlugComponentPtr = SharedPtr<FakePlugComponent>;

PlugComponentPtr makePlugComponent(std::vector<TUID> offered = {}) {
    auto component = PlugComponentPtr::adopt(new FakePlugComponent);
    component->offered = std::move(offered);
    return component;
}

SharedPtr<UPluginController> controllerOver(FakePlugComponent* component) {
    return SharedPtr<UPluginController>::adopt(new UPluginController(component));
}

std::string pluginTextOf(UValue* value) {
    String text;
    value->toString(text);
    const char8* bytes = text.text8();
    return bytes ? bytes : "";
}

int32 countAsked(const std::vector<std::string>& list, const std::string& entry) {
    return static_cast<int32>(std::count(list.begin(), list.end(), entry));
}

} // namespace

TEST(PluginController, wrapsEachDistinctNameOnceAndHandsTheProgramsOwnValuesBack) {
    auto component = makePlugComponent();
    component->publish("gain");
    auto own = SharedPtr<UIntValue>::adopt(new UIntValue(0, 10));
    component->publishObject("own", static_cast<FObject*>(own.get()));
    auto controller = controllerOver(component.get());

    UValue* gain = controller->findValue("gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->isTypeOf("UPluginValue"));
    EXPECT_EQ(controller->findValue("gain"), gain) << "cached by name";
    EXPECT_EQ(countAsked(component->asked, "findValue gain"), 1);
    component->publish("Gain");
    UValue* other = controller->findValue("Gain");
    EXPECT_NE(other, gain) << "names are compared case-sensitively";

    const struct {
        const char8* name;
        UValue* expected;
        int32 askedTwice;
    } cases[] = {
        {"own", own.get(), 2},   // handed back unwrapped, and asked again next time
        {"missing", nullptr, 2}, // nothing delivered: nothing cached either
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controller->findValue(c.name), c.expected) << c.name;
        EXPECT_EQ(controller->findValue(c.name), c.expected) << c.name;
        EXPECT_EQ(countAsked(component->asked, std::string("findValue ") + c.name), c.askedTwice) << c.name;
    }
    EXPECT_EQ(controller->countWrappers(), 2);
    EXPECT_EQ(own->getRefCount(), 1) << "the reference the component delivered was dropped";

    auto none = SharedPtr<UPluginController>::adopt(new UPluginController(nullptr));
    EXPECT_EQ(none->findValue("gain"), nullptr);
}

TEST(PluginController, mapsTheComponentsResultsOntoMessageAnswers) {
    const tresult kOther = 1;
    const struct {
        const char8* message;
        bool withAction;
        bool offered;
        tresult result;
        int32 answer;
    } cases[] = {
        {"CanInterpret", true, true, kResultOk, 1},
        {"CanInterpret", true, true, kPlugFailed, -1},
        {"CanInterpret", true, true, kOther, 0},
        {"Interpret", true, true, kResultOk, 1},
        {"Interpret", true, false, kResultOk, 0},
        {"Interpret", false, true, kResultOk, 0},
        {"Apply", false, true, kOther, 1},
        {"Apply", false, true, kResultOk, 1},
        {"Apply", false, true, kPlugFailed, -1},
        {"modal apply", false, true, kPlugFailed, -1},
        {"Apply", false, false, kResultOk, 0},
        {"Selection Changed", false, true, kPlugFailed, 1},
        {"Selection Changed", false, false, kResultOk, 0},
        {"interpret", true, true, kResultOk, 0},
        {"Something Else", false, true, kResultOk, 0},
    };
    for (const auto& c : cases) {
        std::vector<TUID> offered;
        if (c.offered) offered = {IPlugCommandHandler::iid, IPlugApplyHandler::iid, IMessageReceiver::iid};
        auto component = makePlugComponent(offered);
        component->commandResult = c.result;
        component->applyResult = c.result;
        auto controller = controllerOver(component.get());
        const int32 references = component->references();
        auto message = SharedPtr<FMessage>::adopt(new FMessage(c.message));
        if (c.withAction)
            message->setObject(UPluginController::kActionAttribute, new GAction("Edit", "Undo"), 1);
        EXPECT_EQ(controller->handleMessage(message.get()), c.answer) << c.message << " " << c.result;
        EXPECT_EQ(component->references(), references) << c.message << ": every query released";
    }

    auto component = makePlugComponent({IPlugCommandHandler::iid});
    auto controller = controllerOver(component.get());
    auto message = SharedPtr<FMessage>::adopt(new FMessage("CanInterpret"));
    message->setObject(UPluginController::kActionAttribute, new GAction("Edit", "Undo"), 1);
    controller->handleMessage(message.get());
    EXPECT_EQ(component->asked.back(), "command Edit/Undo check");
}

TEST(PluginController, asksTheConditionSourceBeforeTheViewFactory) {
    const struct {
        std::vector<TUID> offered;
        bool holds;
        const char8* askedOf;
    } cases[] = {
        {{IPlugConditionSource::iid, IPlugViewFactory::iid}, true, "condition wide"},
        {{IPlugViewFactory::iid}, true, "condition wide"},
        {{}, false, nullptr},
    };
    for (const auto& c : cases) {
        auto component = makePlugComponent(c.offered);
        component->conditions["wide"] = true;
        auto controller = controllerOver(component.get());
        EXPECT_EQ(controller->checkCondition("wide"), c.holds) << c.offered.size();
        EXPECT_FALSE(controller->checkCondition("narrow"));
        if (c.askedOf) {
            EXPECT_EQ(countAsked(component->asked, c.askedOf), 1) << "asked of one interface only";
        }
    }
}

TEST(PluginController, makesSubControllersOnceAndTriesARefusedOneAgain) {
    auto component = makePlugComponent({IPlugSubControllerSource::iid});
    FakePlugComponent* lower = component->addSubController("preset");
    lower->publish("depth");
    auto controller = controllerOver(component.get());

    // Lower case is no preset controller: a sub-controller like any other name.
    FUnknown* sub = controller->getObject("preset");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(controller->getObject("preset"), sub);
    EXPECT_EQ(countAsked(component->asked, "sub preset"), 1);
    FController* made = FController::fromInterface(sub);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("UPluginController"));
    EXPECT_NE(made->findValue("depth"), nullptr) << "over the delivered component";

    EXPECT_EQ(controller->getObject("other"), nullptr);
    EXPECT_EQ(controller->getObject("other"), nullptr);
    EXPECT_EQ(countAsked(component->asked, "sub other"), 2) << "a refusal is not cached";
}

namespace {

std::string madeListName;
UPluginController* madeProvider = nullptr;

FController* makePresetController(const char8* listName, UPluginController& provider) {
    madeListName = listName;
    madeProvider = &provider;
    return new FController;
}

} // namespace

TEST(PluginController, keepsThePresetControllerUnderTheComponentsClassId) {
    const UPluginController::PresetControllerMaker installed = UPluginController::getPresetControllerMaker();
    UPluginController::setPresetControllerMaker(&makePresetController);
    {
        auto component = makePlugComponent({IAttributeState::iid});
        const uint8 raw[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                               0x09, 0x0A, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30};
        std::memcpy(component->classIdBytes, raw, 16);
        auto controller = controllerOver(component.get());
        FUnknown* preset = controller->getObject("Preset");
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(controller->getObject("Preset"), preset) << "made once";
        EXPECT_EQ(madeListName, "0403020106050807090AABCDEF102030") << "the class id's text form";
        EXPECT_EQ(madeProvider, controller.get());
    }
    {
        auto component = makePlugComponent();
        auto controller = controllerOver(component.get());
        madeListName.clear();
        EXPECT_EQ(controller->getObject("Preset"), nullptr) << "no attribute state";
        EXPECT_TRUE(madeListName.empty());
        component->offered = {IAttributeState::iid};
        EXPECT_NE(controller->getObject("Preset"), nullptr) << "the next request tries again";
    }
    UPluginController::setPresetControllerMaker(installed);
}

TEST(PluginController, takesAndAppliesPresetDataOnlyAsAttributes) {
    auto component = makePlugComponent({IAttributeState::iid});
    auto controller = controllerOver(component.get());
    component->state = 42;
    CmObject* data = controller->getPresetData(nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->isTypeOf("FAttributes"));
    int32 stored = 0;
    EXPECT_TRUE(static_cast<FAttributes*>(data)->getInt("state", stored));
    EXPECT_EQ(stored, 42);

    component->state = 0;
    EXPECT_TRUE(controller->setPresetData(nullptr, data));
    EXPECT_EQ(component->state, 42);
    auto notAttributes = SharedPtr<UIntValue>::adopt(new UIntValue(0, 1));
    EXPECT_FALSE(controller->setPresetData(nullptr, notAttributes.get()));
    component->restoreResult = kResultFalse;
    EXPECT_FALSE(controller->setPresetData(nullptr, data));
    data->release();

    component->storeResult = kPlugFailed;
    EXPECT_EQ(controller->getPresetData(nullptr), nullptr);
    auto without = makePlugComponent();
    auto plain = controllerOver(without.get());
    EXPECT_EQ(plain->getPresetData(nullptr), nullptr);
}

TEST(PluginController, buildsViewsThroughTheNewerFactoryFirst) {
    UIViewElement element("View", "editor", FRect(10, 20, 110, 70));
    auto ownView = SharedPtr<UView>::adopt(new UView(URect(FRect(0, 0, 5, 5)), u"own"));
    auto oldView = SharedPtr<FakeOldEditorView>::adopt(new FakeOldEditorView);

    const struct {
        const char8* label;
        std::vector<TUID> offered;
        FUnknown* delivered;
        bool throughSecond;
        const char8* viewClass;
    } cases[] = {
        {"both, own view",
         {IPlugViewFactory::iid, IPlugViewFactory2::iid},
         static_cast<FObject*>(ownView.get()),
         true,
         "UView"},
        {"both, older editor",
         {IPlugViewFactory::iid, IPlugViewFactory2::iid},
         oldView.get(),
         true,
         "UPlugViewObsolete"},
        {"second, nothing made", {IPlugViewFactory2::iid}, nullptr, true, nullptr},
        {"first only", {IPlugViewFactory::iid}, oldView.get(), false, "UPlugViewObsolete"},
        {"none", {}, oldView.get(), false, nullptr},
    };
    for (const auto& c : cases) {
        auto component = makePlugComponent(c.offered);
        component->viewToDeliver = c.delivered;
        auto controller = controllerOver(component.get());
        UView* view = controller->createView("editor", &element);
        if (!c.viewClass) {
            EXPECT_EQ(view, nullptr) << c.label;
            continue;
        }
        ASSERT_NE(view, nullptr) << c.label;
        EXPECT_TRUE(view->isA(c.viewClass)) << c.label;
        EXPECT_EQ(component->enteredWithAttributes, c.throughSecond) << c.label;
        EXPECT_EQ(countAsked(component->asked, "createView editor"), 1) << c.label;
        const PlugRect& rect = component->lastRect;
        EXPECT_EQ(std::vector<int32>({rect.left, rect.top, rect.right, rect.bottom}),
                  std::vector<int32>({10, 20, 110, 70}))
            << c.label;
        if (std::string(c.viewClass) == "UView") {
            EXPECT_EQ(view, ownView.get()) << c.label;
        }
        view->release();
    }
    EXPECT_EQ(oldView->references(), 1) << "the hosted views released the editor";
    EXPECT_EQ(ownView->getRefCount(), 1);
}

TEST(PluginController, showsTheElementToTheComponentAttributesAndProperties) {
    UIViewElement element("View", "editor", FRect(0, 0, 10, 10));
    element.setProperty("one", "1");
    element.setProperty("upper", "TRUE");
    element.setProperty("word", "true");
    element.setProperty("yes", "yes");
    element.setProperty("eleven", "11");
    element.setProperty("padded", "01");
    element.setProperty("count", "-7");

    auto component = makePlugComponent({IPlugViewFactory2::iid});
    bool seen = false;
    component->onAttributes = [&seen](IViewElementAttributes& attributes) {
        seen = true;
        const struct {
            const char8* name;
            bool fallback;
            bool expected;
        } bools[] = {
            {"one", false, true},    {"upper", false, false},   {"word", false, true},
            {"yes", false, false},   {"eleven", false, false},  {"padded", false, true},
            {"missing", true, true}, {"missing", false, false},
        };
        for (const auto& c : bools)
            EXPECT_EQ(attributes.getPropertyBool(c.name, c.fallback), c.expected)
                << c.name << " " << c.fallback;
        EXPECT_EQ(attributes.getPropertyInt("count", 3), -7);
        EXPECT_EQ(attributes.getPropertyInt("missing", 3), 3);
        EXPECT_STREQ(attributes.findProperty("eleven"), "11");
        EXPECT_EQ(attributes.findProperty("missing"), nullptr);
        ASSERT_EQ(attributes.countProperties(), 7);
        EXPECT_STREQ(attributes.getPropertyName(0), "one");
        EXPECT_STREQ(attributes.getPropertyValue(6), "-7");
        EXPECT_EQ(attributes.getPropertyName(7), nullptr);
        EXPECT_EQ(attributes.getPropertyValue(-1), nullptr);
        EXPECT_STREQ(attributes.getAttribute("name"), "editor");
        EXPECT_EQ(attributes.getAttribute("Name"), nullptr) << "case-sensitive";
        EXPECT_EQ(attributes.getAttributeInt("missing", 9), 9);
        EXPECT_EQ(std::u16string(attributes.getName()), u"editor");
    };
    auto controller = controllerOver(component.get());
    EXPECT_EQ(controller->createView("editor", &element), nullptr);
    EXPECT_TRUE(seen);
}

TEST(PluginValue, passesReadsAndWritesToTheSourceOrItsExtension) {
    auto component = makePlugComponent();
    FakePlugValue* plain = component->publish("plain");
    FakePlugValue* extended = component->publish("extended");
    extended->offersExtension = true;
    extended->offersUpdateSwitch = true;
    plain->value = 5;
    plain->max = 10;
    extended->value = 5;
    extended->max = 10;
    auto controller = controllerOver(component.get());
    UValue* p = controller->findValue("plain");
    UValue* e = controller->findValue("extended");
    ASSERT_TRUE(p && e);

    // Setting the value the source has makes no call; out of range is clamped first.
    p->setValue(5);
    p->setValue(40);
    e->setValue(5);
    e->setValue(-3);
    EXPECT_EQ(plain->calls, std::vector<std::string>({"setValue 10"}));
    EXPECT_EQ(extended->extension.calls, std::vector<std::string>({"setValue 0 0"}));
    EXPECT_TRUE(extended->calls.empty()) << "the extension takes the writes";

    // Range writes only reach an extension.
    p->setMin(2);
    p->setMax(8);
    e->setMin(2);
    e->setMax(8);
    EXPECT_EQ(plain->calls.size(), 1u);
    EXPECT_EQ(extended->extension.calls.back(), "setMax 8");

    // A control's edit goes to the extension as the user's.
    p->getPlug()->setValueEdited(7);
    e->getPlug()->setValueEdited(7);
    EXPECT_EQ(plain->calls.back(), "setValue 7");
    EXPECT_EQ(extended->extension.calls.back(), "setValue 7 1");
    e->setNormalized(0.5f);
    EXPECT_EQ(extended->extension.calls.back(), "setNormalized 50 0");
    EXPECT_FLOAT_EQ(e->getPlug()->getNormalized(), 0.25f);

    // Editing: the extension hears each bracket twice; without one the own mark answers.
    extended->extension.calls.clear();
    e->beginEdit();
    EXPECT_TRUE(e->isEditing());
    e->endEdit(true);
    EXPECT_EQ(extended->extension.calls, std::vector<std::string>({"edit 1", "edit 1", "edit 0", "edit 0"}));
    p->beginEdit();
    EXPECT_TRUE(p->isEditing());
    p->endEdit(true);
    EXPECT_FALSE(p->isEditing());

    extended->extension.calls.clear();
    e->enableNotification(false);
    EXPECT_EQ(extended->extension.calls, std::vector<std::string>({"enable 0"}));
    EXPECT_EQ(extended->calls, std::vector<std::string>({"setUpdates 1 0"}));
    e->enableNotification(true);

    p->getPlug()->setText(u"12");
    EXPECT_EQ(plain->text, u"12");
}

TEST(PluginValue, readsComponentTextsWithinTheBufferItHandsOver) {
    auto component = makePlugComponent();
    FakePlugValue* full = component->publish("full");
    full->fillsWholeBuffer = true;
    FakePlugValue* grown = component->publish("grown");
    grown->offersExtension = true;
    grown->extension.text = u"a longer text than announced";
    grown->extension.lengthAnswer = 4;
    FakePlugValue* plain = component->publish("plain");
    plain->text = u"-6 dB";
    auto controller = controllerOver(component.get());

    // A source that writes all 512 units still gives a terminated text of 511.
    EXPECT_EQ(pluginTextOf(controller->findValue("full")), std::string(511, 'x'));
    // The text grew between the length and the text call: the second call is told the buffer's
    // length and the text is cut to it.
    EXPECT_EQ(pluginTextOf(controller->findValue("grown")), "a l");
    EXPECT_EQ(grown->extension.givenSizes, std::vector<int32>({4}));
    EXPECT_EQ(pluginTextOf(controller->findValue("plain")), "-6 dB");
}

TEST(PluginValue, listensToTheSourceAndAnswersItByName) {
    auto component = makePlugComponent();
    FakePlugValue* level = component->publish("level");
    level->offersRegistry = true;
    auto controller = controllerOver(component.get());
    UValue* wrapper = controller->findValue("level");
    ASSERT_EQ(level->listeners.size(), 1u);
    IValueListener* listener = level->listeners.front();
    EXPECT_EQ(listener->addRef(), 1u) << "the component sees no counting";
    EXPECT_EQ(listener->release(), 1u);
    const int32 before = wrapper->getRefCount();
    listener->addRef();
    EXPECT_EQ(wrapper->getRefCount(), before);

    FUnknown* found = nullptr;
    EXPECT_EQ(listener->findByName("level", &found), kResultOk);
    EXPECT_EQ(found, static_cast<IPlugValueSource*>(level));
    EXPECT_EQ(listener->findByName("Level", &found), kResultFalse);
    EXPECT_EQ(found, nullptr);

    struct Counter : public CmObject {
        void notify(CmObject*, int32 message) override { messages.push_back(message); }
        std::vector<int32> messages;
    };
    auto counter = SharedPtr<Counter>::adopt(new Counter);
    wrapper->addDependent(counter.get());
    EXPECT_EQ(listener->changed(), kResultOk);
    wrapper->removeDependent(counter.get());
    EXPECT_EQ(counter->messages, std::vector<int32>({UValue::kChanged})) << "told at once";
}

TEST(PluginValue, outlivesItsControllerAsANeutralValueUntilTheLastViewLetsGo) {
    auto component = makePlugComponent();
    FakePlugValue* level = component->publish("level");
    level->offersRegistry = true;
    level->value = 7;
    level->text = u"7";
    const int32 sourceReferences = level->references();
    auto* controller = new UPluginController(component.get());
    UValue* wrapper = controller->findValue("level");
    ASSERT_NE(wrapper, nullptr);
    // A view holds the wrapper, and a copy of the controller shares it.
    wrapper->addRef();
    auto* copy = static_cast<UPluginController*>(controller->clone());
    EXPECT_EQ(copy->findValue("level"), wrapper);
    controller->release();
    EXPECT_EQ(wrapper->getValue(), 7) << "the copy still uses it";
    EXPECT_EQ(level->listeners.size(), 1u);
    copy->release();

    // The last controller went: the wrapper let go of the component's value.
    EXPECT_TRUE(level->listeners.empty()) << "unregistered";
    EXPECT_EQ(level->references(), sourceReferences) << "released";
    EXPECT_EQ(wrapper->getValue(), 0);
    EXPECT_EQ(wrapper->getMax(), 0);
    EXPECT_EQ(pluginTextOf(wrapper), "");
    wrapper->setValue(3);
    wrapper->getPlug()->setValueEdited(3);
    EXPECT_TRUE(level->calls.empty()) << "nothing reaches the component";
    EXPECT_EQ(wrapper->getRefCount(), 1) << "the view's reference is the last";
    wrapper->release();
}

TEST(PluginValue, followsASourceWithoutARegistryThroughTheUpdateHandler) {
    UpdateHandler* handler = UpdateHandler::instance(true);
    ASSERT_NE(handler, nullptr);
    auto component = makePlugComponent();
    FakePlugValue* level = component->publish("level");
    auto* controller = new UPluginController(component.get());
    UValue* wrapper = controller->findValue("level");
    ASSERT_NE(wrapper, nullptr);
    wrapper->addRef();

    struct Counter : public CmObject {
        void notify(CmObject*, int32 message) override { messages.push_back(message); }
        std::vector<int32> messages;
    };
    auto counter = SharedPtr<Counter>::adopt(new Counter);
    wrapper->addDependent(counter.get());
    FUnknown* source = static_cast<IPlugValueSource*>(level);
    handler->triggerUpdates(source, UValue::kChanged);
    EXPECT_EQ(counter->messages, std::vector<int32>({UValue::kChanged})) << "passed on at once";

    controller->release();
    counter->messages.clear();
    handler->triggerUpdates(source, UValue::kChanged);
    EXPECT_TRUE(counter->messages.empty()) << "no longer a dependent of the component's value";
    wrapper->removeDependent(counter.get());
    wrapper->release();
}

// Skin scripts stay dormant: a skin with an "onLoad" script, named scripts and script event
// handlers builds and behaves as the same skin without them, no script engine is looked for and
// nothing runs. The host side itself, over a test engine that only records its calls: error
// reports on the console, compiling and running, and the wiring that would run scripts once a
// global script context exists.
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/console/fconsole.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/script/uiscriptobjects.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the test engine was asked to do.
struct EngineJournal {
    int32 enginesMade = 0;
    std::vector<std::string> compiled;
    std::vector<std::string> sourceNames;
    std::vector<std::string> registered;
    std::vector<std::string> errors;
    int32 calls = 0;
    int64 callAnswer = 1;
    int32 runs = 0;
    int32 failRuns = 0;
    int64 answer = 0;
};
EngineJournal engineJournal;

class TestEngineContext : public FObject, public IScriptContext {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void setHostData(FScriptContext* host) override { hostData = host; }
    FScriptContext* getHostData() override { return hostData; }
    void setErrorListener(IScriptErrorListener* newListener) override { listener = newListener; }
    ~TestEngineContext() override {
        for (IScriptObject* object : objects) object->release();
    }
    void reportError(const char8* text, int32) override { engineJournal.errors.push_back(text); }
    void registerClass(const ScriptClassDescription* description) override {
        engineJournal.registered.push_back(std::string("class ") + description->name);
    }
    void registerObject(const char8* name, IScriptObject* object) override {
        engineJournal.registered.push_back(std::string("object ") + name + " " +
                                           object->getClassDescription()->name);
        objects.push_back(object);
    }
    void registerFunction(const char8* name, ScriptFunction, int32 count, int32) override {
        engineJournal.registered.push_back(std::string("function ") + name + " " + std::to_string(count));
    }
    void unused8() override {}
    void unused9() override {}
    int32 compile(void** handle, const char8* text, int32, int32, const char8* sourceName) override {
        engineJournal.compiled.push_back(text);
        engineJournal.sourceNames.push_back(sourceName ? sourceName : "(none)");
        *handle = reinterpret_cast<void*>(engineJournal.compiled.size());
        return 0;
    }
    int32 run(void*, FTaggedValue* result) override {
        ++engineJournal.runs;
        if (engineJournal.failRuns) return 1;
        if (result) *result = FTaggedValue(engineJournal.answer);
        return 0;
    }
    void releaseScript(void*) override {}
    int32 call(FUnknown*, const FTaggedValue&, const ScriptArguments*, FTaggedValue* result) override {
        ++engineJournal.calls;
        *result = FTaggedValue(engineJournal.callAnswer);
        return 0;
    }

    std::vector<IScriptObject*> objects;
    FScriptContext* hostData = nullptr;
    IScriptErrorListener* listener = nullptr;
};

class TestEngine : public FObject, public IScriptEngine {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IScriptEngine::iid) {
            addRef();
            *obj = static_cast<IScriptEngine*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 initialize(FUnknown*) override { return 0; }
    int32 unused1() override { return 0; }
    int32 createContext(IScriptContext** context, int32) override {
        *context = new TestEngineContext;
        return 0;
    }
};

const FUID kTestEngineId(0x3B1F2C4D, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809);

class RecordingConsole : public FConsole {
public:
    int32 write(const char16* text) override {
        written += String(text).text8();
        return 0;
    }
    char16 readChar() override { return 0; }
    std::string written;
};

// The test engine is offered as the one "ScriptEngine" component for the test's life.
class ScriptingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engineJournal = EngineJournal();
        ASSERT_TRUE(FComponentRegistry::instance().registerCompiledIn(
            IScriptEngine::kComponentCategory, u"Test Engine", 1,
            [](FObject*, FComponentDescription*) -> FUnknown* {
                ++engineJournal.enginesMade;
                return static_cast<IScriptEngine*>(new TestEngine);
            },
            &kTestEngineId));
    }
    void TearDown() override {
        shutDownScripting();
        FComponentRegistry::instance().removeComponent(kTestEngineId);
    }
};

struct BuiltView {
    std::string className;
    FRect frame;
    bool handlers;
    bool operator==(const BuiltView&) const = default;
};

// The panel of the installed skin as its subviews show it.
std::vector<BuiltView> buildPanel(SkinTestController& controller, UView*& panel) {
    UIWizard::instance()->getDescription()->runOnLoad();
    panel = UIWizard::instance()->createViewFromTemplate("Panel", controller.getController());
    std::vector<BuiltView> out;
    if (!panel) return out;
    for (int32 i = 0; i < panel->countSubViews(); ++i) {
        UView* sub = panel->getSubViewAt(i);
        out.push_back(
            {sub->getClassName(), sub->getFrameRect().rect, UIEventCollection::instance().hasHandlers(sub)});
        for (int32 event = 0; event < UIEventCollection::kEventCount; ++event)
            UIEventCollection::instance().fire(sub, event);
    }
    return out;
}

TEST_F(ScriptingTest, aSkinWithScriptsBehavesAsOneWithoutThemAndRunsNothing) {
    auto* controller = new SkinTestController;
    std::vector<BuiltView> plain;
    std::vector<BuiltView> scripted;
    UView* panel = nullptr;
    {
        InstalledSkin skin("script/plain.xml");
        plain = buildPanel(*controller, panel);
        ASSERT_NE(panel, nullptr);
        panel->release();
    }
    {
        InstalledSkin skin("script/scripted.xml");
        scripted = buildPanel(*controller, panel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(UIWizard::instance()->getDescription()->findScript("hover"), nullptr);
        panel->release();
    }
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(scripted, plain) << "no graphics view without its script";
    EXPECT_FALSE(plain[0].handlers);
    EXPECT_EQ(UIScriptContext::getGlobal(), nullptr);
    EXPECT_EQ(engineJournal.enginesMade, 0) << "no engine is looked for";
    EXPECT_TRUE(engineJournal.compiled.empty());
    EXPECT_EQ(engineJournal.runs, 0) << "no script ran, so no command was performed";
    controller->release();
}

TEST_F(ScriptingTest, onceAGlobalContextExistsTheSkinsScriptsWouldRun) {
    // Only a test switches scripting on; the program never does.
    ASSERT_TRUE(UIScriptContext::initialize());
    EXPECT_EQ(engineJournal.enginesMade, 1);
    auto* controller = new SkinTestController;
    {
        InstalledSkin skin("script/scripted.xml");
        UView* panel = nullptr;
        std::vector<BuiltView> built = buildPanel(*controller, panel);
        ASSERT_EQ(built.size(), 3u) << "the graphics view is made once its script exists";
        EXPECT_EQ(built[2].className, "UGraphicsView");
        EXPECT_TRUE(built[0].handlers) << "the named and the inline script";
        EXPECT_FALSE(built[1].handlers) << "a missing script makes no handler";
        EXPECT_EQ(engineJournal.compiled, (std::vector<std::string>{"theApp.command(\"File\", \"Quit\");",
                                                                    "theApp.command(\"Edit\", \"Delete\");",
                                                                    "theApp.command('File', 'Quit');"}));
        ASSERT_EQ(engineJournal.sourceNames.size(), 3u);
        EXPECT_TRUE(engineJournal.sourceNames[0].ends_with("@onLoad")) << engineJournal.sourceNames[0];
        EXPECT_TRUE(engineJournal.sourceNames[1].ends_with("@hover")) << engineJournal.sourceNames[1];
        EXPECT_EQ(engineJournal.sourceNames[2], "(none)") << "inline source has no name";
        // onLoad as the skin is installed and as the panel is built, then the over and down
        // handlers fired on the first switch.
        EXPECT_EQ(engineJournal.runs, 4);
        panel->release();
    }
    controller->release();
}

TEST_F(ScriptingTest, theHostReportsErrorsCompilesAndRuns) {
    auto* engineContext = new TestEngineContext;
    auto* context = new FScriptContext(engineContext);
    EXPECT_EQ(engineContext->hostData, context);
    EXPECT_EQ(engineContext->listener, static_cast<IScriptErrorListener*>(context));

    ScriptError error{};
    error.text = "x";
    error.sourceName = "hover";
    error.line = 3;
    error.message = "not defined";
    context->onScriptError(0, &error, 0); // no console: dropped
    auto* console = new RecordingConsole;
    context->setConsole(console);
    struct Case {
        int32 code;
        const char* line;
    };
    const Case cases[] = {{0, "hover(3): Error : 'x' not defined\n"},
                          {7, "hover(3): Error 7: 'x' not defined\n"}};
    for (const Case& c : cases) {
        console->written.clear();
        error.errorCode = c.code;
        context->onScriptError(0, &error, 0);
        EXPECT_EQ(console->written, c.line) << c.code;
    }
    error.sourceName = nullptr;
    error.message = nullptr;
    console->written.clear();
    context->onScriptError(0, &error, 0);
    EXPECT_EQ(console->written, "(3): Error 7: 'x' \n");

    EXPECT_EQ(context->compile("", -1, nullptr), nullptr);
    EXPECT_EQ(context->compile(nullptr, -1, nullptr), nullptr);
    EXPECT_TRUE(engineJournal.compiled.empty()) << "empty source never reaches the engine";
    void* handle = context->compile("answer()", -1, "answer");
    ASSERT_NE(handle, nullptr);
    auto* script = new FScript(handle, context);
    CmVariant result;
    engineJournal.answer = 3;
    EXPECT_TRUE(script->run(&result));
    EXPECT_EQ(result.getInteger(), 3);
    engineJournal.failRuns = 1;
    engineJournal.answer = 9;
    EXPECT_FALSE(script->run(&result));
    EXPECT_EQ(result.getInteger(), 3) << "a failed run leaves the result";
    script->release();
    context->release();
    console->release();
}

TEST_F(ScriptingTest, theGlobalContextRegistersItsObjectsClassesAndFunction) {
    ASSERT_TRUE(UIScriptContext::initialize());
    EXPECT_EQ(engineJournal.registered,
              (std::vector<std::string>{"object port Port", "object scheme Scheme", "object skin Skin",
                                        "object alert Alert", "object console Console", "object view View",
                                        "object theApp Application", "class Bitmap", "class Rect",
                                        "class Timer", "function DebugPrint 1"}));
    EXPECT_TRUE(UIScriptContext::initialize()) << "once made it stays";
    EXPECT_EQ(engineJournal.enginesMade, 1);
}

int32 commandsPerformed = 0;

TEST_F(ScriptingTest, scriptObjectsAnswerNothingWithoutTheirViewOrApplication) {
    GCommandManager::setDispatchHook([](GCommand&, int32, bool) {
        ++commandsPerformed;
        return 1;
    });
    IScriptObject* app = USApplication::create(nullptr);
    std::vector<FTaggedValue> values = {FTaggedValue("File"), FTaggedValue("Quit")};
    ScriptArguments arguments{2, values.data(), nullptr};
    FTaggedValue result;
    if (!UApplication::instance()) {
        EXPECT_EQ(app->invoke(USApplication::kCommand, arguments, result), 1);
        EXPECT_EQ(commandsPerformed, 0);
    }
    app->release();
    GCommandManager::setDispatchHook(nullptr);

    auto* view = static_cast<USView*>(USView::create(nullptr));
    FTaggedValue width;
    EXPECT_EQ(view->getProperty(USView::kWidth, width), 1) << "no view bound";
    UView bound(URect(FRect(0, 0, 30, 40)), u"bound");
    view->bind(&bound);
    EXPECT_EQ(view->getProperty(USView::kHeight, width), 0);
    EXPECT_EQ(width.value.intValue, 40);
    view->release();
}

TEST(ScriptViewTest, theBoundViewIsRenamedByItsTitleAndTheObjectHasNoMethods) {
    struct Case {
        const char* what;
        bool bound;
        int8 id;
        FTaggedValue value;
        int32 answer;
        const char* name; // the view's name afterwards
    };
    const Case cases[] = {
        {"narrow title", true, USView::kTitle, FTaggedValue("Mixer"), 0, "Mixer"},
        {"wide title", true, USView::kTitle, FTaggedValue(u"Meters"), 0, "Meters"},
        {"a number empties the title", true, USView::kTitle, FTaggedValue(int64(3)), 0, ""},
        {"width is not set", true, USView::kWidth, FTaggedValue(int64(99)), 0, "panel"},
        {"no view bound", false, USView::kTitle, FTaggedValue("Mixer"), 1, "panel"},
    };
    for (const Case& c : cases) {
        auto* object = static_cast<USView*>(USView::create(nullptr));
        UView view(URect(FRect(0, 0, 30, 40)), u"panel");
        if (c.bound) object->bind(&view);
        EXPECT_EQ(object->setProperty(c.id, c.value), c.answer) << c.what;
        EXPECT_EQ(std::string(view.getName().text8()), c.name) << c.what;
        EXPECT_EQ(view.getClientWidth(), 30) << c.what;
        FTaggedValue result;
        const ScriptArguments none{0, nullptr, nullptr};
        EXPECT_EQ(object->invoke(0, none, result), 1) << c.what << ": no methods";
        object->release();
    }
}

TEST(ScriptBitmapTest, aSectionNeedsANonEmptyRectObject) {
    IScriptObject* bitmap = USBitmap::create(nullptr);
    FTaggedValue result;
    std::vector<FTaggedValue> sizes = {FTaggedValue(int64(10)), FTaggedValue(int64(20))};
    ScriptArguments size{2, sizes.data(), nullptr};
    IScriptObject* rect = USRect::create(&size);
    IScriptObject* empty = USRect::create(nullptr);
    struct Case {
        const char* name;
        std::vector<FTaggedValue> arguments;
        int32 answer;
    };
    const Case cases[] = {
        {"no argument", {}, 1},
        {"not an object", {FTaggedValue(int64(3))}, 1},
        {"a Bitmap instead of a Rect", {FTaggedValue(static_cast<FUnknown*>(bitmap))}, 1},
        {"an empty Rect", {FTaggedValue(static_cast<FUnknown*>(empty))}, 1},
    };
    for (const Case& c : cases) {
        ScriptArguments arguments{static_cast<int32>(c.arguments.size()), c.arguments.data(), nullptr};
        EXPECT_EQ(bitmap->invoke(USBitmap::kGetSection, arguments, result), c.answer) << c.name;
    }
    // A script cannot ask for a bitmap of any size.
    std::vector<FTaggedValue> huge = {FTaggedValue(1e12), FTaggedValue(int64(-5))};
    ScriptArguments hugeSize{2, huge.data(), nullptr};
    IScriptObject* bounded = USBitmap::create(&hugeSize);
    if (UBitmap* image = static_cast<USBitmap*>(bounded)->getBitmap(); image && image->isValid()) {
        EXPECT_EQ(image->getWidth(), USBitmap::kMaxSide);
        EXPECT_EQ(image->getHeight(), 1);
    }
    bounded->release();
    rect->release();
    empty->release();
    bitmap->release();
}

TEST(ScriptAlertTest, aWarningShowsOnlyForText) {
    AlertRecorder alerts;
    IScriptObject* alert = USAlert::create(nullptr);
    FTaggedValue result;
    struct Case {
        std::vector<FTaggedValue> arguments;
        int32 shown;
    };
    const Case cases[] = {
        {{}, 0}, {{FTaggedValue("")}, 0}, {{FTaggedValue(int64(4))}, 0}, {{FTaggedValue("Careful")}, 1}};
    for (const Case& c : cases) {
        ScriptArguments arguments{static_cast<int32>(c.arguments.size()), c.arguments.data(), nullptr};
        EXPECT_EQ(alert->invoke(USAlert::kWarn, arguments, result), 0);
        EXPECT_EQ(alerts.countAlerts(), c.shown);
    }
    EXPECT_EQ(alerts.getLastText(), String(u"Careful"));
    alert->release();
}

TEST(ScriptSkinTest, aBitmapTheSkinDoesNotHaveIsNotHandled) {
    IScriptObject* skin = USSkin::create(nullptr);
    FTaggedValue result;
    struct Case {
        int8 method;
        std::vector<FTaggedValue> arguments;
    };
    const Case cases[] = {{USSkin::kGetBitmap, {}},
                          {USSkin::kGetBitmap, {FTaggedValue("")}},
                          {USSkin::kGetBitmap, {FTaggedValue(int64(1))}},
                          {USSkin::kGetBitmap, {FTaggedValue("no such bitmap")}},
                          {USSkin::kAddBitmap, {FTaggedValue("name"), FTaggedValue(int64(1))}}};
    for (const Case& c : cases) {
        ScriptArguments arguments{static_cast<int32>(c.arguments.size()), c.arguments.data(), nullptr};
        EXPECT_EQ(skin->invoke(c.method, arguments, result), 1);
    }
    skin->release();
}

TEST(ScriptSkinTest, aBitmapIsTheSameObjectForItsNameUntilTheSkinIsLoadedAgain) {
    InstalledSkin installed("script/bitmap.xml");
    UIBitmapElement* element = UIWizard::instance()->getDescription()->findBitmapElement("dot");
    ASSERT_NE(element, nullptr);
    auto* picture = new UBitmap(UPoint(2, 2), 0);
    element->setBitmap(picture);
    picture->release();
    IScriptObject* skin = USSkin::create(nullptr);
    std::vector<FTaggedValue> name = {FTaggedValue("dot")};
    const ScriptArguments arguments{1, name.data(), nullptr};
    auto bitmapObject = [&]() -> FUnknown* {
        FTaggedValue result;
        EXPECT_EQ(skin->invoke(USSkin::kGetBitmap, arguments, result), 0);
        EXPECT_EQ(result.getKind(), FTaggedValue::kObject);
        return result.getKind() == FTaggedValue::kObject ? result.value.object : nullptr;
    };
    FUnknown* first = bitmapObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bitmapObject(), first) << "the same object for the same name";
    first->addRef(); // so that a new object cannot take its address
    UIWizard::instance()->notifySkinListeners();
    FUnknown* after = bitmapObject();
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, first) << "a skin loaded again empties the cache";
    first->release();
    skin->release();
}

TEST(ScriptPortTest, thePortDrawsOnlyWhileAViewIsBound) {
    auto* port = static_cast<USDrawDevice*>(USDrawDevice::create(nullptr));
    std::vector<FTaggedValue> point = {FTaggedValue(int64(3)), FTaggedValue(int64(4))};
    ScriptArguments arguments{2, point.data(), nullptr};
    FTaggedValue result;
    EXPECT_EQ(port->invoke(USDrawDevice::kLineTo, arguments, result), 1)
        << "no view bound (an onLoad script)";
    // A view in no window gives a port that draws nothing.
    UView view(URect(FRect(0, 0, 30, 30)), u"drawn");
    port->bind(&view);
    EXPECT_TRUE(port->isBound());
    for (int8 method : {USDrawDevice::kMoveTo, USDrawDevice::kLineTo, USDrawDevice::kSetPen})
        EXPECT_EQ(port->invoke(method, arguments, result), 0) << int(method);
    std::vector<FTaggedValue> text = {FTaggedValue("hello"), FTaggedValue(int64(1)), FTaggedValue(int64(2))};
    ScriptArguments textArguments{3, text.data(), nullptr};
    EXPECT_EQ(port->invoke(USDrawDevice::kDrawString, textArguments, result), 0);
    EXPECT_EQ(port->invoke(USDrawDevice::kDrawBitmap, textArguments, result), 0)
        << "no Bitmap: nothing drawn";
    EXPECT_EQ(port->getProperty(0, result), 1);
    port->bind(nullptr);
    EXPECT_FALSE(port->isBound());
    port->release();
}

TEST(ScriptSchemeTest, theSchemeAnswersItsMetricsAndColoursAsIntegers) {
    UScheme* previous = UScheme::getDefaultScheme();
    if (previous) previous->addRef();
    auto* scheme = new UScheme;
    scheme->setColor(0, UColor(0x1100, 0x2200, 0x3300, 0xFFFF));
    UScheme::setDefaultScheme(scheme);
    IScriptObject* object = USScheme::create(nullptr);
    FTaggedValue value;
    EXPECT_EQ(object->getProperty(USScheme::kFirstColorId, value), 0);
    EXPECT_EQ(value.value.intValue, 0x332211) << "0xBBGGRR";
    EXPECT_EQ(object->getProperty(0, value), 0);
    EXPECT_EQ(value.value.intValue, scheme->getMetric(0));
    EXPECT_EQ(object->getProperty(64, value), 1);
    EXPECT_EQ(object->getProperty(-1, value), 1);
    EXPECT_EQ(object->setProperty(0, FTaggedValue(int64(3))), 1) << "read-only";
    FTaggedValue name("no such colour");
    ScriptArguments arguments{1, &name, nullptr};
    FTaggedValue result(int64(7));
    EXPECT_EQ(object->invoke(USScheme::kGetColor, arguments, result), 0);
    EXPECT_EQ(result.value.intValue, 0) << "black for a name the scheme does not have";
    ScriptArguments none{0, nullptr, nullptr};
    EXPECT_EQ(object->invoke(USScheme::kGetColor, none, result), 1);
    EXPECT_STREQ(object->getClassDescription()->properties[1].name, UScheme::getColorName(0));
    object->release();
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();
    scheme->release();
}

// A script call's arguments.
struct Arguments {
    explicit Arguments(std::vector<FTaggedValue> values, IScriptContext* context = nullptr)
        : values(std::move(values)), record{static_cast<int32>(this->values.size()), this->values.data(),
                                            context} {}
    std::vector<FTaggedValue> values;
    ScriptArguments record;
};

FRect rectOf(IScriptObject* object) {
    return static_cast<USRect*>(object)->rect;
}

TEST(ScriptRectTest, aRectIsMadeFromItsArgumentsAndChangedByItsProperties) {
    struct Case {
        std::vector<FTaggedValue> arguments;
        FRect made;
    };
    const Case cases[] = {
        {{FTaggedValue(int64(10)), FTaggedValue(20.7)}, FRect(0, 0, 10, 20)},
        {{FTaggedValue(int64(1)), FTaggedValue(int64(2)), FTaggedValue(int64(3)), FTaggedValue(int64(4))},
         FRect(1, 2, 3, 4)},
        {{FTaggedValue(int64(1)), FTaggedValue(int64(2)), FTaggedValue(int64(3))}, FRect(0, 0, 0, 0)},
        {{FTaggedValue("ten"), FTaggedValue(int64(5))}, FRect(0, 0, 0, 5)},
    };
    for (const Case& c : cases) {
        Arguments arguments(c.arguments);
        IScriptObject* rect = USRect::create(&arguments.record);
        EXPECT_EQ(rectOf(rect), c.made);
        rect->release();
    }
    Arguments size({FTaggedValue(int64(10)), FTaggedValue(int64(20))});
    IScriptObject* rect = USRect::create(&size.record);
    EXPECT_EQ(rect->setProperty(USRect::kWidth, FTaggedValue(int64(5))), 0);
    EXPECT_EQ(rectOf(rect), FRect(0, 0, 5, 20));
    FTaggedValue height;
    EXPECT_EQ(rect->getProperty(USRect::kHeight, height), 0);
    EXPECT_EQ(height.value.intValue, 20);
    FTaggedValue result;
    Arguments three({FTaggedValue(int64(7)), FTaggedValue(int64(7)), FTaggedValue(int64(7))});
    EXPECT_EQ(rect->invoke(USRect::kSet, three.record, result), 0);
    EXPECT_EQ(rectOf(rect), FRect(0, 0, 5, 20)) << "fewer than four: no effect";
    // An extent that would reach beyond the int32 range stops at its end.
    EXPECT_EQ(rect->setProperty(USRect::kLeft, FTaggedValue(int64(2000000000))), 0);
    EXPECT_EQ(rect->setProperty(USRect::kWidth, FTaggedValue(int64(2000000000))), 0);
    EXPECT_EQ(rect->setProperty(USRect::kTop, FTaggedValue(int64(-2000000000))), 0);
    EXPECT_EQ(rect->setProperty(USRect::kHeight, FTaggedValue(int64(-2000000000))), 0);
    EXPECT_EQ(rectOf(rect), FRect(2000000000, -2000000000, INT32_MAX, INT32_MIN));
    EXPECT_STREQ(rect->getClassDescription()->name, "Rect");
    rect->release();
}

class ScriptTimerTest : public WindowTest {};

TEST_F(ScriptTimerTest, aTimerNeedsItsCallbackAndStopsWhenTheCallbackAnswersZero) {
    engineJournal = EngineJournal();
    auto* engineContext = new TestEngineContext;
    auto* context = new FScriptContext(engineContext);
    Arguments none({}, engineContext);
    IScriptObject* object = USTimer::create(&none.record);
    auto* timer = static_cast<USTimer*>(object);
    EXPECT_EQ(timer->getPeriod(), 100);
    FTaggedValue result;
    EXPECT_EQ(object->invoke(USTimer::kStart, none.record, result), 0);
    EXPECT_EQ(result.value.intValue, 0);
    EXPECT_EQ(engineJournal.errors, std::vector<std::string>{USTimer::kNoCallbackError});
    EXPECT_FALSE(timer->isRunning());

    // Any object value stands for the engine's function value.
    object->setProperty(USTimer::kOnTimer,
                        FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(context))));
    EXPECT_EQ(object->invoke(USTimer::kStart, none.record, result), 0);
    EXPECT_EQ(result.value.intValue, 1);
    EXPECT_TRUE(timer->isRunning());
    auto* tick = new FMessage(UTimer::kTimerMessage);
    engineJournal.callAnswer = 2;
    timer->handleMessage(tick);
    EXPECT_TRUE(timer->isRunning()) << "a non-zero answer keeps it running";
    engineJournal.callAnswer = 0;
    timer->handleMessage(tick);
    EXPECT_FALSE(timer->isRunning()) << "0 stops it";
    EXPECT_EQ(engineJournal.calls, 2);
    tick->release();
    object->release();
    context->release();
}

} // namespace

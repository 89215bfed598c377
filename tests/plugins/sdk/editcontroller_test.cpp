// The edit controller answers the host's parameter questions from its container, passes edits to
// the component handler, and its editor view tells it about attachment.
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/plugins/sdk/editcontroller.h"

#include "tests/support/plugins/fakeplughost.h"

#include <gtest/gtest.h>

using fakeplughost::RecordingComponentHandler;

namespace {

// A controller with two parameters that records what its views tell it.
class TwoParameterController : public Plux::EditController {
public:
    // The parameters are added after the base call and whatever its result, so the container is
    // filled even when the context is null, as in these tests.
    tresult initialize(FUnknown* context) override {
        tresult result = EditController::initialize(context);
        parameters.addParameter(new Plux::RangeParameter(u"Gain", 7, u"dB", -60., 12., 0.));
        auto* mode = new Plux::StringListParameter(u"Mode", 8);
        mode->appendString(u"Clean");
        mode->appendString(u"Warm");
        parameters.addParameter(mode);
        return result;
    }
    // The three hooks append to one list, so a test can check the order of the calls as well as
    // their number.
    void editorAttached(CPluginView*) override { events.push_back("attached"); }
    void editorRemoved(CPluginView*) override { events.push_back("removed"); }
    void editorDestroyed(CPluginView*) override { events.push_back("destroyed"); }
    std::vector<std::string> events;
};

class ParameterWatcher : public IDependent {
public:
    // Refuses every interface and clears the output, so a caller is not left holding a stale
    // pointer.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The watcher lives on the stack, so the reference calls return a constant and do not delete
    // it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32) override { changes++; }
    int changes = 0;
};

} // namespace

TEST(PluxEditController, answersParameterQuestionsFromItsContainer) {
    auto* controller = new TwoParameterController;
    // The count of 2 below depends on this call, because the parameters are created in initialize
    // and not in the constructor.
    controller->initialize(nullptr);
    EXPECT_EQ(controller->getParameterCount(), 2);

    Plux::ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(1, &info), kResultOk);
    EXPECT_EQ(info.id, 8u);
    // Indexes run from 0 to 1 here, so 2 is the first one past the end. The lookups by tag use the
    // ids 7 and 8 instead.
    EXPECT_EQ(controller->getParameterInfo(2, &info), kResultFalse);
    EXPECT_EQ(controller->getParameterInfoByTag(7, info), kResultOk);
    EXPECT_EQ(std::u16string(info.title), u"Gain");
    EXPECT_EQ(controller->getParameterInfoByTag(9, info), kResultFalse);

    Plux::String128 text;
    // With two entries the normalized range has a single step: 0.0 is "Clean" and 1.0 is "Warm".
    EXPECT_EQ(controller->getParamStringByValue(8, 1.0, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Warm");
    EXPECT_EQ(controller->getParamStringByValue(9, 1.0, text), kResultFalse);
    // Starting at -1 shows that the 0 expected below was really written by the call.
    double value = -1;
    EXPECT_EQ(controller->getParamValueByString(8, u"Clean", &value), kResultOk);
    EXPECT_EQ(value, 0.);
    // A known list parameter still refuses a text that is not among its entries; the next line
    // fails because the id is unknown.
    EXPECT_EQ(controller->getParamValueByString(8, u"Hot", &value), kResultFalse);
    EXPECT_EQ(controller->getParamValueByString(9, u"1", &value), kResultFalse);

    // The plain range is -60 to 12, 72 wide, so 0.5 gives -60 + 0.5 * 72 = -24, and the top value
    // 12 maps back to 1.
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(7, 0.5), -24.);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(7, 12.), 1.);
    EXPECT_EQ(controller->normalizedParamToPlain(9, 0.3), 0.3) << "unknown ids pass through";
    EXPECT_EQ(controller->plainParamToNormalized(9, 5.), 5.);
    // Reading an unknown id gives 0, unlike the two conversions above, which hand their input
    // back.
    EXPECT_EQ(controller->getParamNormalized(9), 0.);

    ParameterWatcher watcher;
    controller->getParameterObject(7)->addDependent(&watcher);
    EXPECT_EQ(controller->setParamNormalized(7, 0.5), kResultOk);
    EXPECT_EQ(controller->setParamNormalized(7, 0.5), kResultOk) << "also when unchanged";
    // The first set moves the value from its default to 0.5 and notifies the watcher. The second
    // succeeds too but changes nothing, so the count stays at 1.
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(controller->getParamNormalized(7), 0.5);
    EXPECT_EQ(controller->setParamNormalized(9, 0.5), kResultFalse);
    // The parameter must forget the watcher before this function ends, or it would keep a pointer
    // to a dead stack object.
    controller->getParameterObject(7)->removeDependent(&watcher);

    EXPECT_EQ(controller->setComponentState(nullptr), kNotImplemented);
    EXPECT_EQ(controller->setState(nullptr), kNotImplemented);
    EXPECT_EQ(controller->getState(nullptr), kNotImplemented);
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(controller->setKnobMode(2), kResultOk);
    EXPECT_EQ(controller->openHelp(true), kResultFalse);
    EXPECT_EQ(controller->openAboutBox(true), kResultFalse);

    controller->terminate();
    // Terminating empties the container but does not free the controller, whose own reference is
    // released next.
    EXPECT_EQ(controller->getParameterCount(), 0);
    controller->release();
}

TEST(PluxEditController, passesEditsToTheHandlersItHolds) {
    auto* controller = new TwoParameterController;
    controller->initialize(nullptr);

    struct Case {
        const char* what;
        tresult result, expected;
    };
    // These calls are made while no handler is set. The three edit calls answer kResultFalse,
    // whereas those that need the second handler interface answer kNotImplemented.
    const Case withoutHandler[] = {
        {"begin", controller->beginEdit(7), kResultFalse},
        {"perform", controller->performEdit(7, 0.5), kResultFalse},
        {"end", controller->endEdit(7), kResultFalse},
        {"dirty", controller->setDirty(true), kNotImplemented},
        {"open editor", controller->requestOpenEditor("editor"), kNotImplemented},
        {"group start", controller->startGroupEdit(), kNotImplemented},
        {"group end", controller->finishGroupEdit(), kNotImplemented},
    };
    for (const Case& c : withoutHandler) EXPECT_EQ(c.result, c.expected) << c.what;

    auto* handler = new RecordingComponentHandler;
    EXPECT_EQ(controller->setComponentHandler(handler), kResultOk);
    EXPECT_EQ(controller->setComponentHandler(handler), kResultOk);
    // One reference belongs to the test and two to the controller, for the first and second
    // handler interfaces. Setting the same handler again must not raise the count to 5.
    EXPECT_EQ(handler->count(), 3) << "one reference for each interface held, the same handler kept once";

    controller->beginEdit(7);
    controller->performEdit(7, 0.5);
    controller->endEdit(7);
    controller->startGroupEdit();
    controller->setDirty(true);
    controller->requestOpenEditor("editor");
    controller->finishGroupEdit();
    // This is the host's direction: the value is stored in the controller and must add no entry to
    // the handler's calls, otherwise a host set could echo back as a user edit.
    controller->setParamNormalized(7, 0.25);
    EXPECT_EQ(handler->calls,
              (std::vector<std::string>{"beginEdit 7", "performEdit 7 0.5", "endEdit 7", "startGroupEdit",
                                        "setDirty 1", "openEditor editor", "finishGroupEdit"}))
        << "the host's own set never comes back as an edit";

    // A handler without the second interface: edits pass, the rest is not implemented.
    auto* plain = new RecordingComponentHandler;
    // Set before the handler is handed over, so the controller finds no second interface when it
    // takes this one.
    plain->offerSecond = false;
    controller->setComponentHandler(plain);
    // Replacing the handler must also drop the second interface of the old one, although the new
    // one has none to put in its place. Otherwise setDirty below would still reach the old
    // handler.
    EXPECT_EQ(handler->count(), 1) << "both references of the old handler released";
    EXPECT_EQ(controller->setDirty(true), kNotImplemented);
    EXPECT_EQ(controller->beginEdit(8), kResultOk);
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"beginEdit 8"}));

    controller->setComponentHandler(nullptr);
    // Passing null detaches the handler and leaves the test's own reference as the last.
    EXPECT_EQ(plain->count(), 1);
    controller->setComponentHandler(handler);
    controller->terminate();
    EXPECT_EQ(handler->count(), 1) << "terminate releases the handlers";
    EXPECT_EQ(controller->getComponentHandler(), nullptr);
    // The handlers can go before the controller because terminate has already cleared its pointers
    // to them.
    handler->release();
    plain->release();
    controller->release();
}

TEST(PluxEditController, answersItsInterfacesAndTypeTests) {
    auto* controller = new Plux::EditController;
    // Each successful query adds a reference, given back inside the loop, so the single release at
    // the end frees the controller.
    for (const TUID& iid : {IPluxEditController::iid, IPluxEditController2::iid, IPluginBase::iid,
                            IPluxConnectionPoint::iid, FUnknown::iid}) {
        void* answer = nullptr;
        ASSERT_EQ(controller->queryInterface(iid, &answer), kResultOk);
        static_cast<FUnknown*>(answer)->release();
    }
    void* answer = nullptr;
    EXPECT_EQ(controller->queryInterface(IPluxComponent::iid, &answer), kNoInterface);
    // The type test accepts the class's own name and those of its bases, and refuses the unrelated
    // "Component" below.
    for (const char* name : {"EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(controller->isTypeOf(name));
    EXPECT_FALSE(controller->isTypeOf("Component"));
    controller->release();
}

TEST(PluxControllerEditorView, tellsItsControllerOnceEachAndDropsItsReference) {
    auto* controller = new TwoParameterController;
    const ViewRect rect{0, 0, 200, 40};
    auto* view = new ControllerEditorView(controller, &rect);
    // The view holds its own reference to the controller, so the controller outlives the view even
    // if its creator lets go first.
    EXPECT_EQ(controller->getRefCount(), 2);
    // The derived view reports the base class name, so this name cannot tell the two apart.
    EXPECT_STREQ(view->getClassName(), "CPluginView");

    int parent = 0;
    void* answer = nullptr;
    ASSERT_EQ(view->queryInterface(IPluxPlugView::iid, &answer), kResultOk);
    auto* plugView = static_cast<IPluxPlugView*>(answer);
    EXPECT_EQ(plugView->attached(&parent, "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(plugView->removed(), kResultOk);
    ViewRect size{};
    EXPECT_EQ(plugView->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 200);
    ViewRect kept{};
    // A null rectangle is accepted with kResultOk and ignored; a caller cannot learn from the
    // result that nothing changed.
    EXPECT_EQ(plugView->onSize(nullptr), kResultOk);
    plugView->getSize(&kept);
    EXPECT_EQ(kept.bottom, 40) << "a null size keeps the rectangle";
    // Returns the queried reference. The view still has the one from new, so "destroyed" is not
    // yet among the events.
    plugView->release();
    EXPECT_EQ(controller->events, (std::vector<std::string>{"attached", "removed"}));

    // The last release destroys the view, which reports "destroyed" and drops its controller
    // reference. The test's own reference keeps the controller alive, so the events can still be
    // read.
    view->release();
    EXPECT_EQ(controller->events, (std::vector<std::string>{"attached", "removed", "destroyed"}));
    EXPECT_EQ(controller->getRefCount(), 1);
    controller->release();
}

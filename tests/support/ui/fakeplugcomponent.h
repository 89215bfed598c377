// A component outside the UI framework, as a plug-in or module hands it to `UPluginController`:
// a controller object that publishes values by name and offers the optional component interfaces
// a test switches on, answering with the results the test sets and noting what it was asked.
// Its values (`FakePlugValue`) offer a value plug extension, a listener registry and an update
// switch when asked to, and note every call. Neither answers the program's object identity, so
// the controller treats them as outside objects.
#pragma once

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/iattributestore.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/iplugcommandmanager.h"
#include "sequencer/ui/standard/iplugcomponent.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/win/plugview/ipluginviewold.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Reference counting of a fake outside object; deleting itself at zero.
class FakeCounted {
public:
    // The destructor is virtual because countDown deletes through a FakeCounted pointer, so the
    // whole derived object has to be destroyed from here.
    virtual ~FakeCounted() = default;
    // Returns the count after the step, as addRef does: the first call on a new object gives 2.
    uint32 countUp() { return static_cast<uint32>(++count); }
    uint32 countDown() {
        // The new count goes into a local because the object may be gone after the delete, so the
        // return must not read the member again. From a count of 1, left is 0, the object is
        // deleted and 0 is returned.
        const int32 left = --count;
        if (left == 0) delete this;
        return static_cast<uint32>(left);
    }
    int32 references() const { return count; }

private:
    // Starts at 1: whoever creates the object holds that reference and has to release it.
    std::atomic<int32> count{1};
};

// Each interface base declares its own addRef and release. One override pair in the most derived
// class serves them all, so a reference taken through one interface can be given back through
// another. The class using the macro must also derive from FakeCounted.
#define FAKE_UNKNOWN_COUNTING                                                                                \
    uint32 addRef() override {                                                                               \
        return countUp();                                                                                    \
    }                                                                                                        \
    uint32 release() override {                                                                              \
        return countDown();                                                                                  \
    }

// An older plug-in editor view that does nothing.
class FakeOldEditorView : public IPluginEditorViewOld, public FakeCounted {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPluginEditorViewOld::iid) {
            // The reference is taken for the caller, who must release it; a refused id below takes
            // none.
            countUp();
            *obj = static_cast<IPluginEditorViewOld*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    FAKE_UNKNOWN_COUNTING
    tresult attached(void*) override { return kResultOk; }
    tresult removed() override { return kResultOk; }
    tresult idle() override { return kResultOk; }
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(char8, int16, int16) override { return kResultOk; }
    tresult onSize(ViewRect*) override { return kResultOk; }
};

// A value plug extension that notes its calls ("edit 1", "setValue 5 0", ...).
class FakeValueExtension : public IValuePlug {
public:
    // The owner pointer is stored without a reference. In FakePlugValue the extension is a member
    // of its owner, so a counted pointer would keep the owner alive forever.
    explicit FakeValueExtension(FUnknown* owner) : owner(owner) {}
    // Identity and lifetime are the owner's: a query here can reach the owner's other interfaces,
    // and the counting calls below move the owner's count. The extension has no count of its own
    // and must never be deleted alone.
    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }

    void getText(char16 buffer[kTextBufferSize]) override { buffer[0] = 0; }
    void setText(const char16*) override { calls.push_back("setText"); }
    int32 getValue() override { return value; }
    // Changes the value without a line in calls; setValueWith is the one that notes it.
    void setValueEdited(int32 v) override { value = v; }
    int32 getMin() override { return 0; }
    int32 getMax() override { return 100; }
    void setTarget(FUnknown*, int32) override {}
    int32 getType() override { return kInteger; }
    int32 getTag() override { return 0; }
    void enableNotification(bool on) override { calls.push_back(std::string("enable ") + (on ? "1" : "0")); }
    void setEnabled(bool) override {}
    bool isEnabled() override { return true; }
    void setEditing(bool begin) override {
        // The flag follows the last call only and does not nest: after two begins, a single end
        // makes isEditing answer false.
        editing = begin;
        calls.push_back(std::string("edit ") + (begin ? "1" : "0"));
    }
    bool isEditing() override { return editing; }
    // Answers the length the test set (lengthAnswer, or the text's when negative) and writes as
    // many units as the size it is given allows: the whole text when it is given none.
    void getTextInto(char16* buffer, int32* size) override {
        // The length is counted in char16 units without the terminator, so a character stored as a
        // surrogate pair counts as two.
        const auto units = static_cast<int32>(text.size());
        if (!buffer) {
            // A null buffer is a question about the length, and the answer includes the
            // terminator: for "abc" it is 4. A lengthAnswer of 0 or more replaces it, so a test
            // can announce a length that differs from the real text.
            if (size) *size = lengthAnswer >= 0 ? lengthAnswer : units + 1;
            return;
        }
        // Notes the size the caller passed, with -1 standing for no size pointer. Length questions
        // return earlier and are not noted.
        givenSizes.push_back(size ? *size : -1);
        // One unit of the given size is kept for the terminator. With "abc" and a size of 3, n is
        // 2 and the buffer receives "ab" and a zero. The size must be at least 1.
        const int32 n = size ? std::min(units, *size - 1) : units;
        for (int32 i = 0; i < n; ++i) buffer[i] = text[static_cast<size_t>(i)];
        buffer[n] = 0;
    }
    void setTextWithController(const char16*, bool) override {}
    void setValueWith(int32 v, bool edited) override {
        value = v;
        calls.push_back("setValue " + std::to_string(v) + (edited ? " 1" : " 0"));
    }
    // The limits are only noted: getMin and getMax go on answering 0 and 100.
    void setMin(int32 v) override { calls.push_back("setMin " + std::to_string(v)); }
    void setMax(int32 v) override { calls.push_back("setMax " + std::to_string(v)); }
    float getValueFloat() override { return static_cast<float>(value); }
    void setValueFloat(float, bool) override {}
    float getMinFloat() override { return 0; }
    float getMaxFloat() override { return 100; }
    void setMinFloat(float) override {}
    void setMaxFloat(float) override {}
    float getNormalized() override { return 0.25f; }
    void setNormalizedWith(float x, bool edited) override {
        // The number is noted as whole hundredths, cut off and not rounded: 0.25 edited gives
        // "setNormalized 25 1". The stored value is untouched and getNormalized stays at 0.25.
        calls.push_back("setNormalized " + std::to_string(static_cast<int>(x * 100)) +
                        (edited ? " 1" : " 0"));
    }
    FUnknown* getController() override { return nullptr; }
    bool resetToDefault() override { return false; }
    void setDefaultFloat(float) override {}
    bool getDefaultFloat(float*) override { return false; }
    bool getOption(int32) override { return false; }
    void setOption(int32, bool) override {}

    FUnknown* owner;
    int32 value = 0;
    bool editing = false;
    std::u16string text;
    int32 lengthAnswer = -1;
    std::vector<int32> givenSizes;
    std::vector<std::string> calls;
};

// An outside value with up to four faces under one reference count. Its optional interfaces are
// refused until the matching offers flag is set. The value and calls here are separate from those
// of the extension member, so a test has to look at the side the controller wrote to.
class FakePlugValue : public IPlugValueSource,
                      public IValueListenerRegistry,
                      public IUpdateSwitch,
                      public FakeCounted {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        *obj = nullptr;
        if (iid == FUnknown::iid) *obj = static_cast<IPlugValueSource*>(this);
        // The extension is a separate object inside this one, so its own address is handed out.
        // The shared countUp below still fits, because the extension's release comes back to this
        // object.
        if (offersExtension && iid == IValuePlug::iid2) *obj = static_cast<IValuePlug*>(&extension);
        if (offersRegistry && iid == IValueListenerRegistry::iid)
            *obj = static_cast<IValueListenerRegistry*>(this);
        // Each static_cast picks the base subobject the caller will use; with several interface
        // bases these addresses differ, and a plain this stored in a void pointer would be wrong.
        if (offersUpdateSwitch && iid == IUpdateSwitch::iid) *obj = static_cast<IUpdateSwitch*>(this);
        if (!*obj) return kNoInterface;
        countUp();
        return kResultOk;
    }
    FAKE_UNKNOWN_COUNTING

    // Fills the whole buffer it is given with 'x', terminator and all: a source that writes all
    // 512 units.
    void getText(char16* buffer) override {
        if (fillsWholeBuffer) {
            // No terminator is written in this mode, so a reader has to stop at kTextUnits by
            // itself.
            for (int32 i = 0; i < kTextUnits; ++i) buffer[i] = u'x';
            return;
        }
        // Cuts the text so the terminator fits: with 512 units at most 511 are copied. The buffer
        // must hold kTextUnits units, since no size is passed.
        const size_t n = std::min<size_t>(text.size(), kTextUnits - 1);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        buffer[n] = 0;
    }
    void setText(const char16* t) override {
        text = t;
        calls.push_back("setText");
    }
    int32 getValue() override { return value; }
    void setValue(int32 v) override {
        value = v;
        calls.push_back("setValue " + std::to_string(v));
    }
    int32 getMin() override { return min; }
    int32 getMax() override { return max; }

    // Listeners are kept as plain pointers without a reference, and adding one twice stores it
    // twice. Nothing here calls them; a test does that through the list.
    void addListener(IValueListener* listener) override { listeners.push_back(listener); }
    void removeListener(IValueListener* listener) override {
        // Removes every entry equal to the listener, so one removal also undoes a double
        // registration.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    void reserved1() override {}
    void reserved2() override {}
    void setUpdates(int32 kind, bool enabled) override {
        calls.push_back("setUpdates " + std::to_string(kind) + (enabled ? " 1" : " 0"));
    }

    int32 value = 0;
    int32 min = 0;
    int32 max = 100;
    std::u16string text;
    bool fillsWholeBuffer = false;
    bool offersExtension = false;
    bool offersRegistry = false;
    bool offersUpdateSwitch = false;
    FakeValueExtension extension{static_cast<IPlugValueSource*>(this)};
    std::vector<IValueListener*> listeners;
    std::vector<std::string> calls;
};

// The component side of the controller's dialogue. A test lists interface ids in offered,
// publishes values, objects and sub-controllers, and sets the results. Calls that reach the
// handlers are noted in asked, in order, mostly with the name they were given. One reference count
// covers all the interfaces.
class FakePlugComponent : public IPlugComponentController,
                          public IPlugCommandHandler,
                          public IPlugApplyHandler,
                          public IMessageReceiver,
                          public IPlugConditionSource,
                          public IPlugViewFactory,
                          public IPlugViewFactory2,
                          public IPlugSubControllerSource,
                          public IAttributeState,
                          public FakeCounted {
public:
    ~FakePlugComponent() override {
        // Gives back the creation reference of each value. One that a test or controller still
        // holds a reference on outlives the component.
        for (auto& [name, value] : values) value->release();
        // Sub-controllers go the same way, and one whose count reaches zero releases its own
        // values and sub-controllers in turn. Plain objects are not released, as no reference was
        // taken on them.
        for (auto& [name, sub] : subControllers) sub->release();
    }

    // The interfaces the component offers, by id.
    std::vector<TUID> offered;
    bool offers(const TUID& iid) const {
        return std::find(offered.begin(), offered.end(), iid) != offered.end();
    }

    tresult queryInterface(const TUID& iid, void** obj) override {
        *obj = nullptr;
        // The base identity is answered without being listed in offered; the other interfaces need
        // an entry there. The check runs at query time, so changing the list affects later queries
        // but not pointers already handed out.
        if (iid == FUnknown::iid)
            *obj = static_cast<IPlugComponentController*>(this);
        else if (!offers(iid))
            return kNoInterface;
        else if (iid == IPlugCommandHandler::iid)
            *obj = static_cast<IPlugCommandHandler*>(this);
        else if (iid == IPlugApplyHandler::iid)
            *obj = static_cast<IPlugApplyHandler*>(this);
        else if (iid == IMessageReceiver::iid)
            *obj = static_cast<IMessageReceiver*>(this);
        else if (iid == IPlugConditionSource::iid)
            *obj = static_cast<IPlugConditionSource*>(this);
        else if (iid == IPlugViewFactory::iid)
            *obj = static_cast<IPlugViewFactory*>(this);
        else if (iid == IPlugViewFactory2::iid)
            *obj = static_cast<IPlugViewFactory2*>(this);
        else if (iid == IPlugSubControllerSource::iid)
            *obj = static_cast<IPlugSubControllerSource*>(this);
        else if (iid == IAttributeState::iid)
            *obj = static_cast<IAttributeState*>(this);
        // Reached with null when a test lists an id that has no branch above; it is refused like
        // one not listed.
        if (!*obj) return kNoInterface;
        countUp();
        return kResultOk;
    }
    FAKE_UNKNOWN_COUNTING

    // Publishes an outside value (the component keeps one reference) or any other object.
    FakePlugValue* publish(const char8* name) {
        // The map keeps the creation reference, so the returned pointer is borrowed: a test may
        // set it up but must not release it unless it adds a reference first.
        auto* value = new FakePlugValue;
        values[name] = value;
        return value;
    }
    // Takes no reference: the object must stay alive for as long as it can be looked up here.
    void publishObject(const char8* name, FUnknown* object) { objects[name] = object; }

    tresult findValue(const char8* name, FUnknown** value) override {
        asked.push_back(std::string("findValue ") + name);
        *value = nullptr;
        // Values are searched before plain objects, so a value hides an object published under the
        // same name. Either way the caller gets a reference of its own.
        if (auto found = values.find(name); found != values.end()) {
            found->second->countUp();
            *value = static_cast<IPlugValueSource*>(found->second);
        } else if (auto object = objects.find(name); object != objects.end()) {
            object->second->addRef();
            *value = object->second;
        }
        // The result is the one the test set, whether or not something was found. An unknown name
        // gives kResultOk with a null value by default, so the caller has to check the pointer
        // too.
        return findValueResult;
    }

    tresult handleCommand(const char8* category, const char8* name, bool checkOnly) override {
        // A check and a real run differ only in the noted line, for example "command Edit/Copy
        // check" against "command Edit/Copy". Both return commandResult.
        asked.push_back(std::string("command ") + category + "/" + name + (checkOnly ? " check" : ""));
        return commandResult;
    }
    tresult apply() override {
        asked.push_back("apply");
        return applyResult;
    }
    int32 notify(IMessageData*) override {
        asked.push_back("notify");
        return 7;
    }
    // IPlugConditionSource and IPlugViewFactory share the slot name; each notes whose it is.
    tresult testCondition(const char8* name) override {
        asked.push_back(std::string("condition ") + name);
        // Only the presence of the name counts; the bool stored with it is not read. To make a
        // condition fail, leave its name out of the map.
        return conditions.count(name) ? kResultOk : kResultFalse;
    }
    // Serves both view factories; the second hands the element's attributes in on entry.
    tresult createView(const char8* name, const PlugRect& rect, FUnknown** view) override {
        lastRect = rect;
        // Has to be read before the delivery below, which may overwrite the same pointer.
        enteredWithAttributes = *view != nullptr;
        if (*view && onAttributes) {
            void* found = nullptr;
            if ((*view)->queryInterface(IViewElementAttributes::iid, &found) == kResultOk) {
                auto* attributes = static_cast<IViewElementAttributes*>(found);
                // The callback gets the attributes by reference for the length of this call. The
                // reference from the query is released right after, so a callback that wants to
                // keep them must add its own.
                onAttributes(*attributes);
                attributes->release();
            }
        }
        asked.push_back(std::string("createView ") + name);
        if (viewToDeliver) {
            // The added reference belongs to the caller, so the same view can be delivered on
            // several calls.
            viewToDeliver->addRef();
            *view = viewToDeliver;
        }
        return kResultOk;
    }
    tresult getSubController(const char8* name, FUnknown** controller) override {
        asked.push_back(std::string("sub ") + name);
        *controller = nullptr;
        auto found = subControllers.find(name);
        // An unknown name answers kResultFalse with a null controller, unlike findValue, whose
        // result is set by the test.
        if (found == subControllers.end()) return kResultFalse;
        found->second->countUp();
        *controller = static_cast<IPlugComponentController*>(found->second);
        return kResultOk;
    }
    FakePlugComponent* addSubController(const char8* name) {
        // The component owns the new sub-controller through its creation reference. The returned
        // pointer is for setting it up and is valid while the component keeps it.
        auto* sub = new FakePlugComponent;
        subControllers[name] = sub;
        return sub;
    }

    tresult getClassID(uint8 classId[16]) override {
        // The length is written out because an array parameter is really a pointer, so sizeof
        // would give the pointer's size and not 16.
        std::memcpy(classId, classIdBytes, 16);
        return kResultOk;
    }
    tresult storeState(IAttributeStore2* attributes) override {
        asked.push_back("storeState");
        // The state is written only when the call is set to succeed; with any other storeResult
        // the store stays untouched.
        if (storeResult == kResultOk) attributes->set("state", FTaggedValue(static_cast<int64>(state)));
        return storeResult;
    }
    tresult restoreState(IAttributeStore2* attributes) override {
        asked.push_back("restoreState");
        FTaggedValue read;
        // Takes the state only from an integer entry; if the key is missing or holds another kind,
        // the old state stays. This happens before restoreResult is returned and does not depend
        // on it.
        if (attributes->get("state", read) == kResultOk && read.getKind() == FTaggedValue::kInteger)
            state = static_cast<int32>(read.value.intValue);
        return restoreResult;
    }

    tresult findValueResult = kResultOk;
    tresult commandResult = kResultOk;
    tresult applyResult = kResultOk;
    tresult storeResult = kResultOk;
    tresult restoreResult = kResultOk;
    std::map<std::string, bool> conditions;
    // Handed out by createView with a reference added; the test keeps its own.
    FUnknown* viewToDeliver = nullptr;
    PlugRect lastRect;
    uint8 classIdBytes[16] = {};
    int32 state = 0;
    // Tells whether the last createView call came in with a non-null view pointer; each call sets
    // it anew.
    bool enteredWithAttributes = false;
    std::function<void(IViewElementAttributes&)> onAttributes;
    std::vector<std::string> asked;

private:
    std::map<std::string, FakePlugValue*> values;
    // Borrowed pointers, unlike the two maps around it, whose entries each hold a reference that
    // the destructor releases.
    std::map<std::string, FUnknown*> objects;
    std::map<std::string, FakePlugComponent*> subControllers;
};

#undef FAKE_UNKNOWN_COUNTING

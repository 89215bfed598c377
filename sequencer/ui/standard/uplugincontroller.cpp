/*
 * Connects the program's user interface to an outside component: names become values,
 * sub-controllers and views, and messages become calls on optional interfaces, with a neutral
 * answer when the component lacks one. findValue wraps a foreign value in a UPluginValue and
 * caches it; the wrapper forwards reads and writes to the component and passes its change reports
 * to the wrapper's dependents. Copied controllers have separate value lists but share the wrappers
 * in them, so wrappers count their owners and let go of the component's value when the last
 * controller leaves.
 */
#include "sequencer/ui/standard/uplugincontroller.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/iupdatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/iplugcommandmanager.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plugview/ipluginviewold.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Shared by all controllers. While it is null, getObject cannot make a preset controller.
UPluginController::PresetControllerMaker presetControllerMaker = nullptr;

// The interface of that id, or null; the caller releases it.
template <class I> I* queryPlug(FUnknown* object, const TUID& iid = I::iid) {
    if (!object) return nullptr;
    void* found = nullptr;
    // A success that delivers no pointer counts as a failure, so callers need to test only for
    // null.
    if (object->queryInterface(iid, &found) != kResultOk || !found) return nullptr;
    return static_cast<I*>(found);
}

// Releases an interface obtained by a query when it goes out of scope.
template <class I> class Queried {
public:
    explicit Queried(FUnknown* object) : found(queryPlug<I>(object)) {}
    ~Queried() {
        if (found) found->release();
    }
    // A copy would release the same single reference a second time.
    Queried(const Queried&) = delete;
    Queried& operator=(const Queried&) = delete;
    I* operator->() const { return found; }
    explicit operator bool() const { return found != nullptr; }
    I* get() const { return found; }

private:
    I* found;
};

// The program's own object of that class behind an outside pointer, or null; no reference added.
CmObject* ownObjectOfClass(FUnknown* unknown, const char8* className) {
    if (!unknown) return nullptr;
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf(className) ? object : nullptr;
}

// A decimal integer as a whole text (leading blanks and a sign allowed); false otherwise.
bool readDecimal(const char8* text, int32& out) {
    if (!text || !*text) return false;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number. "12" is read as 12; "12px" fails because the scan stops at the p.
    errno = 0;
    char8* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno == ERANGE) return false;
    out = static_cast<int32>(value);
    return true;
}

// One skin view element as a component reads it during one createView call.
class ViewElementAttributes final : public IViewElementAttributes {
public:
    explicit ViewElementAttributes(const UIViewElement& element)
        : name(element.getName()), title(element.getTitle()), tip(element.getTip()) {
        // Names, attributes and properties are copied here, so the getters do not go back to the
        // skin element.
        element.writeAttributes(attributes);
        name.text16();
        title.text16();
        tip.text16();
        const int32 n = element.countProperties();
        for (int32 i = 0; i < n; ++i) {
            const String* key = element.getPropertyName(i);
            const String* value = element.getPropertyValueAt(i);
            // A missing name or value becomes an empty text, which keeps both lists equally long;
            // inRange checks the names alone and serves both.
            propertyNames.push_back(key ? narrow(*key) : std::string());
            propertyValues.push_back(value ? narrow(*value) : std::string());
        }
    }
    ViewElementAttributes(const ViewElementAttributes&) = delete;
    ViewElementAttributes& operator=(const ViewElementAttributes&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IViewElementAttributes::iid) {
            addRef();
            *obj = static_cast<IViewElementAttributes*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++count); }
    uint32 release() override {
        // The new count is taken once from the atomic decrement: one caller alone sees 0, and
        // nothing reads the member after the delete.
        const int32 left = --count;
        if (left == 0) delete this;
        return static_cast<uint32>(left);
    }

    const char16* getName() override { return name.text16(); }
    const char16* getTitle() override { return title.text16(); }
    const char16* getTooltip() override { return tip.text16(); }
    const char8* getAttribute(const char8* key) override { return key ? attributes.getValue(key) : nullptr; }
    int32 getAttributeInt(const char8* key, int32 fallback) override {
        return key ? attributes.getInt(key, fallback) : fallback;
    }
    int32 countProperties() override { return static_cast<int32>(propertyNames.size()); }
    const char8* getPropertyName(int32 index) override {
        return inRange(index) ? propertyNames[static_cast<size_t>(index)].c_str() : nullptr;
    }
    const char8* getPropertyValue(int32 index) override {
        return inRange(index) ? propertyValues[static_cast<size_t>(index)].c_str() : nullptr;
    }
    const char8* findProperty(const char8* key) override {
        if (!key) return nullptr;
        // The comparison is case-sensitive, and the first of several equal names wins.
        for (size_t i = 0; i < propertyNames.size(); ++i)
            if (propertyNames[i] == key) return propertyValues[i].c_str();
        return nullptr;
    }
    int32 getPropertyInt(const char8* key, int32 fallback) override {
        const char8* value = findProperty(key);
        if (!value) return fallback;
        // The fallback is for a missing property only: "12px" reads as 12 and "abc" as 0.
        return static_cast<int32>(std::strtol(value, nullptr, 10));
    }
    bool getPropertyBool(const char8* key, bool fallback) override {
        const char8* value = findProperty(key);
        if (!value) return fallback;
        if (std::strcmp(value, "true") == 0) return true;
        int32 number = 0;
        // Apart from "true", only a whole number equal to 1 is true: "1" is, while "2", "yes" and
        // "TRUE" are false. The fallback serves a missing property only.
        return readDecimal(value, number) && number == 1;
    }

private:
    ~ViewElementAttributes() = default;

    static std::string narrow(const String& text) {
        String copy(text);
        const char8* bytes = copy.text8();
        return bytes ? std::string(bytes) : std::string();
    }
    bool inRange(int32 index) const {
        return index >= 0 && static_cast<size_t>(index) < propertyNames.size();
    }

    // Starts at 1 for the creator, who must release it; the private destructor leaves release as
    // the way to end the object.
    std::atomic<int32> count{1};
    UIAttributeList attributes;
    String name;
    String title;
    String tip;
    std::vector<std::string> propertyNames;
    std::vector<std::string> propertyValues;
};

// The longest text a component value may hand over through its plug interface.
constexpr int32 kMaxExtensionText = 1 << 16;

} // namespace

// The sub-controllers by name (case-sensitive), each held with one reference by the table.
struct UPluginController::SubControllers {
    SubControllers() = default;
    SubControllers(const SubControllers&) = delete;
    SubControllers& operator=(const SubControllers&) = delete;
    ~SubControllers() {
        // Runs when the last controller sharing the table goes, as copies hold it through a shared
        // pointer.
        for (auto& [key, controller] : entries) controller->release();
    }
    std::map<std::string, UPluginController*> entries;
};

void UPluginController::setPresetControllerMaker(PresetControllerMaker maker) {
    presetControllerMaker = maker;
}

UPluginController::PresetControllerMaker UPluginController::getPresetControllerMaker() {
    return presetControllerMaker;
}

UPluginController::UPluginController(IPlugComponentController* component)
    : component(component), values(std::make_shared<Wrappers>()), presetController(nullptr) {
    if (component) component->addRef();
}

// The copy gets its own list of the same wrappers, with a reference and an ownership for each.
// With two controllers a wrapper has two owners and stays attached until both are gone. Values
// found later enter only the list of the controller that was asked.
UPluginController::UPluginController(const UPluginController& other)
    : FController(other), component(other.component), values(std::make_shared<Wrappers>(*other.values)),
      subControllers(other.subControllers), presetController(other.presetController) {
    if (component) component->addRef();
    if (presetController) presetController->addRef();
    for (UPluginValue* wrapper : *values) {
        wrapper->addRef();
        wrapper->addOwner();
    }
}

UPluginController::~UPluginController() {
    // Given up first, so sub-controllers that end here do so while the component they came from is
    // still held.
    subControllers.reset();
    if (component) component->release();
    component = nullptr;
    if (presetController) presetController->release();
    presetController = nullptr;
    // Views may still hold a wrapper: it lets go of the component's value now and lives on, neutral,
    // until the last of them releases it.
    for (UPluginValue* wrapper : *values) {
        // Before release, which may delete the wrapper. Detaching still works although the
        // component was released above, because the wrapper holds its own reference on the value.
        wrapper->removeOwner();
        wrapper->release();
    }
    values->clear();
}

int32 UPluginController::handleMessage(FMessage* message) {
    // The answers are 1 for done, -1 for a failure reported by the component and 0 for not
    // handled.
    if (!message || !component) return 0;
    const bool checkOnly = message->isMessage(kCanInterpretMessage);
    if (checkOnly || message->isMessage(kInterpretMessage)) {
        CmObject* object = message->getObject(kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) return 0;
        Queried<IPlugCommandHandler> handler(component);
        if (!handler) return 0;
        auto* action = static_cast<GAction*>(object);
        // checkOnly tells the component whether it is only asked if it could run the command. A
        // result other than success or kPlugFailed counts as not handled.
        const tresult result =
            handler->handleCommand(action->getCategory().text8(), action->getName().text8(), checkOnly);
        if (result == kResultOk) return 1;
        if (result == kPlugFailed) return -1;
        return 0;
    }
    if (message->isMessage(kModalApplyMessage) || message->isMessage(kApplyMessage)) {
        Queried<IPlugApplyHandler> handler(component);
        if (!handler) return 0;
        // Unlike with commands, every result except kPlugFailed counts as done.
        return handler->apply() == kPlugFailed ? -1 : 1;
    }
    if (message->isMessage(kSelectionChangedMessage)) {
        Queried<IMessageReceiver> receiver(component);
        if (!receiver) return 0;
        receiver->notify(message->getMessageData());
        return 1;
    }
    return 0;
}

UValue* UPluginController::findValue(const char8* name) {
    if (!component || !name) return nullptr;
    // A name already wrapped gives the same wrapper again, so views bound to it share one value.
    // The pointer carries no reference for the caller.
    for (UPluginValue* wrapper : *values)
        if (std::strcmp(wrapper->getName().text8(), name) == 0) return wrapper;
    FUnknown* delivered = nullptr;
    component->findValue(name, &delivered);
    if (!delivered) return nullptr;
    // One of the program's own values comes back as it is; the component keeps it alive.
    if (UValue* own = castToUValue(delivered)) {
        // Not cached: the component is asked again at the next search for this name.
        delivered->release();
        return own;
    }
    auto* wrapper = new UPluginValue(delivered, name);
    // The wrapper took its own reference when it attached, so the delivered one is surplus. The
    // reference from new belongs to the list, and the ownership counted next is what the
    // destructor gives back.
    delivered->release();
    wrapper->addOwner();
    values->push_back(wrapper);
    return wrapper;
}

bool UPluginController::checkCondition(const char8* name) {
    if (!component) return false;
    // A condition source has the last word, even when it says no; the view factory is asked only
    // when there is no such source.
    if (Queried<IPlugConditionSource> source(component); source)
        return source->testCondition(name) == kResultOk;
    if (Queried<IPlugViewFactory> factory(component); factory)
        return factory->testCondition(name) == kResultOk;
    return false;
}

FUnknown* UPluginController::getObject(const char8* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, kPresetObjectName) == 0) {
        // Made at the first request and kept. A maker that returns null is asked again the next
        // time.
        if (!presetController && component && presetControllerMaker) {
            Queried<IAttributeState> state(component);
            if (state) {
                uint8 raw[16] = {};
                state->getClassID(raw);
                // 16 bytes give 32 hexadecimal digits, plus the closing zero.
                char8 text[33] = {};
                FUID(raw).toString(text);
                presetController = presetControllerMaker(text, *this);
            }
        }
        return presetController ? presetController->getController() : nullptr;
    }
    // Made at first use: a copy taken earlier builds its own table, one taken later shares this
    // one.
    if (!subControllers) subControllers = std::make_shared<SubControllers>();
    const auto found = subControllers->entries.find(name);
    if (found != subControllers->entries.end()) return found->second->getController();
    // A null component needs no test of its own, as the query then finds nothing.
    Queried<IPlugSubControllerSource> source(component);
    if (!source) return nullptr;
    FUnknown* delivered = nullptr;
    if (source->getSubController(name, &delivered) != kResultOk || !delivered) {
        // A component may report failure and still deliver an object; its reference must not be
        // lost.
        if (delivered) delivered->release();
        return nullptr;
    }
    auto* sub = new UPluginController(static_cast<IPlugComponentController*>(delivered));
    // The new controller holds its own reference on the component, so the delivered one goes back.
    // The controller's first reference passes to the table.
    delivered->release();
    subControllers->entries.emplace(name, sub);
    return sub->getController();
}

UView* UPluginController::createView(const char8* name, UIViewElement* element) {
    if (!component || !element) return nullptr;
    Queried<IPlugViewFactory> factory(component);
    Queried<IPlugViewFactory2> factory2(component);
    if (!factory && !factory2) return nullptr;
    const FRect size = element->getSizeRect();
    const PlugRect rect{size.left, size.top, size.right, size.bottom};
    // A named local, because viewName may point into its text until the factory has been called.
    String elementName(element->getName());
    const char8* viewName = name ? name : elementName.text8();

    IPluginEditorViewOld* older = nullptr;
    IPluxPlugView* current = nullptr;
    // The newer factory is preferred; the older one is used only when the newer is absent.
    if (factory2) {
        auto* attributes = new ViewElementAttributes(*element);
        // The one pointer carries the attributes in and the view out. If it comes back unchanged
        // or null, no view was made.
        FUnknown* inOut = attributes;
        factory2->createView(viewName, rect, &inOut);
        if (inOut && inOut != attributes) {
            if (CmObject* own = ownObjectOfClass(inOut, "UView")) {
                // The delivered reference becomes the caller's.
                attributes->release();
                return static_cast<UView*>(own);
            }
            // A view that answers both interfaces is treated as the older kind.
            older = queryPlug<IPluginEditorViewOld>(inOut);
            if (!older) current = queryPlug<IPluxPlugView>(inOut);
            // The query took a reference of its own, so the delivered one is dropped, also when
            // neither interface was found.
            inOut->release();
        }
        // Gives back the creator's reference; the object lives on if the component kept one.
        attributes->release();
    } else {
        FUnknown* delivered = nullptr;
        factory->createView(viewName, rect, &delivered);
        older = static_cast<IPluginEditorViewOld*>(delivered);
    }
    const URect viewRect(size);
    String title(element->getTitle());
    if (older) return new UPlugViewObsolete(viewRect, title.text16(), older);
    if (current) return new UPlugView(viewRect, title.text16(), current);
    return nullptr;
}

CmObject* UPluginController::getPresetData(CmObject*) {
    Queried<IAttributeState> state(component);
    if (!state) return nullptr;
    auto* attributes = new FAttributes;
    // On success the caller gets the reference from new; a failed store gives it back and returns
    // null, so half-filled attributes never leave here.
    if (state->storeState(static_cast<IAttributeStore2*>(attributes)) == kResultOk) return attributes;
    attributes->release();
    return nullptr;
}

bool UPluginController::setPresetData(CmObject*, CmObject* preset) {
    // The type test is what permits the cast to FAttributes below. The cast goes through that
    // class because the compiler needs it to find the interface part of the object.
    if (!preset || !preset->isTypeOf("FAttributes")) return false;
    Queried<IAttributeState> state(component);
    if (!state) return false;
    return state->restoreState(static_cast<IAttributeStore2*>(static_cast<FAttributes*>(preset))) ==
           kResultOk;
}

// --- UPluginValue ---

UPluginValue::UPluginValue(FUnknown* value, const char8* name) : name(name ? name : "") {
    setFlag(kNotifyImmediately, true);
    attach(value);
}

UPluginValue::UPluginValue(const UPluginValue& other) : UValue(other), name(other.name) {
    setFlag(kNotifyImmediately, true);
    // The copy gets its own reference and its own registration on the same source. Copying a
    // detached value gives a detached, neutral one.
    attach(other.source);
}

UPluginValue::~UPluginValue() {
    detach();
}

void UPluginValue::attach(FUnknown* value) {
    if (!value) return;
    value->addRef();
    source = static_cast<IPlugValueSource*>(value);
    // A component's value answers its plug interface by the second of the value ids.
    if (IValuePlug* plug = queryPlug<IValuePlug>(value, IValuePlug::iid2)) {
        // The reference on source keeps the extension alive.
        extension = plug;
        plug->release();
    }
    // Changes arrive in one of two ways: a source with a listener registry calls the listener
    // part, any other source reports through the update handler and update(). listening records
    // the choice, so that detach undoes the same one.
    if (IValueListenerRegistry* registry = queryPlug<IValueListenerRegistry>(value)) {
        registry->addListener(&listener);
        registry->release();
        listening = true;
    } else if (IUpdateHandler* handler = FObject::getUpdateHandler()) {
        handler->addDependent(value, this);
    }
}

void UPluginValue::detach() {
    // A second call ends here, so the destructor may follow a detach by the last owner.
    if (!source) return;
    IPlugValueSource* old = source;
    if (listening) {
        if (IValueListenerRegistry* registry = queryPlug<IValueListenerRegistry>(old)) {
            registry->removeListener(&listener);
            registry->release();
        }
    } else if (IUpdateHandler* handler = FObject::getUpdateHandler()) {
        handler->removeDependent(old, this);
    }
    listening = false;
    // Cleared before the release, so a call that arrives while the source is going finds a neutral
    // value. The release comes last because deregistering needs the source, and extension has no
    // reference of its own.
    source = nullptr;
    extension = nullptr;
    old->release();
}

void UPluginValue::removeOwner() {
    // A surplus call at 0 changes nothing, so the count cannot go negative.
    if (owners > 0 && --owners == 0) detach();
}

tresult UPluginValue::queryInterface(const TUID& iid, void** obj) {
    if (iid == IValueListener::iid) {
        *obj = static_cast<IValueListener*>(&listener);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

tresult UPluginValue::ListenerPart::queryInterface(const TUID& iid, void** obj) {
    // A query for FUnknown gets the listener part itself, not the value that contains it.
    if (iid == FUnknown::iid || iid == IValueListener::iid) {
        *obj = static_cast<IValueListener*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult UPluginValue::ListenerPart::findByName(const char8* wanted, FUnknown** value) {
    // After a detach even the right name is answered with null and kResultFalse.
    const bool mine = wanted && owner->source && std::strcmp(wanted, owner->name.text8()) == 0;
    if (value) *value = mine ? static_cast<FUnknown*>(owner->source) : nullptr;
    return mine ? kResultOk : kResultFalse;
}

tresult UPluginValue::ListenerPart::changed() {
    owner->notifyChanged(kChanged);
    return kResultOk;
}

void UPluginValue::update(FUnknown*, int32 message) {
    notifyChanged(message);
}

void UPluginValue::setValue(int32 value) {
    if (!source) return;
    const int32 bounded = limitValue(value);
    // Compared after limiting, so a request that is limited to the present value sends nothing to
    // the component.
    if (bounded == source->getValue()) return;
    // The flag tells the extension whether the change is a user's edit: false here, true in
    // plugSetValueEdited.
    if (extension)
        extension->setValueWith(bounded, false);
    else
        source->setValue(bounded);
}

int32 UPluginValue::getValue() const {
    return source ? source->getValue() : 0;
}

int32 UPluginValue::getMin() const {
    return source ? source->getMin() : 0;
}

void UPluginValue::setMin(int32 value) {
    // Without the extension the range is fixed by the source, and the call has no effect.
    if (extension) extension->setMin(value);
}

int32 UPluginValue::getMax() const {
    return source ? source->getMax() : 0;
}

void UPluginValue::setMax(int32 value) {
    if (extension) extension->setMax(value);
}

void UPluginValue::setNormalized(float normalized) {
    if (!source) return;
    if (extension)
        extension->setNormalizedWith(normalized, false);
    else
        UValue::setNormalized(normalized);
}

float UPluginValue::plugGetNormalized() {
    if (extension) return extension->getNormalized();
    return source ? UValue::plugGetNormalized() : 0.f;
}

void UPluginValue::plugSetValueEdited(int32 value) {
    // Neither limited nor compared as in setValue: an edit that repeats the present value still
    // reaches the component.
    if (extension)
        extension->setValueWith(value, true);
    else if (source)
        source->setValue(value);
}

void UPluginValue::plugSetText(const char16* text) {
    if (source) source->setText(text ? text : u"");
}

void UPluginValue::toString(String& out) {
    // Emptied first, so the early returns below leave no old text behind.
    out.assign(u"");
    if (!source) return;
    if (extension) {
        int32 length = 0;
        // A call without a buffer asks for the length, closing zero included: "Hello" needs 6
        // units, and 1 or less means no text.
        extension->getTextInto(nullptr, &length);
        if (length <= 1) return;
        // Bounds the memory a component can make this call allocate: at most 65536 units, which
        // leaves 65535 for the text.
        if (length > kMaxExtensionText) length = kMaxExtensionText;
        std::vector<char16> buffer(static_cast<size_t>(length), 0);
        // The length goes with the buffer: a text that grew since the first call is cut, never
        // written past the end.
        int32 size = length;
        extension->getTextInto(buffer.data(), &size);
        // Ends the text even if the component cut it without a closing zero.
        buffer.back() = 0;
        out.assign(buffer.data());
        return;
    }
    // Without the extension the text has a fixed limit of kTextUnits, the last unit kept for the
    // zero.
    char16 buffer[IPlugValueSource::kTextUnits] = {};
    source->getText(buffer);
    buffer[IPlugValueSource::kTextUnits - 1] = 0;
    out.assign(buffer);
}

void UPluginValue::enableNotification(bool on) {
    // The wrapper's own switch changes even when detached; the extension and the source's update
    // switch follow independently of each other.
    UValue::enableNotification(on);
    if (!source) return;
    if (extension) extension->enableNotification(on);
    if (IUpdateSwitch* updates = queryPlug<IUpdateSwitch>(source)) {
        updates->setUpdates(1, on);
        updates->release();
    }
}

void UPluginValue::beginEdit() {
    // Both the extension and the base class are told, here and in endEdit and setEditing, so their
    // editing states stay alike.
    if (extension) extension->setEditing(true);
    UValue::beginEdit();
}

void UPluginValue::endEdit(bool flag) {
    if (extension) extension->setEditing(false);
    UValue::endEdit(flag);
}

bool UPluginValue::isEditing() const {
    // The extension's state wins, so an edit begun on the component's side shows here too.
    return extension ? extension->isEditing() : UValue::isEditing();
}

void UPluginValue::setEditing(bool on) {
    if (extension) extension->setEditing(on);
    UValue::setEditing(on);
}

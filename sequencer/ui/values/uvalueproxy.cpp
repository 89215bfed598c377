/*
 * Puts an exchangeable value behind a lasting one: calls on the proxy run on its target, and the
 * target's change messages arrive in notify and go out again to the proxy's own dependents. A
 * different target must pass wouldCycle before exchangeTarget moves the reference and the observer
 * link together. The plain proxy mirrors the target's controller and tag, the alias keeps its own
 * by passing false for followController, and the selector lets messages from its index value drive
 * setTarget. Without a target, the value reads give fixed fallbacks or the base class's answer.
 */
#include "sequencer/ui/values/uvalueproxy.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/plat/eventloop.h"

CMOBJECT_REGISTER(UValueProxy, UValue, 0)
CMOBJECT_REGISTER(UAliasValue, UValueProxy, 0)

UValueProxy::UValueProxy(UValue* initial) {
    // The tag -1 lasts only as long as there is no target: setTarget replaces it with the target's
    // tag.
    setFlag(kNotListened, true);
    tag = -1;
    if (initial) UValueProxy::setTarget(initial);
}

// The target member starts out null here, so setTarget runs the full exchange and the copy gets
// its own reference and its own observer link.
UValueProxy::UValueProxy(const UValueProxy& other) : UValue(other) {
    if (other.target) UValueProxy::setTarget(other.target);
}

UValueProxy::~UValueProxy() {
    // Unlinks the proxy from the target's dependents before it goes away. Without a target this
    // ends in setTarget's same-target branch and announces nothing.
    UValueProxy::setTarget(nullptr);
}

// The ids of the object itself (FUnknown, FObject, IDependent) answer the proxy, never the target:
// the proxy stays one object for whoever holds it.
tresult UValueProxy::queryInterface(const TUID& id, void** obj) {
    // The pointer handed out is the address of the interface part, while the reference is counted
    // on the proxy.
    if (id == IValueProxy::iid) {
        addRef();
        *obj = static_cast<IValueProxy*>(&proxyPart);
        return kResultOk;
    }
    // The plug ids stay with the proxy, so a control that holds its plug keeps a valid binding
    // when the target is exchanged.
    if (id == IValuePlug::iid || id == IValuePlug::iid2 || id == IValuePlug::iid3 ||
        id == IValueConverterHolder::iid || id == FUnknown::iid || id == IDependent::iid ||
        id == FObject::iid)
        return UValue::queryInterface(id, obj);
    // Any other interface is the current target's. A pointer obtained this way does not follow a
    // later setTarget.
    if (target) return target->queryInterface(id, obj);
    *obj = nullptr;
    return kNoInterface;
}

// If A stands for B, B.setTarget(A) walks from A to B, meets itself and gets true. The proxy as
// its own candidate is caught at the first step, and null gives false, so clearing the target is
// not refused.
bool UValueProxy::wouldCycle(UValue* candidate) const {
    // Existing chains end (every link was checked when it was made), so the walk ends too.
    for (UValue* link = candidate; link;
         link = link->isTypeOf("UValueProxy", true) ? static_cast<UValueProxy*>(link)->target : nullptr)
        if (link == this) return true;
    return false;
}

bool UValueProxy::takeOverController() {
    // The comparison has to come before setController, which makes both sides equal.
    const bool differed = target->getController() != controller || target->getTag() != tag;
    setController(target->getController(), target->getTag(), false);
    return differed;
}

void UValueProxy::announceTarget() {
    if (plat::isMainThread()) {
        FObject::notifyChanged(kChanged);
        return;
    }
    // With notifications off or no dependents, nothing is queued.
    if (flags & (kNotifyOff | kNoDependents)) return;
    // The update handler takes posts from any thread; the change reaches the dependents at the
    // main thread's next idle step.
    if (UpdateHandler* handler = UpdateHandler::instance(true)) handler->deferUpdates(this, kChanged);
}

bool UValueProxy::setTarget(UValue* newTarget) {
    if (newTarget == target) {
        // Setting the same target again serves as a resync: the proxy picks up a changed
        // controller or tag and announces only if one of them differed.
        if (target && takeOverController()) announceTarget();
        return true;
    }
    // The test comes before any change, so a refused target leaves the old one fully in place.
    if (wouldCycle(newTarget)) return false;
    exchangeTarget(newTarget, true);
    // Announced after the exchange, so dependents that query the proxy in response already see the
    // new target.
    announceTarget();
    return true;
}

void UValueProxy::exchangeTarget(UValue* newTarget, bool followController) {
    if (UValue* old = target) {
        old->removeDependent(this);
        // Leaves a null controller and tag 0, not the -1 of a new proxy. If a new target follows,
        // takeOverController overwrites both.
        if (followController) setController(nullptr, 0, false);
        // Cleared before the release, which may destroy the old value; code running during that
        // release then finds no target instead of a dying one.
        target = nullptr;
        old->release();
    }
    if (newTarget) {
        newTarget->addRef();
        target = newTarget;
        target->addDependent(this);
        if (followController) takeOverController();
    }
}

void UValueProxy::setTargetController(CmObject* newController, int32 newTag) {
    // The proxy is set first: if the target reports a change while it is being set, notify finds
    // controller and tag already equal and has nothing to take over.
    setController(newController, newTag, false);
    if (target) target->setController(newController, newTag, false);
    notifyChanged(kChanged);
}

// A chain that ends in a proxy without a target gives null, not that last proxy. The recursion
// ends because wouldCycle keeps loops from forming.
UValue* UValueProxy::getFinalTarget() const {
    if (target && target->isTypeOf("UValueProxy", true))
        return static_cast<UValueProxy*>(target)->getFinalTarget();
    return target;
}

void UValueProxy::notify(CmObject* sender, int32 message) {
    if (!target || sender != target) return;
    if (message == kDestroyed) {
        // The message is not passed on, because the proxy itself lives on: its dependents get
        // kChanged from setTarget instead.
        setTarget(nullptr);
        return;
    }
    // Synchronised before the message goes out, so dependents that read the proxy's controller or
    // tag while handling it get the target's current ones.
    if (target->getController() != controller || target->getTag() != tag) takeOverController();
    notifyChanged(message);
}

//------------------------------------------------------------------------------------------------
// Forwarded main operations

void UValueProxy::setTag(int32 newTag) {
    tag = newTag;
    if (target) target->setTag(newTag);
}

void UValueProxy::setValue(int32 v) {
    if (target) target->setValue(v);
}

int32 UValueProxy::getValue() const {
    return target ? target->getValue() : UValue::getValue();
}

// Without a target the range reads 0 to 1, in line with the boolean type that plugGetType reports
// then, and limitValue turns every input into 0.
int32 UValueProxy::getMin() const {
    return target ? target->getMin() : 0;
}

void UValueProxy::setMin(int32 v) {
    if (target) target->setMin(v);
}

int32 UValueProxy::getMax() const {
    return target ? target->getMax() : 1;
}

void UValueProxy::setMax(int32 v) {
    if (target) target->setMax(v);
}

int32 UValueProxy::limitValue(int32 v) const {
    return target ? target->limitValue(v) : 0;
}

void UValueProxy::setNormalized(float normalized) {
    if (target) target->setNormalized(normalized);
}

// Both are switched because each has dependents of its own. Other observers of the same target are
// therefore affected too.
void UValueProxy::enableNotification(bool on) {
    if (target) target->enableNotification(on);
    UValue::enableNotification(on);
}

void UValueProxy::setImmediateNotification(bool immediate) {
    if (target) target->setImmediateNotification(immediate);
    UValue::setImmediateNotification(immediate);
}

void UValueProxy::decrement() {
    if (target) target->decrement();
}

void UValueProxy::increment() {
    if (target) target->increment();
}

void UValueProxy::assign(UValue* other) {
    if (target) target->assign(other);
}

// Without a target the result is false and out is not written.
bool UValueProxy::getDefault(int32& out) const {
    return target && target->getDefault(out);
}

bool UValueProxy::setDefault(int32 v) {
    return target && target->setDefault(v);
}

void UValueProxy::valueEdited() {
    if (!target) return;
    // The report may end the last outside reference to either of them.
    addRef();
    // The local pointer is needed because the report may exchange the target; the reference taken
    // here must be released on the same object.
    UValue* reporter = target;
    reporter->addRef();
    const bool previousMark = hasFlag(kEditEndMark);
    const bool targetMark = reporter->hasFlag(kEditEndMark);
    // While the report runs, the proxy shows the target's mark, so a receiver that asks the proxy
    // gets the same answer as from the target. The proxy's own mark is put back afterwards.
    if (previousMark != targetMark) setFlag(kEditEndMark, targetMark);
    reporter->valueEdited();
    setFlag(kEditEndMark, previousMark);
    reporter->release();
    // Must stay last: it may destroy the proxy, after which no member can be used.
    release();
}

void UValueProxy::beginEdit() {
    if (target) target->beginEdit();
}

void UValueProxy::endEdit(bool flag) {
    if (target) target->endEdit(flag);
}

bool UValueProxy::hasBracketedEdits() const {
    return target && target->hasBracketedEdits();
}

void UValueProxy::setBracketedEdits(bool on) {
    if (target) target->setBracketedEdits(on);
}

bool UValueProxy::getFlag2000000() const {
    return target && target->getFlag2000000();
}

void UValueProxy::setFlag2000000(bool on) {
    if (target) target->setFlag2000000(on);
}

bool UValueProxy::isStepwise() const {
    return target ? target->isStepwise() : true;
}

void UValueProxy::setStepwise(bool on) {
    if (target) target->setStepwise(on);
}

bool UValueProxy::getFlag1000000() const {
    return target && target->getFlag1000000();
}

void UValueProxy::setFlag1000000(bool on) {
    if (target) target->setFlag1000000(on);
}

bool UValueProxy::isEditing() const {
    return target && target->isEditing();
}

void UValueProxy::setEditing(bool on) {
    if (target) target->setEditing(on);
}

bool UValueProxy::isWrapping() const {
    return target && target->isWrapping();
}

void UValueProxy::setWrapping(bool on) {
    if (target) target->setWrapping(on);
}

// The texts and the saved state come from the target itself: its own text forms apply, and the
// base form would test the proxy's notification flag and then switch the target's notifications
// on through the forwarded setter, even for a target that had them off.
void UValueProxy::textForNormalized(float normalized, String& out) {
    if (target)
        target->textForNormalized(normalized, out);
    else
        UValue::textForNormalized(normalized, out);
}

void UValueProxy::textForValue(int32 v, String& out) {
    if (target)
        target->textForValue(v, out);
    else
        UValue::textForValue(v, out);
}

// Without a target the string keeps its previous content, whereas the two textFor calls fall back
// to the base class.
void UValueProxy::toString(String& out) {
    if (target) target->toString(out);
}

void UValueProxy::toString(String& out, int32 maxLength) {
    if (target) target->toString(out, maxLength);
}

void UValueProxy::setKind(int32 kind) {
    if (target) target->setKind(kind);
}

int32 UValueProxy::getKind() const {
    return target ? target->getKind() : 0;
}

void UValueProxy::saveState(State& state) const {
    if (target)
        target->saveState(state);
    else
        UValue::saveState(state);
}

void UValueProxy::restoreState(const State& state) {
    if (target)
        target->restoreState(state);
    else
        UValue::restoreState(state);
}

//------------------------------------------------------------------------------------------------
// Forwarded plug operations

void UValueProxy::plugSetText(const char16* text) {
    if (target) target->plugSetText(text);
}

void UValueProxy::plugSetValueEdited(int32 v) {
    if (!target) return;
    target->plugSetValueEdited(v);
    // The target is tested again because the edit may have removed it. A plain proxy mirrors the
    // target's controller, so the extra report is mainly for an alias that has a controller while
    // its target has none.
    if (target && !target->getController() && controller) valueEdited();
}

int32 UValueProxy::plugGetType() {
    return target ? target->plugGetType() : IValuePlug::kBoolean;
}

void UValueProxy::plugSetEnabled(bool enabled) {
    if (target) target->plugSetEnabled(enabled);
}

bool UValueProxy::plugIsEnabled() {
    return target && target->plugIsEnabled();
}

float UValueProxy::plugGetValueFloat() {
    return target ? target->plugGetValueFloat() : 0.f;
}

void UValueProxy::plugSetValueFloat(float v, bool edited) {
    if (target) target->plugSetValueFloat(v, edited);
}

float UValueProxy::plugGetMinFloat() {
    return target ? target->plugGetMinFloat() : 0.f;
}

float UValueProxy::plugGetMaxFloat() {
    return target ? target->plugGetMaxFloat() : 0.f;
}

void UValueProxy::plugSetMinFloat(float v) {
    if (target) target->plugSetMinFloat(v);
}

void UValueProxy::plugSetMaxFloat(float v) {
    if (target) target->plugSetMaxFloat(v);
}

float UValueProxy::plugGetNormalized() {
    return target ? target->plugGetNormalized() : 0.f;
}

void UValueProxy::plugSetNormalizedWith(float normalized, bool edited) {
    if (!target) return;
    // The new state is set first and reported second. The report goes through the proxy's
    // valueEdited, which copes with a target that setNormalized has caused to disappear.
    target->setNormalized(normalized);
    if (edited) valueEdited();
}

bool UValueProxy::plugResetToDefault() {
    return target && target->plugResetToDefault();
}

void UValueProxy::plugSetDefaultFloat(float v) {
    if (target) target->plugSetDefaultFloat(v);
}

bool UValueProxy::plugGetDefaultFloat(float* out) {
    return target && target->plugGetDefaultFloat(out);
}

bool UValueProxy::plugGetOption(int32 option) {
    return target && target->plugGetOption(option);
}

void UValueProxy::plugSetOption(int32 option, bool on) {
    if (target) target->plugSetOption(option, on);
}

//------------------------------------------------------------------------------------------------
// IValueProxy

tresult UValueProxy::ProxyPart::setTarget(FUnknown* newTarget) {
    // An object that is no value becomes null and thus clears the target with kResultOk; only a
    // cycle gives kInvalidArgument. The call is virtual, so an alias applies its own rules.
    return owner->setTarget(castToUValue(newTarget)) ? kResultOk : kInvalidArgument;
}

IValuePlug* UValueProxy::ProxyPart::getTarget() {
    UValue* value = owner->getTarget();
    return value ? value->getPlug() : nullptr;
}

IValuePlug* UValueProxy::ProxyPart::getFinalTarget() {
    UValue* value = owner->getFinalTarget();
    return value ? value->getPlug() : nullptr;
}

//------------------------------------------------------------------------------------------------
// UAliasValue

UAliasValue::UAliasValue(UValue* initial) : UValueProxy(nullptr) {
    if (initial) UAliasValue::setTarget(initial);
}

// Built on an empty base instead of the base's copy constructor, which would attach to the target
// and overwrite the alias's controller and tag.
UAliasValue::UAliasValue(const UAliasValue& other) : UValueProxy(static_cast<UValue*>(nullptr)) {
    // The alias's own controller and tag come along, the controller never owned by the copy.
    flags = other.flags & ~kOwnsController;
    setController(other.controller, other.tag, false);
    if (other.target) UAliasValue::setTarget(other.target);
}

UAliasValue::~UAliasValue() {
    // Lets go of the target by the alias's own rules, so the base destructor finds none and its
    // branch that resets controller and tag is not reached.
    UAliasValue::setTarget(nullptr);
}

bool UAliasValue::setTarget(UValue* newTarget) {
    // Unlike in the base, nothing needs to be resynchronised here, since an alias does not mirror
    // controller and tag.
    if (newTarget == target) return true;
    if (wouldCycle(newTarget)) return false;
    exchangeTarget(newTarget, false);
    notifyChanged(kChanged);
    return true;
}

void UAliasValue::setTargetController(CmObject* newController, int32 newTag) {
    if (target) target->setController(newController, newTag, false);
}

void UAliasValue::setTag(int32 newTag) {
    tag = newTag;
}

// The same filter and the same handling of a dying target as in the base, but without taking over
// controller and tag before the message is passed on.
void UAliasValue::notify(CmObject* sender, int32 message) {
    if (!target || sender != target) return;
    if (message == kDestroyed)
        setTarget(nullptr);
    else
        notifyChanged(message);
}

//------------------------------------------------------------------------------------------------
// UValueSelector

UValueSelector::UValueSelector() : index(new UIntValue(0, 1)), candidates(0, 10) {
    candidates.setOwnership(CmContainer::kSharing);
    // Observing the index value is what drives the selection: its messages arrive in notify.
    index->addDependent(this);
}

UValueSelector::UValueSelector(const UValueSelector& other)
    : UValueProxy(other), index(other.index), candidates(other.candidates) {
    // The index value is shared, not cloned: moving it switches the original and the copy
    // together. Each holds its own reference and its own observer link.
    index->addRef();
    index->addDependent(this);
}

UValueSelector::~UValueSelector() {
    // Unlinked before the release, since the index value may live on with another holder and must
    // not keep a dependent that is gone.
    index->removeDependent(this);
    index->release();
    index = nullptr;
    // The current target outlasts this, as the proxy holds a separate reference that the base
    // destructor gives up.
    candidates.removeAll();
}

void UValueSelector::addCandidate(UValue* value) {
    if (!value || !candidates.add(value)) return;
    // The highest index is one less than the count: the first candidate gives a maximum of 0, the
    // third a maximum of 2. Nothing is selected here; the target changes when the index value
    // sends a message.
    index->setMax(candidates.count() - 1);
}

void UValueSelector::notify(CmObject* sender, int32 message) {
    if (index && sender == index) {
        // The message itself is not examined. With index 2 the third candidate becomes the target;
        // if the index has not moved, setTarget sees the same target and at most resynchronises
        // controller and tag.
        UValueProxy::setTarget(UValue::cast(candidates.at(index->getValue())));
        return;
    }
    UValueProxy::notify(sender, message);
}

/*
 * Answers questions about a node's parameters from a static table, finding entries by tag, index
 * or name and handing out live values wired to their node. The PDeviceNode methods are thin
 * callers of getParameterInfo that cast its int64 answer back to the type the request implies. A
 * process-wide depth and time give nested group edits one common time. Capture walks a node tree
 * and stores value pointers with their normalized state; AutomationPunch does this when made and,
 * when destroyed, replays the old and new states into the owners' automation.
 */
#include "sequencer/mixer/devices/pdeviceparameters.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The widened names request 3 answers for entries without a title: shared by all nodes and
// overwritten by the next such answer (main thread only).
String& sharedNameBuffer() {
    static String buffer;
    return buffer;
}

// Linear search in table order, so with a duplicate tag the first entry wins and the later one can
// be reached by index or name only.
const PParameterEntry* findByTag(const PParameterTable& table, int32 tag) {
    for (int32 i = 0; i < table.count; ++i) {
        if (table.entries[i].tag == tag) return &table.entries[i];
    }
    return nullptr;
}

const PParameterEntry* findByName(const PParameterTable& table, const char8* name) {
    if (!name) return nullptr;
    for (int32 i = 0; i < table.count; ++i) {
        const char8* entryName = table.entries[i].name;
        if (entryName && std::strcmp(entryName, name) == 0) return &table.entries[i];
    }
    return nullptr;
}

// Writes to the value only what is not set yet: once wired, a lookup only reads, so that looking
// values up from the thread that applies a snapshot never races with the main thread's changes of
// the same value's flags.
UValue* attach(const PParameterEntry& entry, PDeviceNode& node) {
    // An entry without a member function, or one whose member answers null, has no value; value
    // requests then answer 0.
    UValue* value = entry.member ? entry.member(node) : nullptr;
    if (!value) return nullptr;
    if (entry.automatable && !value->plugGetOption(IValuePlug::kOptionBracketedEdits))
        value->plugSetOption(IValuePlug::kOptionBracketedEdits, true);
    if (entry.optionB && !value->plugGetOption(IValuePlug::kOptionFlag4000))
        value->plugSetOption(IValuePlug::kOptionFlag4000, true);
    // The first attachment wins: a value that already has a controller keeps it, and the tag it
    // was given then, even when looked up through another entry.
    if (!value->getController()) value->setController(&node, entry.tag, false);
    return value;
}

// Without a title the result points into the shared buffer, so a caller must copy it before asking
// for another untitled entry; getParameterText does so at once.
const char16* titleOf(const PParameterEntry& entry) {
    if (entry.title) return FTranslatedString::get(*entry.title);
    String& buffer = sharedNameBuffer();
    buffer.assign(entry.name ? entry.name : "");
    buffer.toWideString();
    return buffer.text16();
}

int64 parameterAnswer(const void* pointer) {
    return reinterpret_cast<int64>(pointer);
}

// Group edit: depth changes with locked adds, the rest are plain reads and writes.
int32 groupEditDepth = 0;
// Means something only while the depth is above 0; getGroupEditTime ignores it otherwise.
double groupEditTime = 0;
IGroupEditTimeSource* groupEditSource = nullptr;

double sourceTime() {
    return groupEditSource ? groupEditSource->getGroupEditTime() : 0.0;
}

} // namespace

int64 queryParameterTable(const PParameterTable& table, PDeviceNode& node, int32 request, int32 tagOrIndex,
                          const char8* name) {
    // Count, tag by index and value by name come before the tag search because their argument is
    // no tag: index 0 would otherwise be looked up as tag 0.
    if (request == kParamCount) return table.count;
    if (request == kParamTagAt) {
        // An index outside the table gives -1 rather than the 0 used for an unknown tag, and
        // getAutomatableParameterTag relies on that to tell the end of the table.
        if (tagOrIndex < 0 || tagOrIndex >= table.count) return -1;
        return table.entries[tagOrIndex].tag;
    }
    if (request == kParamValueByName) {
        const PParameterEntry* entry = findByName(table, name);
        return entry ? parameterAnswer(attach(*entry, node)) : 0;
    }
    const PParameterEntry* entry = findByTag(table, tagOrIndex);
    if (!entry) return 0;
    switch (request) {
    case kParamName:
        return parameterAnswer(entry->name);
    case kParamTitle:
        return parameterAnswer(titleOf(*entry));
    case kParamLabel:
        return parameterAnswer(entry->label ? FTranslatedString::get(*entry->label) : titleOf(*entry));
    case kParamValue:
        return parameterAnswer(attach(*entry, node));
    case kParamAutomatable:
        return entry->automatable ? 1 : 0;
    case kParamOptionB:
        return entry->optionB ? 1 : 0;
    default:
        return 0;
    }
}

//------------------------------------------------------------------------------------------------
// Parameter operations of the node

bool PDeviceNode::getParameterText(int32 request, int32 tag, String& out) {
    // Fits only the title and label requests, which answer char16 text; the name request answers
    // char8 and has its own path in getParameterName. On false, out keeps its old content.
    const auto* text = reinterpret_cast<const char16*>(getParameterInfo(request, tag, nullptr));
    if (!text) return false;
    out.assign(text);
    return true;
}

bool PDeviceNode::getParameterTitle(int32 tag, String& out) {
    return getParameterText(kParamTitle, tag, out);
}

bool PDeviceNode::getParameterTitleAt(int32 index, String& out) {
    return getParameterTitle(static_cast<int32>(getParameterInfo(kParamTagAt, index, nullptr)), out);
}

bool PDeviceNode::getParameterLabel(int32 tag, String& out) {
    return getParameterText(kParamLabel, tag, out);
}

// Unlike the title and label getters, this overwrites out even on failure: an unknown tag or a
// null name leaves it empty and returns false.
bool PDeviceNode::getParameterName(int32 tag, String& out) {
    const auto* text = reinterpret_cast<const char8*>(getParameterInfo(kParamName, tag, nullptr));
    out.assign(text ? text : "");
    return !out.isEmpty();
}

bool PDeviceNode::isParameterAutomatable(int32 tag) {
    return getParameterInfo(kParamAutomatable, tag, nullptr) != 0;
}

// Writes tag even when it returns false: -1 past the end, otherwise the tag of a parameter that is
// not automatable.
bool PDeviceNode::getAutomatableParameterTag(int32 index, int32& tag) {
    tag = static_cast<int32>(getParameterInfo(kParamTagAt, index, nullptr));
    return tag != -1 && isParameterAutomatable(tag);
}

// The node's own answer comes first, so a table entry with one of the two enable tags takes
// precedence over the built-in switches used as fallback.
UValue* PDeviceNode::getParameterValue(int32 tag) {
    if (auto* value = reinterpret_cast<UValue*>(getParameterInfo(kParamValue, tag, nullptr))) return value;
    if (tag == kTagReadEnable) return getReadEnableValue();
    if (tag == kTagWriteEnable) return getWriteEnableValue();
    return nullptr;
}

void PDeviceNode::setParameterValue(int32 tag, int32 value) {
    if (UValue* target = getParameterValue(tag)) target->setValue(value);
}

// Answers 0 both for a missing parameter and for a value of 0; use getParameterValue where the
// difference matters.
int32 PDeviceNode::getParameterInt(int32 tag) {
    UValue* value = getParameterValue(tag);
    return value ? value->getValue() : 0;
}

// Volume has a name only on an automation root, so elsewhere hasParameterIdName never matches it.
// Both pan tags share one name, as do both automation switches, so a name does not identify a
// single tag.
const char8* PDeviceNode::getParameterIdName(int32 tag) {
    switch (tag) {
    case kTagVolume:
        return hasNodeFlag(kNodeAutomationRoot) ? PDeviceParameterName::kVolume : nullptr;
    case kTagPan:
    case kTagPanAlt:
        return "pan";
    case kTagMute:
        return PDeviceParameterName::kMute;
    case kTagWriteEnable:
    case kTagReadEnable:
        return "automation";
    default:
        return nullptr;
    }
}

bool PDeviceNode::hasParameterIdName(const char8* name, int32 tag) {
    const char8* idName = getParameterIdName(tag);
    return name && idName && std::strcmp(name, idName) == 0;
}

namespace {

// minimum + the whole part of (maximum - minimum) * normalized, one higher when only that higher
// value has exactly this position (in double, or in float for a position made in float).
int32 quietDenormalize(int32 minimum, int32 maximum, double normalized) {
    // Widened before subtracting, since the full int32 range spans 4294967295, which does not fit
    // in int32.
    const int64 span = int64(maximum) - int64(minimum);
    int64 offset = int64(std::trunc(double(span) * normalized));
    // With offset below span, offset + 1 is at most the maximum, so the step up cannot leave the
    // range; a position of 1.0 already cuts to the maximum and skips this.
    if (span > 0 && offset >= 0 && offset < span) {
        auto exactAt = [span, normalized](int64 at) {
            const double position = double(at) / double(span);
            if (position == normalized) return true;
            // True when the double survives a round trip through float, as a widened float does;
            // only then is the looser float comparison allowed.
            const bool madeInFloat = double(static_cast<float>(normalized)) == normalized;
            return madeInFloat && static_cast<float>(position) == static_cast<float>(normalized);
        };
        // For 0 to 37 and 0.08108108f the product 2.9999998 cuts to 2; 2/37 is not this position
        // but 3/37 is in float, so the result is 3. For 0.5 of 0 to 3 the cut is 1, neither 1/3
        // nor 2/3 matches, and 1 stays.
        if (!exactAt(offset) && exactAt(offset + 1)) offset++;
    }
    return UValue::cutToInt32(double(minimum) + double(offset));
}

} // namespace

// Sets the value silently, then sends one change only if its text differs. A change too small to
// show in the text stays in the value but returns false without a notification. A value being
// edited or disabled is left alone.
bool PDeviceNode::setParameterNormalizedQuiet(int32 tag, double normalized) {
    UValue* value = getParameterValue(tag);
    if (!value || value->isEditing() || !value->plugIsEnabled()) return false;
    String before;
    value->toString(before);
    // Remembered so that a value that was already silent stays silent afterwards.
    const bool wasSilent = value->hasFlag(UValue::kNotifyOff);
    value->enableNotification(false);
    // Truncated (the integer values' own setNormalized rounds), but a value's own position gives
    // that value back: a product taken in single precision cut 3 of 0 to 37 to 2.
    value->setValue(quietDenormalize(value->getMin(), value->getMax(), normalized));
    value->enableNotification(!wasSilent);
    String after;
    value->toString(after);
    if (after.compare(before) == 0) return false;
    value->notifyChanged(UValue::kChanged);
    return true;
}

// Routes an edit one way or the other: recorded by this node's own automation, or passed to
// onValueEdited. Ancestors' automation is not consulted, and an edit carrying the end mark goes to
// onValueEdited even for an automatable parameter.
void PDeviceNode::handleValueEdit(UValue* value, double time) {
    if (!value) return;
    IDeviceAutomation* nodeAutomation = getAutomation();
    if (nodeAutomation && isParameterAutomatable(value->getTag()) && !value->hasFlag(UValue::kEditEndMark)) {
        nodeAutomation->recordValue(time, this, value);
        return;
    }
    onValueEdited(value, time);
}

bool PDeviceNode::onValueEdited(UValue*, double) {
    return true;
}

// The returned values are dropped on purpose: the lookup itself sets options and controller, so
// later lookups of these values find nothing left to write.
void PDeviceNode::attachAllParameters() {
    const int32 count = countParameters();
    for (int32 i = 0; i < count; ++i)
        getParameterValue(static_cast<int32>(getParameterInfo(kParamTagAt, i, nullptr)));
}

int32 PDeviceNode::countParametersDeep() {
    int32 total = countParameters();
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        // A child that is not a device node is skipped together with everything below it.
        if (PDeviceNode* child = cast(childAt(i))) total += child->countParametersDeep();
    }
    return total;
}

bool PDeviceNode::isReadEnabledDeep() {
    return isReadEnabled() || anyChild(&PDeviceNode::isReadEnabledDeep);
}

bool PDeviceNode::isWriteEnabledDeep() {
    return isWriteEnabled() || anyChild(&PDeviceNode::isWriteEnabledDeep);
}

//------------------------------------------------------------------------------------------------
// Group edit

void beginGroupEdit(double time) {
    // Only the outermost call sets the time: begin at 4.0, then a nested begin at 9.0, leaves 4.0
    // in force until both have ended. It is stored before the depth rises, so an active edit has
    // its time in place.
    if (groupEditDepth == 0) groupEditTime = time >= 0 ? time : sourceTime();
    atomicAdd(groupEditDepth, 1);
}

void endGroupEdit() {
    // The guard keeps a surplus end from making the depth negative, after which the next begin
    // would not see 0 and would keep a stale time.
    if (groupEditDepth > 0) atomicAdd(groupEditDepth, -1);
}

bool isGroupEditActive() {
    return groupEditDepth > 0;
}

double getGroupEditTime() {
    return groupEditDepth > 0 ? groupEditTime : sourceTime();
}

void setGroupEditTimeSource(IGroupEditTimeSource* source) {
    groupEditSource = source;
}

IGroupEditTimeSource* getGroupEditTimeSource() {
    return groupEditSource;
}

//------------------------------------------------------------------------------------------------
// Value capture

PCapturedValueList::~PCapturedValueList() {
    delete[] items;
}

bool PCapturedValueList::append(const PCapturedValue& item) {
    // Grows 16, 32, 64 and so on. Growing moves the items, so references from at() do not survive
    // an append; clear() keeps the array for reuse.
    if (size == capacity) {
        const int32 grown = capacity == 0 ? 16 : capacity * 2;
        auto* larger = new PCapturedValue[grown];
        for (int32 i = 0; i < size; ++i) larger[i] = items[i];
        delete[] items;
        items = larger;
        capacity = grown;
    }
    items[size++] = item;
    return true;
}

namespace {

// The node whose automation object serves node: itself or the nearest device-node ancestor with
// one, not looking past an automation root without one.
PDeviceNode* automationOwner(PDeviceNode* node) {
    // A node's own automation takes precedence over that of its ancestors.
    if (node->getAutomation()) return node;
    for (FNode* parent = node->getParent();; parent = parent->getParent()) {
        PDeviceNode* device = PDeviceNode::cast(parent);
        if (!device) return nullptr;
        if (device->getAutomation()) return device;
        if (device->hasNodeFlag(PDeviceNode::kNodeAutomationRoot)) return nullptr;
    }
}

} // namespace

bool captureAutomatableValues(PCapturedValueList& list, PDeviceNode* root, int32 limit) {
    list.clear();
    if (!root) return false;
    std::vector<PDeviceNode*> queue{root};
    // Breadth-first, walked by index because push_back may reallocate the vector and would
    // invalidate iterators.
    for (size_t next = 0; next < queue.size(); ++next) {
        PDeviceNode* node = queue[next];
        // Without an owner the node's own parameters are skipped, but its children are still
        // queued, since one of them may have automation itself.
        if (PDeviceNode* owner = automationOwner(node)) {
            const int32 count = node->countParameters();
            for (int32 i = 0; i < count; ++i) {
                int32 tag = -1;
                if (!node->getAutomatableParameterTag(i, tag)) continue;
                UValue* value = root->getParameterValue(tag);
                if (!value) continue;
                list.append({owner, value, value->plugGetNormalized(), 0.f});
                // Tested after appending, so a list of exactly limit entries passes and one more
                // empties it; a limit of 0 or less means no bound.
                if (limit > 0 && list.count() > limit) {
                    list.clear();
                    return false;
                }
            }
        }
        const int32 children = node->countChildren();
        for (int32 i = 0; i < children; ++i) {
            PDeviceNode* child = PDeviceNode::cast(node->childAt(i));
            // The flag is tested on children only, so root is captured even when it is an
            // automation root itself.
            if (child && !child->hasNodeFlag(PDeviceNode::kNodeAutomationRoot)) queue.push_back(child);
        }
    }
    return list.count() > 0;
}

// When the capture fails, for instance beyond the limit, the list is empty and the destructor does
// nothing. Otherwise the captured nodes and values must outlive this object, which holds plain
// pointers to them.
AutomationPunch::AutomationPunch(PDeviceNode* root, double punchTime, int32 limit) : time(punchTime) {
    captureAutomatableValues(captured, root, limit);
}

AutomationPunch::~AutomationPunch() {
    for (int32 i = 0; i < captured.count(); ++i) {
        PCapturedValue& entry = captured.at(i);
        entry.normalizedAfter = entry.value->plugGetNormalized();
    }
    // Read every state first: a value captured twice must not be read after it was set back.
    for (int32 i = 0; i < captured.count(); ++i) {
        PCapturedValue& entry = captured.at(i);
        entry.value->enableNotification(false);
        entry.value->setNormalized(entry.normalizedBefore);
    }
    for (int32 i = 0; i < captured.count(); ++i) {
        PCapturedValue& entry = captured.at(i);
        // Asked again here because the owner's automation may have changed since the capture.
        IDeviceAutomation* automation = entry.owner->getAutomation();
        if (!automation) {
            // The automation went away meanwhile: the edit stays, nothing is recorded.
            entry.value->setNormalized(entry.normalizedAfter);
            continue;
        }
        // recordValue receives the value, not a number, so the value must hold each state when it
        // is called. With 0.2 before and 0.7 now, the value stands at 0.2 for the first call and
        // 0.7 for the second, both at the punch time, and ends at 0.7.
        entry.value->setEditing(true);
        automation->recordValue(time, entry.owner, entry.value);
        entry.value->setNormalized(entry.normalizedAfter);
        automation->recordValue(time, entry.owner, entry.value);
        entry.value->setEditing(false);
    }
    // Done in a pass of its own: a value captured twice would otherwise notify while its second
    // entry is still being replayed.
    for (int32 i = 0; i < captured.count(); ++i) captured.at(i).value->enableNotification(true);
}

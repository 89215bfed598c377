// The preference base, preference values and switches bound to program flags.
#include "sequencer/ui/preferences/gpreference.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <limits>

CMOBJECT_REGISTER(GPreference, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(GPreferenceValue, GPreference, 0)
CMOBJECT_REGISTER_ABSTRACT(GPrefBoolValue, GPreferenceValue, 0)

//------------------------------------------------------------------------------------------------
// GPreference

GPreference::GPreference(const char16* text) {
    setTitle(text);
}

GPreference::GPreference(const GPreference& other) : CmObject(other), title(other.title) {}

void GPreference::setTitle(const char16* text) {
    title.assign(text ? text : u"");
}

//------------------------------------------------------------------------------------------------
// GPreferenceValue

GPreferenceValue::GPreferenceValue(int32 newType, const char16* newTitle, Handler newHandler, int32 newTag,
                                   UValue* newValue)
    : GPreference(newTitle), type(newType), handler(newHandler), tag(newTag), value(newValue) {
    if (!value) {
        if (type == kBoolean)
            value = new UValue;
        else if (type == kFloat)
            value = new UFloatValue(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
        else
            value = new UIntValue(std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max());
    }
}

GPreferenceValue::GPreferenceValue(const GPreferenceValue& other)
    : GPreference(other), type(other.type), handler(other.handler), tag(other.tag),
      value(static_cast<UValue*>(other.value->clone())), section(other.section), key(other.key),
      unit(other.unit), group(other.group), sortKey(other.sortKey), defaultValue(other.defaultValue),
      defaultSet(other.defaultSet) {}

GPreferenceValue::~GPreferenceValue() {
    value->release();
}

void GPreferenceValue::setStorage(const char8* newSection, const char8* newKey) {
    section.assign(newSection ? newSection : "");
    key.assign(newKey ? newKey : "");
}

void GPreferenceValue::setUnit(const char16* text) {
    unit.assign(text ? text : u"");
}

void GPreferenceValue::setGroup(const char16* text) {
    group.assign(text ? text : u"");
}

void GPreferenceValue::setSortKey(const char16* text) {
    sortKey.assign(text ? text : u"");
}

void GPreferenceValue::setDefaultValue(int32 state) {
    defaultValue = state;
    defaultSet = true;
}

bool GPreferenceValue::storeAttributes(FAttributes& attributes) {
    return attributes.setInt(kValueKey, value->getValue());
}

bool GPreferenceValue::restoreAttributes(FAttributes& attributes) {
    int64 stored = 0;
    if (!attributes.getInt(kValueKey, stored)) return false;
    if (stored < std::numeric_limits<int32>::min() || stored > std::numeric_limits<int32>::max())
        return false;
    value->setValue(static_cast<int32>(stored));
    return true;
}

void GPreferenceValue::resetToDefaults() {
    if (defaultSet) value->setValue(defaultValue);
}

void GPreferenceValue::apply() {
    writeProgram(value->getValue());
}

void GPreferenceValue::refresh() {
    int32 state = 0;
    if (readProgram(state)) value->setValue(state);
}

bool GPreferenceValue::save() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || section.isEmpty() || key.isEmpty()) return false;
    return pool->setInt(section.text8(), key.text8(), int64(value->getValue()));
}

bool GPreferenceValue::load() {
    FDefaultPool* pool = FDefaultPool::instance();
    int64 stored = 0;
    if (pool && !section.isEmpty() && !key.isEmpty() && pool->getInt(section.text8(), key.text8(), stored) &&
        stored >= std::numeric_limits<int32>::min() && stored <= std::numeric_limits<int32>::max()) {
        value->setValue(static_cast<int32>(stored));
    } else if (defaultSet) {
        value->setValue(defaultValue);
    } else {
        refresh();
        return true;
    }
    apply();
    return true;
}

bool GPreferenceValue::readProgram(int32& out) {
    if (!handler) return false;
    int32 state = value->getValue();
    if (!handler(kRead, tag, state)) return false;
    out = state;
    return true;
}

void GPreferenceValue::writeProgram(int32 state) {
    if (handler) handler(kWrite, tag, state);
}

//------------------------------------------------------------------------------------------------
// GPrefBoolValue

GPrefBoolValue::GPrefBoolValue(const char16* newTitle, bool* flag)
    : GPreferenceValue(kBoolean, newTitle, nullptr, 0, nullptr), variable(flag) {
    refresh();
}

bool GPrefBoolValue::readProgram(int32& out) {
    if (!variable) return false;
    out = *variable ? 1 : 0;
    return true;
}

void GPrefBoolValue::writeProgram(int32 state) {
    if (variable) *variable = state != 0;
}

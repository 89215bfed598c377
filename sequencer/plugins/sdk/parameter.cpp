/*
 * Converts parameter values between normalized numbers, plain numbers and texts, and keeps a
 * controller's parameters in insertion order with an index by id. Conversions to and from plain
 * values are virtual, so the range and list kinds build their text handling on their own toPlain
 * and toNormalized, and both take discrete steps from stepOf. Only setNormalized limits a value to
 * 0..1 and tells dependents; the constructors store the default as given. The container holds bare
 * pointers with one reference each, given back in removeAll, which its destructor also calls.
 */
#include "sequencer/plugins/sdk/parameter.h"

#include "sequencer/plugins/sdk/pluxtext.h"

#include <cmath>
#include <cstdio>

namespace Plux {

namespace {

// A value that is not a number lies outside 0..1 too and is taken as 0.
double clampUnit(double value) {
    // Both comparisons below are false for a NaN, which would pass through, never equal the stored
    // value, and so notify dependents on each call.
    if (std::isnan(value)) return 0.;
    return value < 0. ? 0. : value > 1. ? 1. : value;
}

// The step of a discrete value: the integer part of (steps + 1) x value, limited to the steps; a
// value that is not a number is step 0 (converting it to an integer is undefined).
int32 stepOf(int32 stepCount, ParamValue value) {
    if (std::isnan(value)) return 0;
    // With 3 steps, 0.5 gives floor(4 x 0.5) = 2, while 1.0 gives 4 and is cut to 3 below. Adding
    // 1 as a double keeps the largest int32 step count from overflowing.
    double k = std::floor((double(stepCount) + 1.) * value);
    if (k > stepCount) k = stepCount;
    if (k < 0) k = 0;
    return static_cast<int32>(k);
}

} // namespace

Parameter::Parameter() = default;

Parameter::Parameter(const ParameterInfo& source)
    : info(source), valueNormalized(source.defaultNormalizedValue) {}

Parameter::Parameter(const char16* title, ParamID id, const char16* units, ParamValue defaultNormalized,
                     int32 stepCount, int32 flags, UnitID unitId) {
    info.id = id;
    copyText(info.title, kString128Units, title);
    copyText(info.units, kString128Units, units);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalized;
    info.flags = flags;
    info.unitId = unitId;
    valueNormalized = defaultNormalized;
}

bool Parameter::setNormalized(ParamValue value) {
    value = clampUnit(value);
    // Compared after clamping, so sending 1.5 to a parameter already at 1.0 counts as unchanged
    // and tells nobody.
    if (value == valueNormalized) return false;
    valueNormalized = value;
    notifyChanged(kChanged);
    return true;
}

void Parameter::toString(ParamValue value, String128 string) const {
    if (info.stepCount == 1) {
        copyAscii(string, kString128Units, value > 0.5 ? "On" : "Off");
        return;
    }
    char text[kString128Units];
    std::snprintf(text, sizeof(text), "%.*lf", precision, value);
    copyAscii(string, kString128Units, text);
}

bool Parameter::fromString(const char16* string, ParamValue& value) const {
    return scanDouble(string, value);
}

double Parameter::toPlain(ParamValue value) const {
    return value;
}

ParamValue Parameter::toNormalized(double plain) const {
    return plain;
}

RangeParameter::RangeParameter() = default;

RangeParameter::RangeParameter(const ParameterInfo& source, double minPlain, double maxPlain)
    : Parameter(source), minPlain(minPlain), maxPlain(maxPlain) {}

RangeParameter::RangeParameter(const char16* title, ParamID id, const char16* units, double minPlain,
                               double maxPlain, double defaultPlain, int32 stepCount, int32 flags,
                               UnitID unitId)
    : Parameter(title, id, units, 0., stepCount, flags, unitId), minPlain(minPlain), maxPlain(maxPlain) {
    // Needs the range and step count in place, so it runs in the body while the base gets 0 as a
    // placeholder. A continuous range of 20..220 with default 120 records (120 - 20) / 200 = 0.5.
    info.defaultNormalizedValue = toNormalized(defaultPlain);
    valueNormalized = 0.;
}

double RangeParameter::toPlain(ParamValue value) const {
    if (info.stepCount < 2) return minPlain + (maxPlain - minPlain) * value;
    // Steps are one plain unit apart, counted from the minimum; the maximum plays no part. With
    // minimum 1 and 4 steps, 0.5 is step 2, plain 3.
    return minPlain + stepOf(info.stepCount, value);
}

ParamValue RangeParameter::toNormalized(double plain) const {
    if (info.stepCount < 2) return (plain - minPlain) / (maxPlain - minPlain);
    // Undoes the step case of toPlain: plain 3 with minimum 1 and 4 steps gives 2 / 4 = 0.5.
    return (plain - minPlain) / info.stepCount;
}

void RangeParameter::toString(ParamValue value, String128 string) const {
    if (info.stepCount < 2) {
        Parameter::toString(toPlain(value), string);
        return;
    }
    char text[kString128Units];
    std::snprintf(text, sizeof(text), "%d", static_cast<int32>(toPlain(value)));
    copyAscii(string, kString128Units, text);
}

bool RangeParameter::fromString(const char16* string, ParamValue& value) const {
    if (info.stepCount < 2) {
        double plain = 0.;
        if (!scanDouble(string, plain)) return false;
        if (plain < minPlain) plain = minPlain;
        if (plain > maxPlain) plain = maxPlain;
        value = toNormalized(plain);
        return true;
    }
    int64 step = 0;
    if (!scanInt64(string, step)) return false;
    // The number typed is a plain value, so the minimum is subtracted: "3" with minimum 1 and 4
    // steps becomes 0.5.
    value = toNormalized(static_cast<double>(step));
    return true;
}

StringListParameter::StringListParameter(const char16* title, ParamID id, const char16* units, int32 flags,
                                         UnitID unitId)
    : Parameter(title, id, units, 0., -1, flags, unitId) {}

StringListParameter::StringListParameter(const ParameterInfo& source) : Parameter(source) {}

void StringListParameter::appendString(const char16* string) {
    strings.push_back(boundedText(string, kString128Units - 1));
    // Counting from -1, n strings give step count n - 1, so normalized 1.0 selects the last
    // string.
    info.stepCount++;
}

double StringListParameter::toPlain(ParamValue value) const {
    if (info.stepCount <= 0) return 0.;
    return stepOf(info.stepCount, value);
}

ParamValue StringListParameter::toNormalized(double plain) const {
    // A single string has step count 0 and an empty list -1; neither may be used as the divisor.
    if (info.stepCount <= 0) return 0.;
    return plain / info.stepCount;
}

void StringListParameter::toString(ParamValue value, String128 string) const {
    // An empty list also yields index 0 here, so the size check is what turns it into an empty
    // text.
    auto index = static_cast<size_t>(toPlain(value));
    copyText(string, kString128Units, index < strings.size() ? strings[index].c_str() : u"");
}

bool StringListParameter::fromString(const char16* string, ParamValue& value) const {
    if (!string) return false;
    for (size_t i = 0; i < strings.size(); i++) {
        if (strings[i] == string) {
            // The second of three strings becomes 1 / 2 = 0.5, which toPlain turns back into
            // floor(3 x 0.5) = 1.
            value = toNormalized(static_cast<double>(i));
            return true;
        }
    }
    return false;
}

ParameterContainer::~ParameterContainer() {
    removeAll();
}

void ParameterContainer::init(int32 initialSize, int32) {
    // Only the first call reserves room, and addParameter makes that call itself if nobody has.
    // removeAll leaves the flag set.
    if (made) return;
    made = true;
    params.reserve(size_t(initialSize > 0 ? initialSize : 0));
}

Parameter* ParameterContainer::addParameter(Parameter* parameter) {
    if (!parameter) return nullptr;
    init();
    auto index = static_cast<int32>(params.size());
    ParamID id = parameter->getInfo().id;
    idIndex.emplace(id, index); // keeps the first parameter of an id
    params.push_back(parameter);
    return parameter;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info) {
    return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const char16* title, const char16* units, int32 stepCount,
                                            ParamValue defaultNormalized, int32 flags, int32 id,
                                            UnitID unitId) {
    if (!title) return nullptr;
    if (id < 0) id = getParameterCount();
    return addParameter(
        new Parameter(title, static_cast<ParamID>(id), units, defaultNormalized, stepCount, flags, unitId));
}

Parameter* ParameterContainer::getParameter(ParamID id) const {
    auto found = idIndex.find(id);
    if (found == idIndex.end()) return nullptr;
    // The stored index stays valid because parameters are only appended, and removeAll empties the
    // list and the map together.
    return params[size_t(found->second)];
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return params[size_t(index)];
}

void ParameterContainer::removeAll() {
    std::vector<Parameter*> removed;
    // The list is emptied before the first release, so code run by a parameter's destruction finds
    // no pointer to a released parameter here.
    removed.swap(params);
    idIndex.clear();
    for (Parameter* parameter : removed) parameter->release();
}

} // namespace Plux

// The parameters of a plug-in controller: `Plux::Parameter` (the information record, the current
// normalized value and the conversions between normalized values, plain values and texts), its
// kinds `Plux::RangeParameter` (a plain range) and `Plux::StringListParameter` (a list of texts),
// and `Plux::ParameterContainer`, which owns a controller's parameters and finds them by id or
// index. Texts are cut to 127 units. A discrete parameter of step count n cuts the normalized
// range into n + 1 equal parts, so that normalized 1.0 is the last step and step k is k / n.
// Main thread (the controller's); changes reach dependents with message 1.
#pragma once

#include "sequencer/plugins/sdk/pluxobject.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Plux {

class Parameter : public FObject {
public:
    PLUX_OBJECT_TYPE("Parameter", FObject)

    // The change message dependents get when the value changes.
    static constexpr int32 kChanged = 1;

    Parameter();
    // A copy of the record; the value is its default.
    explicit Parameter(const ParameterInfo& info);
    // Title and units (null for none) cut to 127 units, short title empty; the value is the
    // default.
    Parameter(const char16* title, ParamID id, const char16* units = nullptr,
              ParamValue defaultNormalized = 0., int32 stepCount = 0,
              int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId);

    // Clamps to 0..1 (not a number counts as 0); false when the value is unchanged, else stores it,
    // tells the dependents (kChanged) and answers true.
    virtual bool setNormalized(ParamValue value);
    // Step count 1: "On" above 0.5, else "Off"; otherwise the value with `precision` decimals.
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    // The number in the text as the normalized value, unclamped; false when there is none.
    virtual bool fromString(const char16* string, ParamValue& valueNormalized) const;
    virtual double toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(double plainValue) const;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    ParamValue getNormalized() const { return valueNormalized; }
    int32 getPrecision() const { return precision; }
    void setPrecision(int32 value) { precision = value; }

protected:
    ParameterInfo info{};
    ParamValue valueNormalized = 0.;
    int32 precision = 4;
};

class RangeParameter : public Parameter {
public:
    PLUX_OBJECT_TYPE("RangeParameter", Parameter)

    RangeParameter();
    RangeParameter(const ParameterInfo& info, double minPlain, double maxPlain);
    // The record's default is the normalized form of defaultPlain; the current value starts at 0.
    RangeParameter(const char16* title, ParamID id, const char16* units, double minPlain, double maxPlain,
                   double defaultPlain, int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate,
                   UnitID unitId = kRootUnitId);

    virtual double getMin() const { return minPlain; }
    virtual void setMin(double value) { minPlain = value; }
    virtual double getMax() const { return maxPlain; }
    virtual void setMax(double value) { maxPlain = value; }

    // Below two steps: the plain value formatted as a plain parameter does it; otherwise the
    // step as an integer.
    void toString(ParamValue valueNormalized, String128 string) const override;
    // Below two steps the number is clamped to the range; otherwise an integer step, unclamped.
    bool fromString(const char16* string, ParamValue& valueNormalized) const override;
    double toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(double plainValue) const override;

protected:
    double minPlain = 0.;
    double maxPlain = 1.;
};

class StringListParameter : public Parameter {
public:
    PLUX_OBJECT_TYPE("StringListParameter", Parameter)

    // Step count -1 (no strings yet), default and value 0.
    StringListParameter(const char16* title, ParamID id, const char16* units = nullptr,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                        UnitID unitId = kRootUnitId);
    // A copy of the record without strings; the value is its default.
    explicit StringListParameter(const ParameterInfo& info);

    // Appends a copy and adds 1 to the step count.
    virtual void appendString(const char16* string);

    // The string at toPlain (empty when there is none).
    void toString(ParamValue valueNormalized, String128 string) const override;
    // The first string equal unit by unit; false when none is.
    bool fromString(const char16* string, ParamValue& valueNormalized) const override;
    double toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(double plainValue) const override;

    int32 countStrings() const { return static_cast<int32>(strings.size()); }

protected:
    std::vector<std::u16string> strings;
};

// A controller's parameters, one reference each. A second parameter with an id already present is
// counted and reachable by index, while `getParameter` keeps answering the first.
class ParameterContainer {
public:
    ParameterContainer() = default;
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Makes the list when there is none yet.
    void init(int32 initialSize = 10, int32 growth = 100);
    // Takes over the caller's reference; answers the parameter, or null (released) when it
    // cannot be added.
    Parameter* addParameter(Parameter* parameter);
    Parameter* addParameter(const ParameterInfo& info);
    // Null for a null title; an id below 0 becomes the number of parameters already held.
    Parameter* addParameter(const char16* title, const char16* units, int32 stepCount,
                            ParamValue defaultNormalized, int32 flags, int32 id, UnitID unitId = kRootUnitId);

    Parameter* getParameter(ParamID id) const;
    int32 getParameterCount() const { return static_cast<int32>(params.size()); }
    // Null outside the list.
    Parameter* getParameterByIndex(int32 index) const;
    // Releases every parameter.
    void removeAll();

private:
    bool made = false;
    std::vector<Parameter*> params;
    std::unordered_map<ParamID, int32> idIndex;
};

} // namespace Plux

// `PluxCtrlProcessor`: the base of the built-in processors that every mixer channel carries as
// child devices (panner, input filter, channel EQ, channel compressor). Each is a device whose
// parameters are published through its class's parameter table, found by name and tag, and whose
// engine side is one effect operator of the process graph.
//
// The effect operator is held with one reference; until the processors' own DSP exists nobody
// makes one, so a channel passes its audio through unchanged, and tests set their own. A clone
// copies the parameter values but holds no operator, so that no engine object is released twice.
// The editor and plug-in side of a processor does not exist yet: `closeEditor` and `unload` do
// nothing.
//
// Main thread only, as every device node.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

class PluxOperator;
class UFloatValue;

class PluxCtrlProcessor : public PDevice {
public:
    CMOBJECT_CLASS(PluxCtrlProcessor, PDevice)

    PluxCtrlProcessor(const char8* name, const char16* title);
    // The device part and no operator.
    PluxCtrlProcessor(const PluxCtrlProcessor& other);
    ~PluxCtrlProcessor() override;

    // The engine operator; null while none is set.
    PluxOperator* getEffectOperator() const { return effectOperator; }
    // Holds the operator with a reference of its own; null drops it.
    void setEffectOperator(PluxOperator* op);

    // The view controller of the processor's skin views.
    IController* getViewController() { return getController(); }
    // The processor has no editor window and no plug-in instance yet.
    virtual void closeEditor() {}
    virtual void unload() {}

    // The tag of the parameter called name; -1 when the table has none.
    int32 findParameterId(const char8* name);
    // The parameter's value by name; null when the table has none.
    UValue* findParameter(const char8* name);

protected:
    // Releases every value of the class's table (subclasses call it from their destructors,
    // while their members still exist).
    void releaseParameters();
    // Copies the value of every parameter of the table from other, of the same class.
    void copyParameters(PluxCtrlProcessor& other);
    // A new number parameter over min .. max that starts at, and defaults to, start.
    static UFloatValue* newFloatValue(float min, float max, float start);

private:
    PluxOperator* effectOperator = nullptr;
};

// `IValueChangeHandler`: what wants to hear every value edit before anybody else does, and may
// refuse it. `UValue::valueEdited` asks the registered handlers in registration order; when one
// answers anything but kResultOk the edit is refused: it is reported to nobody further (neither
// the application observer nor the value's controller), and the handler that refused is
// responsible for what the value shows (it may have put it back).
//
// The mixer's value synchroniser is the one handler of this program: it carries the edits of
// linked values to the linked channels and refuses edits of the values it drives.
//
// The registry holds no references: a handler removes itself before it goes. Registering a
// handler twice keeps one entry. Main thread only, as every value.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UValue;

class IValueChangeHandler {
public:
    virtual tresult onValueChanged(UValue* value) = 0;

protected:
    ~IValueChangeHandler() = default;
};

void addValueChangeHandler(IValueChangeHandler* handler);
void removeValueChangeHandler(IValueChangeHandler* handler);
int32 countValueChangeHandlers();
// Asks every handler (a handler may add or remove handlers while it is asked); false as soon as
// one refuses, the later ones not asked.
bool dispatchValueChange(UValue* value);

// `GCommandValue`: a boolean value bound to a command, so that a control can trigger it: the
// command is the value's controller, and an edit while the value is not 0 performs it.
//
// The value holds no reference on its command: the command manager keeps commands for the life of
// the program. A value whose command is not found has no controller. Main thread only.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class GCommand;

class GCommandValue : public UValue {
public:
    CMOBJECT_CLASS(GCommandValue, UValue)

    // Without a command.
    GCommandValue();
    explicit GCommandValue(GCommand* command);
    // The command found by category and name in the command manager, when there is one.
    GCommandValue(const char8* category, const char8* name);
    GCommandValue(const GCommandValue& other);

    CmObject* clone() const override { return new GCommandValue(*this); }

    // The controller when it is a command, else null.
    GCommand* getCommand() const;
};

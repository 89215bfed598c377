// The registration of the edit tests' plain event (meventtesting.h), once per test program.
#include "tests/model/edit/meventtesting.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(AttributeTestEvent, MEvent, 0)

// The class records of the persistence tests' nodes, so that restores make them by class name.
#include "tests/mixer/devices/persisttestnodes.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PersistNode, PDeviceNode, 0)
CMOBJECT_REGISTER(PersistEmptyNode, PDeviceNode, 0)
CMOBJECT_REGISTER(PersistPresetNode, PersistNode, 0)

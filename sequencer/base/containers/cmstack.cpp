/*
 * Registers CmStack as a class derived from CmLinkedList; its operations are inline.
 */
#include "sequencer/base/containers/cmstack.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CmStack, CmLinkedList, 0)

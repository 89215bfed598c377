/*
 * Registers CmStack as a class based on CmLinkedList, nothing more.
 */
#include "sequencer/base/cmstack.h"

#include "sequencer/base/metaclass.h"

CMOBJECT_REGISTER(CmStack, CmLinkedList, 0)

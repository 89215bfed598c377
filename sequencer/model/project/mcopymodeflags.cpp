#include "sequencer/model/project/mcopymodeflags.h"

int32 storeFilterMask = 0;
int32 saveFilterFlags = 0;

int32 CopyModeFlags::storeMode = 0;
int32 CopyModeFlags::options = 0;
bool CopyModeFlags::inMemoryClone = false;

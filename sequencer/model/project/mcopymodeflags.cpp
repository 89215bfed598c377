/*
 * Gives the words their storage; both references alias partialStore, so all three names share its
 * bits.
 */
#include "sequencer/model/project/mcopymodeflags.h"

int32 CopyModeFlags::partialStore = 0;
int32 CopyModeFlags::restoreMode = 0;
int32 CopyModeFlags::archiveLevel = 0;
int32& CopyModeFlags::storeMode = CopyModeFlags::partialStore;

int32& storeFilterMask = CopyModeFlags::partialStore;
int32 saveFilterFlags = 0;

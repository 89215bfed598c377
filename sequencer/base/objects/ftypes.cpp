#include "sequencer/base/objects/ftypes.h"

// Stored formats rely on these widths; a platform that breaks them must not build.
static_assert(sizeof(char16) == 2, "UTF-16 code units are 16 bits");
static_assert(sizeof(int32) == 4 && sizeof(int64) == 8, "fixed-width integers");
static_assert(sizeof(void*) == 8, "the program is 64-bit only");
static_assert(kNoInterface == static_cast<int32>(0x80004002u), "COM result codes keep their bits");

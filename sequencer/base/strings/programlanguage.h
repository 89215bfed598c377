// The program's current language for base code that needs it (dates and times in the program's
// language): the Windows primary language id of the chosen language.
//
// The locale service (`FLocale`, above the base library) installs its answer while static data is
// initialised; without it the answer is English (0x09). Any thread may ask.
#pragma once

#include "sequencer/base/objects/ftypes.h"

using LanguageIdProvider = uint16 (*)();

void setProgramLanguageProvider(LanguageIdProvider provider);
uint16 getProgramLanguageId();

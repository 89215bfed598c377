// The conversion of a wrapped plug-in's programs into preset files.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

int32 PluxCtrlInternalEffect::convertPrograms(int32 /*mode*/) {
    return 0;
}

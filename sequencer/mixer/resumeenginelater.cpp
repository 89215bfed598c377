#include "sequencer/mixer/resumeenginelater.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"

resumeEngineLater::~resumeEngineLater() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->scheduleResume();
}

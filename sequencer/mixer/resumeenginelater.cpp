#include "sequencer/mixer/resumeenginelater.h"

#include "sequencer/audio/graph/pluxprocessroot.h"

resumeEngineLater::~resumeEngineLater() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->scheduleResume();
}

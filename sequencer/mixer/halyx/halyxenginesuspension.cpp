#include "sequencer/mixer/halyx/halyxenginesuspension.h"

#include "sequencer/audio/graph/pluxprocessroot.h"

HalyxEngineSuspension::HalyxEngineSuspension() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
}

/*
 * Suspends the process root at construction; the member `later` covers the resume.
 */
#include "sequencer/mixer/halyx/halyxenginesuspension.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"

HalyxEngineSuspension::HalyxEngineSuspension() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
}

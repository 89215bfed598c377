// The multitrack audio device's reading side.
#include "sequencer/audio/device/pluxdeck.h"

#include "sequencer/audio/graph/ienginesides.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxDeck, CmObject, 0)

namespace {

PluxDeck* theDeck = nullptr;

} // namespace

PluxDeck::PluxDeck() {
    if (!theDeck) theDeck = this;
}

PluxDeck::~PluxDeck() {
    if (theDeck == this) theDeck = nullptr;
}

PluxDeck* PluxDeck::instance() {
    return theDeck;
}

double PluxDeck::getSampleRate() const {
    return engineDeviceSide()->getSampleRate();
}

double PluxDeck::getPullFactor() const {
    return engineDeviceSide()->getPullFactor();
}

double PluxDeck::getEffectiveSampleRate() const {
    return getSampleRate() * getPullFactor();
}

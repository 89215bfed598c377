/*
 * Winding needs no timer: wind() stores a base position and clock time, and a read while running
 * at nonzero speed adds the distance covered since, then rebases both.
 */
#include "sequencer/model/time/transport/ttransportmachine.h"

#include "sequencer/model/time/transport/tgtransport.h"

namespace {

double clockNow() {
    TGTransport* engine = TGTransport::getTransport();
    return engine ? engine->getClockTime() : 0.0;
}

} // namespace

TSoftwareMachine& TSoftwareMachine::instance() {
    static TSoftwareMachine machine;
    return machine;
}

void TSoftwareMachine::wind(double start, int32, double newSpeed, int32) {
    windStart = clockNow();
    position = start;
    if (newSpeed != 0.0) speed = newSpeed;
    running = true;
}

void TSoftwareMachine::locateTo(const TTime& time, bool) {
    position = time.value;
}

double TSoftwareMachine::getMachinePosition() {
    if (!running) {
        TGTransport* engine = TGTransport::getTransport();
        return engine ? engine->getPositionSeconds() : position;
    }
    if (speed == 0.0) return position;
    const double now = clockNow();
    // From 10.0 at speed -4, a read 2 seconds later gives 2.0.
    position += (now - windStart) * speed;
    // Without this the next read would count the same interval again.
    windStart = now;
    if (position < 0.0) position = 0.0;
    return position;
}

void TSoftwareMachine::reset() {
    position = 0.0;
    windStart = 0.0;
    speed = 1.0;
    running = false;
}

// The Halyx device manager as the multitrack audio device's hardware side (`IDeckHardwareSide`):
// driver selection, rates and pull factors, latencies, boost mode, sync and the control panel.
// The manager that serves the engine installs it when it is made and withdraws it before it goes.
// Main thread.
#pragma once

class PHalyxManager;

// Installs manager as the deck's hardware side; null withdraws it.
void installHalyxDeckSide(PHalyxManager* manager);

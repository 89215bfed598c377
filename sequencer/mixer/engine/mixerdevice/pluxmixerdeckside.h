// The mixer device as the multitrack audio device's mixer side (`IDeckMixerSide`): engine
// restarts, channel creation and removal by kind, channel counts, forwarded messages, monitoring
// and the audio channels' monitor state, record bus width, own record folder and idle step.
// The mixer that serves the engine installs it when it is made and withdraws it before it goes.
// Main thread.
#pragma once

class PLUXMixerDevice;

// Installs mixer as the deck's mixer side; null withdraws it.
void installMixerDeckSide(PLUXMixerDevice* mixer);

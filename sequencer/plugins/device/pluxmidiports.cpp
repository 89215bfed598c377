#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"

CMOBJECT_REGISTER(PluxMidiInput, PMultiInput, 0)
CMOBJECT_REGISTER(PluxMidiOutput, PMultiOutput, 0)

PluxMidiInput::PluxMidiInput() = default;

PluxMidiInput::PluxMidiInput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount)
    : PMultiInput(device, name), busIndex(busIndex), channelCount(channelCount) {}

PluxMidiInput::PluxMidiInput(const PluxMidiInput& other)
    : PMultiInput(other), title(other.title), busIndex(other.busIndex), channelCount(other.channelCount),
      instrumentMarker(other.instrumentMarker) {}

PluxMidiInput::~PluxMidiInput() {
    bindController(nullptr, busIndex);
}

bool PluxMidiInput::getIndex(int32& out) {
    out = busIndex;
    return true;
}

void PluxMidiInput::bindController(PluxEditController* holder, int32 index) {
    if (holder) holder->addRef();
    if (controller) controller->release();
    controller = holder;
    busIndex = index;
    // Read again when the plug-in says they changed; never kept past its controller.
    noteExpressionSource = nullptr;
}

void PluxMidiInput::reloadNoteExpressions() {
    noteExpressionSource = controller ? controller->getNoteExpression() : nullptr;
}

PluxMidiOutput::PluxMidiOutput() = default;

PluxMidiOutput::PluxMidiOutput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount)
    : PMultiOutput(device, name), busIndex(busIndex), channelCount(channelCount) {}

bool PluxMidiOutput::getIndex(int32& out) {
    out = busIndex;
    return true;
}

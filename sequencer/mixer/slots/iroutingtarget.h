// `IRoutingTarget`: what routing asks of a channel or a send slot that can be connected to
// another channel or bus: `connect` (other) and `isConnected` (other). It is the device
// connector's interface under the same id and with the same two operations, so one declaration
// serves both: a device connects its ports, a channel or send slot its routing.
#pragma once

#include "sequencer/mixer/devices/ideviceconnector.h"

using IRoutingTarget = IDeviceConnector;

// The registration of the device manager in the component registry.
#pragma once

namespace halyx {

// Registers the manager as category "Halyx", name "Device Manager", unless the registry already
// holds it. Static initialisation calls it once; whoever empties the registry (an application
// unloading every component on exit) and needs the manager again calls it anew.
void registerDeviceManager();

} // namespace halyx

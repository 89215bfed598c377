// The edit controllers' live mode: one process-wide switch that the live application sets in its
// start-up and takes back when it goes. The editors' controllers read it to behave as the live
// product asks; while nothing reads it, it only records the product's choice.
//
// Main thread only.
#pragma once

namespace EditControllerMode {

void setLive(bool on);
bool isLive();

} // namespace EditControllerMode

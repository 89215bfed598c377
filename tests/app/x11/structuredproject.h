// The structured project of the live-program check, written by the program's own reader and
// writer inside the test program: a project the live program saved with one take on each of its
// tracks is opened with the product's application object (private settings, no window) and
// given
// - a folder "Band" holding the first three tracks, their takes on lanes 0, 1 and 2;
// - a virtual group "Pair" on the fourth track binding the fourth and fifth tracks' takes;
// - colours: the fourth track an index of the colour set, the fifth a colour value of its own;
// then written back over the file in the project's own form. Main thread; no GoogleTest here.
#pragma once

#include <string>

namespace livetest {

// The folder's name and the group's, as the file shows them.
constexpr const char* kStructuredFolderName = "Band";
constexpr const char* kStructuredGroupName = "Pair";
// The folder holds this many tracks, the first ones of the project.
constexpr int kStructuredFolderTracks = 3;
// The colours the fourth and fifth tracks get.
constexpr int kStructuredColorIndex = 5;
constexpr int kStructuredColorValue = 0x3A7FC2;

// Rewrites the project file at nativePath; false with the reason in error when it could not be
// opened, did not hold the tracks and takes the structure needs, or could not be written.
bool writeStructuredProject(const std::string& nativePath, std::string* error);

} // namespace livetest

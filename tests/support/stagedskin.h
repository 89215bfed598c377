// The program's skin as the build staged it beside MarrickLive (resources/ copied into
// <build>/sequencer/app/): tests load these files, never a skin built in code.
#pragma once

#include <string>

// The native path of the staged "Skins/skin/skin.xml".
std::string stagedSkinFile();
// The native path of the staged "Skins" folder (the program folder's skin packs).
std::string stagedSkinsFolder();
// The native path of the folder the build staged it in: MarrickLive's program folder.
std::string stagedProgramFolder();

// The build tree's folder and the CMake program that configured it (to install the build).
std::string buildTreeFolder();
std::string cmakeCommand();

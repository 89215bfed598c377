/*
 * Derives the staged folders by cutting components off one path fixed at build time, without
 * looking at the disk.
 */
#include "tests/support/stagedskin.h"

std::string stagedSkinFile() {
    return SEQ_STAGED_SKIN_PACK;
}

std::string stagedSkinsFolder() {
    const std::string file = stagedSkinFile();
    // ".../Skins/skin/skin.xml": two components up.
    const size_t pack = file.rfind('/');
    // In "/b/Skins/skin/skin.xml" pack is 13; searching back from 12 finds the slash at 8, which
    // leaves "/b/Skins".
    const size_t skins = pack == std::string::npos ? pack : file.rfind('/', pack - 1);
    return skins == std::string::npos ? std::string() : file.substr(0, skins);
}

std::string stagedProgramFolder() {
    const std::string skins = stagedSkinsFolder();
    const size_t slash = skins.rfind('/');
    return slash == std::string::npos ? std::string() : skins.substr(0, slash);
}

std::string buildTreeFolder() {
    return SEQ_BUILD_TREE;
}

std::string cmakeCommand() {
    return SEQ_CMAKE_COMMAND;
}

// The saved pool projects under tests/data/pool/ (a project in each file form and the take beside
// them) and the first clip of a loaded project, for tests that open those projects. Needs
// MARRICK_SOURCE_DIR, the source folder, from the test program's build. Main thread.
#pragma once

#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"

#include <cstdio>
#include <string>

// The path of a file of the pool project folder.
inline std::string poolProjectSource(const std::string& name) {
    return std::string(MARRICK_SOURCE_DIR) + "/tests/data/pool/" + name;
}

// The bytes of a file of the pool project folder; empty when it cannot be read.
inline std::string poolProjectBytes(const std::string& name) {
    std::string bytes;
    FILE* file = std::fopen(poolProjectSource(name).c_str(), "rb");
    if (!file) return bytes;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// The audio clip of the first event of the first track, or null.
inline PAudioClip* poolProjectFirstClip(MRoot* root) {
    MDataNode* tracks = root ? root->getDataNode() : nullptr;
    MEvent* track = tracks ? tracks->getEventAt(0) : nullptr;
    MDataNode* node = track ? track->getDataNode() : nullptr;
    MEvent* event = node ? node->getEventAt(0) : nullptr;
    MDataNode* clip = event ? event->getDataNode() : nullptr;
    return clip && clip->isTypeOf("PAudioClip") ? static_cast<PAudioClip*>(clip) : nullptr;
}

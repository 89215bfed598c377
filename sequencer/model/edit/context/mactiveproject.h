// Whether a part of the model belongs to the active project: the one project whose events are
// connected to the engine (they are activated when they enter it and deactivated when they
// leave it or change their place in it). Edit commands ask it before they activate or deactivate
// an event.
//
// The project manager knows which project is active and answers through the query it sets at
// start-up; until one is set (and after it is withdrawn with null), no project is active.
// Main thread only.
#pragma once

class MDataNode;
class MRoot;

// Whether root is the active project.
using MActiveProjectQuery = bool (*)(MRoot* root);

// Sets the query; null withdraws it (no project is active).
void setActiveProjectQuery(MActiveProjectQuery query);

// Whether root is the active project; false for null.
bool isActiveProject(MRoot* root);
// Whether the node's root is the active project; false for null or a node outside any project.
bool isInActiveProject(const MDataNode* node);

// What the audio edit functions share beside the event gathering: the project a viewer edits, and
// the commit of a builder through the invoking action under a translated title.
#pragma once

class GAction;
class IEditViewer;
class MCommandBuilder;
class MRoot;

namespace AudioEditFunctions {

// The viewer's document as a project root, or null.
MRoot* viewerDocument(IEditViewer* viewer);
// Commits through action (a new one without it) under the translated title; true when commands
// were handed on.
bool commitEdit(MCommandBuilder& builder, GAction* action, const char16* title);

} // namespace AudioEditFunctions

// The program defaults of the marker attribute tables: the group "MarkerAttributeSettings"
// (version 0, made on first use) of the one defaults pool, with the default user attributes
// ("MarkerUserAttributeList", a shared list of `PMarkerAttributeDef`) and the default column
// layout ("DefaultMarkerPanelColumns", a `PMarkerViewOptions`). In the default layout the column
// of the k-th default attribute has the id 34 + k, the id it receives in a new project, where the
// defaults follow the 27 predefined attributes in list order.
//
// The operations on the tables and layouts that use the group are members of
// `PMarkerAttributeSettings` and `PMarkerViewOptions`, defined in pmarkerattributedefaults.cpp.
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmLinkedList;
class FDefaults;

namespace MarkerAttributeDefaults {

inline constexpr const char8* kGroup = "MarkerAttributeSettings";
inline constexpr int32 kGroupVersion = 0;
inline constexpr const char8* kUserAttributeListKey = "MarkerUserAttributeList";
inline constexpr const char8* kDefaultColumnsKey = "DefaultMarkerPanelColumns";
// The title of the undoable restore.
inline constexpr const char8* kRestoreTitle = "Restore Marker Attribute Defaults";

// The group, made when missing; null without a defaults store.
FDefaults* getGroup();
// The group's list of default attributes, or null when it is missing or no list.
CmLinkedList* findUserAttributeList(FDefaults* group);
// The same, with an empty shared list stored in the group when there is none.
CmLinkedList* ensureUserAttributeList(FDefaults* group);

} // namespace MarkerAttributeDefaults

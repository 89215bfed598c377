// `popupPresetMenu`: lets the user pick one preset of a list from a popup menu at a view (the
// breadth-first preset menu, sub-lists as sub-menus, no entry current or pre-selected) and
// answers the chosen preset's object.
//
// Main thread only.
#pragma once

class CmObject;
class FPresetList;
class UView;

// The chosen preset's object with one reference for the caller (a folder list reads a new one
// from its file), or null when nothing was chosen, the list is empty or the object cannot be
// had.
CmObject* popupPresetMenu(UView* view, FPresetList* list);

// A clean defaults group "MarkerAttributeSettings" for the life of the object, with the settings
// folder ($XDG_CONFIG_HOME) pointed at a private temporary folder meanwhile, so that the marker
// attribute tests neither see nor change the user's program defaults. Helpers fill the group's
// default attribute list and read its default layout.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributedefaults.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <utility>
#include <vector>

class MarkerAttributeDefaultsScope {
public:
    MarkerAttributeDefaultsScope()
        : folder("markerdefaults"), configHome("XDG_CONFIG_HOME", folder.native.c_str()) {
        clear();
    }
    ~MarkerAttributeDefaultsScope() { clear(); }
    MarkerAttributeDefaultsScope(const MarkerAttributeDefaultsScope&) = delete;
    MarkerAttributeDefaultsScope& operator=(const MarkerAttributeDefaultsScope&) = delete;

    static void clear() {
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(MarkerAttributeDefaults::kGroup);
    }
    static FDefaults* group() { return MarkerAttributeDefaults::getGroup(); }

    // The default attribute list becomes these (name, type) entries, in order.
    static void setDefaultAttributes(const std::vector<std::pair<const char16*, int32>>& entries) {
        auto* list = new CmLinkedList();
        list->setOwnership(CmContainer::kOwning);
        int32 number = 1;
        for (const auto& entry : entries)
            list->add(new PMarkerAttributeDef(entry.first, entry.second, number++));
        group()->setObject(MarkerAttributeDefaults::kUserAttributeListKey, list);
    }
    static CmLinkedList* defaultAttributes() {
        return MarkerAttributeDefaults::findUserAttributeList(group());
    }
    static PMarkerViewOptions* defaultLayout() {
        return static_cast<PMarkerViewOptions*>(
            group()->getObject(MarkerAttributeDefaults::kDefaultColumnsKey, "PMarkerViewOptions"));
    }

    TempFolder folder;
    ScopedEnv configHome;
};

// Seeds of the marker attribute table and column layout harnesses, written with the program's
// own writers: a table with user attributes of every type and a layout the user changed, each in
// its binary forms and as an attribute tree, and the table's older stream form. Included by the
// seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/model/markerattributestreams.h"

#include <string>
#include <vector>

namespace markerattributeseeds {

inline std::string markerSeedBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

template <class Seed> void write(Seed seed) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", PMarkerAttributeDef::kText);
    settings->addUserAttribute(u"Rating", PMarkerAttributeDef::kNumber);
    settings->addUserAttribute(u"Usable", PMarkerAttributeDef::kYesNo);
    PMarkerViewOptions* layout = settings->getViewOptions();
    layout->getColumns()->findColumn(PMarkerViewOptions::kFirstAttributeColumn + 2)->setWidth(140);
    layout->getColumns()->setColumnVisible(PMarkerViewOptions::kFirstAttributeColumn + 2, true);
    layout->getDetailsColumns()->setColumnVisible(PMarkerViewOptions::kEndColumn, true);
    // The table: the older stream form, the archived object, the attribute tree.
    {
        FMemoryStream stream;
        std::vector<PMarkerAttributeDef*> users;
        for (int32 i = PMarkerAttributeSettings::kNumPredefined; i < settings->getAttributeCount(false); ++i)
            users.push_back(settings->getDefinition(i));
        writeOldMarkerAttributeForm(stream, settings->getLastUserID(), int32(users.size()), users, layout);
        seed("markerattributes", "older-stream-form", std::string(1, '\0') + markerSeedBytes(stream));
    }
    {
        FMemoryStream stream;
        writeMarkerAttributeObject(stream, *settings);
        seed("markerattributes", "archived-table", std::string(1, '\1') + markerSeedBytes(stream));
    }
    {
        FAttributes tree;
        settings->storeAttributes(tree);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree.save(writer);
        }
        seed("markerattributes", "table-tree", std::string(1, '\2') + markerSeedBytes(stream));
    }
    // The layout: its own form, the archived object, the attribute tree.
    {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            layout->save(writer);
        }
        seed("markerviewoptions", "own-form", std::string(1, '\0') + markerSeedBytes(stream));
    }
    {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            writer.writeObject(layout);
        }
        seed("markerviewoptions", "archived-layout", std::string(1, '\1') + markerSeedBytes(stream));
    }
    {
        FAttributes tree;
        layout->storeAttributes(tree);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree.save(writer);
        }
        seed("markerviewoptions", "layout-tree", std::string(1, '\2') + markerSeedBytes(stream));
    }
    settings->release();
}

} // namespace markerattributeseeds

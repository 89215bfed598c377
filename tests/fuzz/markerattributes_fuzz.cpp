// Marker attribute tables from outside data, as projects store them among the root's attributes:
// the first byte chooses the form of the rest: 0 the older stream form (read as an archive of the
// older program writes it), 1 an object of the binary archive (its class table says which form
// follows), 2 an attribute tree restored into a table. Whatever was read keeps its 27 predefined
// rows, has a column layout fitted to its rows, answers every row, and is written and read again.
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/model/markerattributestreams.h"

namespace {

void checkMarkerTable(PMarkerAttributeSettings& settings) {
    if (settings.getAttributeCount(false) < PMarkerAttributeSettings::kNumPredefined)
        fuzz::fail("a predefined row went");
    for (int32 i = 0; i < settings.getCount(); ++i) {
        if (!settings.getIDString(i) || !settings.getTitle(i)) fuzz::fail("a row without id or title");
        const int32 category = settings.getCategory(i);
        if (category < 0 || category > PMarkerAttributeSettings::kUserDefined)
            fuzz::fail("a row without category");
    }
    UColumnList* columns = settings.getColumns();
    if (!columns || !settings.getDetailsColumns() || !settings.getInspectorColumns())
        fuzz::fail("no column layout");
    for (int32 i = 0; i < settings.getCount(); ++i) {
        const UColumn* column = columns->findColumn(PMarkerViewOptions::kFirstAttributeColumn + i);
        if (!column || column->getName().compare(settings.getDefinition(i)->getName()) != 0)
            fuzz::fail("an attribute column that does not fit its row");
    }
    // Adding keeps (type, name) unique and never hands an id out twice.
    const char8* added = settings.addUserAttribute(u"Fuzz Added", PMarkerAttributeDef::kText);
    if (added && settings.indexOfIDString(added, false) != settings.getCount() - 1)
        fuzz::fail("an id handed out twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        auto* settings = new PMarkerAttributeSettings();
        {
            OldMarkerAttributeReader reader(&input);
            settings->load(reader);
        }
        checkMarkerTable(*settings);
        settings->release();
        break;
    }
    case 1: {
        CmObject* object = fuzz::readObjectOf(input, "PMarkerAttributeSettings");
        if (object && object->isTypeOf("PMarkerAttributeSettings")) {
            auto* settings = static_cast<PMarkerAttributeSettings*>(object);
            checkMarkerTable(*settings);
            fuzz::writeAndReadBack<PMarkerAttributeSettings>(settings, "PMarkerAttributeSettings",
                                                             checkMarkerTable);
        }
        if (object) object->release();
        break;
    }
    default: {
        FAttributes* tree = fuzz::readAttributeTree(input);
        auto* settings = new PMarkerAttributeSettings();
        settings->restoreAttributes(*tree);
        tree->release();
        checkMarkerTable(*settings);
        settings->release();
        break;
    }
    }
    return 0;
}

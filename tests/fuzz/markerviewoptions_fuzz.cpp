// Marker column layouts from outside data: the first byte chooses the form of the rest: 0 the
// layout's own binary form (three column lists), 1 an object of the binary archive, 2 an
// attribute tree. What was read is fitted to a table with user attributes, which must give it a
// column per row titled with the row's name; then columns are added, removed, renamed and fitted
// to the defaults as the program does, and the layout is written and read again.
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

PMarkerAttributeSettings* layoutFuzzTable() {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", PMarkerAttributeDef::kText);
    settings->addUserAttribute(u"Usable", PMarkerAttributeDef::kYesNo);
    return settings;
}

void useMarkerLayout(PMarkerViewOptions& options, fuzz::StoredForm, bool) {
    PMarkerAttributeSettings* settings = layoutFuzzTable();
    options.attach(*settings);
    for (UColumnList* list : {options.getColumns(), options.getDetailsColumns()}) {
        if (!list) fuzz::fail("a list missing after attach");
        for (int32 i = 0; i < settings->getCount(); ++i) {
            const UColumn* column = list->findColumn(PMarkerViewOptions::kFirstAttributeColumn + i);
            if (!column || column->getName().compare(settings->getDefinition(i)->getName()) != 0)
                fuzz::fail("an attribute column that does not fit its row");
        }
    }
    if (!options.getInspectorColumns() || !options.getShowIdOnTrackView())
        fuzz::fail("a part missing after attach");
    options.addAttributeColumn(u"Added", PMarkerAttributeDef::kNumber);
    options.renameAttributeColumn(27, u"Renamed");
    options.removeAttributeColumn(28);
    auto* copy = new PMarkerViewOptions(options);
    copy->fitToDefaultAttributes(*settings);
    FAttributes tree;
    copy->storeAttributes(tree);
    copy->release();
    fuzz::writeAndReadBack<PMarkerViewOptions>(&options, "PMarkerViewOptions", [](PMarkerViewOptions&) {});
    settings->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    fuzz::readOneForm<PMarkerViewOptions>(input, data[0] % 3, 0, "PMarkerViewOptions", useMarkerLayout);
    return 0;
}

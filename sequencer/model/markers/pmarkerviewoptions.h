// `PMarkerViewOptions`: a project's marker column layout: the column lists of the marker list,
// of its details view and of the marker inspector, and the switch that draws marker IDs on the
// marker track.
//
// Columns 0 to 6 of the marker list and the details view are the fixed ones (">", "ID",
// "Position", "End", "Length", "Row Count", "Description"); the attribute at table index i of the
// project's attribute table has the column id 7 + i in both. The inspector has the fixed columns
// only. The owning `PMarkerAttributeSettings` keeps the attribute columns in step with its table.
//
// Stored forms. Attribute form: "Columns", "ColumnsDetails", "ColumnsInspector" (the lists; a
// missing one is left out) and "ShowIdOnTrackView" (the switch); a restore takes each entry only
// when it is of the expected class. Binary form (class version 0): the three lists as objects in
// that order; the switch is not part of it.
//
// Reference counted (the settings and the program defaults may share one); main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class PMarkerAttributeSettings;
class UColumnList;
class UValue;

class PMarkerViewOptions : public CmObject {
public:
    CMOBJECT_CLASS(PMarkerViewOptions, CmObject)

    // The first column of the attributes in the marker list and the details view.
    static constexpr int32 kFirstAttributeColumn = 7;
    // The minimum width of an attribute column.
    static constexpr int32 kAttributeMinWidth = 20;
    // The fixed columns.
    enum Column : int32 {
        kSelectColumn = 0,
        kIDColumn = 1,
        kPositionColumn = 2,
        kEndColumn = 3,
        kLengthColumn = 4,
        kRowCountColumn = 5,
        kDescriptionColumn = 6,
    };
    // The list flags of the three lists.
    static constexpr int32 kColumnsFlags = 31;
    static constexpr int32 kDetailsFlags = 23;
    static constexpr int32 kInspectorFlags = 31;
    // The keys of the attribute form.
    static constexpr const char8* kColumnsKey = "Columns";
    static constexpr const char8* kDetailsKey = "ColumnsDetails";
    static constexpr const char8* kInspectorKey = "ColumnsInspector";
    static constexpr const char8* kShowIdKey = "ShowIdOnTrackView";

    // Empty lists and the switch on.
    PMarkerViewOptions();
    // Copies of the lists (empty lists for missing ones) and a switch of the source's state (on
    // when the source has none).
    PMarkerViewOptions(const PMarkerViewOptions& other);
    PMarkerViewOptions& operator=(const PMarkerViewOptions&) = delete;
    ~PMarkerViewOptions() override;

    CmObject* clone() const override { return new PMarkerViewOptions(*this); }
    CMOBJECT_DECLARE_STORAGE_OPS

    // Without references; null only while a restore left a list out.
    UColumnList* getColumns() const { return columns; }
    UColumnList* getDetailsColumns() const { return detailsColumns; }
    UColumnList* getInspectorColumns() const { return inspectorColumns; }
    UValue* getShowIdOnTrackView() const { return showId; }

    // Makes each missing list, empty, with its flags.
    void ensureColumnLists();
    // Fills the (empty) lists with the default layout and one hidden column per attribute of the
    // settings.
    void buildDefaultColumns(PMarkerAttributeSettings& settings);
    // Makes the layout fit for the settings: the switch is made when missing, and the lists are
    // rebuilt whole unless each exists, the inspector's can be moved and resized, and the two
    // attribute lists have, for every attribute i, a column 7 + i titled with its name.
    void attach(PMarkerAttributeSettings& settings);

    // A visible column for a new attribute in the marker list and the details view (width by type,
    // title kept as typed); a hidden one for type -1, so the ids stay at 7 + index.
    void addAttributeColumn(const char16* name, int32 type);
    // Removes the column of the attribute at table index from the marker list and the details
    // view; the ids above it fall by one.
    void removeAttributeColumn(int32 index);
    // Retitles the column of the attribute at table index in both lists.
    void renameAttributeColumn(int32 index, const char16* title);
    // The marker list and the details view tell their dependents that they changed.
    void columnsChanged();
    // Turns this copy of a project's layout into a default layout: the user attribute columns get
    // the ids 34 + k of the default list's entries, in that order; columns of other user
    // attributes go and entries the project lacks get a new visible column.
    void fitToDefaultAttributes(PMarkerAttributeSettings& settings);

    // The width of an attribute column: 20 yes/no, 50 number, 90 text and anything else.
    static int32 attributeColumnWidth(int32 type);

private:
    void releaseLists();
    void setList(UColumnList*& slot, UColumnList* list);

    UColumnList* columns = nullptr;
    UColumnList* detailsColumns = nullptr;
    UColumnList* inspectorColumns = nullptr;
    UValue* showId = nullptr;
};

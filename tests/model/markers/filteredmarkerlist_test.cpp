// The shared row model of a marker track's tables: its order by every sort column (attribute
// columns and the descending flag included), a selection that follows its markers through a
// refresh, the marker at a time, the quiet refusal of rows out of range, the rebuild on a change of
// the track's content, and the process-wide accessor.
#include "sequencer/model/markers/filteredmarkerlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/changerecorder.h"
#include "tests/support/gonewatched.h"
#include "tests/support/model/markerattributedefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A project whose changes are delivered, with its marker track and a marker column list of the
// test's own; the program defaults its attribute table reads are the test's own too.
struct MarkerListProject {
    MarkerListProject() {
        root->activate();
        root->setUpdatesSuspended(false);
        track = castToMarkerTrack(root->getMarkerTrack());
    }
    ~MarkerListProject() {
        columns->release();
        root->release();
    }
    MarkerListProject(const MarkerListProject&) = delete;
    MarkerListProject& operator=(const MarkerListProject&) = delete;

    // A marker (a cycle marker when length > 0) in the track, its label as its name.
    MMarkerEvent* add(const char16* name, double start, double length, int32 id) {
        MMarkerEvent* marker = length > 0.0 ? new MRangeMarkerEvent : new MMarkerEvent;
        marker->setStart(start);
        marker->setLength(length);
        marker->setIDDirect(id);
        marker->setName(name);
        track->getDataNode()->addEvent(marker);
        return marker;
    }
    void deliver() { root->getUpdater()->deliverChanges(); }

    MarkerAttributeDefaultsScope defaults;
    MRoot* root = new MRoot(nullptr);
    MMarkerTrackEvent* track = nullptr;
    UColumnList* columns = new UColumnList(31);
};

void markerListSortBy(UColumnList& columns, int32 column, bool descending) {
    columns.setSortingColumn(column);
    const int32 flags = columns.getFlags() & ~UColumnList::kDescending;
    columns.setFlags(descending ? flags | UColumnList::kDescending : flags);
}

// The rows as their markers' names, joined by spaces.
std::string markerListRows(const FilteredMarkerList& list) {
    std::string rows;
    for (int32 i = 0; i < list.count(); ++i) {
        if (!rows.empty()) rows += ' ';
        String name(list.getMarker(i)->getName());
        rows += name.text8();
    }
    return rows;
}

// The rows whose bits are set, as names.
std::string markerListSelectedRows(const FilteredMarkerList& list) {
    std::vector<MMarkerEvent*> selected;
    list.getSelected(selected);
    std::string rows;
    for (MMarkerEvent* marker : selected) {
        if (!rows.empty()) rows += ' ';
        String name(marker->getName());
        rows += name.text8();
    }
    return rows;
}

// Whether a marker restored from the marker's stored form carries the selection mark.
bool markerListMarkIsStored(MMarkerEvent* marker) {
    FAttributes stored;
    marker->storeAttributes(stored);
    auto* restored = new MMarkerEvent;
    restored->restoreAttributes(stored);
    const bool marked = restored->getEventObject()->hasAttribute(FilteredMarkerList::kSelectionMark);
    restored->release();
    return marked;
}

void markerListSetValue(MMarkerEvent* marker, const char8* key, const char16* text) {
    void* found = nullptr;
    ASSERT_EQ(marker->queryInterface(IEventObject::iid, &found), kResultOk);
    auto* attributes = static_cast<IEventObject*>(found);
    EXPECT_EQ(attributes->setAttribute(key, FTaggedValue(text), true), kResultOk);
    attributes->release();
}

// Five markers: position markers p1 (5 s, ID 2), p2 (1 s, ID 1), p3 (9 s, ID 3) and cycle markers
// c1 (3 s to 7 s, ID 2), c2 (7 s to 8 s, ID 1), named by their labels.
struct MarkerListFiveMarkers : MarkerListProject {
    MarkerListFiveMarkers() {
        markers[0] = add(u"p1", 5.0, 0.0, 2);
        markers[1] = add(u"p2", 1.0, 0.0, 1);
        markers[2] = add(u"p3", 9.0, 0.0, 3);
        markers[3] = add(u"c1", 3.0, 4.0, 2);
        markers[4] = add(u"c2", 7.0, 1.0, 1);
    }
    // The rows as the labels of their markers, joined by spaces.
    std::string labelsOf(const FilteredMarkerList& list) const {
        std::string rows;
        for (int32 i = 0; i < list.count(); ++i)
            for (int k = 0; k < 5; ++k)
                if (list.getMarker(i) == markers[k])
                    rows += std::string(rows.empty() ? "" : " ") + kLabels[k];
        return rows;
    }
    // The marker of a label.
    MMarkerEvent* marker(const std::string& label) const {
        for (int k = 0; k < 5; ++k)
            if (label == kLabels[k]) return markers[k];
        return nullptr;
    }
    // Moves a marker in the track as an edit would: out of the content node and back in.
    void move(MMarkerEvent* marker, double start) {
        ASSERT_TRUE(track->getDataNode()->removeEvent(marker));
        marker->setStart(start);
        ASSERT_TRUE(track->getDataNode()->addEvent(marker));
    }

    static constexpr const char* kLabels[5] = {"p1", "p2", "p3", "c1", "c2"};
    MMarkerEvent* markers[5] = {};
};

} // namespace

TEST(FilteredMarkerListTest, rowsFollowTheSortColumnAndItsDirection) {
    struct Case {
        const char* name;
        int32 column;
        bool descending;
        const char* rows;
    };
    // Named p1 "b", p2 "C", p3 "a", c1 "B", c2 "A".
    const Case cases[] = {
        {"position", 2, false, "p2 c1 p1 c2 p3"},
        {"position descending: reverse time order", 2, true, "p3 c2 p1 c1 p2"},
        {"ID: position markers first", 1, false, "p2 p1 p3 c2 c1"},
        {"ID descending", 1, true, "c1 c2 p3 p1 p2"},
        {"end, ties by start", 3, false, "p2 p1 c1 c2 p3"},
        {"length, ties by start", 4, false, "p2 p1 p3 c2 c1"},
        {"length descending", 4, true, "c1 c2 p3 p1 p2"},
        {"description, case-sensitive", 6, false, "c2 c1 p2 p3 p1"},
        {"row count: by start", 5, false, "p2 c1 p1 c2 p3"},
        {"first column: by start", 0, false, "p2 c1 p1 c2 p3"},
        {"first column descending", 0, true, "p3 c2 p1 c1 p2"},
        {"no sort column: by start", -1, false, "p2 c1 p1 c2 p3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListFiveMarkers project;
        const char16* names[] = {u"b", u"C", u"a", u"B", u"A"};
        for (int k = 0; k < 5; ++k) project.markers[k]->setName(names[k]);
        markerListSortBy(*project.columns, c.column, c.descending);
        FilteredMarkerList list(project.track, project.columns);
        EXPECT_EQ(project.labelsOf(list), c.rows);
    }
}

// Attribute columns (7 + the attribute's index in the project's table) order by the marker's value
// in the attribute's type: text case-sensitively, numbers by value (a missing or unreadable value
// counts as 0), check boxes checked first; ties by start.
TEST(FilteredMarkerListTest, attributeColumnsOrderByTheValueInTheAttributesType) {
    struct Case {
        const char* name;
        const char8* attribute; // the English name of the attribute
        int32 type;
        const char16* values[5]; // p1, p2, p3, c1, c2; null: none
        bool descending;
        const char* rows;
    };
    const Case cases[] = {
        {"text", "Comment", 0, {u"x", u"y", nullptr, u"X", u"x"}, false, "p3 c1 p1 c2 p2"},
        {"text descending", "Comment", 0, {u"x", u"y", nullptr, u"X", u"x"}, true, "p2 c2 p1 c1 p3"},
        {"number, not text", "Take", 1, {u"10", u"9", u"1,5", u"abc", nullptr}, false, "c1 c2 p3 p2 p1"},
        {"check box: checked first",
         "Rec Done",
         2,
         {u"1", u"0", u"yes", u"", nullptr},
         false,
         "p1 p3 p2 c1 c2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListFiveMarkers project;
        PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(project.root);
        ASSERT_NE(settings, nullptr);
        String name(c.attribute);
        const char8* key = settings->findIDString(name.text16(), c.type, false);
        if (!key) key = settings->addUserAttribute(name.text16(), c.type);
        ASSERT_NE(key, nullptr);
        int32 index = -1;
        for (int32 i = 0; i < settings->getAttributeCount(false); ++i)
            if (String(settings->getIDString(i, false)) == String(key)) index = i;
        ASSERT_GE(index, 0);
        for (int k = 0; k < 5; ++k)
            if (c.values[k]) markerListSetValue(project.markers[k], key, c.values[k]);
        markerListSortBy(*project.columns, 7 + index, c.descending);
        FilteredMarkerList list(project.track, project.columns);
        EXPECT_EQ(project.labelsOf(list), c.rows);
    }
}

TEST(FilteredMarkerListTest, aColumnOfAnAttributeThatIsGoneSortsByStart) {
    MarkerListFiveMarkers project;
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(project.root);
    ASSERT_NE(settings, nullptr);
    markerListSortBy(*project.columns, 7 + settings->getAttributeCount(false), false);
    FilteredMarkerList list(project.track, project.columns);
    EXPECT_EQ(project.labelsOf(list), "p2 c1 p1 c2 p3");
}

// Stored starts that are not numbers must not upset the sort: they go after every number, in
// every column that sorts.
TEST(FilteredMarkerListTest, startsThatAreNotNumbersSortLast) {
    for (int32 column : {3, 4, 6}) {
        SCOPED_TRACE(column);
        MarkerListProject project;
        // Names "m" with starts 40, 39, ..., every third marker "n" without a number for a start.
        for (int i = 0; i < 40; ++i) {
            const bool broken = i % 3 == 0;
            project.add(broken ? u"n" : u"m", broken ? std::nan("") : double(40 - i), 0.0, 0);
        }
        markerListSortBy(*project.columns, column, false);
        FilteredMarkerList list(project.track, project.columns);
        ASSERT_EQ(list.count(), 40);
        std::string rows = markerListRows(list);
        rows.erase(std::remove(rows.begin(), rows.end(), ' '), rows.end());
        EXPECT_EQ(rows, std::string(26, 'm') + std::string(14, 'n'));
        for (int32 i = 1; i < 26; ++i)
            EXPECT_LT(list.getMarker(i - 1)->getStart(), list.getMarker(i)->getStart());
    }
}

// A marker selected in the table keeps its selection through a refresh that moves it to another
// row; one that drops out of the rows loses it. The marks that carry it stay on the selected
// markers until the next refresh, and are never stored.
TEST(FilteredMarkerListTest, theSelectionFollowsItsMarkersThroughARefresh) {
    struct Case {
        const char* name;
        std::vector<std::string> select;
        int32 typeFilter;
        const char* rows;
        const char* selected;
    };
    // p1 moves from 5 s to 0.5 s and becomes the first row; c2 is renamed.
    const Case cases[] = {
        {"moved to another row", {"p1"}, FilteredMarkerList::kAllMarkers, "p1 p2 c1 c2 p3", "p1"},
        {"two, one of them moved", {"p1", "c2"}, FilteredMarkerList::kAllMarkers, "p1 p2 c1 c2 p3", "p1 c2"},
        {"a cycle marker hidden by the filter",
         {"c1", "p3"},
         FilteredMarkerList::kPositionMarkers,
         "p1 p2 p3",
         "p3"},
        {"position markers hidden", {"p1", "c1"}, FilteredMarkerList::kCycleMarkers, "c1 c2", "c1"},
        {"nothing selected", {}, FilteredMarkerList::kAllMarkers, "p1 p2 c1 c2 p3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListFiveMarkers project;
        project.deliver();
        markerListSortBy(*project.columns, 2, false);
        FilteredMarkerList list(project.track, project.columns);
        for (const std::string& label : c.select)
            EXPECT_TRUE(list.select(list.indexOf(project.marker(label))));
        project.move(project.marker("p1"), 0.5);
        project.marker("c2")->setName(u"c2");
        project.deliver();
        EXPECT_EQ(project.labelsOf(list), "p1 p2 c1 c2 p3");
        list.setTypeFilter(c.typeFilter);
        EXPECT_EQ(project.labelsOf(list), c.rows);
        EXPECT_EQ(markerListSelectedRows(list), c.selected);
        for (MMarkerEvent* marker : project.markers) {
            FTaggedValue mark;
            const bool marked =
                marker->getEventObject()->getAttribute(FilteredMarkerList::kSelectionMark, mark) == kResultOk;
            EXPECT_EQ(marked, list.isSelected(list.indexOf(marker)));
            EXPECT_FALSE(markerListMarkIsStored(marker));
        }
    }
}

// A rebuild keeps the bits of the rows that stay; rows it adds start unselected, also where a
// shorter list once had selected rows.
TEST(FilteredMarkerListTest, rowsThatARebuildAddsStartUnselected) {
    MarkerListProject project;
    std::vector<MMarkerEvent*> markers;
    for (int32 i = 0; i < 70; ++i) markers.push_back(project.add(u"m", double(i), 0.0, i + 1));
    FilteredMarkerList list(project.track, project.columns);
    list.select(3);
    list.select(50);
    for (int32 i = 40; i < 70; ++i) {
        ASSERT_TRUE(project.track->getDataNode()->removeEvent(markers[size_t(i)]));
        markers[size_t(i)]->release();
    }
    list.rebuild();
    ASSERT_EQ(list.count(), 40);
    for (int32 i = 40; i < 64; ++i) project.add(u"m", double(i), 0.0, i + 1);
    list.rebuild();
    ASSERT_EQ(list.count(), 64);
    std::string selected;
    for (int32 i = 0; i < list.count(); ++i)
        if (list.isSelected(i)) selected += std::to_string(i) + " ";
    EXPECT_EQ(selected, "3 ");
}

// The rows follow the track's content node: each change message of the node rebuilds them and
// tells the dependents. While the project is being built or read nothing is rebuilt, and messages
// of other senders are not the list's business.
TEST(FilteredMarkerListTest, aChangeOfTheTracksContentRebuildsTheRowsUnlessTheProjectIsBeingRead) {
    enum class Heard { delivered, toldDirectly, otherSender };
    struct Case {
        const char* name;
        bool building;
        Heard heard;
        const char* rows;
    };
    const Case cases[] = {
        {"the change delivered", false, Heard::delivered, "a b"},
        {"the project being read drops the change", true, Heard::delivered, "b"},
        {"the node's message while the project is being read", true, Heard::toldDirectly, "b"},
        {"the node's message", false, Heard::toldDirectly, "a b"},
        {"another sender's message", false, Heard::otherSender, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListProject project;
        project.add(u"b", 2.0, 0.0, 1);
        project.deliver();
        FilteredMarkerList list(project.track, project.columns);
        ChangeRecorder recorder;
        list.addDependent(&recorder);
        project.root->setUpdatesSuspended(c.building);
        project.add(u"a", 1.0, 0.0, 2);
        if (c.heard == Heard::delivered) project.deliver();
        if (c.heard == Heard::toldDirectly) list.notify(project.track->getDataNode(), 1);
        if (c.heard == Heard::otherSender) list.notify(project.root, 1);
        EXPECT_EQ(markerListRows(list), c.rows);
        EXPECT_EQ(recorder.count(FilteredMarkerList::kRowsChanged), std::string(c.rows) == "a b" ? 1 : 0);
        list.removeDependent(&recorder);
        project.root->setUpdatesSuspended(false);
    }
}

// Rows and the selection refuse indices outside the rows quietly: no change and no message. Every
// change inside them tells the dependents.
TEST(FilteredMarkerListTest, indicesOutsideTheRowsAreRefusedWithoutAMessage) {
    struct Case {
        const char* name;
        bool (*run)(FilteredMarkerList& list);
        bool result;
        const char* selected; // rows selected afterwards, row 1 selected before
        int32 messages;
    };
    const Case cases[] = {
        {"select(5) of 5 rows", [](FilteredMarkerList& l) { return l.select(5); }, false, "1", 0},
        {"select(-1)", [](FilteredMarkerList& l) { return l.select(-1); }, false, "1", 0},
        {"deselect(5)", [](FilteredMarkerList& l) { return l.deselect(5); }, false, "1", 0},
        {"selectOnly(5)",
         [](FilteredMarkerList& l) {
             l.selectOnly(5);
             return false;
         },
         false, "1", 0},
        {"select(4)", [](FilteredMarkerList& l) { return l.select(4); }, true, "1 4", 1},
        {"deselect(1)", [](FilteredMarkerList& l) { return l.deselect(1); }, true, "", 1},
        {"selectOnly(3)",
         [](FilteredMarkerList& l) {
             l.selectOnly(3);
             return true;
         },
         true, "3", 1},
        {"selectAll",
         [](FilteredMarkerList& l) {
             l.selectAll();
             return true;
         },
         true, "0 1 2 3 4", 1},
        {"deselectAll",
         [](FilteredMarkerList& l) {
             l.deselectAll();
             return true;
         },
         true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListFiveMarkers project;
        FilteredMarkerList list(project.track, project.columns);
        ASSERT_EQ(list.count(), 5);
        list.select(1);
        ChangeRecorder recorder;
        list.addDependent(&recorder);
        EXPECT_EQ(c.run(list), c.result);
        std::string selected;
        for (int32 i = -1; i <= 5; ++i)
            if (list.isSelected(i)) selected += (selected.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(recorder.count(FilteredMarkerList::kSelectionChanged), c.messages);
        list.removeDependent(&recorder);
        EXPECT_EQ(list.getMarker(5), nullptr);
        EXPECT_EQ(list.getMarker(-1), nullptr);
        EXPECT_EQ(list.indexOf(nullptr), -1);
    }
}

TEST(FilteredMarkerListTest, findMarkerAtTakesAMarkerWithinAMillisecondElseTheLastBefore) {
    struct Case {
        const char* name;
        double seconds;
        int32 typeFilter;
        const char* found; // "" for none
    };
    // Markers at 2 s, 5 s (a cycle marker to 6 s) and 9 s.
    const Case cases[] = {
        {"0.5 ms after a start", 2.0005, FilteredMarkerList::kAllMarkers, "a"},
        {"0.5 ms before a start", 4.9995, FilteredMarkerList::kAllMarkers, "b"},
        {"between two markers: the earlier", 3.5, FilteredMarkerList::kAllMarkers, "a"},
        {"inside a cycle marker", 5.5, FilteredMarkerList::kAllMarkers, "b"},
        {"before the first marker", 1.0, FilteredMarkerList::kAllMarkers, ""},
        {"after the last marker", 20.0, FilteredMarkerList::kAllMarkers, "c"},
        {"the cycle marker hidden", 5.5, FilteredMarkerList::kPositionMarkers, "a"},
        {"only cycle markers, before", 3.0, FilteredMarkerList::kCycleMarkers, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListProject project;
        project.add(u"a", 2.0, 0.0, 1);
        project.add(u"b", 5.0, 1.0, 1);
        project.add(u"c", 9.0, 0.0, 2);
        FilteredMarkerList list(project.track, project.columns);
        list.setTypeFilter(c.typeFilter);
        MMarkerEvent* found = list.findMarkerAt(TTime(gSecondsDomain, c.seconds));
        String name(found ? found->getName() : u"");
        EXPECT_STREQ(name.text8(), c.found);
    }
}

TEST(FilteredMarkerListTest, aListWithoutTrackAnswersAsAnEmptyList) {
    CmObject* object = castToCmObject(ClassFactory::instance()->createInstance("FilteredMarkerList"));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->isTypeOf("FilteredMarkerList"));
    auto* list = static_cast<FilteredMarkerList*>(object);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->select(0));
    EXPECT_EQ(list->firstSelected(), -1);
    EXPECT_EQ(list->findMarkerAt(TTime(gSecondsDomain, 1.0)), nullptr);
    list->refresh();
    EXPECT_EQ(list->count(), 0);
    list->release();
}

// The follower hears the lowest selected row's marker at once and after every change.
TEST(FilteredMarkerListTest, theFollowerHearsTheFirstSelectedMarker) {
    struct MarkerListFollower : IMarkerSelectionFollower {
        tresult queryInterface(const TUID&, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        void followMarker(IEventObject* attributes, MMarkerEvent* marker) override {
            heard.push_back(marker);
            withAttributes.push_back(attributes != nullptr);
        }
        std::vector<MMarkerEvent*> heard;
        std::vector<bool> withAttributes;
    };
    MarkerListFiveMarkers project;
    FilteredMarkerList list(project.track, project.columns);
    MarkerListFollower follower;
    list.select(list.indexOf(project.marker("p3")));
    list.setSelectionFollower(&follower);
    list.select(list.indexOf(project.marker("p2")));
    list.deselectAll();
    list.setSelectionFollower(nullptr);
    const std::vector<MMarkerEvent*> expected = {project.marker("p3"), project.marker("p2"), nullptr};
    EXPECT_EQ(follower.heard, expected);
    const std::vector<bool> attributes = {true, true, false};
    EXPECT_EQ(follower.withAttributes, attributes);
}

TEST(FilteredMarkerListTest, aCloneListsTheSameRowsAndSelectionWithItsOwnFilter) {
    MarkerListFiveMarkers project;
    FilteredMarkerList list(project.track, project.columns);
    list.setTypeFilter(FilteredMarkerList::kCycleMarkers);
    list.select(1);
    auto* copy = static_cast<FilteredMarkerList*>(list.clone());
    EXPECT_EQ(project.labelsOf(*copy), "c1 c2");
    EXPECT_EQ(markerListSelectedRows(*copy), "c2");
    copy->setTypeFilter(FilteredMarkerList::kAllMarkers);
    EXPECT_EQ(copy->count(), 5);
    EXPECT_EQ(list.count(), 2);
    copy->release();
}

// The track keeps its list under "FMaL"; the accessor, made once by its class id, hands that list
// out for a marker track and nothing for any other object.
TEST(FilteredMarkerListTest, theAccessorHandsOutTheTracksCachedList) {
    MarkerListProject project;
    FilteredMarkerList* list = FilteredMarkerList::forTrack(project.track);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FilteredMarkerList::forTrack(project.track), list);
    EXPECT_EQ(list->getTrack(), project.track);

    FUnknown* made = ClassFactory::instance()->createInstance(IMarkerListAccessor::iid);
    FUnknown* again = ClassFactory::instance()->createInstance(IMarkerListAccessor::iid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, again);
    auto* accessor = static_cast<IMarkerListAccessor*>(made);
    EXPECT_EQ(accessor->getFilteredMarkerList(static_cast<FObject*>(project.track)),
              static_cast<IFilteredMarkerList*>(list));
    EXPECT_EQ(accessor->getFilteredMarkerList(static_cast<FObject*>(project.root)), nullptr);
    EXPECT_EQ(accessor->getFilteredMarkerList(nullptr), nullptr);
    again->release();
    made->release();
}

// A list that outlives its track (a table still holds it) answers as an empty list instead of
// reading the freed track.
TEST(FilteredMarkerListTest, aListThatOutlivesItsTrackIsEmpty) {
    FilteredMarkerList* held = nullptr;
    {
        MarkerListProject project;
        project.add(u"a", 1.0, 0.0, 1);
        held = FilteredMarkerList::forTrack(project.track);
        ASSERT_NE(held, nullptr);
        held->addRef();
        EXPECT_EQ(held->count(), 1);
    }
    EXPECT_EQ(held->getTrack(), nullptr);
    EXPECT_EQ(held->count(), 0);
    held->refresh();
    EXPECT_EQ(held->findMarkerAt(TTime(gSecondsDomain, 1.0)), nullptr);
    held->release();
}

// The project's view options may replace their column lists (restoring defaults, a layout that no
// longer fits) while a table still shows the list: the list keeps the column list it sorts by.
TEST(FilteredMarkerListTest, theListKeepsItsColumnListAlive) {
    MarkerListFiveMarkers project;
    bool gone = false;
    auto* columns = new GoneWatched<UColumnList>(gone, 31);
    markerListSortBy(*columns, PMarkerViewOptions::kIDColumn, false);
    auto* list = new FilteredMarkerList(project.track, columns);
    columns->release();
    EXPECT_FALSE(gone);
    list->refresh();
    EXPECT_EQ(project.labelsOf(*list), "p2 p1 p3 c2 c1");
    list->release();
    EXPECT_TRUE(gone);
}

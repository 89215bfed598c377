/*
 * Asks one accessor for the attribute table under seven pairs of key and model, and expects a
 * table for just one pair: the exact key "marker" with an `MRoot`. The accessor comes from the
 * class factory by interface id. All cases share one root, so the pair that answers has to run
 * last.
 */
#include "sequencer/model/markers/puserattributesettingsaccessor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/markers/imarkerattributetable.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "tests/support/model/markerattributedefaults.h"

#include <gtest/gtest.h>

namespace {

// The accessor made by its class id, as components make it.
IUserAttributeSettingsAccessor* makeUserAttributeAccessor() {
    FUnknown* made = ClassFactory::instance()->createInstance(IUserAttributeSettingsAccessor::iid);
    // The factory was asked for this very interface, so the cast needs no query; the caller
    // releases the result.
    return static_cast<IUserAttributeSettingsAccessor*>(made);
}

TEST(UserAttributeSettingsAccessorTest, onlyTheKeyMarkerOnAProjectRootGivesTheTable) {
    MarkerAttributeDefaultsScope defaults;
    IUserAttributeSettingsAccessor* accessor = makeUserAttributeAccessor();
    ASSERT_NE(accessor, nullptr);
    auto* root = new MRoot;
    auto* track = new MTrackEvent();
    struct Case {
        const char8* key;
        FUnknown* model;
        bool answers;
    };
    // Once the last row has run, the settings attribute stays on `root`, and an unanswered row
    // after it would find the attribute there.
    const Case cases[] = {
        {"Marker", root, false},    {"markers", root, false}, {"", root, false},      {nullptr, root, false},
        {"marker", nullptr, false}, {"marker", track, false}, {"marker", root, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        FUnknown* table = accessor->getSettings(c.model, c.key);
        EXPECT_EQ(table != nullptr, c.answers);
        // Nothing is made for a question that gets no answer.
        EXPECT_EQ(root->findAttribute(PMarkerAttributeSettings::kRootAttributeId) != nullptr, c.answers);
        if (!table) continue;
        EXPECT_EQ(table, static_cast<IMarkerAttributeTable*>(PMarkerAttributeSettings::forRoot(root)));
        // A second question gives the same table, and each answer carries its own reference to
        // release.
        FUnknown* again = accessor->getSettings(root, "marker");
        EXPECT_EQ(again, table);
        again->release();
        table->release();
    }
    track->release();
    root->release();
    accessor->release();
}

} // namespace

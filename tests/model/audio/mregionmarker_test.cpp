// Regions of a clip: the clamped snap position, the stored forms of every version, the snap
// command's swap.
#include "sequencer/model/audio/mregionmarker.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A binary archive that reports the class version an older file would have recorded.
class VersionedArchive : public CmBinaryArchive {
public:
    // The writers in this file pass true to the base class and this reader passes false, so it is
    // always opened for loading.
    VersionedArchive(FStream* stream, int32 version) : CmBinaryArchive(stream, false), version(version) {}
    // Answers with the number chosen by the test, so the same saved bytes can be read as version
    // 0, 1 or 2 without keeping old files.
    int32 getVersion() override { return version; }

private:
    int32 version;
};

// The region spans 100 to 300 with its snap at 150, an absolute position and not an offset from
// the start. The caller owns the returned reference and must release it.
MRegionMarker* makeRegion() {
    auto* region = new MRegionMarker(u"Take 3");
    region->setStart(100.0);
    region->setLength(200.0);
    region->setOrigin(12.5);
    region->setSnap(150.0);
    return region;
}

TEST(MRegionMarkerTest, aNewRegionHasAnUnknownOriginAndNoSnap) {
    auto* region = new MRegionMarker(u"Verse");
    EXPECT_EQ(String(region->getName()), String(u"Verse"));
    EXPECT_DOUBLE_EQ(region->getOrigin(), -1.0);
    EXPECT_DOUBLE_EQ(region->getStart(), 0.0);
    EXPECT_DOUBLE_EQ(region->getSnap(), 0.0);
    EXPECT_EQ(region->getTypeCode(), 2);
    region->release();
}

TEST(MRegionMarkerTest, theClampedSnapPositionStaysInsideTheRegion) {
    // The region ends at 100 + 200 = 300, so a snap of 350 clamps to 300 and one of 50 to 100,
    // while both edges count as inside. The unclamped query must still give back the raw value,
    // which shows that clamping happens on reading and does not alter the stored snap.
    struct Case {
        double snap;
        double clamped;
    } cases[] = {{350.0, 300.0}, {50.0, 100.0}, {150.0, 150.0}, {100.0, 100.0}, {300.0, 300.0}};
    auto* region = makeRegion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snap);
        region->setSnap(c.snap);
        EXPECT_DOUBLE_EQ(region->getSnapPosition(true), c.clamped);
        EXPECT_DOUBLE_EQ(region->getSnapPosition(false), c.snap);
    }
    region->release();
}

TEST(MRegionMarkerTest, theBinaryFormReadsEachVersion) {
    auto* source = makeRegion();
    source->setAttributeInt(0x41424344, 7);
    FMemoryStream stream;
    {
        // The inner block ends the writer's life before the stream is read again.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(source->save(writer));
    }
    // The fields a version lacks must keep the defaults of a new region: version 0 leaves the
    // origin at -1 and the snap at 0, version 1 adds the origin, and version 2 adds the snap and
    // the attributes.
    struct Case {
        int32 version;
        double origin;
        double snap;
        bool attributes;
    } cases[] = {{0, -1.0, 0.0, false}, {1, 12.5, 0.0, false}, {2, 12.5, 150.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Writing, and each earlier pass of this loop, moves the stream's position, so every
        // reader has to begin at the first byte again.
        stream.rewind();
        auto* region = new MRegionMarker;
        VersionedArchive reader(&stream, c.version);
        EXPECT_TRUE(region->load(reader));
        EXPECT_DOUBLE_EQ(region->getStart(), 100.0);
        EXPECT_DOUBLE_EQ(region->getLength(), 200.0);
        EXPECT_DOUBLE_EQ(region->getOrigin(), c.origin);
        EXPECT_DOUBLE_EQ(region->getSnap(), c.snap);
        EXPECT_EQ(region->findAttribute(0x41424344) != nullptr, c.attributes);
        EXPECT_EQ(String(region->getName()), String(u"Take 3"));
        region->release();
    }
    source->release();
}

TEST(MRegionMarkerTest, aCutOrForgedBinaryFormFails) {
    auto* source = makeRegion();
    FMemoryStream full;
    {
        CmBinaryArchive writer(&full, true);
        ASSERT_TRUE(source->save(writer));
    }
    source->release();
    const int32 size = int32(full.getSize());
    // Every cut of the record fails; none reads past what it holds.
    for (int32 cut = 0; cut < size; cut++) {
        SCOPED_TRACE(cut);
        // Holds just the first cut bytes of the record. The loop starts at 0, an empty stream, and
        // stops one byte short of the full size, since the whole record would load.
        FMemoryStream part(full.getData(), cut);
        auto* region = new MRegionMarker;
        // Version 2 asks for all the fields. An older version wants fewer of them, so a cut in the
        // tail might not be noticed.
        VersionedArchive reader(&part, 2);
        EXPECT_FALSE(region->load(reader));
        region->release();
    }
    // A start that is not a number is refused.
    auto* forged = makeRegion();
    // The other fields keep their valid values, so the refusal can be put down to the start alone.
    forged->setStart(std::nan(""));
    FMemoryStream bad;
    {
        CmBinaryArchive writer(&bad, true);
        forged->save(writer);
    }
    forged->release();
    bad.rewind();
    auto* region = new MRegionMarker;
    VersionedArchive reader(&bad, 2);
    EXPECT_FALSE(region->load(reader));
    region->release();
}

TEST(MRegionMarkerTest, theAttributeFormRoundTripsAndMissingKeysKeepTheirFields) {
    auto* source = makeRegion();
    FAttributes tree;
    ASSERT_TRUE(source->storeAttributes(tree));
    auto* copy = new MRegionMarker;
    ASSERT_TRUE(copy->restoreAttributes(tree));
    EXPECT_EQ(String(copy->getName()), String(u"Take 3"));
    EXPECT_DOUBLE_EQ(copy->getStart(), 100.0);
    EXPECT_DOUBLE_EQ(copy->getLength(), 200.0);
    EXPECT_DOUBLE_EQ(copy->getOrigin(), 12.5);
    EXPECT_DOUBLE_EQ(copy->getSnap(), 150.0);

    // With nothing but the start key in the tree, the start goes from 100 to 5 while the length of
    // 200 and the snap of 150 survive.
    FAttributes partial;
    partial.setFloat(MEvent::kStartKey, 5.0);
    auto* kept = makeRegion();
    kept->restoreAttributes(partial);
    EXPECT_DOUBLE_EQ(kept->getStart(), 5.0);
    EXPECT_DOUBLE_EQ(kept->getLength(), 200.0);
    EXPECT_DOUBLE_EQ(kept->getSnap(), 150.0);
    kept->release();
    copy->release();
    source->release();
}

TEST(MRegionSnapPointCommandTest, runningTwiceRestoresTheFirstSnap) {
    auto* region = makeRegion();
    auto* clip = new MListNode(u"clip");
    // Each run exchanges the command's value with the region's: doIt puts in 220 and keeps 150,
    // undoIt puts 150 back, and redoIt brings 220 again.
    auto* command = new MRegionSnapPointCommand(220.0, region, clip);
    ASSERT_TRUE(command->doIt());
    EXPECT_DOUBLE_EQ(region->getSnap(), 220.0);
    ASSERT_TRUE(command->undoIt());
    EXPECT_DOUBLE_EQ(region->getSnap(), 150.0);
    ASSERT_TRUE(command->redoIt());
    EXPECT_DOUBLE_EQ(region->getSnap(), 220.0);

    // The target is the region together with its container. The different snap value, 10 against
    // 220, does not count, but a null container makes it another target.
    auto* same = new MRegionSnapPointCommand(10.0, region, clip);
    auto* other = new MRegionSnapPointCommand(10.0, region, nullptr);
    EXPECT_TRUE(command->isSameTarget(same));
    EXPECT_FALSE(command->isSameTarget(other));
    EXPECT_FALSE(other->doIt());
    EXPECT_DOUBLE_EQ(region->getSnap(), 220.0);
    // A container that grants no write access refuses the change.
    auto* closed = new MDataNode(u"closed");
    auto* refused = new MRegionSnapPointCommand(10.0, region, closed);
    EXPECT_FALSE(refused->doIt());
    EXPECT_DOUBLE_EQ(region->getSnap(), 220.0);
    // Commands are released before the nodes and the region they were given, so none outlives its
    // target.
    refused->release();
    closed->release();
    other->release();
    same->release();
    command->release();
    clip->release();
    region->release();
}

} // namespace

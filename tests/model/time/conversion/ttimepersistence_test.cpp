// The stored forms of times and domains: the binary form against a byte fixture and crafted
// archives, the attribute form through the XML archive, the maps found or made while restoring,
// and the in-memory form that names maps by their live keys.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/tempo/tlivemaps.h"
#include "tests/model/time/conversion/timemaps.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Copies the value's bytes in the host's order, so int32 10 becomes 0a 00 00 00 on a little-endian
// machine. T must be trivially copyable, and its size decides the field's width, which is why
// callers cast enum constants to int32.
template <class T> std::string bytesOf(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: with a signed char, a byte of 0x80 or more would give a negative
    // index. 0xf7 gives "f7".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string saveTime(TTime& time) {
    FMemoryStream stream;
    {
        // The inner block destroys the writer before the stream is read, so whatever its
        // destructor does to the stream is done by then.
        CmBinaryArchive writer(&stream, true);
        // A fatal ASSERT returns without a value and would not compile in a helper that returns a
        // string, so the helpers use EXPECT.
        EXPECT_TRUE(time.save(writer));
    }
    return streamBytes(stream);
}

// Returns what load returns. False does not mean that the time is unchanged: a musical form
// without usable maps fails and still changes it.
bool loadTime(const std::string& bytes, TTime& time) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    return time.load(reader);
}

// Bytes of one archived object (class record and data) written by the binary archive.
std::string archivedObject(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return streamBytes(stream);
}

std::string xmlOf(FAttributes& tree) {
    FMemoryStream stream;
    FXmlRootArchive archive(&stream, 1);
    // The tree name has to match the one that treeOf asks for.
    EXPECT_TRUE(archive.writeTree("Settings", &tree));
    return streamBytes(stream);
}

bool treeOf(const std::string& text, FAttributes& tree) {
    FMemoryStream stream;
    fillStream(stream, text);
    FXmlRootArchive archive(&stream, 0);
    return archive.readTree("Settings", &tree);
}

class TimePersistenceTest : public ::testing::Test {
protected:
    // Gives up the references that the member initialisers created. The locals of a test body are
    // destroyed before the fixture, so domains built over these maps are gone by then.
    ~TimePersistenceTest() override {
        tempo->release();
        signature->release();
    }
    // At 100 bpm a quarter of 480 ticks lasts 60 / 100 = 0.6 s, the figure the conversion checks
    // rely on.
    StoredTempoMap* tempo = new StoredTempoMap(100.0f);
    // A 3/4 bar is 3 * 480 = 1440 ticks long.
    StoredSignatureMap* signature = new StoredSignatureMap(3, 4);
};

TEST_F(TimePersistenceTest, binaryFormMatchesTheFixtureAndReadsBack) {
    TTime samples(TTimeDomain::kSamples, 48000.0, 96000.0);
    const std::string bytes = saveTime(samples);
    // Value, type and period follow each other without padding: 96000.0 as a double, type 10 as an
    // int32, then 1 / 48000 as a double. The period is stored, not the rate. A change to these
    // bytes means that data already saved no longer reads the same way.
    EXPECT_EQ(hexOf(bytes), "000000000070f740"
                            "0a000000"
                            "a5e2ecc367d8f53e");
    TTime back;
    ASSERT_TRUE(loadTime(bytes, back));
    EXPECT_EQ(back.value, 96000.0);
    EXPECT_EQ(back.domain.type, TTimeDomain::kSamples);
    EXPECT_EQ(back.domain.period, 1.0 / 48000.0);

    // Bars over no maps: the type, then two absent objects; it reads back as seconds.
    TTime noMaps(TTimeDomain(nullptr, nullptr, TTimeDomain::kMusicalBars), 1.5);
    const std::string musicalBytes = saveTime(noMaps);
    EXPECT_EQ(hexOf(musicalBytes), "000000000000f83f"
                                   "10000000"
                                   "00000000"
                                   "00000000");
    // Loading reports failure, yet the value is taken and the domain, samples until now, becomes
    // seconds.
    EXPECT_FALSE(loadTime(musicalBytes, back));
    EXPECT_EQ(back.value, 1.5);
    EXPECT_EQ(back.domain.type, TTimeDomain::kSeconds);

    // A musical time writes its two maps as objects, which come back as maps of their own.
    TTime musical(tempo, signature, 1440.0);
    // The constructor gives a domain in ticks. This changes the type to bars over the same maps
    // and leaves the value at 1440.
    musical.domain.setMusical(tempo, signature, TTimeDomain::kMusicalBars);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        // Unlike save, writeObject puts a class record before the data, and readObject needs it to
        // create the object itself.
        ASSERT_TRUE(writer.writeObject(&musical));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("TTime");
    ASSERT_NE(read, nullptr);
    auto* loaded = static_cast<TTime*>(read);
    EXPECT_EQ(loaded->value, 1440.0);
    EXPECT_EQ(loaded->domain.type, TTimeDomain::kMusicalBars);
    ASSERT_NE(loaded->domain.tempoTrack, nullptr);
    ASSERT_NE(loaded->domain.signatureTrack, nullptr);
    // Another pointer with the same tempo shows that the map was rebuilt from the stream and not
    // looked up among the live ones.
    EXPECT_NE(loaded->domain.tempoTrack, static_cast<TTempoTrack*>(tempo));
    EXPECT_EQ(loaded->domain.tempoTrack->getTempoAtPosition(0.0), 100.0f);
    // Converts through a new domain over the maps that were read: 480 ticks are one quarter, at
    // 100 bpm 0.6 s.
    EXPECT_EQ(TTimeDomain::convert(TTimeDomain(loaded->domain.tempoTrack, loaded->domain.signatureTrack),
                                   gSecondsDomain, 480.0),
              0.6);
    // The object from readObject belongs to the test, which has to release it.
    read->release();
}

TEST_F(TimePersistenceTest, craftedBinaryFormsFailCleanly) {
    const std::string value = bytesOf(2.5);
    // A linear form is this type after the value, followed by a period. A musical form has two
    // objects in place of the period.
    const std::string linear = bytesOf(int32(TTimeDomain::kFrames25));
    const std::string musical = bytesOf(int32(TTimeDomain::kMusicalTicks));
    const std::string noObject = bytesOf(int32(0));
    // An object that can be archived but is neither kind of map, so reading it succeeds and only
    // its class is wrong.
    FAttributes notAMap;
    // Success and change are separate columns because there are three outcomes: loaded, refused
    // with the time untouched, and failed with the stored value taken in seconds. The last applies
    // when both objects could be read but do not give two maps; a form cut before them is refused.
    // The period 1e-320 is positive and finite, but its rate, about 1e320, is beyond the largest
    // double, near 1.8e308.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        bool changes; // the time takes the stored value (and a domain of seconds when maps are missing)
        int32 type;
    } cases[] = {
        {"period 0", value + linear + bytesOf(0.0), false, false, TTimeDomain::kSamples},
        {"period NaN", value + linear + bytesOf(NAN), false, false, TTimeDomain::kSamples},
        {"negative period", value + linear + bytesOf(-0.04), false, false, TTimeDomain::kSamples},
        {"infinite period", value + linear + bytesOf(INFINITY), false, false, TTimeDomain::kSamples},
        {"a period whose rate overflows", value + linear + bytesOf(1e-320), false, false,
         TTimeDomain::kSamples},
        {"value NaN", bytesOf(NAN) + linear + bytesOf(0.04), false, false, TTimeDomain::kSamples},
        {"value infinite", bytesOf(-INFINITY) + linear + bytesOf(0.04), false, false, TTimeDomain::kSamples},
        {"an unknown type keeps its stored period", value + bytesOf(int32(99)) + bytesOf(0.5), true, true,
         99},
        {"a musical type without maps", value + musical + noObject + noObject, false, true,
         TTimeDomain::kSeconds},
        {"a musical type with one map", value + musical + archivedObject(tempo) + noObject, false, true,
         TTimeDomain::kSeconds},
        {"a musical type whose maps are no maps",
         value + bytesOf(int32(TTimeDomain::kMusicalBars)) + archivedObject(&notAMap) +
             archivedObject(&notAMap),
         false, true, TTimeDomain::kSeconds},
        {"a musical type cut after its type", value + musical, false, false, TTimeDomain::kSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value and a type that no case stores, so an untouched time can be told
        // from a loaded one.
        TTime time(TTimeDomain::kSamples, 44100.0, 7.0);
        EXPECT_EQ(loadTime(c.bytes, time), c.loads);
        EXPECT_EQ(time.value, c.changes ? 2.5 : 7.0);
        EXPECT_EQ(time.domain.type, c.type);
        EXPECT_EQ(time.domain.tempoTrack, nullptr);
        // Holds after failures too: whatever the bytes were, the domain keeps a period that can be
        // divided by.
        EXPECT_TRUE(std::isfinite(time.domain.period) && time.domain.period > 0.0);
    }
    // Every cut of a complete form fails and keeps the time.
    const std::string whole = value + linear + bytesOf(0.04);
    // The whole form is 8 + 4 + 8 = 20 bytes, so the lengths run from 0 to 19. A cut inside the
    // period comes after a complete value and type, so load must not assign either before
    // everything has been read.
    for (size_t length = 0; length < whole.size(); length++) {
        SCOPED_TRACE(length);
        TTime time(TTimeDomain::kSamples, 44100.0, 7.0);
        EXPECT_FALSE(loadTime(whole.substr(0, length), time));
        EXPECT_EQ(time.value, 7.0);
        EXPECT_EQ(time.domain.type, TTimeDomain::kSamples);
    }
}

TEST_F(TimePersistenceTest, attributeFormPassesXmllintAndRestoresMapsOfItsOwn) {
    TTime musical(tempo, signature, 960.0);
    TTime frames(TTimeDomain::kFrames2997Drop, 0.0, 1798.0);
    FAttributes tree;
    ASSERT_TRUE(tree.storeObject("Musical", &musical));
    ASSERT_TRUE(tree.storeObject("Frames", &frames));
    const std::string document = xmlOf(tree);
    EXPECT_TRUE(passesXmllint(document));
    // The maps have to be in the document itself, because the tree read back below has nothing
    // else to restore them from.
    EXPECT_NE(document.find(MRoot::kTempoTrackKey), std::string::npos) << document;

    FAttributes back;
    ASSERT_TRUE(treeOf(document, back));
    TTime restoredMusical, restoredFrames;
    ASSERT_TRUE(back.restoreObject("Musical", &restoredMusical));
    ASSERT_TRUE(back.restoreObject("Frames", &restoredFrames));
    EXPECT_EQ(restoredMusical.value, 960.0);
    EXPECT_EQ(restoredMusical.domain.type, TTimeDomain::kMusicalTicks);
    ASSERT_NE(restoredMusical.domain.tempoTrack, nullptr);
    // Exact equality is meant: equal maps take 960 ticks through the same arithmetic, to 1.2 s.
    EXPECT_EQ(restoredMusical.convertTo(gSecondsDomain), musical.convertTo(gSecondsDomain));
    TBarInfo info;
    ASSERT_NE(restoredMusical.domain.signatureTrack, nullptr);
    // Tick 1500 lies past the first 3/4 bar of 1440 ticks, hence in the second, whose index
    // counted from zero is 1.
    ASSERT_TRUE(restoredMusical.domain.signatureTrack->getBarInfo(1500.0, info));
    EXPECT_EQ(info.bar, 1);
    EXPECT_EQ(restoredFrames.value, 1798.0);
    EXPECT_EQ(restoredFrames.domain.type, TTimeDomain::kFrames2997Drop);
    EXPECT_EQ(restoredFrames.domain.period, frames.domain.period);
}

TEST_F(TimePersistenceTest, attributeRestoreFindsMapsAroundItAndRefusesBrokenSets) {
    // Returns a set holding one reference that the caller must pass on or release. Each fill
    // function below does one or the other.
    auto domainSet = [](int64 type) {
        auto* set = new FAttributes;
        set->setInt("Type", type);
        return set;
    };
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so the fixture's maps
        // come in as arguments. The last argument of setObject is true for objects the function
        // gives away and false for the fixture's maps, which the fixture still releases.
        void (*fill)(FAttributes& outer, FAttributes* set, CmObject* tempo, CmObject* signature);
        bool restores;
        int32 type;
        double period;
        // True when the domain must hold the fixture's own two maps, found by key: the signature
        // in the domain set, the tempo in the attributes around it.
        bool musical;
    } cases[] = {
        {"no domain set", [](FAttributes&, FAttributes* set, CmObject*, CmObject*) { set->release(); }, false,
         TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"a set without a type",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject*) {
             set->remove("Type");
             outer.setObject("Domain", set, true);
         },
         false, TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"period 0",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject*) {
             set->setFloat("Period", 0.0);
             outer.setObject("Domain", set, true);
         },
         false, TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"period NaN",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject*) {
             set->setFloat("Period", NAN);
             outer.setObject("Domain", set, true);
         },
         false, TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"a period whose rate overflows",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject*) {
             set->setFloat("Period", 1e-320);
             outer.setObject("Domain", set, true);
         },
         false, TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"a linear type keeps its period when none is stored",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject*) {
             outer.setObject("Domain", set, true);
         },
         true, TTimeDomain::kSamples, 1.0 / 44100.0, false},
        {"maps in the set and around it",
         [](FAttributes& outer, FAttributes* set, CmObject* tempo, CmObject* signature) {
             set->setInt("Type", TTimeDomain::kMusicalBars);
             set->setObject(MRoot::kSignatureTrackKey, signature, false);
             outer.setObject(MRoot::kTempoTrackKey, tempo, false);
             outer.setObject("Domain", set, true);
         },
         true, TTimeDomain::kMusicalBars, 1.0, true},
        {"a tempo track that is no map",
         [](FAttributes& outer, FAttributes* set, CmObject*, CmObject* signature) {
             set->setInt("Type", TTimeDomain::kMusicalTicks);
             set->setObject(MRoot::kTempoTrackKey, new FAttributes, true);
             set->setObject(MRoot::kSignatureTrackKey, signature, false);
             outer.setObject("Domain", set, true);
         },
         false, TTimeDomain::kSeconds, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes outer;
        outer.setFloat("Time", 3.0);
        c.fill(outer, domainSet(TTimeDomain::kSamples), tempo, signature);
        // A refused set leaves this domain as it is, and a linear set without a period keeps its 1
        // / 44100.
        TTime time(TTimeDomain::kSamples, 44100.0, 7.0);
        EXPECT_EQ(time.restoreAttributes(outer), c.restores);
        // The value is taken in every case, even when the domain is refused; the binary form keeps
        // the old value for a bad period.
        EXPECT_EQ(time.value, 3.0);
        EXPECT_EQ(time.domain.type, c.type);
        EXPECT_EQ(time.domain.period, c.period);
        EXPECT_EQ(time.domain.tempoTrack == static_cast<TTempoTrack*>(tempo), c.musical);
        EXPECT_EQ(time.domain.signatureTrack == static_cast<TSignatureTrack*>(signature), c.musical);
    }

    // There is no domain set here either, which alone would fail but still take the value. That
    // 7.0 stays shows that NaN was refused as a value.
    FAttributes notANumber;
    notANumber.setFloat("Time", NAN);
    TTime time(gSecondsDomain, 7.0);
    EXPECT_FALSE(time.restoreAttributes(notANumber));
    EXPECT_EQ(time.value, 7.0);
}

TEST_F(TimePersistenceTest, withoutStoredMapsTheRegistryMakesThemOrTheTimeIsSeconds) {
    FAttributes outer;
    auto* set = new FAttributes;
    set->setInt("Type", TTimeDomain::kMusicalTicks);
    outer.setObject("Domain", set, true);
    outer.setFloat("Time", 480.0);
    ClassFactory* factory = ClassFactory::instance();
    // Whether the map classes are registered depends on what is linked into the test program, so
    // the expectation is computed. Both are needed, since one map alone does not make a musical
    // domain.
    const bool makesMaps = factory && factory->findByClassId(TTempoTrack::iid) &&
                           factory->findByClassId(TSignatureTrack::classId);
    TTime time;
    EXPECT_EQ(time.restoreAttributes(outer), makesMaps);
    EXPECT_EQ(time.value, 480.0);
    EXPECT_EQ(time.domain.type, makesMaps ? TTimeDomain::kMusicalTicks : TTimeDomain::kSeconds);
    EXPECT_EQ(time.domain.tempoTrack != nullptr, makesMaps);
}

TEST_F(TimePersistenceTest, theInMemoryFormNamesLiveMapsByKey) {
    // Writes and reads through one stream, which has to be rewound in between, and returns the
    // load result.
    auto roundTrip = [](const TTimeDomain& domain, TTimeDomain& into) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            EXPECT_TRUE(domain.saveLocal(writer));
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        return into.loadLocal(reader);
    };
    TTimeDomain into;
    EXPECT_EQ(roundTrip(TTimeDomain(tempo, signature), into), TTimeDomain::kLoaded);
    // The same pointers come back, not copies, so this form is of use only while the maps live.
    EXPECT_EQ(into.tempoTrack, static_cast<TTempoTrack*>(tempo));
    EXPECT_EQ(into.signatureTrack, static_cast<TSignatureTrack*>(signature));
    EXPECT_EQ(roundTrip(TTimeDomain(TTimeDomain::kSamples, 96000.0), into), TTimeDomain::kLoaded);
    EXPECT_EQ(into.type, TTimeDomain::kSamples);
    // This form stores the rate, so the period has been through further divisions and is compared
    // with a small tolerance.
    EXPECT_DOUBLE_EQ(into.period, 1.0 / 96000.0);

    // Keys of maps that died, and rates that are no rates.
    std::string staleKeys;
    {
        auto* gone = new StoredTempoMap;
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            // The temporary domain dies at the end of this statement, so the release below drops
            // the last reference to the tempo map. The signature map stays alive: one dead key is
            // enough to lose the musical domain.
            EXPECT_TRUE(TTimeDomain(gone, signature).saveLocal(writer));
        }
        gone->release();
        staleKeys = streamBytes(stream);
    }
    const std::string samples = bytesOf(int32(TTimeDomain::kSamples));
    struct Case {
        const char* name;
        std::string bytes;
        // A dead key falls back to seconds, while a bad rate or a cut stream is refused and leaves
        // the domain at 25 frames. The ten bytes of the cut case hold the type but end before the
        // keys do.
        TTimeDomain::LoadResult result;
        int32 type;
    } cases[] = {
        {"a dead map", staleKeys, TTimeDomain::kFellBackToSeconds, TTimeDomain::kSeconds},
        {"rate 0", samples + bytesOf(0.0), TTimeDomain::kRefused, TTimeDomain::kFrames25},
        {"rate NaN", samples + bytesOf(NAN), TTimeDomain::kRefused, TTimeDomain::kFrames25},
        {"a rate whose period overflows", samples + bytesOf(1e-320), TTimeDomain::kRefused,
         TTimeDomain::kFrames25},
        {"cut keys", staleKeys.substr(0, 10), TTimeDomain::kRefused, TTimeDomain::kFrames25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeDomain domain(TTimeDomain::kFrames25, 0.0);
        FMemoryStream stream;
        fillStream(stream, c.bytes);
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(domain.loadLocal(reader), c.result);
        EXPECT_EQ(domain.type, c.type);
        EXPECT_EQ(domain.tempoTrack, nullptr);
    }
}

} // namespace

// Seeded byte flips, cuts and copies of an iXML chunk the program wrote, whose typed section claims another
// channel count, read as a Wave handler reads the chunk into the set of a stereo 16-bit file: the
// file keeps its format whatever the document says, the document rebuilt on top of the damaged
// payload is well-formed and of even length, and it reads into a new file's set as the same
// attributes.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/ui/window/core/hostmemoryallocator.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/stereofileformat.h"

#include <gtest/gtest.h>

#include <string>

using TolMedia::PAttributes;

namespace {

::testing::AssertionResult keepsFormat(PAttributes& set) {
    std::string missing;
    if (stereofile::hasFormat(set, &missing)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << missing << " changed";
}

std::string aixmlFixture() {
    PAttributes source;
    source.setAttribute(AIXmlKeys::kAudioScene, FTaggedValue(u"12A"), 0);
    source.setAttribute(WaveFileHandler::kMusicalTempo, FTaggedValue(int64(120)), 0);
    source.setAttribute("Note", FTaggedValue(u"second half \u00e9"), 0);
    source.setAttribute("Forged", FTaggedValue(int64(6)), 0);
    void* data = nullptr;
    int32 length = 0;
    AIXmlProcessor writer;
    EXPECT_EQ(writer.writeIXml(&data, &length, &source), kResultOk);
    std::string document(static_cast<const char*>(data), size_t(length));
    HostMemoryAllocator::instance().free(data);
    // The forged item becomes one that decides how samples are read.
    for (size_t at = document.find("Forged"); at != std::string::npos; at = document.find("Forged", at))
        document.replace(at, 6, AudioFileAttributes::kAudioChannels);
    return document;
}

// The document the processor of a file with that set builds on payload.
std::string rebuilt(PAttributes& file, const std::string& payload) {
    auto* processor = new AIXmlProcessor(&file);
    FMemoryStream stream;
    fillStream(stream, payload);
    FMemoryStream* document = processor->buildDocument(&stream, int64(payload.size()));
    processor->release();
    if (!document) return "<none>";
    const std::string bytes = streamBytes(*document);
    document->release();
    return bytes;
}

bool parses(const std::string& document) {
    auto* handler = new XmlHandler;
    auto* parser = new FXmlParser2(handler);
    FMemoryStream stream;
    fillStream(stream, document);
    const bool parsed = parser->parse(&stream);
    parser->release();
    handler->release();
    return parsed;
}

void readAndRebuild(const std::string& payload) {
    PAttributes file;
    stereofile::setFormat(file);
    {
        auto* processor = new AIXmlProcessor(&file);
        FMemoryStream stream;
        fillStream(stream, payload);
        processor->readChunk(&stream, int64(payload.size()));
        processor->release();
    }
    EXPECT_TRUE(keepsFormat(file));
    const std::string document = rebuilt(file, payload);
    ASSERT_NE(document, "<none>");
    EXPECT_EQ(document.size() % 2, 0u);
    EXPECT_TRUE(parses(document)) << document;

    PAttributes next;
    stereofile::setFormat(next);
    {
        auto* processor = new AIXmlProcessor(&next);
        FMemoryStream stream;
        fillStream(stream, document);
        processor->readChunk(&stream, int64(document.size()));
        processor->release();
    }
    EXPECT_TRUE(keepsFormat(next));
    EXPECT_EQ(next.compare(&file), 0) << "the rebuilt document reads other attributes:\n" << document;
}

class AIXmlProcessorMutation : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AIXmlProcessorMutation, filesKeepTheirFormatAndRebuiltDocumentsAreFixedPoints) {
    MutationPlan plan;
    plan.seed = GetParam();
    plan.mutants = 3000;
    plan.cutsAndCopies = true;
    plan.maxFlips = 6;
    checkEachMutant(aixmlFixture(), {}, plan, [&](const std::string& bytes) { readAndRebuild(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, AIXmlProcessorMutation, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace

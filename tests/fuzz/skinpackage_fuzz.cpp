// Skin packages as the skin service component loads them: the input is a resource archive held
// in memory, whose "skin.xml" the skin manager reads with its includes. A package that loads
// must leave a description whose templates can be asked for by the names the package mentions
// and which reloads from its package; one that does not load must leave the description that
// was there before and say why.
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto* wizard = new UIWizard;
    wizard->addCondition("LEGACY_FONTS");
    UIDescription* before = wizard->getDescription();
    auto* stream = new FMemoryStream;
    fuzz::fill(*stream, data, size);
    stream->rewind();
    if (wizard->loadSkinPackage(stream)) {
        UIDescription* loaded = wizard->getDescription();
        if (loaded == before) fuzz::fail("a loaded package kept the description before");
        for (const std::string& name : fuzz::nameValuesIn(bytes)) loaded->findTemplate(name.c_str());
        if (!loaded->getFileSystem()) fuzz::fail("a loaded package has no files to read again");
        wizard->reloadDescription();
    } else {
        if (wizard->getDescription() != before) fuzz::fail("a failed package replaced the description");
    }
    stream->release();
    wizard->release();
    return 0;
}

// Document files as the application frame reads them (`CmStreamArchive::readRoot`): the input is
// a file's bytes; only a `GDocument` may come out, and no object of another class is made for the
// root. A document read is written again and read back.
#include "sequencer/foundation/archives/cmstreamarchive.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    CmObject* root = nullptr;
    {
        CmStreamArchive reader(&input, false);
        root = reader.readRoot("GDocument");
    }
    if (!root) return 0;
    if (!root->isTypeOf("GDocument", true)) fuzz::fail("the root of a document file is no document");
    FMemoryStream copy;
    bool written = false;
    {
        CmStreamArchive writer(&copy, true);
        written = writer.writeRoot(root);
    }
    root->release();
    if (!written) return 0;
    copy.rewind();
    CmStreamArchive again(&copy, false);
    CmObject* reread = again.readRoot("GDocument");
    if (!reread) fuzz::fail("a document written could not be read back");
    reread->release();
    return 0;
}

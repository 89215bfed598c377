// The UI's stored state: objects of the value family, colours, colour sets, brushes, points, note
// texts and views read from their binary archive form, from attribute trees (settings, presets
// and project chunks hold them so) and from texts typed or pasted into a value. The first byte
// chooses the reader; what was read is written again and read back.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/urect.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

// Every class of the UI whose stored form comes from outside.
const char8* const kClasses[] = {"UValue",        "UIntValue",           "UIntDefValue",
                                 "UFloatValue",   "UFloatDefValue",      "URationalValue",
                                 "UStringValue",  "UStringListValue",    "URecentStringListValue",
                                 "UColorValue",   "UBitmapValue",        "UDateValue",
                                 "USecondsValue", "GCommandValue",       "UAliasValue",
                                 "UValueProxy",   "UValueSelector",      "UColor",
                                 "UPoint",        "UTextEditorBuffer",   "UValueContainer",
                                 "UView",         "CmRegularExpression", "UColorSet",
                                 "UBrush"};

CmObject* make(const char8* className) {
    FUnknown* made = ClassFactory::instance()->createInstance(className);
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (!object && made) made->release();
    return object;
}

// Every value reads the stored tree, stores itself into a new one, and reads that back.
void restoreEveryClass(FAttributes& tree) {
    for (const char8* name : kClasses) {
        CmObject* object = make(name);
        if (!object) continue;
        object->restoreAttributes(tree);
        auto* copy = new FAttributes;
        if (object->storeAttributes(*copy)) object->restoreAttributes(*copy);
        copy->release();
        object->release();
    }
}

// A window's content restores its subviews' frames from the tree, as a reopened window does.
void restoreViewTree(FAttributes& tree) {
    auto* root = new UView(URect(FRect(0, 0, 400, 300)), u"root");
    for (int32 i = 0; i < 3; ++i) {
        auto* child = new UView(URect(FRect(10 * i, 10 * i, 100 + 10 * i, 80 + 10 * i)), u"child");
        if (!root->addSubView(child)) child->release();
    }
    root->restoreViewState(tree);
    auto* stored = new FAttributes;
    root->storeViewState(*stored);
    stored->release();
    root->release();
}

// A text typed into every kind of value through its plug interface, and read as a colour.
void typeIntoEveryValue(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size && text.size() < 512; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    std::string narrow(reinterpret_cast<const char*>(data), size < 512 ? size : 512);
    for (const char8* name : kClasses) {
        CmObject* object = make(name);
        if (!object) continue;
        if (UValue* value = UValue::cast(object)) {
            IValuePlug* plug = value->getPlug();
            plug->setText(text.c_str());
            char16 shown[IValuePlug::kTextBufferSize];
            plug->getText(shown);
            char16 small[4];
            int32 room = 4;
            plug->getTextInto(small, &room);
        }
        object->release();
    }
    UColor colour;
    UColor::fromString(narrow.c_str(), colour);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values are main-thread objects: the seam knows this thread as the main one, headless.
    static const bool opened = (plat::open(nullptr), true);
    (void)opened;
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (mode == 0) {
        fuzz::roundTripObjects(input);
    } else if (mode == 1) {
        auto* tree = new FAttributes;
        {
            CmBinaryArchive reader(&input, false);
            tree->load(reader);
        }
        restoreEveryClass(*tree);
        restoreViewTree(*tree);
        tree->release();
    } else {
        typeIntoEveryValue(data + 1, size - 1);
    }
    // Deferred changes reach (and leave) the update handler as in the program's idle step.
    UController controller;
    controller.idle();
    return 0;
}

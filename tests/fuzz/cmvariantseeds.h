// Seeds of the value variant harness (cmvariant_fuzz.cpp) and of the control attributes harness
// (controlattributes_fuzz.cpp), written with the program's own writers: each kind of variant
// stored by `CmVariant::storeAttributes` (a borrowed and an owned text of each width, numbers at
// their limits, a text object, a date and time, a null text, the empty variant), a type word of
// two kinds, which the variant refuses, and a preset of control values stored by the value
// container with variant trees beside them. Each tree in its binary form and as an XML document;
// the first byte is the harnesses' choice of form. Included by the seed generator, which passes
// its writer of one seed file, and by the harnesses.
#pragma once

#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/support/bytes.h"

#include <cstdint>
#include <limits>
#include <string>

namespace cmvariantseeds {

// The harnesses' first byte: the form of the tree.
enum Choice : uint8_t {
    kBinaryTree = 0x00, // the tree's binary form inside an object archive (`FAttributes::load`)
    kXmlTree = 0x01,    // an XML document whose root is the tree
};

// The root name of the XML documents.
constexpr const char8* kRootName = "Preset";

// The tree in the chosen form, behind the choice byte.
inline std::string treeBytes(FAttributes& tree, Choice choice) {
    FMemoryStream stream;
    if (choice == kBinaryTree) {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    } else {
        FXmlRootArchive writer(&stream, 1);
        writer.writeTree(kRootName, &tree);
    }
    return std::string(1, char(choice)) + streamBytes(stream);
}

// The tree of the harness's input, empty when the form does not read; the caller releases it.
inline FAttributes* readTree(const uint8_t* data, size_t size) {
    auto* tree = new FAttributes;
    if (size == 0) return tree;
    FMemoryStream input;
    if (size > 1) input.writeRaw(data + 1, static_cast<int64>(size - 1));
    input.rewind();
    if (data[0] == kBinaryTree) {
        CmBinaryArchive reader(&input, false);
        tree->load(reader);
    } else {
        FXmlRootArchive reader(&input, 0);
        reader.readTree(kRootName, tree);
    }
    return tree;
}

// The value container of a preset: one value of each kind a control panel binds.
inline void addPresetValues(UValueContainer& container) {
    container.addIntValue(0, 64, nullptr, 1, "channels");
    container.addFloatValue(-96.f, 12.f, nullptr, 2, "gain");
    container.addStringValue(nullptr, 3, "take");
    UStringListValue* list = container.addStringListValue(nullptr, 4, "input");
    list->append(u"In 1");
    list->append(u"In 2");
    container.addBoolValue(nullptr, 5, "mute");
    container.addIntDefValue(-100, 100, 0, nullptr, 6, "pan");
    container.addFloatDefValue(0.f, 1.f, 0.5f, nullptr, 7, "mix");
}

template <class Seed> void write(Seed seed) {
    char16 wide[] = u"Room Mic \u00e9";
    char8 narrow[] = "Bass DI";
    auto* text = new CmString(u"Overheads");
    auto* time = new CmTime(CmDate(17, 12, 2026), 14, 5, 0);
    const char* const names[] = {"integer", "float", "narrow", "wide", "text-object", "time-object", "empty"};
    CmVariant variants[7];
    variants[0].setInteger(std::numeric_limits<int64>::min());
    variants[1].setFloat(-0.125);
    variants[2].setString8(narrow, false);
    variants[3].setString16(wide, true);
    variants[4].setObject(text, true);
    variants[5].setObject(time, true);
    const Choice choices[] = {kBinaryTree, kXmlTree};
    for (int i = 0; i < 7; ++i) {
        auto* tree = new FAttributes;
        variants[i].storeAttributes(*tree);
        for (Choice choice : choices)
            seed("cmvariant", std::string(names[i]) + (choice == kBinaryTree ? "-binary" : "-xml"),
                 treeBytes(*tree, choice));
        tree->release();
    }
    {
        // A null narrow text: "type" alone.
        CmVariant nullText;
        nullText.setString8(nullptr, false);
        auto* tree = new FAttributes;
        nullText.storeAttributes(*tree);
        seed("cmvariant", "null-text-binary", treeBytes(*tree, kBinaryTree));
        tree->release();
    }
    {
        // A type word of two kinds over an integer and a text, which no variant writes: refused.
        auto* tree = new FAttributes;
        tree->setInt(CmVariant::kTypeKey, CmVariant::kInteger | CmVariant::kText8 | CmVariant::kOwned);
        tree->setInt(CmVariant::kIntegerKey, 0x1000);
        tree->setString8(CmVariant::kTextKey, "text", true);
        seed("cmvariant", "two-kinds-binary", treeBytes(*tree, kBinaryTree));
        tree->release();
    }
    {
        // A preset: the container's values under their names, and variants as nested trees.
        UValueContainer container;
        addPresetValues(container);
        container.setIntValue("channels", 24);
        container.setFloatValue("gain", -3.25f);
        container.setStringValue("take", u" Take \"1\" & <2> \u00e9");
        container.setIntValue("input", 1);
        container.setIntValue("mute", 1);
        container.setIntValue("pan", -40);
        container.setFloatValue("mix", 0.75f);
        auto* tree = new FAttributes;
        container.storeValues(*tree);
        tree->storeObject("label", &variants[3]);
        tree->storeObject("level", &variants[1]);
        for (Choice choice : choices)
            seed("controlattributes", choice == kBinaryTree ? "preset-binary" : "preset-xml",
                 treeBytes(*tree, choice));
        tree->release();
    }
    text->release();
    time->release();
}

} // namespace cmvariantseeds

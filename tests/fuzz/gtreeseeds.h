// Seeds of the tree model harness (gtree_fuzz.cpp), written with the tree's own writers: a tree
// shaped like the media pool's (folders with fixed IDs, nested folders, items whose data objects
// are texts, an expanded and a fixed folder, a sorted parent), an empty tree, and an entry whose
// contents were made on demand. Each in the binary archive as an object, as the tree's own data
// (what `GTree::load` reads), and as an XML document holding the tree under "Tree". A tree
// whose entries carry texts and a date is also read with the texts as the only named class, so
// the class rule meets a class it refuses, and the pool tree with an informer. The first byte is
// the harness's choice (gtree_fuzz.cpp). Included by the seed generator, which passes its writer
// of one seed file.
#pragma once

#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <string>

namespace gtreeseeds {

// The key under which the XML document holds the tree, as an owner's object would.
constexpr const char8* kHolderKey = "Tree";

// The harness's first byte: the form and, for the binary form, how it is read.
enum Choice : uint8_t {
    kBinaryObject = 0x00, // an archive holding the tree object
    kBinaryData = 0x01,   // the tree's own data, read by a tree that accepts only texts
    kAttributes = 0x02,   // an XML document with the tree under kHolderKey
    kVersionShift = 2,    // bits 2-3: 0 the stored class versions, else that version for all
    kNamedClasses = 0x10, // a tree the archive makes reads with texts named as its data classes
    kInformer = 0x20,     // the tree read gets an informer and is fetched, expanded and searched
};

// The one class the harness's owners name for their trees' data objects.
constexpr const char8* kNamedClass = "CmString";

// Texts and a date as data objects: read with only the texts named, the date's entry goes.
inline GTree* mixedTree() {
    auto* tree = new GTree(u"Mixed", nullptr, GTree::kOwnsObjects);
    GTreeEntry* folder = tree->addEntry(nullptr, u"Folder", -1);
    tree->addEntry(folder, new CmString(u"text"), u"text", -1);
    GTreeEntry* dated = tree->addEntry(folder, new CmDate(24, 12, 2025), u"date", -1);
    tree->addEntry(dated, new CmString(u"below the date"), u"below", -1);
    tree->addEntry(nullptr, new CmString(u"top"), u"top", -1);
    return tree;
}

inline GTree* poolLikeTree() {
    auto* tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects | GTree::kSorted);
    GTreeEntry* audio = tree->addEntry(nullptr, u"Audio", -1);
    audio->setID(1);
    audio->setFlag(GTreeEntry::kEditable, false);
    GTreeEntry* trash = tree->addEntry(nullptr, u"Trash", -1);
    trash->setID(3);
    tree->updateLastID();
    GTreeEntry* live = tree->addEntry(audio, u"Live", -1);
    for (const char16* name : {u"Kick_01", u"Snare_01", u"Bass_02"})
        tree->addEntry(live, new CmString(name), name, -1);
    tree->addEntry(audio, new CmString(u"Gesang \u00fcber_03"), u"Gesang \u00fcber_03", -1);
    tree->addEntry(trash, new CmString(u"old take"), u"old take", -1);
    tree->setExpanded(audio, true);
    live->setSortKey(-1);
    return tree;
}

inline std::string binaryObject(GTree* tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(tree);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string binaryData(GTree* tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree->save(writer);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string xmlDocument(GTree* tree) {
    auto* attributes = new FAttributes;
    attributes->setObject(kHolderKey, tree, false);
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, true);
        writer.writeTree("Pool", attributes);
    }
    attributes->release();
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

template <typename Seed> void write(Seed seed) {
    struct Named {
        const char8* name;
        GTree* tree;
    } trees[] = {{"pool", poolLikeTree()}, {"empty", new GTree}, {"fetched", poolLikeTree()}};
    trees[2].tree->findEntryByID(1)->setFlag(GTreeEntry::kContentsFetched, true);
    for (const Named& named : trees) {
        const std::string name = named.name;
        seed("gtree", name + "-object", std::string(1, char(kBinaryObject)) + binaryObject(named.tree));
        seed("gtree", name + "-data", std::string(1, char(kBinaryData)) + binaryData(named.tree));
        seed("gtree", name + "-xml", std::string(1, char(kAttributes)) + xmlDocument(named.tree));
        named.tree->release();
    }
    // The pool tree read as the earlier binary forms: without IDs, and with the sub-entries as one
    // list object.
    GTree* tree = poolLikeTree();
    const std::string object = binaryObject(tree);
    seed("gtree", "pool-object-version2",
         std::string(1, char(kBinaryObject | (2 << kVersionShift))) + object);
    seed("gtree", "pool-object-version1",
         std::string(1, char(kBinaryObject | (1 << kVersionShift))) + object);
    tree->release();
    // The class rule: a tree whose owner names texts meets a date, and a tree whose owner names
    // nothing meets texts.
    GTree* mixed = mixedTree();
    for (uint8_t named : {uint8_t(0), uint8_t(kNamedClasses)}) {
        const std::string suffix = named ? "-named" : "";
        seed("gtree", "mixed-object" + suffix,
             std::string(1, char(kBinaryObject | named)) + binaryObject(mixed));
        seed("gtree", "mixed-xml" + suffix, std::string(1, char(kAttributes | named)) + xmlDocument(mixed));
    }
    seed("gtree", "mixed-data", std::string(1, char(kBinaryData)) + binaryData(mixed));
    mixed->release();
    GTree* informed = poolLikeTree();
    informed->findEntryByID(1)->setFlag(GTreeEntry::kContentsFetched, true);
    seed("gtree", "pool-object-informer",
         std::string(1, char(kBinaryObject | kNamedClasses | kInformer)) + binaryObject(informed));
    seed("gtree", "pool-xml-informer",
         std::string(1, char(kAttributes | kNamedClasses | kInformer)) + xmlDocument(informed));
    informed->release();
}

} // namespace gtreeseeds

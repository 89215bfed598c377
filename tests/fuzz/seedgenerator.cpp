// Writes the seed corpus of the fuzz harnesses with the program's own writers, so that every
// harness starts from valid inputs: `fuzz_seedgenerator <folder>` makes <folder>/<harness>/<seed>
// files. The corpus under tests/fuzz/corpus/ was made with it; run it again when a writer's
// format changes and check in what changed. Formats that have no writer in the program yet
// (RIFF audio files, cursor files, XSETTINGS blocks, the registry's earlier line form) are
// built here from their published layouts.
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/base/containers/cmbitset.h"
#include "sequencer/base/containers/cmbtree.h"
#include "sequencer/base/containers/cmdictionary.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbinaryrootarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/attributelistarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "sequencer/foundation/settings/fregistryentry.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/engine/routing/pluxspeakerarrangement.h"
#include "sequencer/mixer/engine/routing/vportmap.h"
#include "sequencer/mixer/studio/pdevicestates.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/audio/mspline.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/puserattributes.h"
#include "sequencer/model/project/mdevicetrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/text/utexteditorbuffer.h"
#include "sequencer/ui/values/udatevalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/usecondsvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/droplist.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mstextedit.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/audio/graph/storedbusrecord.h"
#include "tests/audio/graph/storedpatcherrecord.h"
#include "tests/fuzz/audiotrackseeds.h"
#include "tests/fuzz/clipboardimportseeds.h"
#include "tests/fuzz/cmvariantseeds.h"
#include "tests/fuzz/columnlistseeds.h"
#include "tests/fuzz/customsetupseeds.h"
#include "tests/fuzz/editmodifierseeds.h"
#include "tests/fuzz/extensiblestateseeds.h"
#include "tests/fuzz/foldertrackseeds.h"
#include "tests/fuzz/frameseeds.h"
#include "tests/fuzz/freezeplayerseeds.h"
#include "tests/fuzz/gtreeseeds.h"
#include "tests/fuzz/interpolatorseeds.h"
#include "tests/fuzz/keytextseeds.h"
#include "tests/fuzz/legacyfileseeds.h"
#include "tests/fuzz/altkeysetseeds.h"
#include "tests/fuzz/pluginuidseeds.h"
#include "tests/fuzz/pluxctrlstateseeds.h"
#include "tests/fuzz/pannerstateseeds.h"
#include "tests/fuzz/binarypluginslotseeds.h"
#include "tests/fuzz/instrumentslotseeds.h"
#include "tests/fuzz/eqlayoutseeds.h"
#include "tests/fuzz/midiinputeventsseeds.h"
#include "tests/fuzz/pannerloadseeds.h"
#include "tests/fuzz/pluxpresetarchiveseeds.h"
#include "tests/fuzz/processorcomponentstateseeds.h"
#include "tests/fuzz/processorcontrollerseeds.h"
#include "tests/fuzz/pluxpresetseeds.h"
#include "tests/fuzz/presetseeds.h"
#include "tests/fuzz/stringtableseeds.h"
#include "tests/fuzz/lanetrackseeds.h"
#include "tests/fuzz/markerattributeseeds.h"
#include "tests/fuzz/markerseeds.h"
#include "tests/fuzz/poolseeds.h"
#include "tests/fuzz/preferencepresetseeds.h"
#include "tests/fuzz/projectfileapplication.h"
#include "tests/fuzz/takejournalseeds.h"
#include "tests/fuzz/tipexseeds.h"
#include "tests/fuzz/toolconfigurationseeds.h"
#include "tests/fuzz/virtualgroupseeds.h"
#include "tests/fuzz/mixergroupseeds.h"
#include "tests/fuzz/sendslotseeds.h"
#include "tests/fuzz/hostpresetsseeds.h"
#include "tests/fuzz/slotrackseeds.h"
#include "tests/fuzz/midieditorassociationseeds.h"
#include "tests/fuzz/windowstateseeds.h"
#include "tests/fuzz/workspaceseeds.h"
#include "tests/mixer/engine/busarrangementrecord.h"
#include "tests/support/model/earlierclipform.h"
#include "tests/support/speakertypes.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string outFolder;

void seed(const std::string& harness, const std::string& name, const std::string& bytes) {
    const std::string folder = outFolder + "/" + harness;
    mkdir(folder.c_str(), 0777);
    const std::string file = folder + "/" + name;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "seedgenerator: cannot write %s\n", file.c_str());
        std::exit(1);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

std::string bytesOf(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

std::string le16(uint32 v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string le32(uint32 v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be32(uint32 v) {
    return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// The harness's choice byte, then the tree in its binary form (bit 1 of the choice: big-endian).
std::string choiceAndTree(FAttributes& tree, char choice) {
    FMemoryStream stream;
    stream.setByteOrder((choice & 2) ? 1 : 0);
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    return std::string(1, choice) + bytesOf(stream);
}

// A tree with an entry of every kind the writers store.
FAttributes* richTree() {
    auto* tree = new FAttributes;
    tree->setInt("count", 42);
    tree->setInt("negative", -7);
    tree->setFloat("gain", 0.5);
    tree->setString8("name", "Take 1 <&>\"'");
    tree->setString("wide", u"Gr\u00FC\u00DFe \u20AC");
    const uint8 block[] = {0, 1, 2, 3, 0xFE, 0xFF};
    tree->setBinary("block", block, sizeof(block), true);
    tree->addToIntList("ints", 1);
    tree->addToIntList("ints", -2);
    tree->addToFloatList("floats", 1.25);
    tree->addToStringList("texts", "first");
    tree->addToStringList("texts", u"second", true);
    auto* sub = new FAttributes;
    sub->setInt("inner", 1);
    tree->addToSubList("subs", sub);
    auto* nested = new FAttributes;
    nested->setString8("deep", "value");
    tree->setObject("nested", nested, true);
    tree->setObject("date", new CmDate(17, 12, 2026), true);
    tree->addToObjectList("strings", new CmString("listed"), true);
    return tree;
}

FMessage* message() {
    auto* m = new FMessage("fuzz.message");
    m->setInt("int", 5);
    m->setFloat("float", -1.5);
    m->setString8("text", "hello");
    m->setString("wide", u"\u00E9t\u00E9");
    return m;
}

// An owning array of texts and a sharing array that holds one text twice.
CmArray* owningArray() {
    auto* array = new CmArray;
    array->setOwnership(CmContainer::kOwning);
    array->add(new CmString("one"));
    array->add(new CmString(u"two \u00FC"));
    return array;
}
CmArray* sharingArray() {
    auto* array = new CmArray;
    array->setOwnership(CmContainer::kSharing);
    auto* shared = new CmString("shared");
    array->add(shared);
    array->add(shared);
    shared->release();
    return array;
}

// Dictionaries of each kind: an owning hash dictionary, a sharing B-tree dictionary and a
// non-owning list dictionary, each of text keys and values.
std::vector<CmObject*> dictionaries() {
    auto* hashed = new CmHashDictionary;
    hashed->setOwnership(CmContainer::kOwning);
    hashed->add(new CmString("gain"), new CmString("0.5"));
    hashed->add(new CmString("name"), new CmString(u"Take \u00FC"));
    auto* ordered = new CmBTreeDictionary;
    ordered->setOwnership(CmContainer::kSharing);
    ordered->add(new CmString("b"), new CmString("2"));
    ordered->add(new CmString("a"), new CmString("1"));
    static CmString key("key"), value("value");
    auto* listed = new CmDictionary;
    listed->add(&key, &value);
    return {hashed, ordered, listed};
}

void binaryArchiveSeeds() {
    struct Seed {
        const char* name;
        std::vector<CmObject*> objects;
    };
    std::vector<Seed> seeds = {
        {"string", {new CmString("a string")}},
        {"tree", {richTree()}},
        {"message", {message()}},
        {"date-and-bits", {new CmDate(1, 1, 2000), new CmBitSet(40)}},
        {"owning-array", {owningArray()}},
        {"sharing-array", {sharingArray()}},
        {"mixed", {new CmString("x"), owningArray(), message(), new CmString("x")}},
        {"dictionaries", dictionaries()},
    };
    for (Seed& s : seeds) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            for (CmObject* object : s.objects) writer.writeObject(object, true);
        }
        for (CmObject* object : s.objects) object->release();
        seed("binaryarchive", s.name, bytesOf(stream));
    }
}

void attributeSeeds() {
    FAttributes* trees[] = {richTree(), new FAttributes};
    const char* names[] = {"rich", "empty"};
    for (int i = 0; i < 2; ++i) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            trees[i]->save(writer);
        }
        trees[i]->release();
        seed("attributes", names[i], bytesOf(stream));
    }

    FMessage* m = message();
    FMemoryStream list;
    {
        CmBinaryArchive writer(&list, true);
        saveAttributeListToArchive(m->getAttributeList(), writer);
    }
    m->release();
    seed("attributelistarchive", "message-list", bytesOf(list));

    CmObject* roots[] = {richTree(), message(), new CmString("root")};
    FMemoryStream rootStream;
    {
        FBinaryRootArchive writer(&rootStream, true);
        writer.writeRoots(roots, 3);
        CmObject* twice[] = {roots[2], roots[2]};
        FMemoryStream shared;
        FBinaryRootArchive sharedWriter(&shared, true);
        sharedWriter.writeRoots(twice, 2);
        seed("binaryrootarchive", "shared-root", bytesOf(shared));
    }
    for (CmObject* root : roots) root->release();
    seed("binaryrootarchive", "three-roots", bytesOf(rootStream));
}

void xmlSeeds() {
    FAttributes* tree = richTree();
    FMemoryStream treeText;
    {
        FXmlRootArchive writer(&treeText, true);
        writer.writeTree("Archive", tree);
    }
    FMemoryStream rootsText;
    // Messages have no attribute form; dates and texts do.
    auto* date = new CmDate(24, 12, 2025);
    CmString* text = new CmString("referenced");
    {
        FXmlRootArchive writer(&rootsText, true);
        writer.addRoot("state", tree);
        writer.addRootReference("date", date);
        writer.addRootReference("text", text);
        if (!writer.write("Archive")) std::fprintf(stderr, "seedgenerator: the root archive did not write\n");
    }
    date->release();
    text->release();
    tree->release();
    const std::string treeDocument = bytesOf(treeText);
    const std::string rootsDocument = bytesOf(rootsText);
    seed("xmlrootarchive", "tree", treeDocument);
    seed("xmlrootarchive", "roots", rootsDocument);

    const std::string handMade =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE a>\n<a x=\"1\" y='&lt;&#65;&#x42;'>"
        "text &amp; more<!-- note --><![CDATA[raw <b>]]><b/><c>\r\n  line\r\n</c></a>";
    // The reader's flags, which also choose how the handler treats children.
    const struct {
        const char* name;
        std::string prefix;
        const std::string* document;
    } readerSeeds[] = {
        {"tree", std::string(1, '\x00'), &treeDocument},
        {"roots-stop-at-root-end", std::string(1, '\x10'), &rootsDocument},
        {"hand-made-decoded", std::string(1, '\x2B'), &handMade},
        {"hand-made-comments", std::string(1, '\x05'), &handMade},
    };
    for (const auto& s : readerSeeds) seed("xmlreader", s.name, s.prefix + *s.document);
    // Encoding choice, then the suspend and stop plan.
    const struct {
        const char* name;
        std::string prefix;
        const std::string* document;
    } parserSeeds[] = {
        {"tree-declared", std::string("\x00\x00", 2), &treeDocument},
        {"roots-suspended", std::string("\x01\x03", 2), &rootsDocument},
        {"hand-made-latin1", std::string("\x02\x81", 2), &handMade},
    };
    for (const auto& s : parserSeeds) seed("xmlparser", s.name, s.prefix + *s.document);
}

void settingsSeeds(TempFolder& temp) {
    setenv("XDG_CONFIG_HOME", temp.nativeOf("config").c_str(), 1);
    FNPath::setApplicationFolderNames(u"Tolvane", u"Fuzz");
    const std::string folder = "config/Tolvane/Fuzz_64/";

    FAttributes* tree = richTree();
    if (saveSettingsTree(u"Fuzz", "Settings", tree, false))
        seed("settingsfile", "rich", temp.readFile(folder + "Fuzz.xml"));
    tree->release();

    // The "Tool Modifiers" page's file, written by the page from the global pool.
    if (GEditModifierPool* modifiers = GEditModifierPool::instance()) {
        for (const char* name : editmodifierseeds::kSeedNames) {
            editmodifierseeds::registerAll(*modifiers);
            editmodifierseeds::bindForSeed(*modifiers, name);
            GEditModifierPreference page;
            if (page.saveSettings())
                seed("editmodifiers", name, temp.readFile(folder + "Edit Modifiers.xml"));
        }
        editmodifierseeds::registerAll(*modifiers);
    }

    FDefaultPool pool;
    FDefaults* record = pool.getDefaults("Record", 0, true);
    record->setInt("channels", int64(2));
    record->setFloat("level", -6.0);
    record->setString("folder", u"/home/user/Takes");
    FDefaults* versioned = pool.getDefaults("Editor", 3, true);
    versioned->setString("layout", "split");
    versioned->setObject("date", new CmDate(2, 3, 2024));
    if (pool.save(u"Defaults", "Defaults"))
        seed("defaultpool", "groups", temp.readFile(folder + "Defaults.xml"));
    pool.close();

    // The crossfade preset: both sides with curve and length, and one without curves.
    for (const bool curves : {true, false}) {
        FDefaultPool presetPool;
        auto* preset = new FAttributes;
        for (const bool in : {true, false}) {
            auto* side = new FAttributes;
            if (curves)
                side->setObject(CrossfadePreset::kCurve,
                                in ? makeLinearFadeInCurve(1.0) : makeLinearFadeOutCurve(1.0), true);
            side->setFloat(CrossfadePreset::kLength, in ? 0.2 : 0.5);
            preset->setObject(in ? CrossfadePreset::kFadeIn : CrossfadePreset::kFadeOut, side, true);
        }
        presetPool.setObject(CrossfadePreset::kGroup, CrossfadePreset::kName, preset, 0);
        if (presetPool.save(u"Defaults", "Defaults"))
            seed("crossfadepreset", curves ? "curves" : "lengths", temp.readFile(folder + "Defaults.xml"));
        presetPool.close();
    }

    temp.makeFolder("registry");
    FRegistry::setStoreFolder(temp.nativeOf("registry").c_str());
    FRegistry& registry = FRegistry::instance();
    registry.writeInt(kRegCurrentUser, FNPath(u"Software\\Tolvane\\Fuzz\\Count", FPath::kFile), 7);
    registry.writeString(kRegCurrentUser, FNPath(u"Software\\Tolvane\\Fuzz\\Name", FPath::kFile),
                         u"Caf\u00E9");
    const uint8 block[] = {1, 2, 3, 4, 5};
    registry.writeBinary(kRegCurrentUser, FNPath(u"Software\\Tolvane\\Other\\Block", FPath::kFile), block, 5);
    registry.writeFloatText(kRegCurrentUser, FNPath(u"Software\\Tolvane\\Other\\Gain", FPath::kFile), 0.25);
    String file;
    FRegistry::getStoreFile(kRegCurrentUser, file);
    // The first byte picks the form: 0 the XML store, 1 the earlier line form.
    seed("registry", "xml-store", std::string(1, '\0') + temp.readFile("registry/CurrentUser.xml"));
    seed("registry", "line-store",
         std::string(1, '\1') + "TolvaneRegistry 1\nK Software\\Tolvane\\Fuzz\nV Count 4 07000000\nV Name 1 "
                                "430061006600E9000000\n"
                                "K Software\\Tolvane\\Other%20Key\nV - 3 -\nEND\n");

    // A store holding backups of every form: a text, a value that did not exist (the no-value
    // marker) and values of other types (kept with their type and bytes), beside the written ones.
    temp.makeFolder("registry-backup");
    FRegistry::setStoreFolder(temp.nativeOf("registry-backup").c_str());
    FRegistryBackup backup(u"Fuzz.bak");
    const FNPath text(u"Software\\Tolvane\\Fuzz\\Text", FPath::kFile);
    const FNPath missing(u"Software\\Tolvane\\Fuzz\\Missing", FPath::kFile);
    const FNPath number(u"Software\\Tolvane\\Fuzz\\Number", FPath::kFile);
    const FNPath bytes(u"Software\\Tolvane\\Fuzz\\Bytes", FPath::kFile);
    registry.writeString(kRegCurrentUser, text, u"old");
    registry.writeInt(kRegCurrentUser, number, 7);
    registry.writeBinary(kRegCurrentUser, bytes, block, 5);
    for (const FNPath* value : {&text, &missing, &number, &bytes})
        backup.backupAndWrite(kRegCurrentUser, *value, u"new");
    seed("registrybackup", "backups", temp.readFile("registry-backup/CurrentUser.xml"));
    FRegistry::setStoreFolder(nullptr);
}

void containerSeeds(TempFolder& temp) {
    FMemoryStream project;
    project.setByteOrder(1);
    FAttributes* tree = richTree();
    FMessage* m = message();
    {
        FRootArchive writer(&project);
        writer.addRoot("State", tree);
        writer.addRoot("Message", m);
        writer.save(FRootArchive::kProjectType);
    }
    tree->release();
    m->release();
    seed("rootarchive", "project", bytesOf(project));

    temp.makeFolder("pack");
    temp.makeFolder("pack/bitmaps");
    temp.writeFile("pack/skin.xml", "<skin><knob name=\"gain\"/></skin>");
    temp.writeFile("pack/empty.txt", "");
    temp.writeFile("pack/bitmaps/knob.png", std::string(300, 'k') + "png");
    for (int compress = 0; compress < 2; ++compress) {
        const std::string name = compress ? "packed-compressed.trf" : "packed.trf";
        FNPath source = temp.path("pack", FPath::kFolder);
        FNPath path = temp.path(name);
        auto* archive = new FResourceArchive(&path);
        FUID engine(FZlibEngine::classId);
        const int32 options =
            FResourceArchive::kPackRecursive | (compress ? FResourceArchive::kPackCompress : 0);
        const bool packed = archive->pack(&source, options, nullptr, compress ? &engine : nullptr);
        archive->close();
        archive->release();
        if (packed) seed("resourcearchive", name, temp.readFile(name));
    }

    const std::string plain = "a plain text that compresses, " + std::string(200, 'z') + " and ends.";
    auto* target = new FMemoryStream;
    {
        auto* writer = new FCompressionStream(target, nullptr);
        writer->beginWrite(0.5f);
        writer->writeRaw(plain.data(), static_cast<int64>(plain.size()));
        writer->release();
    }
    const std::string packed = bytesOf(*target);
    target->release();
    // The unpacked size the reader is told, then four steps of reads and seeks.
    seed("compressionstream", "known-size",
         be32(uint32(plain.size())) + std::string("\x10\x21\x0A\x03", 4) + packed);
    seed("compressionstream", "unknown-size", be32(0xFFFFFFFF) + std::string("\x41\x05\x00\x00", 4) + packed);
}

// Skin packages as the resource archive writer packs them: a skin with includes at the root and
// in a subfolder, plain and compressed, and one whose includes nest a level too deep.
void skinPackageSeeds(TempFolder& temp) {
    const auto skin = [](const char* templateName, const std::string& includes) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin>\n  <header>\n    <info name=\"Skin-Name\" "
               "value=\"Seed\"/>\n" +
               includes +
               "  </header>\n  <scheme>\n    <color name=\"back\" value=\"#102030\"/>\n  </scheme>\n"
               "  <templates>\n    <template name=\"" +
               templateName + "\"/>\n  </templates>\n</skin>\n";
    };
    const auto include = [](const char* file, const char* condition = nullptr) {
        return std::string("    <include file=\"") + file + "\"" +
               (condition ? std::string(" condition=\"") + condition + "\"" : std::string()) + "/>\n";
    };
    const auto pack = [&temp](const char* folder, const std::string& name, bool compress) {
        FNPath source = temp.path(folder, FPath::kFolder);
        FNPath path = temp.path(name);
        auto* archive = new FResourceArchive(&path);
        FUID engine(FZlibEngine::classId);
        const int32 options =
            FResourceArchive::kPackRecursive | (compress ? FResourceArchive::kPackCompress : 0);
        const bool packed = archive->pack(&source, options, nullptr, compress ? &engine : nullptr);
        archive->close();
        archive->release();
        if (packed) seed("skinpackage", name, temp.readFile(name));
    };
    temp.makeFolder("skinpack");
    temp.makeFolder("skinpack/views");
    temp.writeFile("skinpack/skin.xml", skin("Main", include("common.xml") + include("views/panel.xml") +
                                                         include("hidden.xml", "NOT LEGACY_FONTS")));
    temp.writeFile("skinpack/common.xml", skin("Common", ""));
    temp.writeFile("skinpack/views/panel.xml", skin("Panel", include("common.xml")));
    pack("skinpack", "includes.trf", false);
    pack("skinpack", "includes-compressed.trf", true);
    temp.makeFolder("toodeep");
    temp.writeFile("toodeep/skin.xml", skin("Top", include("first.xml")));
    temp.writeFile("toodeep/first.xml", skin("First", include("second.xml")));
    temp.writeFile("toodeep/second.xml", skin("Second", include("third.xml")));
    temp.writeFile("toodeep/third.xml", skin("Third", ""));
    pack("toodeep", "toodeep.trf", false);
}

// A RIFF WAVE file with the chunks audio handlers meet, behind the plan byte.
void chunkSeeds() {
    std::string body = "WAVE";
    auto chunk = [&body](const char* id, const std::string& data) {
        body += std::string(id, 4) + le32(uint32(data.size())) + data;
        if (data.size() & 1) body += '\0';
    };
    chunk("fmt ", le16(1) + le16(2) + le32(48000) + le32(192000) + le16(4) + le16(16));
    chunk("LIST", "INFOINAM" + le32(3) + "ab\0\0");
    chunk("JUNK", std::string(28, '\0'));
    chunk("data", std::string(16, '\x11'));
    chunk("iXML", "<x/>\n");
    const std::string file = "RIFF" + le32(uint32(body.size())) + body;
    seed("chunklist", "wave-small-ixml", std::string(1, '\x04') + file);
    seed("chunklist", "wave-compacted", std::string(1, '\x21') + file);
}

// Waveform overview files as the builder writes them (entries, then the header), behind the plan
// byte, and the archive form of overview data.
std::string audioImageFile(int32 channels, int32 frames, const char16* audioPath) {
    std::string entries;
    for (int32 first = 0; first < frames; first += AudioImageHeader::kFramesPerPeak)
        for (int32 channel = 0; channel < channels; ++channel) {
            AudioImagePeak peak;
            for (int32 frame = first; frame < frames && frame < first + AudioImageHeader::kFramesPerPeak;
                 ++frame)
                peak.add(float((frame * 7 + channel * 3) % 17 - 8) / 8.0f);
            uint8 entry[8];
            peak.encode(entry);
            entries.append(reinterpret_cast<const char*>(entry), 8);
        }
    FNPath path(audioPath, FPath::kFile);
    AudioImageHeader header;
    header.fill(channels, frames, &path);
    uint8 bytes[AudioImageHeader::kHeaderSize];
    header.encode(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes)) + entries;
}

void audioImageSeeds() {
    seed("audioimage", "mono-1000", std::string(1, '\x00') + audioImageFile(1, 1000, u"\\snd\\take.wav"));
    seed("audioimage", "stereo-path-hash",
         std::string(1, '\x08') +
             audioImageFile(2, 600, u"\\home\\someone\\Projects\\A long project name\\Recordings\\take.wav"));
    seed("audioimage", "empty", std::string(1, '\x00') + audioImageFile(2, 0, u"\\snd\\empty.wav"));
    FMemoryStream archive;
    AudioImageHeader::writeArchivePrefix(archive, 256, 16);
    archive.writeRaw(std::string(16, '\x3F').data(), 16);
    seed("audioimage", "archive-form",
         std::string(1, '\x00') +
             std::string(static_cast<const char*>(archive.getData()), size_t(archive.getSize())));
}

// The archive form as a clip stores it, after the plan byte of the restore harness: stereo
// entries, an empty record, and a record whose frames per peak take no coarse level.
void audioImageRestoreSeeds() {
    struct Seed {
        const char* name;
        char plan;
        int32 framesPerPeak;
        int32 entries;
    };
    const Seed seeds[] = {
        {"stereo-entries", '\x01', 256, 40}, {"empty", '\x00', 256, 0}, {"wide-peaks", '\x02', 16384, 6}};
    for (const Seed& s : seeds) {
        FMemoryStream archive;
        AudioImageHeader::writeArchivePrefix(archive, s.framesPerPeak, 8 * s.entries);
        for (int32 i = 0; i < s.entries; ++i) {
            AudioImagePeak peak;
            peak.positivePeak = float(i % 7) / 8.0f;
            peak.negativePeak = float(i % 5) / 6.0f;
            uint8 entry[8];
            peak.encode(entry);
            archive.writeRaw(entry, 8);
        }
        seed("audioimagerestore", s.name,
             std::string(1, s.plan) +
                 std::string(static_cast<const char*>(archive.getData()), size_t(archive.getSize())));
    }
}

// Cursor files of one image: 32 bits with alpha, and 1 bit with its AND mask.
std::string cursorFile(uint32 width, uint32 height, uint32 bits) {
    const uint32 xorStride = ((width * bits + 31) / 32) * 4;
    const uint32 andStride = ((width + 31) / 32) * 4;
    const uint32 paletteSize = bits == 1 ? 2 : 0;
    const uint32 imageBytes = 40 + paletteSize * 4 + (xorStride + andStride) * height;
    std::string f = le16(0) + le16(2) + le16(1);
    f += std::string{char(width), char(height), 0, 0};
    f += le16(1) + le16(2) + le32(imageBytes) + le32(22);
    f += le32(40) + le32(width) + le32(height * 2) + le16(1) + le16(bits) + le32(0) + le32(0) + le32(0) +
         le32(0) + le32(paletteSize) + le32(0);
    if (bits == 1) f += le32(0x000000) + le32(0xFFFFFF);
    for (uint32 y = 0; y < height; ++y) {
        std::string row(xorStride, '\0');
        for (uint32 x = 0; x < width; ++x) {
            if (bits == 32) {
                const uint32 v = (x + y) % 2 ? 0xFF204080u : 0x80FFFFFFu;
                for (int i = 0; i < 4; ++i) row[x * 4 + i] = char((v >> (8 * i)) & 0xFF);
            } else if ((x + y) % 3 == 0) {
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        f += row;
    }
    for (uint32 y = 0; y < height; ++y) {
        std::string row(andStride, '\0');
        for (uint32 x = 0; x < width; ++x)
            if (x < 2) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        f += row;
    }
    return f;
}

void platformSeeds() {
    seed("cursorfile", "argb-8x8", cursorFile(8, 8, 32));
    seed("cursorfile", "mono-16x4", cursorFile(16, 4, 1));

    const std::vector<std::u16string> paths = {u"/home/user/Takes/take 1.wav", u"/tmp/Gr\u00FC\u00DFe%.aif",
                                               u"/a"};
    seed("droplist", "uri-list", plat::uriListFromPaths(paths));
    seed("droplist", "uri-list-hand-made",
         std::string("# comment\r\nfile://localhost/x/y\r\nfile:/z\r\nhttp://host/no\r\nfile:///q%20r\n"));
    const std::vector<uint8> block = plat::dropFilesFromPaths(paths);
    seed("droplist", "dropfiles-wide", std::string(block.begin(), block.end()));
    seed("droplist", "dropfiles-narrow",
         le32(20) + le32(0) + le32(0) + le32(0) + le32(0) + std::string("/a\0/b/c\0\0", 9));

    // XSETTINGS: byte order (0: LSB first), serial, count, then integer, string and colour settings.
    auto padded = [](std::string text) {
        while (text.size() % 4) text += '\0';
        return text;
    };
    auto header = [&padded](uint8 kind, const std::string& name) {
        return std::string{char(kind), 0} + le16(uint32(name.size())) + padded(name) + le32(0);
    };
    std::string settings = header(1, "Net/ThemeName") + le32(7) + padded("Adwaita");
    settings += header(2, "Gtk/Colour") + le16(1) + le16(2) + le16(3) + le16(4);
    settings += header(0, "Net/DoubleClickTime") + le32(400);
    seed("xsettings", "three-settings", std::string(4, '\0') + le32(1) + le32(3) + settings);
    std::string big = std::string{1, 0, 0, 0} + be32(1) + be32(1);
    big += std::string{0, 0, 0, 19} + padded("Net/DoubleClickTime") + be32(0) + be32(250);
    seed("xsettings", "msb-first", big);
}

} // namespace

// The UI harness takes its reader from the first byte: 0 objects in the binary archive, 1 an
// attribute tree in binary form, 2 a text typed into a value (UTF-16, two bytes a character).
std::vector<CmObject*> uiObjects() {
    auto* number = new UIntValue(-10, 10);
    number->setValue(7);
    auto* gain = new UFloatValue(-60.f, 12.f);
    gain->setValueFloat(-6.5f);
    const char16* takes[] = {u"Take 1", u"Take 2", u"Applause", nullptr};
    auto* list = new UStringListValue(takes);
    auto* buffer = new UTextEditorBuffer(true);
    buffer->setText(u"Front of house: \u00e9t\u00e9 2026\r\nMic 3 swapped");
    return {number,
            gain,
            list,
            new UStringValue(u"Artist"),
            new UColorValue(UColor(12)),
            new URationalValue,
            new UDateValue,
            new USecondsValue,
            new UColor(3),
            buffer};
}

namespace {

// Objects in one binary archive, as the UI harness's reader 0 takes them.
std::string archivedObjects(const std::vector<CmObject*>& objects) {
    FMemoryStream archive;
    {
        CmBinaryArchive writer(&archive, true);
        for (CmObject* object : objects) writer.writeObject(object, true);
    }
    return std::string(1, '\0') + bytesOf(archive);
}

// Each object's attribute tree in binary form, as the UI harness's reader 1 takes it, in a seed
// named "tree-" and the object's name.
void attributeTreeSeeds(const std::vector<CmObject*>& objects, const char* const names[]) {
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* tree = new FAttributes;
        objects[i]->storeAttributes(*tree);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree->save(writer);
        }
        tree->release();
        seed("uivalues", std::string("tree-") + names[i], std::string(1, '\1') + bytesOf(stream));
    }
}

} // namespace

// Times as the time control copies them: a time in each kind of domain, and a musical one with
// its maps.
void timeControlPasteSeeds() {
    auto* tempo = new TSingleTempoTrack(120.f);
    auto* signature = new TSimpleSignatureTrack(4, 4);
    const struct {
        const char* name;
        TTime time;
    } times[] = {{"seconds", TTime(gSecondsDomain, 65.5)},
                 {"samples", TTime(TTimeDomain(TTimeDomain::kSamples, 48000.0), 3000000000.0)},
                 {"dropframe", TTime(TTimeDomain(TTimeDomain::kFrames2997Drop, 0.0), 1799.0)},
                 {"musical", TTime(tempo, signature, 1920.0 * 3 + 240.0)}};
    for (const auto& entry : times) {
        std::vector<uint8> bytes;
        if (!TTimeControl::timeToBytes(entry.time, bytes)) continue;
        // The first byte of the harness picks the value's domain: seconds.
        seed("timecontrolpaste", entry.name, std::string(1, '\0') + std::string(bytes.begin(), bytes.end()));
    }
    tempo->release();
    signature->release();
}

void uiSeeds() {
    // Text fields' copies, pasted (mode byte 0x04: over characters 2 to 0) and dropped (0x21).
    const std::u16string copied[] = {u"Kick In", u"Gr\u00FC\u00DFe \u20AC 12", u"tab\there",
                                     u"\U0001F3B8 solo"};
    int32 copies = 0;
    for (const std::u16string& text : copied) {
        auto* field = new MsTextEdit;
        field->setText(text.c_str());
        field->setSelection(0, -1);
        const std::vector<uint8> bytes = field->selectedBytes();
        field->release();
        const std::string body(bytes.begin(), bytes.end());
        seed("textpaste", "paste-" + std::to_string(copies), std::string{char(40), char(0x04)} + body);
        seed("textpaste", "drop-" + std::to_string(copies), std::string{char(8), char(0x21)} + body);
        ++copies;
    }
    std::vector<CmObject*> objects = uiObjects();
    seed("uivalues", "objects", archivedObjects(objects));
    {
        // A dotted pen of width 3 with smoothing: colour, style, width and flag in one record.
        UPen pen(UColor(0xFF336699u), 3, true);
        pen.setStyle(UPen::kDotted);
        seed("uivalues", "pen", archivedObjects({&pen}));
    }
    const char* names[] = {"int",      "float", "list",    "string", "colour",
                           "fraction", "date",  "seconds", "rgb",    "note"};
    attributeTreeSeeds(objects, names);
    for (CmObject* object : objects) object->release();
    const char16* texts[] = {u"3*",        u"7/",         u"1,9", u"0/",       u"-3/4",      u"nan",
                             u"#FF000080", u"$120,50,50", u"Red", u"01:01:01", u"2026-12-17"};
    int n = 0;
    for (const char16* text : texts) {
        std::string bytes(1, '\2');
        for (const char16* c = text; *c; ++c) {
            bytes.push_back(char(*c & 0xFF));
            bytes.push_back(char(*c >> 8));
        }
        seed("uivalues", "text-" + std::to_string(n++), bytes);
    }
}

// Colour sets (with a colour that has no alpha byte, as old sets stored them) and brushes, in
// both stored forms of the UI harness.
void uiColourSeeds() {
    auto* set = new UColorSet(u"Event Colors");
    set->addColor(u"Red", UColor(0xFFFF0000u), -1);
    set->addColor(u"Glass", UColor(0x800000FFu), -1);
    set->storeDefaults();
    set->addColor(u"Green", UColor(0x0000FF00u), 0);
    set->setFixedSize(true);
    auto* brush = new UBrush(UColor(0xFF336699u));
    brush->setAntialias(true);
    const std::vector<CmObject*> objects = {set, brush};
    seed("uivalues", "objects-colours", archivedObjects(objects));
    const char* names[] = {"colourset", "brush"};
    attributeTreeSeeds(objects, names);
    for (CmObject* object : objects) object->release();
}

// A second start's command line as the frame receives it, in UTF-16 (two bytes a unit).
void handOverSeeds() {
    struct Seed {
        const char* name;
        std::u16string line;
    };
    const Seed seeds[] = {
        {"path-with-blanks",
         u"\"C:\\Program Files\\Marrick\\MarrickLive.exe\" \"/home/eng/Shows/Take 1.mlp\""},
        {"no-document", u"MarrickLive"},
        {"unclosed-quote", u"\"MarrickLive \"/home/eng/a b"},
        {"long-document", u"MarrickLive /" + std::u16string(600, u'x')},
    };
    for (const Seed& s : seeds) {
        std::string bytes;
        for (char16_t unit : s.line) {
            bytes.push_back(char(unit & 0xFF));
            bytes.push_back(char(unit >> 8));
        }
        seed("handover", s.name, bytes);
    }
}

// The "Defaults" file after a remembering panel closed: its group holds the size, position,
// opacity and subview states the window saved (a rack with one panel closed, a moved divider),
// and a "Layout" tree of the window's own.
void windowStateSeeds(TempFolder& temp) {
    FakePlatformWindowFactory factory;
    const windowstateseeds::Panel made = windowstateseeds::makePanel();
    UPanel* panel = made.panel;
    panel->addRef();
    if (panel->open()) {
        made.rack->getExpandView(1)->collapse();
        made.divider->moveDivider(-20, false);
        panel->setOpacity(0.75f);
        panel->setPosition(UPoint(120, 90));
        auto* layout = new FAttributes;
        panel->storeAttributes(*layout);
        panel->close();
        FDefaultPool* pool = FDefaultPool::instance();
        if (FDefaults* group = pool->getDefaults("FuzzWindow", 0, true))
            group->setObject("Layout", layout);
        else
            layout->release();
        if (pool->save(u"Defaults", "Defaults"))
            seed("windowstate", "remembered-panel", temp.readFile("config/Tolvane/Fuzz_64/Defaults.xml"));
    } else {
        panel->release();
    }
    panel->release();
}

// An extensible view's stored state, extended with its divider moved and retracted after that.
void extensibleStateSeeds() {
    UExtensibleView* view = extensiblestateseeds::makeView(nullptr);
    if (USeparatorView* divider = view->getSeparator()) divider->moveDivider(15, false);
    const char* names[] = {"extended", "retracted"};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) view->retract();
        auto* tree = new FAttributes;
        view->storeAttributes(*tree);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree->save(writer);
        }
        tree->release();
        seed("extensiblestate", names[i], bytesOf(stream));
    }
    view->release();
}

// A customisable view's stored setups: the skin's own, and one with two items swapped, one shown,
// a size and the second variant current.
void customSetupSeeds() {
    UCustomViewSettings* settings = customsetupseeds::makeSettings();
    if (!settings) return;
    const char* names[] = {"skin", "changed"};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            settings->moveItemsBefore(settings->getItem(0), {settings->getItem(1)});
            settings->getItem(2)->setHidden(false);
            settings->setCurrentVariant(1);
        }
        auto* tree = settings->createAttributes();
        if (i == 1) {
            if (FAttributes* sized = tree->getAttributes("b"))
                sized->setInt(UCustomViewSettings::kDynamicSizeKey, 80);
        }
        tree->setInt(UCustomViewSettings::kVariantKey, settings->getCurrentVariant());
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree->save(writer);
        }
        tree->release();
        seed("customsetup", names[i], bytesOf(stream));
    }
    settings->release();
}

// The "Defaults" file with an editor's tool configuration in its window's group: a tool selected
// and the draw tool's option chosen.
void toolConfigurationSeeds(TempFolder& temp) {
    // The file holds the editor's group alone (the window-state seeds are written before).
    FDefaultPool* pool = FDefaultPool::instance();
    for (const toolconfigurationseeds::Seed& s : toolconfigurationseeds::kSeeds) {
        auto* empty = new FAttributes;
        pool->restoreAttributes(*empty);
        empty->release();
        toolconfigurationseeds::Editor editor;
        editor.controller->selectToolIndex(s.toolIndex);
        editor.draw->setOptionByIndex(s.drawOption);
        auto* configuration = new FAttributes;
        editor.controller->storeToolConfiguration(*configuration);
        if (FDefaults* group = pool->getDefaults(toolconfigurationseeds::kGroup, 0, true))
            group->setObject(GEditController::kToolConfiguration, configuration);
        else
            configuration->release();
        if (pool->save(u"Defaults", "Defaults"))
            seed("toolconfiguration", s.name, temp.readFile("config/Tolvane/Fuzz_64/Defaults.xml"));
    }
    auto* empty = new FAttributes;
    pool->restoreAttributes(*empty);
    empty->release();
}

namespace {

// A media attribute set with a value of every kind, a transient entry, a deleted marker and a
// nested set, as audio files fill them.
TolMedia::PAttributes* richMediaAttributes() {
    namespace AFA = AudioFileAttributes;
    auto* set = new TolMedia::PAttributes;
    set->setAttribute(AFA::kMediaType, FTaggedValue("Audio"), 2);
    set->setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
    set->setAttribute(AFA::kMediaFrameCount, FTaggedValue(int64(480000)), 2);
    set->setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"Take 1"), 0);
    set->setAttribute(AFA::kFileName, FTaggedValue(u"take.wav"), 8);
    set->setAttribute(AFA::kAudioMUID, FTaggedValue("00112233445566778899AABBCCDDEEFF"), 6);
    set->setAttribute(AFA::kAudioBitRate, FTaggedValue(1.0), 2);
    set->removeAttribute(AFA::kAudioBitRate);
    auto* channel = new TolMedia::PAttributes;
    channel->setAttribute(AFA::kChannelType, FTaggedValue(int64(1)), 0);
    set->setAttribute(AFA::kAudioChannelList,
                      FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(channel))), 2);
    return set;
}

void mediaSeeds() {
    namespace AFA = AudioFileAttributes;
    TolMedia::PAttributes* sets[] = {richMediaAttributes(), new TolMedia::PAttributes};
    const char* names[] = {"rich", "empty"};
    for (int i = 0; i < 2; ++i) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            sets[i]->save(writer);
        }
        seed("mediaattributes", names[i], bytesOf(stream));
    }

    // Broadcast Wave payloads: the first byte picks the claimed length and the sample rate.
    TolMedia::PAttributes& rich = *sets[0];
    rich.setAttribute(AFA::kMediaAuthor, FTaggedValue(u"Marrick Live"), 0);
    rich.setAttribute(AFA::kAudioBWFOrigRef, FTaggedValue(u"REF"), 2);
    rich.setAttribute(AFA::kAudioRecordDate,
                      FTaggedValue(int64(CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds())), 2);
    rich.setAttribute(AFA::kAudioOriginTime, FTaggedValue(10.0), 2);
    rich.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    rich.setAttribute(AFA::kAudioBWFLoudnessRange, FTaggedValue(5.5), 2);
    rich.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM,F=48000,W=24,M=stereo\r\n"), 2);
    struct BextSeed {
        const char* name;
        TolMedia::PAttributes* set;
        char choice;
        int64 length;
    } bextSeeds[] = {
        {"full", sets[0], '\x04', ABroadcastChunk::kNewChunk},
        {"full-no-rate", sets[0], '\x00', ABroadcastChunk::kNewChunk},
        {"short", sets[0], '\x04', 300},
        {"empty-set", sets[1], '\x00', ABroadcastChunk::kNewChunk},
    };
    for (const BextSeed& s : bextSeeds) {
        FMemoryStream stream;
        ABroadcastChunk(*s.set).write(&stream, s.length);
        seed("broadcastchunk", s.name, std::string(1, s.choice) + bytesOf(stream));
    }
    for (TolMedia::PAttributes* set : sets) set->release();
}

// A medium written in the layout this program used before (class version 0: flags, origin time,
// history number and asset id after the path, the additional attributes as one archived tree).
class EarlierLayoutMedium : public PMediaDescriptor {
public:
    using PMediaDescriptor::PMediaDescriptor;
    const char8* getClassName() const override { return "PMediaDescriptor"; }
    const MetaClass* getMetaClass() const override { return &PMediaDescriptor::metaClass; }
    bool save(CmArchive& archive) override {
        if (!MListNode::save(archive)) return false;
        FStream* stream = archive.getStream();
        archive.writeObject(getPath());
        stream->writeInt32(getStateFlags());
        stream->writeDouble(getOriginTime());
        stream->writeInt32(getHistoryNumber());
        stream->writeStringRecord(getAssetOID());
        archive.writeObject(&getAdditional());
        return archive.checkStream() == 0;
    }
};

// Pool media and their user attribute columns: the first byte of a descriptor seed chooses the
// form (0 the binary archive, 1 a file of this program's earlier layout, 2 the attribute tree), that
// of a user attribute seed 0 the list, 1 its attribute tree, 2 one column.
void poolMediaSeeds() {
    FNPath path(u"/rec/Take.wav", FPath::kFile);
    auto* medium = new PMediaDescriptor(&path);
    medium->setOriginTime(12.5);
    medium->setHistoryNumber(2);
    medium->setAssetOID(u"asset-7");
    medium->getAdditional().setInt("Take", 7);
    medium->getAdditional().setString("Note", u"Live");
    seed("mediadescriptor", "archived", std::string(1, '\0') + audiotrackseeds::archived(medium));
    seed("mediadescriptor", "tree", std::string(1, '\2') + audiotrackseeds::storedTree(medium));
    medium->release();
    auto* empty = new PMediaDescriptor;
    seed("mediadescriptor", "empty", std::string(1, '\0') + audiotrackseeds::archived(empty));
    empty->release();
    auto* earlier = new EarlierLayoutMedium(&path);
    earlier->setHistoryNumber(1);
    earlier->markRecorded();
    earlier->getAdditional().setInt("Take", 3);
    seed("mediadescriptor", "earlier",
         std::string(1, '\1') +
             withRecordedClassVersion(audiotrackseeds::archived(earlier), "PMediaDescriptor", 0));
    earlier->release();

    auto* columns = new PUserAttributes;
    columns->addAttribute(u"Scene", PUserAttribute::kText);
    columns->addAttribute(u"Take No.", PUserAttribute::kNumber);
    columns->addAttribute(u"Circled", PUserAttribute::kCheckMark);
    columns->removeAt(1);
    seed("userattributes", "list", std::string(1, '\0') + audiotrackseeds::archived(columns));
    seed("userattributes", "tree", std::string(1, '\1') + audiotrackseeds::storedTree(columns));
    auto* column = new PUserAttribute(u"", 4, PUserAttribute::kCheckMark);
    seed("userattributes", "column", std::string(1, '\2') + audiotrackseeds::archived(column));
    column->release();
    columns->release();
}

} // namespace

// The studio's device records: the older binary form (a device's block, an absent device's block,
// an empty block) and the attribute record in its binary form (a device's section, an absent
// device's kept binary state, a name listed without a section).
void deviceStateSeeds() {
    FMemoryStream binary;
    {
        CmBinaryArchive writer(&binary, true);
        writer.getStream()->writeInt32(3);
        const std::pair<const char*, int32> entries[] = {{"Mixer", 42}, {"Gone", 7}, {"Empty", -1}};
        for (const auto& [name, value] : entries) {
            String(name).writeToArchive(writer);
            FMemoryStream block;
            if (value >= 0) block.writeInt32(value);
            block.save(writer);
        }
    }
    seed("devicestates", "binary", bytesOf(binary));

    auto* record = new FAttributes;
    auto* mixer = new FAttributes;
    mixer->setInt("Value", 42);
    record->addToStringList("StoredDevices", "Mixer");
    record->setObject("Mixer", mixer, true);
    auto* gone = new FAttributes;
    const uint8 block[] = {7, 0, 0, 0};
    gone->setBinary(PMissingDeviceData::kBinaryStateKey, block, sizeof(block), true);
    record->addToStringList("StoredDevices", "Gone");
    record->setObject("Gone", gone, true);
    auto* other = new FAttributes;
    other->setInt("Value", 3);
    record->addToStringList("StoredDevices", "Other");
    record->setObject("Other", other, true);
    record->addToStringList("StoredDevices", "Listed Only");
    FMemoryStream attributes;
    {
        CmBinaryArchive writer(&attributes, true);
        record->save(writer);
    }
    record->release();
    seed("devicestates", "attributes", bytesOf(attributes));
}

// A muted track with its content node and a connection to channel 3 of a named device, in both
// of the track harness's forms.
void trackEventSeeds() {
    auto* node = new MDataNode(u"Vocals");
    auto* track = new MTrackEvent(node, nullptr);
    node->release();
    track->setTrack(new MTrack(nullptr, PDeviceConnection("Mixer", 3)));
    track->setHeight(60);
    track->setDelay(0.25);
    track->setFlags(MEvent::kMuted);
    seed("trackevent", "connected", audiotrackseeds::archived(track));
    seed("trackevent", "connected-tree", audiotrackseeds::storedTree(track));
    track->release();
}

// Tracks with their colour attributes: an explicit colour, a colour index and a pending automatic
// colour, in both of the track harness's forms.
void trackColourSeeds() {
    struct Colour {
        const char* name;
        int32 id;
        int64 value;
    };
    const Colour colours[] = {{"colour", EventAttributes::kColor, int64(0xFF336699)},
                              {"colour-index", EventAttributes::kColorIndex, 5},
                              {"auto-colour", MTrackEventColorController::kAutoColorId, 1}};
    for (const Colour& colour : colours) {
        auto* node = new MDataNode(u"Coloured");
        auto* track = new MTrackEvent(node, nullptr);
        node->release();
        track->setAttributeInt(colour.id, colour.value);
        seed("trackevent", colour.name, audiotrackseeds::archived(track));
        seed("trackevent", std::string(colour.name) + "-tree", audiotrackseeds::storedTree(track));
        track->release();
    }
}

// Device tracks of a group (sizable) and of an input channel, in both forms.
void deviceTrackSeeds() {
    struct Kind {
        const char* name;
        int32 kind;
    };
    const Kind kinds[] = {{"group", MDeviceTrackEvent::kGroup}, {"input", MDeviceTrackEvent::kIOChannel}};
    for (const Kind& kind : kinds) {
        auto* track = new MDeviceTrackEvent(nullptr, PDeviceConnection("Mixer", 2), kind.kind);
        track->getDataNode()->setName(u"Bus");
        seed("devicetrack", kind.name, audiotrackseeds::archived(track));
        seed("devicetrack", std::string(kind.name) + "-tree", audiotrackseeds::storedTree(track));
        track->release();
    }
}

// Bus descriptions of the process graph: the binary record (which the program only reads, written
// here by its layout) and the attribute tree a bus stores. The first byte is the harness's choice.
void busSeeds() {
    StoredBusRecord quad;
    quad.id = 3000017;
    quad.type = 13;
    quad.input = quad.output = {-1, -2, -3, -4};
    quad.name = "Group 1";
    StoredBusRecord front;
    front.input = front.output = {-1, -2};
    front.name = "front";
    StoredBusRecord back;
    back.input = back.output = {-4, -3};
    back.name = "back";
    quad.children = {front, back};
    auto binary = [](const StoredBusRecord& record, char choice) {
        FMemoryStream stream;
        writeStoredBusRecord(stream, record);
        return std::string(1, choice) + bytesOf(stream);
    };
    seed("opbus", "binary-two-children", binary(quad, '\x00'));
    seed("opbus", "binary-read-by-a-child-bus", binary(quad, '\x02'));
    StoredBusRecord odd = quad;
    odd.children.back().input = odd.children.back().output = {-9};
    seed("opbus", "binary-child-on-a-missing-speaker", binary(odd, '\x00'));
    StoredBusRecord claims = quad;
    claims.children.clear();
    claims.storedCount = 0x7fffffff;
    seed("opbus", "binary-count-beyond-data", binary(claims, '\x00'));

    auto* bus = new PluxOpBus(String("Group 1"), 13);
    bus->setArrangements(arrangementOfTypes({-1, -2, -3, -4}), arrangementOfTypes({-1, -2, -3, -4}));
    bus->createChildBus(String("front"), arrangementOfTypes({-1, -2}));
    bus->createChildBus(String("back"), arrangementOfTypes({-4, -3}));
    auto tree = [](FAttributes* attributes) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            attributes->save(writer);
        }
        return std::string(1, '\x01') + bytesOf(stream);
    };
    auto* stored = new FAttributes;
    bus->storeAttributes(*stored);
    seed("opbus", "tree-two-children", tree(stored));
    stored->remove("Name");
    stored->setString8("DeviceNode Name", "Older");
    seed("opbus", "tree-older-name", tree(stored));
    stored->release();
    bus->release();

    // A routing snapshot in the form storeRouting writes: a channel and one of its slots, and a
    // child bus's snapshot with another channel.
    auto* snapshot = new FAttributes;
    for (const char* path : {"/Mixer/Audio 1", "/Mixer/Audio 1/Sends/1"}) {
        auto* entry = new FAttributes;
        entry->setString8("DevicePath", path);
        snapshot->addToSubList("Connections", entry);
    }
    auto* child = new FAttributes;
    auto* childEntry = new FAttributes;
    childEntry->setString8("DevicePath", "/Mixer/Audio 2");
    child->addToSubList("Connections", childEntry);
    snapshot->setObject("Child0", child, true);
    seed("opbus", "routes-channel-slot-child", choiceAndTree(*snapshot, '\x04'));
    snapshot->release();
}

// Device busses: the record with the older binary pin block (which the program only reads,
// written here by its layout), the attribute form's "Connections" and the external effect
// manager's blocks. The first byte is the harness's choice (devicebus_fuzz.cpp).
void deviceBusSeeds() {
    using namespace devicebustesting;
    auto record = [](char choice, int32 busType, const std::vector<StoredPin>& entries,
                     std::optional<int32> storedCount = std::nullopt) {
        FMemoryStream stream;
        writeStoredPins(stream, busType, {kLeft, kRight}, entries, storedCount);
        return std::string(1, choice) + bytesOf(stream);
    };
    const StoredPin byNode{3, 1, 0, {kLeft, kRight}, "Interface"};
    const StoredPin byManager{4, 0, 1, {kLeft, kRight}, "{B3A1}"};
    seed("devicebus", "record-input-two-entries", record('\x10', 10, {byNode, byManager}));
    seed("devicebus", "record-output-missing-device",
         record('\x00', 11, {{3, 2, 1, {kLeft, kRight}, "Gone"}}));
    seed("devicebus", "record-entry-version-2",
         record('\x10', 10, {byNode, {2, 0, 1, {kLeft, kRight}, "Card"}}));
    seed("devicebus", "record-count-beyond-data", record('\x10', 10, {byNode}, 0x7fffffff));
    seed("devicebus", "record-uid-unterminated", record('\x10', 10, {{3, 0, 1, {kLeft, kRight}, "x", true}}));

    auto tree = [](char choice, FAttributes* attributes) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            attributes->save(writer);
        }
        return std::string(1, choice) + bytesOf(stream);
    };
    auto* bus = new PluxOpHalyxOutputBus(String("Main"));
    bus->setArrangements(arrangementOf({kLeft, kRight}), arrangementOf({kLeft, kRight}));
    auto* stored = new FAttributes;
    bus->storeAttributes(*stored);
    stored->remove("Connections");
    stored->addToStringList("Connections", "O|Card|playback_2");
    stored->addToStringList("Connections", "O|Card|playback_1");
    seed("devicebus", "tree-port-ids", tree('\x01', stored));
    stored->remove("Connections");
    for (const char8* uid : {"Interface", "{B3A1}", "Gone"}) {
        auto* entry = new FAttributes;
        entry->setInt("Device Port Index", 1);
        entry->setInt("Speaker Index", 0);
        ASpeakerArrangement stereo = arrangementOf({kLeft, kRight});
        entry->storeObject("Speaker Arrangement", &stereo);
        entry->setString8("Audio Device UID", uid);
        stored->addToSubList("Connections", entry);
    }
    stored->setInt("Bus Type", 10);
    seed("devicebus", "tree-older-sets", tree('\x11', stored));
    stored->release();
    bus->release();

    seed("devicebus", "external-effects-none", std::string(1, '\x02') + le32(0));
    seed("devicebus", "external-effects-two", std::string(1, '\x02') + le32(2));
    seed("devicebus", "external-effects-sub-chunk",
         std::string(1, '\x12') + le32(7) + le32(8) + std::string(8, 'c'));
}

// A patcher's connection tables: the older binary record (which the program only reads, written
// here by its layout) and the attribute tree a patcher stores. The first byte is the harness's
// choice (patcher_fuzz.cpp): bit 0 the tree, bit 2 an inner operator, bit 3 a previous patcher.
void patcherSeeds() {
    auto binary = [](const StoredPatcherRecord& record, char choice) {
        FMemoryStream stream;
        writeStoredPatcherRecord(stream, record);
        return std::string(1, choice) + bytesOf(stream);
    };
    StoredPatcherRecord routed;
    routed.previousOutputs = {{3, {{0, 1}}}, {1, {{-2, 1}}}};
    routed.inputs = {{3, {{0, 1}}}, {1, {{-2, 1}}}};
    seed("patcher", "binary-centre-through-the-insert", binary(routed, '\x0c'));
    seed("patcher", "binary-without-previous-patcher", binary(routed, '\x04'));
    StoredPatcherRecord claims = routed;
    claims.storedInputCount = 0x7fffffff;
    seed("patcher", "binary-count-beyond-data", binary(claims, '\x0c'));
    StoredPatcherRecord cut = routed;
    cut.cutBytes = 6;
    seed("patcher", "binary-cut", binary(cut, '\x0c'));

    auto* first = new PluxOpPatcher(String("first"));
    auto* patcher = new PluxOpPatcher(String("patcher"));
    const ASpeakerArrangement chain = arrangementOfTypes({1, 2, 3});
    first->setArrangement(chain, false);
    first->setNext(patcher);
    patcher->setPrevious(first);
    patcher->setArrangement(chain, false);
    auto* insert = new PluxOperator(String("insert"));
    insert->setInputArrangement(0, arrangementOfTypes({1, 2}));
    insert->setOutputArrangement(0, arrangementOfTypes({1, 2}));
    patcher->setInnerOperator(insert, false, true);
    insert->release();
    patcher->toggleConnection(ASpeakerProperty(3));
    auto* stored = new FAttributes;
    patcher->storeAttributes(*stored);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        stored->save(writer);
    }
    seed("patcher", "tree-insert-and-toggled-centre", std::string(1, '\x0d') + bytesOf(stream));
    stored->release();
    patcher->release();
    first->release();
}

// Speaker arrangements described by position, written by their own save: the default pair, a
// 5.1 of named speakers with a low-frequency one in both byte orders, a cut copy, and records
// whose stored count claims 40 speakers (32 kept) or far more than the data holds.
void positionedArrangementSeeds() {
    const std::string harness = "pluxspeakerarrangement";
    auto saved = [](PLUXSpeakerArrangement& arrangement, char choice) {
        FMemoryStream stream;
        stream.setByteOrder(choice & 1);
        {
            CmBinaryArchive writer(&stream, true);
            arrangement.save(writer);
        }
        return std::string(1, choice) + bytesOf(stream);
    };
    // The head with a chosen count, then the speakers' own records, repeated up to records.
    auto withCount = [](PLUXSpeakerArrangement& arrangement, int32 storedCount, int32 records) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            arrangement.getName().writeToArchive(writer);
            stream.writeInt32(arrangement.getType());
            stream.writeInt32(storedCount);
            for (int32 i = 0; i < records; ++i)
                arrangement.getSpeaker(i % arrangement.getCount())->save(writer);
        }
        return std::string(1, '\0') + bytesOf(stream);
    };
    auto* pair = new PLUXSpeakerArrangement;
    seed(harness, "default-pair", saved(*pair, 0));
    pair->release();

    auto* surround = new PLUXSpeakerArrangement;
    surround->setName("5.1 positions");
    surround->setType(15);
    surround->setCount(6);
    const struct {
        const char8* name;
        float azimuth, elevation, radius;
    } speakers[] = {{"Left", 120.0f, 0.0f, 1.0f},           {"Right", 60.0f, 0.0f, 1.0f},
                    {"Center", 90.0f, 0.0f, 1.0f},          {"Lfe", 1200.0f, 0.0f, 1.0f},
                    {"Left Surround", 225.0f, 10.0f, 2.0f}, {"Right Surround", -45.0f, 10.0f, 2.0f}};
    for (int32 i = 0; i < 6; ++i) {
        PLUXSpeakerProperties* speaker = surround->getSpeaker(i);
        speaker->setName(speakers[i].name);
        speaker->setShortName(String(speakers[i].name, 1));
        speaker->setAzimuth(speakers[i].azimuth);
        speaker->setElevation(speakers[i].elevation);
        speaker->setRadius(speakers[i].radius);
    }
    const std::string little = saved(*surround, 0);
    seed(harness, "surround-51", little);
    seed(harness, "surround-51-bigendian", saved(*surround, 1));
    seed(harness, "surround-51-cut", little.substr(0, little.size() - 7));
    seed(harness, "forty-speakers", withCount(*surround, 40, 40));
    seed(harness, "count-beyond-data", withCount(*surround, 0x7fffffff, 6));
    seed(harness, "negative-count", withCount(*surround, -1, 6));
    surround->release();
}

// The network messenger's frames and datagrams without their trailer: the harnesses append a
// valid one, so the seeds reach the parsers behind the authentication.
void messengerSeeds() {
    NMessageAuth auth;
    const uint8 secret[] = "seed generator secret, 32 bytes";
    auth.setSecret(secret, sizeof(secret) - 1);
    auto body = [](const std::vector<uint8>& frame) {
        return std::string(frame.begin(), frame.end() - NMessageAuth::kTrailerSize);
    };
    FMessage hallo("kSendHalloMsg");
    hallo.setInt("msgPort", 6991);
    std::vector<uint8> frame;
    if (buildNetFrame("kNetMessengerName", hallo, auth, frame)) seed("frame", "hallo", body(frame));
    FMessage note("Note");
    note.setObject("kMsgRemoteIPAddr", new CmString("10.0.0.5"), 1);
    note.setObject("text", new CmString(u"caf\u00e9"), 1);
    note.setFloat("level", 0.5);
    if (buildNetFrame("", note, auth, frame)) seed("frame", "texts-no-name", body(frame));
    NDatagramFields fields;
    fields.name = "Live Recorder";
    fields.version = "1.0.2";
    fields.port = 6991;
    fields.host = "studio-pc";
    fields.addresses = {"10.0.0.5", "192.168.1.7"};
    std::vector<uint8> datagram;
    if (buildNetDatagram(fields, auth, datagram)) seed("datagram", "built-announcement", body(datagram));
}

// Channel settings sets written by a channel's own store (first byte: bits 0-1 the restore mode,
// bit 2 the partial context; the tree in little-endian binary form): a plain channel, a soloed and
// tagged one, an older set with the input gain and phase, the retired monitor mode, and a cut set;
// and legacy channel setup streams (first byte 8).
void channelSettingsSeeds() {
    const std::string harness = "channelsettings";
    class SeedChannel : public PLUXChannel {
    public:
        SeedChannel() : PLUXChannel("Audio 1", nullptr, nullptr, 1) { setKind(kKindAudio); }
    };
    auto treeBytes = [](FAttributes& tree, char choice) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree.save(writer);
        }
        return std::string(1, choice) + bytesOf(stream);
    };
    auto channelSet = [](void (*prepare)(PLUXChannel&), char choice) {
        auto* channel = new SeedChannel;
        prepare(*channel);
        std::string bytes = std::string(1, choice) + audiotrackseeds::storedTree(channel);
        channel->release();
        return bytes;
    };
    auto plain = [](PLUXChannel&) {};
    auto soloed = [](PLUXChannel& c) {
        c.getSoloValue()->setValue(1);
        c.setTagText(String(u"Lead"));
        c.setSoloFlags(PSoloClient::kSoloDefeat | PSoloClient::kUserMute);
        c.getVuSelectValue()->setValue(2);
    };
    auto monitorTwo = [](PLUXChannel& c) { c.getMonitorModeValue()->setValue(2); };
    for (char mode = 0; mode < 4; ++mode) {
        seed(harness, "plain-mode" + std::to_string(mode), channelSet(plain, mode));
        seed(harness, "soloed-mode" + std::to_string(mode), channelSet(soloed, mode));
    }
    seed(harness, "partial-existing", channelSet(soloed, 1 | 4));
    seed(harness, "monitor-two", channelSet(monitorTwo, 0));
    auto* older = new FAttributes;
    auto* gain = new PLUXInputGainValue;
    gain->setGain(2.0);
    older->storeObject("InputGain", gain);
    gain->release();
    older->setInt("InputPhase", 1);
    older->setInt("Listen Mode", 1);
    seed(harness, "older-input-gain", treeBytes(*older, 0));
    older->release();
    seed(harness, "cut", channelSet(soloed, 0).substr(0, 40));
    // Legacy setup streams (choice bit 3): counted speakers, a layout, a count far too large.
    const struct {
        const char* name;
        int32 type;
        int32 count;
    } legacy[] = {{"legacy-counted", -2, 3}, {"legacy-stereo", 1, 2}, {"legacy-huge", -2, 0x7FFFFFFF}};
    for (const auto& entry : legacy) {
        FMemoryStream stream;
        stream.writeInt32(entry.type);
        stream.writeInt32(entry.count);
        seed(harness, entry.name, std::string(1, char(8)) + bytesOf(stream));
    }
}

// The mixer's faders written by their own save and attribute store, under both laws (bit 2 of
// the first byte chooses the +6 dB law), the older mixer data's record, and typed levels.
void volumeValueSeeds() {
    const std::string harness = "volumevalues";
    struct Fader {
        const char* name;
        bool roomFader;
        float position;
        char choice;
    };
    const Fader faders[] = {{"unity", false, 24517.f, 0},
                            {"top-6db", false, 32767.f, 4},
                            {"silence", false, 0.f, 0},
                            {"room-unity", true, 25856.f, 4}};
    for (const Fader& f : faders) {
        PLUXFaderCurve::setFaderRange(f.choice & 4 ? 2.0 : 4.0);
        PLUXVolumeValue* fader = f.roomFader ? new PLUXVolumeValue2 : new PLUXVolumeValue;
        fader->setValueFloat(f.position);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            fader->save(writer);
        }
        seed(harness, std::string("record-") + f.name, std::string(1, f.choice) + bytesOf(stream));
        auto* tree = new FAttributes;
        fader->storeAttributes(*tree);
        seed(harness, std::string("tree-") + f.name, choiceAndTree(*tree, char(f.choice | 1)));
        tree->release();
        fader->release();
    }
    PLUXFaderCurve::setFaderRange(PLUXFaderCurve::kDefaultFaderRange);
    FMemoryStream legacy;
    legacy.writeInt32(18688);
    legacy.writeDouble(-6.02);
    legacy.writeDouble(0.0);
    seed(harness, "legacy-record", std::string(1, '\3') + bytesOf(legacy));
    const char16* texts[] = {u"0", u"-6", u"-", u"-130", u"6,02", u"L 30", u"L -9", u"C", u"loud", u"12.04"};
    int n = 0;
    for (const char16* text : texts) {
        std::string bytes(1, '\2');
        for (const char16* c = text; *c; ++c) {
            bytes.push_back(char(*c & 0xFF));
            bytes.push_back(char(*c >> 8));
        }
        seed(harness, "text-" + std::to_string(n++), bytes);
    }
}

// Port maps written by their own attribute store, in the tree's binary form (bit 1 of the first
// byte: big-endian): the new map, three ports, a full map, and trees whose "NumPorts" says more
// or less than the list holds, above 256 or below 0.
void portMapSeeds() {
    const std::string harness = "vportmap";
    auto stored = [&](VPortMap& map, char choice) {
        auto* tree = new FAttributes;
        map.storeAttributes(*tree);
        std::string bytes = choiceAndTree(*tree, choice);
        tree->release();
        return bytes;
    };
    auto* fresh = new VPortMap;
    seed(harness, "new-map", stored(*fresh, 0));
    fresh->release();
    auto* three = new VPortMap;
    three->setNumPorts(3);
    for (int32 i = 0; i < 3; ++i) three->setPort(i, 4 + i);
    seed(harness, "three-ports", stored(*three, 0));
    seed(harness, "three-ports-bigendian", stored(*three, 2));
    three->release();
    auto* full = new VPortMap;
    full->setNumPorts(VPortMap::kMaxPorts);
    for (int32 i = 0; i < VPortMap::kMaxPorts; ++i) full->setPort(i, VPortMap::kMaxPorts - i);
    seed(harness, "full-map", stored(*full, 0));
    full->release();
    struct Forged {
        const char* name;
        int64 count;
        int32 entries;
    };
    const Forged forged[] = {{"short-list", 3, 1},
                             {"count-above", 300, 4},
                             {"negative-count", -5, 2},
                             {"count-only", 5, 0},
                             {"long-list", 2, 8}};
    for (const Forged& f : forged) {
        auto* tree = new FAttributes;
        tree->setInt("NumPorts", f.count);
        for (int32 i = 0; i < f.entries; ++i) tree->addToIntList("Ports", 9 + i);
        seed(harness, f.name, choiceAndTree(*tree, 0));
        tree->release();
    }
    // The harness's direct form (bit 0 of the first byte): an eight-byte count, then four-byte
    // entries (bit 1: stored as texts, bit 2: no count).
    auto direct = [](char choice, int64 count, std::vector<int32> entries) {
        std::string bytes(1, choice);
        bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
        for (int32 entry : entries) bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        return bytes;
    };
    seed(harness, "direct-three", direct(1, 3, {4, 5, 6}));
    seed(harness, "direct-huge-count", direct(1, int64(1) << 40, {4, 5}));
    seed(harness, "direct-texts", direct(3, 2, {4, 5}));
    seed(harness, "direct-no-count", direct(5, 2, {4, 5}));
}

// Routing values written by their own save and attribute store (bit 0 of the first byte: the
// tree; bit 1: big-endian): no bus, a bus id, the refused choice, the extremes, a cut record, and
// trees whose "Value" is missing, beyond 32 bits or a text.
void busValueSeeds() {
    const std::string harness = "busvalue";
    auto record = [](int32 id, char choice) {
        auto* value = new PLUXBusValue;
        value->setValue(id);
        FMemoryStream stream;
        stream.setByteOrder((choice & 2) ? 1 : 0);
        {
            CmBinaryArchive writer(&stream, true);
            value->save(writer);
        }
        value->release();
        return std::string(1, choice) + bytesOf(stream);
    };
    const struct {
        const char* name;
        int32 id;
    } ids[] = {{"no-bus", 0},
               {"bus", 1000123},
               {"disabled", PLUXBusValue::kDisabled},
               {"negative", -1},
               {"largest", 0x7FFFFFFF}};
    for (const auto& id : ids) {
        seed(harness, std::string("record-") + id.name, record(id.id, 0));
        seed(harness, std::string("record-bigendian-") + id.name, record(id.id, 2));
        auto* value = new PLUXBusValue;
        value->setValue(id.id);
        auto* tree = new FAttributes;
        value->storeAttributes(*tree);
        seed(harness, std::string("tree-") + id.name, choiceAndTree(*tree, 1));
        tree->release();
        value->release();
    }
    seed(harness, "record-cut", record(2024, 0).substr(0, 3));
    auto* empty = new FAttributes;
    seed(harness, "tree-without-value", choiceAndTree(*empty, 1));
    empty->release();
    auto* wide = new FAttributes;
    wide->setInt("Value", int64(1) << 40);
    seed(harness, "tree-beyond-32-bits", choiceAndTree(*wide, 3));
    wide->release();
    auto* text = new FAttributes;
    text->setString8("Value", "17");
    seed(harness, "tree-text-value", choiceAndTree(*text, 1));
    text->release();
}

// The stored bus record of instrument outputs (written by its layout, the program writes none):
// with a stereo bus, without a bus, older than the size block, a block claiming more than the
// record holds, and one cut inside the bus.
void busArrangementSeeds() {
    const std::string harness = "busarrangement";
    auto bytes = [](const BusArrangementRecord& record) {
        FMemoryStream stream;
        writeBusArrangementRecord(stream, record);
        return bytesOf(stream);
    };
    BusArrangementRecord stereo;
    stereo.bus.input = stereo.bus.output = {-1, -2};
    stereo.bus.name = "Out 1";
    stereo.trailer = true;
    seed(harness, "stereo-bus", bytes(stereo));
    BusArrangementRecord noBus = stereo;
    noBus.withBus = false;
    seed(harness, "without-bus", bytes(noBus));
    BusArrangementRecord older = stereo;
    older.version = 0x5FFFFFFF;
    seed(harness, "older-version", bytes(older));
    BusArrangementRecord claims = stereo;
    claims.forgedSize = 0x7FFFFFF0;
    seed(harness, "block-beyond-data", bytes(claims));
    BusArrangementRecord cut = stereo;
    cut.trailer = false;
    cut.cut = 6;
    seed(harness, "cut-inside-bus", bytes(cut));
}

// Audio events and clips as projects store them: an event with fades, a volume curve and a
// crossfade partner on a clip over a small memory stream, the same as attribute trees, a clip
// without audio, and a clip with additional attributes. Both harnesses read each input in both
// forms.
void audioModelSeeds() {
    AudioClusterClipAudio::install();
    auto* memory = new AudioMemoryStream;
    memory->setChannelCount(1);
    memory->setSampleRate(48000.0f);
    memory->setFrameCount(64);
    auto* cluster = new AudioCluster(memory);
    memory->release();
    auto* clip = new PAudioClip(static_cast<FObject*>(cluster));
    cluster->release();
    clip->setSyncPoint(12);
    clip->setQuantization(4, 0.25);
    seed("paudioclip", "memory", audiotrackseeds::archived(clip));
    seed("paudioclip", "memory-tree", audiotrackseeds::storedTree(clip));
    auto* empty = new PAudioClip;
    seed("paudioclip", "empty", audiotrackseeds::archived(empty));
    empty->release();
    // Clips as earlier files hold them: this program's two layouts (read as its own platform's
    // files are) and the older layout of other platforms' files.
    const struct {
        const char* name;
        EarlierClipLayout layout;
    } earlierClips[] = {
        {"earlier-tree", EarlierClipLayout::kOwnTree},
        {"earlier-counted", EarlierClipLayout::kOwnCounted},
        {"older-layout", EarlierClipLayout::kOlderWithoutEntries},
    };
    for (const auto& e : earlierClips) {
        auto* earlier = new EarlierLayoutClip(clip->getAudio()->getSource(), e.layout);
        earlier->setHistoryNumber(1);
        earlier->setSyncPoint(12);
        earlier->markRecorded();
        seed("paudioclip", e.name, earlierClipRecord(*earlier));
        earlier->release();
    }
    // The medium's additional attributes as counted entries, one of them not stored.
    FAttributes& additional = clip->getAdditional();
    additional.setInt("Take", 7);
    additional.setString("Note", u"Live");
    additional.setInt("Scratch", 1, FAttributeValue::kCreateNotStored);
    seed("paudioclip", "memory-attributes", audiotrackseeds::archived(clip));
    additional.removeAll();

    auto* left = new MAudioEvent(clip);
    left->setStart(10.0);
    left->setLength(40.0);
    left->setOffset(4.0);
    left->setSnapPoint(8.0);
    left->setLane(1);
    left->setVolume(0.5f);
    left->setDescription(u"Take");
    left->setFadeInLength(4.0);
    left->setFadeOutLength(8.0);
    left->setFadeOutSplice(0.25);
    left->setPitchFactor(2.0);
    left->setSyncOffset(1.5);
    left->setVolumeCurve(makeLinearFadeInCurve(40.0));
    auto* right = new MAudioEvent(clip);
    right->setStart(42.0);
    right->setLength(20.0);
    MAudioEvent::linkCrossfade(left, right);
    seed("maudioevent", "rich", audiotrackseeds::archived(left));
    seed("maudioevent", "rich-tree", audiotrackseeds::storedTree(left));
    auto* plain = new MAudioEvent;
    seed("maudioevent", "plain", audiotrackseeds::archived(plain));
    plain->release();

    // An event between two crossfade partners, its fades on curves of this program's classes (an
    // equal-power fade-in, a spline fade-out), kept asymmetric; and an audio track holding the
    // three with an auto-fade setting that has all four curves.
    auto* before = new MAudioEvent(clip);
    before->setStart(0.0);
    before->setLength(16.0);
    before->setFadeOutLength(6.0);
    auto* middle = new MAudioEvent(clip);
    middle->setStart(10.0);
    middle->setLength(30.0);
    middle->setAudioFlags(MAudioEvent::kAsymmetricCrossfade);
    middle->setFadeInLength(6.0);
    middle->setFadeOutLength(4.0);
    auto* equalPower = new MEqualPowerInterpolator;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}}) {
        MPoint point(x, y);
        equalPower->addPoint(&point);
    }
    middle->getFadeIn()->setCurve(equalPower);
    auto* spline = new MSpline;
    for (const auto& [x, y] : {std::pair{0.0, 1.0}, {0.3, 0.8}, {0.7, 0.2}, {1.0, 0.0}}) {
        MPoint point(x, y);
        spline->addPoint(&point);
    }
    spline->pointsChanged();
    middle->getFadeOut()->setCurve(spline);
    auto* after = new MAudioEvent(clip);
    after->setStart(36.0);
    after->setLength(20.0);
    after->setFadeInLength(4.0);
    MAudioEvent::linkCrossfade(before, middle);
    MAudioEvent::linkCrossfade(middle, after);
    seed("maudioevent", "partners-curves", audiotrackseeds::archived(middle));
    seed("maudioevent", "partners-curves-tree", audiotrackseeds::storedTree(middle));
    {
        auto* node = new MListNode(u"Audio");
        auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
        auto* trackEvent = new MAudioTrackEvent(node, track);
        auto* setting = new MAutoFadeSetting;
        setting->flags = MAutoFadeSetting::kAllFades;
        setting->fadeLength = 0.01;
        setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
        setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0));
        trackEvent->setAutoFadeSetting(setting);
        // Copies, linked among themselves; the node takes them over.
        MAudioEvent* copies[3] = {static_cast<MAudioEvent*>(before->clone()),
                                  static_cast<MAudioEvent*>(middle->clone()),
                                  static_cast<MAudioEvent*>(after->clone())};
        MAudioEvent::linkCrossfade(copies[0], copies[1]);
        MAudioEvent::linkCrossfade(copies[1], copies[2]);
        if (MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked)) {
            for (MAudioEvent* event : copies) accessor->insert(event);
            accessor->release();
        }
        seed("audiotrack", "crossfaded", audiotrackseeds::archived(trackEvent));
        seed("audiotrack", "crossfaded-tree", audiotrackseeds::storedTree(trackEvent));
        trackEvent->release();
        track->release();
        node->release();
    }
    before->release();
    middle->release();
    after->release();

    // An audio part on lane 2 with a Z-order, holding two crossfaded events of the clip.
    auto* part = new MAudioPartEvent(u"Part", TTimeDomain());
    part->setStart(5.0);
    part->setLength(60.0);
    part->setOffset(1.0);
    part->setVertical(2);
    part->setPriority(3);
    auto* inner = static_cast<MAudioEvent*>(left->clone());
    auto* innerRight = static_cast<MAudioEvent*>(right->clone());
    part->getDataNode()->addEvent(inner);
    part->getDataNode()->addEvent(innerRight);
    MAudioEvent::linkCrossfade(inner, innerRight);
    seed("audiopart", "crossfaded", audiotrackseeds::archived(part));
    seed("audiopart", "crossfaded-tree", audiotrackseeds::storedTree(part));
    part->release();
    auto* emptyPart = new MAudioPartEvent;
    seed("audiopart", "empty", audiotrackseeds::archived(emptyPart));
    seed("audiopart", "empty-tree", audiotrackseeds::storedTree(emptyPart));
    emptyPart->release();
    left->release();
    right->release();
    clip->release();
}

// Offline processes on a clip over a memory stream as projects store them: a replace command
// (kept range, new audio, name) in both forms, the clip's edit history of two processes in both
// forms, and the clip holding that history.
void editHistorySeeds() {
    AudioClusterClipAudio::install();
    auto* memory = new AudioMemoryStream;
    memory->setChannelCount(1);
    memory->setSampleRate(48000.0f);
    memory->setFrameCount(256);
    auto* cluster = new AudioCluster(memory);
    memory->release();
    auto* clip = new PAudioClip(static_cast<FObject*>(cluster));
    cluster->release();
    auto* newAudio = new AudioMemoryStream;
    newAudio->setChannelCount(1);
    newAudio->setSampleRate(48000.0f);
    newAudio->setFrameCount(96);
    auto* first = new PAudioReplaceCommand(clip, 16, 32, 64, new AudioCluster(newAudio));
    newAudio->release();
    first->setName(String(u"Normalize"));
    MCommand::execute(first);
    auto* second = new PAudioReplaceCommand(clip, 4, 8, 0, nullptr);
    second->setAudioFlags(PAudioCommand::kKeepPositions);
    MCommand::execute(second);
    seed("paudioreplacecommand", "replace", audiotrackseeds::archived(first));
    seed("paudioreplacecommand", "replace-tree", audiotrackseeds::storedTree(first));
    seed("paudioreplacecommand", "deletion", audiotrackseeds::archived(second));
    PAudioEditHistory* history = clip->getEditHistory();
    seed("paudioedithistory", "two", audiotrackseeds::archived(history));
    seed("paudioedithistory", "two-tree", audiotrackseeds::storedTree(history));
    seed("paudioclip", "with-history", audiotrackseeds::archived(clip));
    first->release();
    second->release();
    clip->release();
}

// The project file in both forms as the program's writer stores it, for the project file
// harnesses, whose first byte chooses the extension the file gets (0 live, 1 family, 2 sibling).
void projectFileSeeds(TempFolder& temp) {
    fuzz::ProjectFileApplication& application = fuzz::projectFileApplication();
    temp.makeFolder("project");
    FNPath folder = temp.path("project", FPath::kFolder);
    auto* document = new PArrangement(&folder);
    document->setAuthor(u"Seed");
    document->setCompany(u"Company");
    if (MRoot* root = document->getRoot()) root->setDeviceSnapshot(new FAttributes);
    struct Form {
        const char* file;
        const char* name;
        char choice;
    } forms[] = {{"project/P.rlpr", "xml-live", 0}, {"project/P.mpr", "chunk-family", 1}};
    for (const Form& form : forms) {
        if (!application.writeProject(document, temp.path(form.file))) {
            std::fprintf(stderr, "seedgenerator: the project writer failed for %s\n", form.file);
            std::exit(1);
        }
        const std::string bytes = std::string(1, form.choice) + temp.readFile(form.file);
        seed("projectfile", form.name, bytes);
        seed("projectxml", form.name, bytes);
    }
    document->release();
}

// The project's version record and setup in their own binary form (first byte: reader 0, the
// class version in bits 2 and up, the byte order in the top bit the harness reads), as archive
// objects (reader 1) and as attribute trees (reader 2).
void documentRecordSeeds() {
    auto* version = new PAppVersion(u"Marrick Live", u"2.0.0", 400, u"Pro");
    auto* setup = new PArrangeSetup;
    setup->start = TTime(gSecondsDomain, 3600.0);
    setup->displayOffset = TTime(gSecondsDomain, 12.5);
    setup->barOffset = -2;
    setup->sampleRate = 48000.0f;
    setup->pullFactor = 1.001;
    setup->filmPullFactor = PArrangeSetup::kFilmPullDown;
    setup->recordFileType = 2;
    setup->volumeMax = 1;
    struct Record {
        const char* harness;
        CmObject* object;
        char ownForm;
        char bigEndianFlag;
    } records[] = {{"appversion", version, char(2 << 2), 0x10}, {"arrangesetup", setup, char(4 << 2), 0x20}};
    for (const Record& r : records) {
        for (int16 order : {int16(0), int16(1)}) {
            FMemoryStream own;
            own.setByteOrder(order);
            {
                CmBinaryArchive writer(&own, true);
                r.object->save(writer);
            }
            const char choice = char(r.ownForm | (order ? r.bigEndianFlag : 0));
            seed(r.harness, order ? "own-form-big-endian" : "own-form",
                 std::string(1, choice) + bytesOf(own));
        }
        FMemoryStream archived;
        {
            CmBinaryArchive writer(&archived, true);
            writer.writeObject(r.object);
        }
        seed(r.harness, "archive-object", std::string(1, '\1') + bytesOf(archived));
        auto* tree = new FAttributes;
        r.object->storeAttributes(*tree);
        FMemoryStream treeStream;
        {
            CmBinaryArchive writer(&treeStream, true);
            tree->save(writer);
        }
        tree->release();
        seed(r.harness, "attribute-tree", std::string(1, '\2') + bytesOf(treeStream));
    }
    version->release();
    setup->release();
}

// The record settings of a project in their own binary form (first byte 0) and as an attribute
// tree in binary form (1), the take count as the XML form's root (0) and as a tree (1), and MIDI
// Time Code for the reader.
void recordNamingSeeds() {
    auto* data = new RLRecordData;
    data->setProduction(String(u"Festival"));
    data->setArtist(String(u"The Band"));
    data->setEngineer(String(u"Eve"));
    data->setDirector(String(u"Dan"));
    data->setFlag(RLRecordData::kProductionForFile, true);
    data->setFlag(RLRecordData::kArtistForFolder, true);
    data->addRecordFolder(FNPath(u"/home/user/Live/Show/Audio", FPath::kFolder));
    data->addRecordFolder(FNPath(u"/home/user/Live/Show/Takes", FPath::kFolder));
    FMemoryStream own;
    {
        CmBinaryArchive writer(&own, true);
        data->save(writer);
    }
    seed("recorddata", "own-form", std::string(1, '\0') + bytesOf(own));
    auto* tree = new FAttributes;
    data->storeAttributes(*tree);
    FMemoryStream treeStream;
    {
        CmBinaryArchive writer(&treeStream, true);
        tree->save(writer);
    }
    tree->release();
    seed("recorddata", "attribute-tree", std::string(1, '\1') + bytesOf(treeStream));
    data->release();

    RLTakeCountHolder holder;
    holder.getCounter().setCurrent(7);
    FMemoryStream xml;
    {
        FXmlRootArchive writer(&xml, 1);
        holder.store(writer);
        writer.write("TolvaneProject");
    }
    seed("takecount", "xml-root", std::string(1, '\0') + bytesOf(xml));
    FAttributes count;
    holder.getCounter().storeAttributes(count);
    FMemoryStream countStream;
    {
        CmBinaryArchive writer(&countStream, true);
        count.save(writer);
    }
    seed("takecount", "attribute-tree", std::string(1, '\1') + bytesOf(countStream));

    // MIDI Time Code as an input hands it (first byte: the chunk length less 1): quarter frames
    // of 01:02:03:04 at 25 frames, and a full frame at 29.97 drop-frame.
    std::string mtc(1, '\x03');
    const int32 pieces[8] = {4, 0, 3, 0, 2, 0, 1, 2};
    for (int32 piece = 0; piece < 8; ++piece) {
        mtc += '\xF1';
        mtc += char((piece << 4) | pieces[piece]);
    }
    mtc += std::string("\xF0\x7F\x7F\x01\x01\x40\x0A\x00\x00\xF7", 10);
    seed("mtcreader", "quarter-and-full-frames", mtc);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seedgenerator <folder>\n");
        return 2;
    }
    outFolder = argv[1];
    mkdir(outFolder.c_str(), 0777);
    TempFolder temp;
    if (!temp.ok()) return 1;
    binaryArchiveSeeds();
    attributeSeeds();
    xmlSeeds();
    settingsSeeds(temp);
    containerSeeds(temp);
    skinPackageSeeds(temp);
    chunkSeeds();
    audioImageSeeds();
    audioImageRestoreSeeds();
    platformSeeds();
    uiSeeds();
    timeControlPasteSeeds();
    uiColourSeeds();
    handOverSeeds();
    windowStateSeeds(temp);
    extensibleStateSeeds();
    customSetupSeeds();
    toolConfigurationSeeds(temp);
    mediaSeeds();
    deviceStateSeeds();
    trackEventSeeds();
    foldertrackseeds::writeFolderTrackSeeds(
        [](const char* name, const std::string& bytes) { seed("foldertrack", name, bytes); });
    trackColourSeeds();
    deviceTrackSeeds();
    audiotrackseeds::write(seed);
    markerseeds::write(seed);
    markerattributeseeds::write(seed);
    freezeplayerseeds::write(seed);
    takejournalseeds::write(seed);
    gtreeseeds::write(seed);
    columnlistseeds::write(seed);
    cmvariantseeds::write(seed);
    preferencepresetseeds::write(seed);
    keytextseeds::write(seed);
    presetseeds::write(seed);
    pluxpresetseeds::write(seed);
    pluxpresetarchiveseeds::write(seed);
    pluxctrlstateseeds::write(seed);
    processorcomponentstateseeds::write(seed);
    processorcontrollerseeds::write(seed);
    pannerstateseeds::write(seed);
    legacyfileseeds::write(seed);
    binarypluginslotseeds::write(seed);
    instrumentslotseeds::write(seed);
    pannerloadseeds::write(seed);
    eqlayoutseeds::write(seed);
    midiinputeventsseeds::write(seed);
    pluginuidseeds::write(seed);
    altkeysetseeds::write(seed);
    stringtableseeds::write(seed);
    tipexseeds::write(seed);
    virtualgroupseeds::write(seed);
    mixergroupseeds::write(seed);
    sendslotseeds::write(seed);
    hostpresetsseeds::write(seed);
    slotrackseeds::write(seed);
    midieditorassociationseeds::write(seed);
    busSeeds();
    deviceBusSeeds();
    patcherSeeds();
    positionedArrangementSeeds();
    volumeValueSeeds();
    portMapSeeds();
    busValueSeeds();
    channelSettingsSeeds();
    busArrangementSeeds();
    messengerSeeds();
    audioModelSeeds();
    editHistorySeeds();
    poolMediaSeeds();
    projectFileSeeds(temp);
    documentRecordSeeds();
    recordNamingSeeds();
    frameseeds::write(seed, fuzz::projectFileApplication());
    poolseeds::write(seed);
    lanetrackseeds::write(seed);
    interpolatorseeds::write(seed);
    clipboardimportseeds::write(seed);
    workspaceseeds::write(seed);
    return 0;
}

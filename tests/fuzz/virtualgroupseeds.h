// Seeds of the virtual group harness (virtualgroup_fuzz.cpp), written with the group's own
// writers: a group event of three members (one of them a group event itself), an empty group, and
// a group node alone. Each in the binary archive as an object; the group event also as an XML
// document holding it under kHolderKey. The first byte is the harness's choice. Included by the
// seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "tests/support/stackedtestevent.h"

#include <string>

namespace virtualgroupseeds {

// The key under which the XML document holds the group event, as an owner's object would.
constexpr const char8* kHolderKey = "Group";
// The document's root name.
constexpr const char8* kDocumentName = "Groups";

// The harness's first byte.
enum Choice : uint8_t {
    kGroupEventObject = 0x00, // an archive holding a group event
    kGroupObject = 0x01,      // an archive holding a group node
    kGroupEventXml = 0x02,    // an XML document with a group event under kHolderKey
    kChoices = 3,
};

// A group event "Mates" of two plain events and a group event of its own.
inline MVirtualGroupEvent* matesGroup() {
    auto* group = new MVirtualGroupEvent(u"Mates");
    for (double start : {1.0, 2.5}) {
        auto* member = new StackedTestEvent(start);
        member->setLength(1.0);
        group->getGroup()->addEvent(member);
        member->release();
    }
    auto* inner = new MVirtualGroupEvent(u"Inner");
    auto* innerMember = new StackedTestEvent(4.0);
    inner->getGroup()->addEvent(innerMember);
    innerMember->release();
    group->getGroup()->addEvent(inner);
    inner->release();
    return group;
}

inline std::string binaryObject(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(object, true);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string xmlDocument(MVirtualGroupEvent* group) {
    auto* attributes = new FAttributes;
    attributes->setObject(kHolderKey, group, false);
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, true);
        writer.writeTree(kDocumentName, attributes);
    }
    attributes->release();
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

template <typename Seed> void write(Seed seed) {
    const char* harness = "virtualgroup";
    MVirtualGroupEvent* mates = matesGroup();
    auto* empty = new MVirtualGroupEvent(u"Empty");
    seed(harness, "mates-object", std::string(1, char(kGroupEventObject)) + binaryObject(mates));
    seed(harness, "empty-object", std::string(1, char(kGroupEventObject)) + binaryObject(empty));
    seed(harness, "mates-node", std::string(1, char(kGroupObject)) + binaryObject(mates->getGroup()));
    seed(harness, "mates-xml", std::string(1, char(kGroupEventXml)) + xmlDocument(mates));
    seed(harness, "empty-xml", std::string(1, char(kGroupEventXml)) + xmlDocument(empty));
    empty->release();
    mates->release();
}

} // namespace virtualgroupseeds

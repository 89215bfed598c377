// `PMidiEditorAssociation`: the stored record of a link between an external device editor and a
// MIDI device node of the studio, named by the node's path. Settings and projects that hold such
// records load and save them unchanged: the class is made by its name whenever a stored object
// of it is read. It keeps the path text ("NodePathID") and, while it is linked, the node itself
// (the record is then a dependent of the node, and forgets it when the node goes). An opaque
// editor reference goes with a clone but is not stored.
//
// Every record made by the creator (the default constructor) is in one process-wide list until it
// is destroyed; a clone is not. A linked record that goes tells every "midi" input of the node's
// device that is a "PMidiInput" ("UpdateAudioChannelAssociation").
//
// Restoring only takes the path (bounded as the attribute reader bounds every text; a
// "NodePathID" that is no text reads as empty); it links nothing. Linking a record to a node by
// its path is left to the device editors that use it. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

class PDeviceNode;

class PMidiEditorAssociation : public CmObject {
public:
    CMOBJECT_CLASS(PMidiEditorAssociation, CmObject)

    static constexpr const char8* kNodePathKey = "NodePathID";
    // What a linked record tells the MIDI inputs of its node's device when it goes.
    static constexpr const char8* kUpdateMessage = "UpdateAudioChannelAssociation";
    // The class of the inputs told, among the device's "midi" inputs.
    static constexpr const char8* kMidiInputClass = "PMidiInput";
    static constexpr const char8* kMidiPortType = "midi";

    // No node, empty path, editor reference 0; joins the process-wide list.
    PMidiEditorAssociation();
    // Node, path and editor reference; neither joins the list nor watches the node.
    PMidiEditorAssociation(const PMidiEditorAssociation& other);
    PMidiEditorAssociation& operator=(const PMidiEditorAssociation&) = delete;
    ~PMidiEditorAssociation() override;

    CmObject* clone() const override { return new PMidiEditorAssociation(*this); }
    // The linked node going (2) unlinks the record.
    void notify(CmObject* sender, int32 message) override;
    // "NodePathID", a copy of the path; true.
    bool storeAttributes(FAttributes& attributes) override;
    // The path becomes "NodePathID" (empty when missing); true. Links nothing.
    bool restoreAttributes(FAttributes& attributes) override;

    // Links the record to node (none unlinks) and watches it; the path is the caller's.
    void link(PDeviceNode* node);
    PDeviceNode* getNode() const { return node; }
    const String& getNodePath() const { return nodePath; }
    void setNodePath(const char16* path) { nodePath.assign(path ? path : u""); }
    int64 getEditorReference() const { return editorReference; }
    void setEditorReference(int64 reference) { editorReference = reference; }

    // The process-wide list (not owning).
    static int32 countRecords();
    static bool isListed(const PMidiEditorAssociation* record);

private:
    void unlink();
    bool listed = false;
    PDeviceNode* node = nullptr;
    bool watching = false;
    String nodePath;
    int64 editorReference = 0;
};

// `GActionNode`: one entry of an action processor's undo history tree. The root holds no action;
// every other entry holds one executed action. The path from the root along each entry's active
// follower is the active path; other followers start side branches.
//
// The processor owns the entries; an entry holds one reference on its action and links the
// action back to itself. Deleting an entry deletes nothing below it. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class GAction;

class GActionNode {
public:
    // Takes a reference on the action (null for the root) and links it to this entry.
    explicit GActionNode(GAction* action = nullptr);
    virtual ~GActionNode();
    GActionNode(const GActionNode&) = delete;
    GActionNode& operator=(const GActionNode&) = delete;

    virtual GAction* getAction() const { return action; }
    virtual int32 countChildren() const;
    virtual GActionNode* getChild(int32 index) const;

    GActionNode* getParent() const { return parent; }
    GActionNode* getActiveChild() const { return activeChild; }
    int32 getBranch() const { return branch; }
    void setBranch(int32 value) { branch = value; }
    // The serial number the processor gave the entry; 0 for the root.
    int64 getSerial() const { return serial; }
    void setSerial(int64 value) { serial = value; }
    // The position among the followers, -1 when absent.
    int32 indexOf(const GActionNode* entry) const;

    // Appends a follower and makes it the active one.
    void addChild(GActionNode* entry);
    // Inserts at index (appends when negative or beyond the count).
    void insertChild(GActionNode* entry, bool makeActive, int32 index);
    void removeChild(GActionNode* entry);
    bool setActiveChild(GActionNode* entry);
    // Takes the entry out of the tree; its followers take its place.
    bool detach();
    // Moves the entry between q and q's active follower.
    bool moveUnder(GActionNode* q);

    // Numbers the branches of the tree below root; answers the number of branches.
    static int32 numberBranches(GActionNode* root);
    // The branch of the last entry on the active path from root.
    static int32 getActiveBranch(GActionNode* root);

private:
    static void numberBelow(GActionNode* entry, int32& counter);

    GAction* action = nullptr;
    GActionNode* parent = nullptr;
    GActionNode* activeChild = nullptr;
    std::vector<GActionNode*> children; // only while two or more followers
    int32 branch = 0;
    int64 serial = 0;
};

// The undoable media attribute commands: each step swaps the held value with the medium's stored
// one (a missing entry counting as zero or empty and then created), marks the medium dirty and
// tells its dependents; without a target nothing changes.
#include "sequencer/model/media/pmediaattribcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/pmediadescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A medium that keeps, for every change it would tell its dependents, the message and the update
// flags pending then.
class MediaCommandMedium : public PMediaDescriptor {
public:
    void notifyChangedLater(int32 message) override {
        messages.push_back(message);
        flagsTold.push_back(getUpdateFlags());
        clearDirty(~0u);
    }
    void clearDirty(uint32 bits) { MDataNode::clearDirty(bits); }

    std::vector<int32> messages;
    std::vector<uint32> flagsTold;
};

struct MediaCommandReleased {
    void operator()(CmObject* object) const {
        if (object) object->release();
    }
};
using MediaCommandRef = std::unique_ptr<PMediaAttribCommandBase, MediaCommandReleased>;

// The value under name as text, "-" when missing.
std::string mediaCommandStored(PMediaDescriptor& medium, const char8* name, char kind) {
    FAttributes* list = medium.findAdditional();
    if (!list) return "-";
    if (kind == 'f') {
        double value = 0;
        return list->getFloat(name, value) ? std::to_string(value) : "-";
    }
    if (kind == 'i') {
        int64 value = 0;
        return list->getInt(name, value) ? std::to_string(value) : "-";
    }
    String text;
    return list->getString(name, text) ? std::string(text.text8()) : "-";
}

} // namespace

TEST(MediaAttribCommands, everyStepSwapsTheHeldAndTheStoredValue) {
    struct Case {
        const char* className;
        char kind;
        std::function<PMediaAttribCommandBase*(PMediaDescriptor*)> make;
        std::string given, before;
    };
    const Case cases[] = {
        {"PMediaLongAttribCommand", 'i',
         [](PMediaDescriptor* medium) {
             return new PMediaLongAttribCommand(medium, PAudioClip::kSyncPointKey, 4800);
         },
         "4800", "0"},
        {"PMediaFloatAttribCommand", 'f',
         [](PMediaDescriptor* medium) { return new PMediaFloatAttribCommand(medium, "Gain", 0.5); },
         std::to_string(0.5), std::to_string(0.0)},
        {"PMediaStringAttribCommand", 's',
         [](PMediaDescriptor* medium) {
             return new PMediaStringAttribCommand(medium, "Comment", u"take two");
         },
         "take two", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        MediaCommandMedium medium;
        MediaCommandRef command(c.make(&medium));
        const char8* name = command->getAttributeName();
        EXPECT_TRUE(command->isTypeOf("PMediaAttribCommandBase"));
        EXPECT_TRUE(command->isTypeOf("MCommand"));
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), "-");

        // A missing entry reads as nothing and is created when the held value goes in.
        ASSERT_TRUE(MCommand::execute(command.get()));
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), c.given);

        // Undo puts back what was there (the created entry holds it), redo the change again.
        ASSERT_TRUE(MCommand::unexecute(command.get()));
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), c.before);
        ASSERT_TRUE(command->redoIt());
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), c.given);
        // Every step marks the medium's events changed and tells its dependents.
        EXPECT_EQ(medium.messages, (std::vector<int32>{1, 1, 1}));
        for (uint32 flags : medium.flagsTold) EXPECT_EQ(flags, uint32(MDataNode::UpdateEvents));

        // Run twice, the step brings the old value back and the command holds the new one.
        ASSERT_TRUE(command->doIt());
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), c.before);
        MediaCommandRef copy(static_cast<PMediaAttribCommandBase*>(command->clone()));
        EXPECT_EQ(copy->getTarget(), &medium);
        EXPECT_STREQ(copy->getAttributeName(), name);
        ASSERT_TRUE(copy->doIt());
        EXPECT_EQ(mediaCommandStored(medium, name, c.kind), c.given) << "the copy holds the new value";

        CmArray nodes, objects;
        command->getObjects(&nodes, &objects);
        ASSERT_EQ(nodes.count(), 1);
        EXPECT_EQ(nodes.at(0), &medium);
        EXPECT_EQ(objects.count(), 0);

        // Made by name, without a target: the step fails and changes nothing.
        FUnknown* made = ClassFactory::instance()->createInstance(c.className);
        ASSERT_NE(made, nullptr);
        MediaCommandRef byName(static_cast<PMediaAttribCommandBase*>(castToCmObject(made)));
        EXPECT_EQ(byName->getTarget(), nullptr);
        EXPECT_FALSE(MCommand::execute(byName.get()));
    }
}

TEST(MediaAttribCommands, theClipsSyncPointChangesUndoably) {
    PAudioClip clip;
    clip.setSyncPoint(100);
    MediaCommandRef command(new PMediaLongAttribCommand(&clip, PAudioClip::kSyncPointKey, 2400));
    ASSERT_TRUE(MCommand::execute(command.get()));
    EXPECT_EQ(clip.getSyncPoint(), 2400);
    ASSERT_TRUE(MCommand::unexecute(command.get()));
    EXPECT_EQ(clip.getSyncPoint(), 100);
}

namespace {

// A medium that says when it is destroyed.
class MediaCommandWatchedMedium : public PMediaDescriptor {
public:
    explicit MediaCommandWatchedMedium(bool& destroyed) : destroyed(destroyed) {}
    ~MediaCommandWatchedMedium() override { destroyed = true; }

private:
    bool& destroyed;
};

} // namespace

// The undo history can keep a command after every other holder let its medium go (the medium
// removed from the pool, say): the command keeps the medium alive, so its undo and redo still
// reach it, and the medium goes with the last command and copy.
TEST(MediaAttribCommands, aCommandKeepsItsMediumAliveWhileTheHistoryHoldsIt) {
    bool destroyed = false;
    auto* medium = new MediaCommandWatchedMedium(destroyed);
    MediaCommandRef command(new PMediaLongAttribCommand(medium, PAudioClip::kSyncPointKey, 2400));
    ASSERT_TRUE(MCommand::execute(command.get()));
    MediaCommandRef copy(static_cast<PMediaAttribCommandBase*>(command->clone()));
    medium->release();
    ASSERT_FALSE(destroyed) << "the command points at a destroyed medium";
    ASSERT_TRUE(MCommand::unexecute(command.get()));
    EXPECT_EQ(mediaCommandStored(*command->getTarget(), PAudioClip::kSyncPointKey, 'i'), "0");
    command.reset();
    EXPECT_FALSE(destroyed) << "the copy lost its medium";
    copy.reset();
    EXPECT_TRUE(destroyed) << "the medium outlived its commands";
}

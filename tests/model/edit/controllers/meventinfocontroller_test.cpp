// The info line controller: each field on one part and on a selection of three, locks skipped,
// input the events cannot take restoring the field, one undo step per edit, and clones holding
// their own references.
#include "sequencer/model/edit/controllers/meventinfocontroller.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/controllers/mrelativetimevalue.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/onetrackproject.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/model/handledtesttrack.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A part with a content node and an offset whose end may be bounded (the edit bounds of its kind).
class InfoLinePart : public MPartEvent {
public:
    FOBJECT_TYPE(InfoLinePart, MPartEvent)
    InfoLinePart() = default;
    InfoLinePart(const InfoLinePart& other) : MPartEvent(other), maxEnd(other.maxEnd), offset(other.offset) {}
    CmObject* clone() const override { return new InfoLinePart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
    bool getSizeLimits(MContext* context, int32 mode, double* minStart, double* maxStart, double* minEnd,
                       double* maxEnd) const override {
        const bool ok = MPartEvent::getSizeLimits(context, mode, minStart, maxStart, minEnd, maxEnd);
        if (maxEnd && this->maxEnd > 0.0) *maxEnd = this->maxEnd;
        return ok;
    }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    int16 getTranspose() const override { return transpose; }
    double maxEnd = 0.0;
    double offset = 0.0;
    int16 transpose = 0;
};

// The transposition a handler makes: sets the part's transposition, and back.
class InfoLineTransposeCommand : public MCommand {
public:
    FOBJECT_TYPE(InfoLineTransposeCommand, MCommand)
    InfoLineTransposeCommand(InfoLinePart* part, int32 semitones) : part(part), after(int16(semitones)) {}
    InfoLineTransposeCommand(const InfoLineTransposeCommand& other) = default;
    CmObject* clone() const override { return new InfoLineTransposeCommand(*this); }
    bool doIt() override {
        before = part->transpose;
        part->transpose = after;
        return true;
    }
    bool undoIt() override {
        part->transpose = before;
        return true;
    }
    void getObjects(CmContainer*, CmContainer*) override {}
    InfoLinePart* part;
    int16 after;
    int16 before = 0;
};

// Makes the transposition command, run at once when asked.
class InfoLineTransposeHandler : public MEventHandler {
public:
    FObject* createTransposeOperation(MEvent* event, FObject*, int32 semitones) override {
        auto* command = new InfoLineTransposeCommand(static_cast<InfoLinePart*>(event), semitones);
        if (runAtOnce) MCommand::execute(command);
        return command;
    }
    bool runAtOnce = false;
};

InfoLineTransposeHandler& infoLineTransposeHandler() {
    static InfoLineTransposeHandler handler;
    return handler;
}

// Gives every event of the selection the track's context.
class InfoLineContexts : public MEventContextProvider {
public:
    explicit InfoLineContexts(MContext* context) : context(context) {}
    MContext* getEventContext(MEvent*) override { return context; }
    MContext* context;
};

// A controller whose modifier keys the test sets.
class InfoLineKeysController : public MEventInfoController {
public:
    using MEventInfoController::MEventInfoController;
    int32 currentModifiers() const override { return modifiers; }
    void setParent(CmObject* object) override { parent = object; }
    int32 modifiers = 0;
    CmObject* parent = nullptr;
};

// A project with one seconds track (the transposing kind on request) and parts at the given
// starts (length 1 s, offset 0), each with a content node of its own, all selected, and a history.
MTrackEvent* infoLineTransposingTrack(MDataNode* node) {
    return new HandledTestTrack(node, &infoLineTransposeHandler());
}

struct InfoLineProject : OneTrackProject {
    explicit InfoLineProject(const std::vector<double>& starts, bool transposing = false)
        : OneTrackProject(transposing ? &infoLineTransposingTrack : nullptr) {
        selection = new CmArray(0, -1);
        int32 n = 0;
        for (double start : starts) {
            auto* part = new InfoLinePart;
            part->setStart(start);
            part->setLength(1.0);
            auto* content = new MListNode(u"Content");
            part->setContentNode(content);
            content->release();
            const std::u16string name = u"Part " + std::u16string(1, char16_t(u'A' + n++));
            part->setName(name.c_str());
            MAccessor* accessor = trackNode->newAccessor(MDataNode::kWrite);
            EXPECT_TRUE(accessor && accessor->insert(part));
            if (accessor) accessor->release();
            parts.push_back(part);
            selection->add(part);
        }
        contexts = new InfoLineContexts(trackContext);
    }
    ~InfoLineProject() {
        contexts->release();
        selection->release();
    }

    // One part, or (multi) the selection of all.
    InfoLineKeysController* controller(bool multi) {
        InfoLineKeysController* made;
        if (multi) {
            made = new InfoLineKeysController;
            made->setEvents(selection, contexts);
        } else {
            made = new InfoLineKeysController(parts[0], trackContext);
        }
        return made;
    }

    std::string form() const { return modelForm(trackNode); }

    CmArray* selection = nullptr;
    InfoLineContexts* contexts = nullptr;
    std::vector<InfoLinePart*> parts;
};

// What a part shows of one field, as text the rows compare.
std::string infoLineState(MEvent* event, int32 tag) {
    switch (tag) {
    case MEventInfoController::kNameTag:
        return String(event->getName()).text8();
    case MEventInfoController::kStartTag:
        return std::to_string(event->getStart());
    case MEventInfoController::kEndTag:
    case MEventInfoController::kLengthTag:
        return std::to_string(event->getLength());
    case MEventInfoController::kOffsetTag:
        return std::to_string(event->getOffset());
    case MEventInfoController::kMutedTag:
        return event->isMuted() ? "muted" : "-";
    case MEventInfoController::kLockedTag:
        return std::to_string(event->getEditLock());
    default:
        return "";
    }
}

// Sets a field as the user types it and confirms the edit.
void infoLineType(MEventInfoController* controller, const char8* field,
                  const std::function<void(UValue*)>& set) {
    UValue* value = controller->getValue(field);
    ASSERT_NE(value, nullptr) << field;
    set(value);
    value->valueEdited();
}

void infoLineSeconds(UValue* value, double seconds) {
    static_cast<TTimeValue*>(value)->setSeconds(seconds, false);
}

struct InfoLineRow {
    int32 tag;
    const char8* field;               // null: the tag has no field of the info line
    std::function<void(UValue*)> set; // what the user enters
    std::vector<std::string> one;     // the first part afterwards, one event edited
    std::vector<std::string> three;   // the three parts afterwards, the selection edited
    const char16* title;
};

std::vector<InfoLineRow> infoLineRows() {
    using C = MEventInfoController;
    return {
        {C::kAllTags, nullptr, nullptr, {}, {}, nullptr},
        {C::kNameTag,
         C::kNameField,
         [](UValue* v) { static_cast<UStringValue*>(v)->setString(u"Verse"); },
         {"Verse"},
         {"Verse", "Verse", "Verse"},
         C::kRenameTitle},
        {C::kStartTag,
         C::kStartField,
         [](UValue* v) { infoLineSeconds(v, 1.5); },
         {"1.500000"},
         {"1.500000", "2.500000", "4.500000"},
         C::kMoveTitle},
        {C::kEndTag,
         C::kEndField,
         [](UValue* v) { infoLineSeconds(v, 2.5); },
         {"1.500000"},
         {"1.500000", "1.500000", "1.500000"},
         C::kSizeTitle},
        {C::kLengthTag,
         C::kLengthField,
         [](UValue* v) { static_cast<TTimeValue*>(v)->setValue(0.25); },
         {"0.250000"},
         {"0.250000", "0.250000", "0.250000"},
         C::kSizeTitle},
        {C::kOffsetTag,
         C::kOffsetField,
         [](UValue* v) { static_cast<TTimeValue*>(v)->setValue(0.5); },
         {"0.500000"},
         {"0.500000", "0.500000", "0.500000"},
         C::kOffsetTitle},
        {C::kMutedTag,
         C::kMutedField,
         [](UValue* v) { v->setValue(1); },
         {"muted"},
         {"muted", "muted", "muted"},
         C::kMuteTitle},
        {C::kLockedTag,
         C::kLockedField,
         [](UValue* v) { v->setValue(7); },
         {"7"},
         {"7", "7", "7"},
         C::kLockTitle},
        // The base handler makes no transposition: nothing enters the history.
        {C::kTransposeTag, C::kTransposeField, [](UValue* v) { v->setValue(3); }, {}, {}, nullptr},
        // The root key value is not this controller's to make.
        {C::kRootKeyTag, nullptr, nullptr, {}, {}, nullptr},
        {C::kRootKeyTag + 1, nullptr, nullptr, {}, {}, nullptr},
        {C::kRootKeyTag + 2, nullptr, nullptr, {}, {}, nullptr},
    };
}

} // namespace

// Every tag from 141414 to 141425, on one part and on a selection of three parts at 1 s, 2 s
// and 4 s (relative to the first): one undo step under the field's title, undo gives back the
// stored tree exactly and redo the edited one.
TEST(EventInfoController, everyFieldEditsOneEventAndASelectionAsOneUndoStep) {
    for (bool multi : {false, true}) {
        for (const InfoLineRow& row : infoLineRows()) {
            SCOPED_TRACE(testing::Message() << row.tag << (multi ? " selection" : " one"));
            InfoLineProject p({1.0, 2.0, 4.0});
            InfoLineKeysController* controller = p.controller(multi);
            const std::string before = p.form();
            const std::string untouched = infoLineState(p.parts[1], row.tag);
            if (!row.field) {
                EXPECT_FALSE(controller->editField(row.tag));
            } else {
                infoLineType(controller, row.field, row.set);
            }
            const std::vector<std::string>& expected = multi ? row.three : row.one;
            if (expected.empty()) {
                EXPECT_EQ(p.entries(), 0);
                EXPECT_EQ(p.form(), before);
                controller->release();
                continue;
            }
            for (size_t i = 0; i < expected.size(); i++)
                EXPECT_EQ(infoLineState(p.parts[i], row.tag), expected[i]) << i;
            if (!multi) {
                EXPECT_EQ(infoLineState(p.parts[1], row.tag), untouched);
            }
            ASSERT_EQ(p.entries(), 1);
            ASSERT_NE(p.history()->getCurrent(), nullptr);
            ASSERT_NE(p.history()->getCurrent()->getAction(), nullptr);
            EXPECT_EQ(p.history()->getCurrent()->getAction()->getTitle(), String(row.title));
            const std::string edited = p.form();
            EXPECT_NE(edited, before);
            expectUndoRedo(
                p.history(), [&] { return p.form(); }, before, edited);
            controller->release();
        }
    }
}

// With a selection of three, the middle part carries the lock that guards the field: it keeps
// its value while the other two change, still as one undo step.
TEST(EventInfoController, aSelectionSkipsTheEventThatLocksTheField) {
    using C = MEventInfoController;
    const std::map<int32, uint32> locks = {
        {C::kNameTag, MEvent::kFullEditLock},   {C::kStartTag, MEvent::kPositionLock},
        {C::kEndTag, MEvent::kSizeLock},        {C::kLengthTag, MEvent::kSizeLock},
        {C::kOffsetTag, MEvent::kPositionLock}, {C::kMutedTag, MEvent::kFullEditLock},
    };
    for (const InfoLineRow& row : infoLineRows()) {
        const auto lock = locks.find(row.tag);
        if (lock == locks.end()) continue;
        SCOPED_TRACE(row.tag);
        InfoLineProject p({1.0, 2.0, 4.0});
        p.parts[1]->setFlag(lock->second, true);
        const std::string kept = infoLineState(p.parts[1], row.tag);
        InfoLineKeysController* controller = p.controller(true);
        const std::string before = p.form();
        infoLineType(controller, row.field, row.set);
        EXPECT_EQ(infoLineState(p.parts[0], row.tag), row.three[0]);
        EXPECT_EQ(infoLineState(p.parts[1], row.tag), kept);
        EXPECT_EQ(infoLineState(p.parts[2], row.tag), row.three[2]);
        ASSERT_EQ(p.entries(), 1);
        expectUndoGivesBack(
            p.history(), [&] { return p.form(); }, before);
        controller->release();
    }
}

// The fields show the shown event, each with its tag and this controller; locks disable them.
TEST(EventInfoController, fieldsShowTheEventAndLocksDisableThem) {
    using C = MEventInfoController;
    struct Row {
        uint32 eventFlags;
        bool trackLocked;
        std::vector<bool> enabled; // name, start, end, length, offset, muted, locked
    };
    const std::vector<Row> rows = {
        {0, false, {true, true, true, true, true, true, true}},
        {MEvent::kPositionLock, false, {true, false, true, true, false, true, true}},
        {MEvent::kSizeLock, false, {true, true, false, false, true, true, true}},
        {MEvent::kFullEditLock, false, {false, true, true, true, true, false, true}},
        {0, true, {false, false, false, false, false, false, false}},
    };
    const std::vector<std::pair<const char8*, int32>> fields = {
        {C::kNameField, C::kNameTag},     {C::kStartField, C::kStartTag},   {C::kEndField, C::kEndTag},
        {C::kLengthField, C::kLengthTag}, {C::kOffsetField, C::kOffsetTag}, {C::kMutedField, C::kMutedTag},
        {C::kLockedField, C::kLockedTag}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.eventFlags << " " << row.trackLocked);
        InfoLineProject p({2.0});
        p.parts[0]->setFlags(row.eventFlags);
        p.parts[0]->setOffset(0.25);
        if (row.trackLocked) p.track->setFlag(MEvent::kSizeLock, true);
        InfoLineKeysController* controller = p.controller(false);
        for (size_t i = 0; i < fields.size(); i++) {
            UValue* value = controller->getValue(fields[i].first);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->getTag(), fields[i].second);
            EXPECT_EQ(value->getController(), controller);
            EXPECT_EQ(value->plugIsEnabled(), row.enabled[i]) << fields[i].first;
        }
        EXPECT_EQ(controller->getStartValue()->getSeconds(), 2.0);
        EXPECT_EQ(controller->getEndValue()->getSeconds(), 3.0);
        EXPECT_EQ(controller->getLengthValue()->getTimeValue(), 1.0);
        EXPECT_EQ(controller->getOffsetValue()->getTimeValue(), 0.25);
        EXPECT_EQ(controller->getLengthValue()->getTimeKind(), MRelativeTimeValue::kLength);
        EXPECT_EQ(controller->getOffsetValue()->getTimeKind(), MRelativeTimeValue::kOffset);
        EXPECT_EQ(controller->getNameValue()->getString(), String(u"Part A"));
        EXPECT_EQ(controller->getValue(C::kRootKeyField), nullptr);
        EXPECT_EQ(controller->getValue("other"), nullptr);
        controller->release();
    }
}

// With a selection, the locked event is skipped while the others change; holding Control gives
// every event the shown value; a track lock stops the lock field.
TEST(EventInfoController, aSelectionSkipsLockedEventsAndControlSetsTheSameValue) {
    using C = MEventInfoController;
    struct Row {
        const char* behaviour;
        int32 lockedPart; // -1 none
        uint32 lock;
        int32 modifiers;
        std::vector<double> starts;
    };
    const std::vector<Row> rows = {
        {"relative", -1, 0, 0, {1.5, 2.5, 4.5}},
        {"control", -1, 0, C::kAllEventsSameValueMask, {1.5, 1.5, 1.5}},
        {"other keys stay relative", -1, 0, C::kAllEventsSameValueMask | 1, {1.5, 2.5, 4.5}},
        {"position lock", 1, MEvent::kPositionLock, 0, {1.5, 2.0, 4.5}},
        {"size lock moves", 2, MEvent::kSizeLock, 0, {1.5, 2.5, 4.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        InfoLineProject p({1.0, 2.0, 4.0});
        if (row.lockedPart >= 0) p.parts[size_t(row.lockedPart)]->setFlag(row.lock, true);
        InfoLineKeysController* controller = p.controller(true);
        controller->modifiers = row.modifiers;
        infoLineType(controller, C::kStartField, [](UValue* v) { infoLineSeconds(v, 1.5); });
        for (size_t i = 0; i < 3; i++) EXPECT_EQ(p.parts[i]->getStart(), row.starts[i]) << i;
        EXPECT_EQ(p.entries(), 1);
        controller->release();
    }
    // Events of a track without track number (tempo and marker tracks) keep their lock.
    InfoLineProject p({1.0});
    p.track->setTrackFlags(p.track->getTrackFlags() | MTrackEvent::kNoTrackNumber);
    InfoLineKeysController* controller = p.controller(false);
    infoLineType(controller, C::kLockedField, [](UValue* v) { v->setValue(1); });
    EXPECT_EQ(p.parts[0]->getEditLock(), 0);
    EXPECT_EQ(p.entries(), 0);
    controller->release();
}

// Input the events cannot take edits nothing, enters nothing into the history and shows the
// event's value again; so does input that changes nothing.
TEST(EventInfoController, invalidOrVoidInputRestoresTheFieldAndEditsNothing) {
    using C = MEventInfoController;
    struct Row {
        const char* behaviour;
        bool multi;
        bool startResizes;
        double boundedEnd; // the second part's highest end, 0 = none
        int32 modifiers;
        const char8* field;
        std::function<void(UValue*)> set;
        std::function<bool(UValue*)> restored;
    };
    auto seconds = [](double s) {
        return [s](UValue* v) { return static_cast<TTimeValue*>(v)->getSeconds() == s; };
    };
    const std::vector<Row> rows = {
        {"ends that cannot agree", true, false, 2.5, C::kAllEventsSameValueMask, C::kEndField,
         [](UValue* v) { infoLineSeconds(v, 6.0); }, seconds(2.0)},
        {"a relative length past a bound", true, false, 2.5, 0, C::kLengthField,
         [](UValue* v) { static_cast<TTimeValue*>(v)->setValue(2.0); },
         [](UValue* v) { return static_cast<TTimeValue*>(v)->getTimeValue() == 1.0; }},
        {"a resized start past the end", false, true, 0.0, 0, C::kStartField,
         [](UValue* v) { infoLineSeconds(v, 5.0); }, seconds(1.0)},
        {"a length of 0.00005", false, false, 0.0, 0, C::kLengthField,
         [](UValue* v) { static_cast<TTimeValue*>(v)->setValue(0.00005); },
         [](UValue* v) { return static_cast<TTimeValue*>(v)->getTimeValue() == 1.0; }},
        {"the same name", false, false, 0.0, 0, C::kNameField,
         [](UValue* v) { static_cast<UStringValue*>(v)->setString(u"Part A"); },
         [](UValue* v) { return static_cast<UStringValue*>(v)->getString() == String(u"Part A"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        InfoLineProject p({1.0, 2.0, 4.0});
        p.parts[1]->maxEnd = row.boundedEnd;
        InfoLineKeysController* controller = p.controller(row.multi);
        controller->modifiers = row.modifiers;
        controller->setStartResizes(row.startResizes);
        EXPECT_EQ(controller->getStartResizes(), row.startResizes);
        const std::string before = p.form();
        infoLineType(controller, row.field, row.set);
        EXPECT_EQ(p.form(), before);
        EXPECT_EQ(p.entries(), 0);
        EXPECT_TRUE(row.restored(controller->getValue(row.field)));
        controller->release();
    }
}

// Several ends are clamped into the range every event allows, relative ones too.
TEST(EventInfoController, severalEndsAreClampedIntoTheCommonRange) {
    InfoLineProject p({1.0, 2.0, 4.0});
    p.parts[1]->maxEnd = 3.5;
    InfoLineKeysController* controller = p.controller(true);
    controller->modifiers = MEventInfoController::kAllEventsSameValueMask;
    // The third part starts at 4 s, the second may end at 3.5 s at most: no end suits both.
    infoLineType(controller, MEventInfoController::kEndField, [](UValue* v) { infoLineSeconds(v, 3.2); });
    EXPECT_EQ(p.entries(), 0);
    controller->release();
    // Two parts that agree: the shown end is clamped to the second's bound and both get it.
    InfoLineProject q({1.0, 2.0});
    q.parts[1]->maxEnd = 3.5;
    controller = q.controller(true);
    controller->modifiers = MEventInfoController::kAllEventsSameValueMask;
    infoLineType(controller, MEventInfoController::kEndField, [](UValue* v) { infoLineSeconds(v, 5.0); });
    EXPECT_EQ(q.parts[0]->getLength(), 2.5);
    EXPECT_EQ(q.parts[1]->getLength(), 1.5);
    EXPECT_EQ(q.entries(), 1);
    controller->release();
    // Relative: the second part may grow by 0.5 s at most, so all three grow by that.
    InfoLineProject r({1.0, 2.0, 4.0});
    r.parts[1]->maxEnd = 3.5;
    controller = r.controller(true);
    infoLineType(controller, MEventInfoController::kEndField, [](UValue* v) { infoLineSeconds(v, 3.0); });
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(r.parts[i]->getLength(), 1.5) << i;
    EXPECT_EQ(controller->getEndValue()->getSeconds(), 2.5);
    EXPECT_EQ(r.entries(), 1);
    controller->release();
}

// Transposition input is clamped to -100..100; titles follow the muted and locked values.
TEST(EventInfoController, transpositionIsClampedAndTitlesFollowTheValues) {
    using C = MEventInfoController;
    InfoLineProject p({1.0});
    InfoLineKeysController* controller = p.controller(false);
    UValue* transpose = controller->getValue(C::kTransposeField);
    for (const auto& [typed, kept] : std::vector<std::pair<int32, int32>>{{150, 100}, {-150, -100}, {7, 7}}) {
        transpose->setValue(typed);
        EXPECT_EQ(transpose->getValue(), kept) << typed;
    }
    UValue* muted = controller->getValue(C::kMutedField);
    UValue* locked = controller->getValue(C::kLockedField);
    muted->setValue(0);
    locked->setValue(0);
    EXPECT_EQ(String(controller->getCommandTitle(C::kMutedTag)), String(C::kUnmuteTitle));
    EXPECT_EQ(String(controller->getCommandTitle(C::kLockedTag)), String(C::kUnlockTitle));
    muted->setValue(1);
    locked->setValue(1);
    EXPECT_EQ(String(controller->getCommandTitle(C::kMutedTag)), String(C::kMuteTitle));
    EXPECT_EQ(String(controller->getCommandTitle(C::kLockedTag)), String(C::kLockTitle));
    EXPECT_EQ(String(controller->getCommandTitle(C::kRootKeyTag)), String(C::kRootKeyTitle));
    EXPECT_EQ(controller->getCommandTitle(C::kAllTags), nullptr);
    EXPECT_EQ(controller->getCommandTitle(C::kRootKeyTag + 1), nullptr);
    // "invalid" refreshes every field from the event.
    p.parts[0]->setMuted(true);
    FMessage invalid(C::kInvalidMessage);
    EXPECT_EQ(controller->handleMessage(&invalid), 1);
    EXPECT_EQ(muted->getValue(), 1);
    // A change of the node that holds the event refreshes every field; another sender does not.
    p.parts[0]->setMuted(false);
    controller->notify(p.selection, UValue::kChanged);
    EXPECT_EQ(muted->getValue(), 1);
    controller->notify(p.trackNode, UValue::kChanged);
    EXPECT_EQ(muted->getValue(), 0);
    FMessage typing(C::kTextEditTypingMessage);
    EXPECT_EQ(controller->handleMessage(&typing), 1);
    FMessage reset(C::kResetStateMessage);
    auto* parent = new CmArray(0, -1);
    reset.setObject(C::kParentObject, parent, 0);
    EXPECT_EQ(controller->handleMessage(&reset), 1);
    EXPECT_EQ(controller->parent, parent);
    reset.setObject(C::kParentObject, nullptr, 0);
    parent->release();
    controller->release();
}

// A clone holds its own references: both going away in either order releases everything once,
// and the event outlives neither.
TEST(EventInfoController, aCloneHoldsItsOwnReferences) {
    for (bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst);
        InfoLineProject p({1.0, 2.0, 4.0});
        InfoLineKeysController* controller = p.controller(true);
        for (const char8* field : {MEventInfoController::kNameField, MEventInfoController::kStartField,
                                   MEventInfoController::kLengthField, MEventInfoController::kMutedField})
            ASSERT_NE(controller->getValue(field), nullptr);
        const int32 listRefs = p.selection->getRefCount();
        const int32 providerRefs = p.contexts->getRefCount();
        UValue* name = controller->getNameValue();
        const int32 nameRefs = name->getRefCount();
        name->addRef();
        CmObject* copy = controller->clone();
        auto* clone = static_cast<MEventInfoController*>(copy);
        EXPECT_EQ(clone->getEvents(), p.selection);
        EXPECT_EQ(clone->getContextProvider(), p.contexts);
        EXPECT_EQ(clone->getNameValue(), name);
        EXPECT_EQ(clone->getMode(), MEventInfoController::kMulti);
        EXPECT_EQ(p.selection->getRefCount(), listRefs + 1);
        EXPECT_EQ(p.contexts->getRefCount(), providerRefs + 1);
        EXPECT_EQ(name->getRefCount(), nameRefs + 2);
        if (originalFirst) {
            controller->release();
            copy->release();
        } else {
            copy->release();
            controller->release();
        }
        EXPECT_EQ(p.selection->getRefCount(), listRefs - 1);
        EXPECT_EQ(p.contexts->getRefCount(), providerRefs - 1);
        EXPECT_EQ(name->getRefCount(), 1);
        EXPECT_EQ(name->getController(), nullptr);
        name->release();
    }
}

// The registry makes the info line controller for parts, for one part and for a selection.
TEST(EventInfoController, theRegistryMakesItForParts) {
    ASSERT_TRUE(MEventInfoController::registerControllers());
    InfoLineProject p({1.0});
    CmObject* made = p.parts[0]->getEventController();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("MEventInfoController"));
    auto* controller = static_cast<MEventInfoController*>(made);
    EXPECT_FALSE(controller->isMulti());
    EXPECT_EQ(String(controller->getViewName()), String(MEventInfoController::kPartViewName));
    EXPECT_NE(controller->getParameter(MEventInfoController::kNameField), nullptr);
    made->release();
}

// A field edit locates the transport to the selection only in edit mode and while it stands.
class InfoLineLocateTest : public TransportFixture {};

TEST_F(InfoLineLocateTest, anEditLocatesOnlyAStandingTransportInEditMode) {
    using C = MEventInfoController;
    struct Row {
        bool editMode;
        bool playing;
        int32 tag;
        const char8* located; // null: none
    };
    const std::vector<Row> rows = {
        {true, false, C::kStartTag, "Locate Selection"},
        {true, false, C::kEndTag, "Locate Selection End"},
        {true, false, C::kLengthTag, "Locate Selection End"},
        {true, false, C::kNameTag, nullptr},
        {false, false, C::kStartTag, nullptr},
        {true, true, C::kStartTag, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.tag << " " << row.editMode << row.playing);
        device->editMode->setValue(row.editMode ? 1 : 0);
        device->playing = row.playing;
        InfoLineProject p({1.0});
        InfoLineKeysController* controller = p.controller(false);
        GCommand::lastCommand().assign(GCommand());
        infoLineType(controller, C::kStartField, [](UValue* v) { infoLineSeconds(v, 2.0); });
        EXPECT_EQ(p.parts[0]->getStart(), 2.0);
        // The start edit located by the start row's rule.
        const bool startLocates = row.editMode && !row.playing;
        EXPECT_EQ(GCommand::lastCommand().getName() == String("Locate Selection"), startLocates);
        const char8* located = controller->locateField(row.tag);
        if (row.located) {
            ASSERT_NE(located, nullptr);
            EXPECT_EQ(String(located), String(row.located));
            EXPECT_EQ(GCommand::lastCommand().getName(), String(row.located));
            EXPECT_EQ(GCommand::lastCommand().getCategory(), String("Transport"));
        } else {
            EXPECT_EQ(located, nullptr);
        }
        controller->release();
    }
    device->playing = false;
    device->editMode->setValue(0);
}

// Nudging a field by one step edits the event as typing would: a time field by the value's own
// step (one second here), muted and locked by one entry.
TEST(EventInfoController, nudgingAFieldStepsItAndEditsTheEvent) {
    using C = MEventInfoController;
    struct Row {
        const char8* field;
        int32 steps;
        int32 tag;
        std::string after;
    };
    const std::vector<Row> rows = {
        {C::kStartField, 1, C::kStartTag, "3.000000"}, {C::kStartField, -1, C::kStartTag, "1.000000"},
        {C::kEndField, 1, C::kEndTag, "2.000000"},     {C::kMutedField, 1, C::kMutedTag, "muted"},
        {C::kLockedField, 1, C::kLockedTag, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.field << " " << row.steps);
        InfoLineProject p({2.0});
        InfoLineKeysController* controller = p.controller(false);
        controller->nudgeValue(row.field, row.steps);
        EXPECT_EQ(infoLineState(p.parts[0], row.tag), row.after);
        EXPECT_EQ(p.entries(), 1);
        controller->release();
    }
}

// A transposition goes through the track's handler: relative to the first part, clamped to
// -100..100, one undo step; a command the handler already ran is recorded as done.
TEST(EventInfoController, transpositionGoesThroughTheHandlersCommand) {
    struct Row {
        const char* behaviour;
        bool multi;
        bool runAtOnce;
        int32 typed;
        std::vector<int16> after;
    };
    const std::vector<Row> rows = {
        {"one part", false, false, 5, {5, 2, -1}},
        {"one part, run by the handler", false, true, 5, {5, 2, -1}},
        {"relative", true, false, 3, {3, 5, 2}},
        {"relative, clamped", true, false, 150, {100, 100, 99}},
        {"relative, run by the handler", true, true, -4, {-4, -2, -5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        infoLineTransposeHandler().runAtOnce = row.runAtOnce;
        InfoLineProject p({1.0, 2.0, 4.0}, true);
        const std::vector<int16> before = {0, 2, -1};
        for (size_t i = 0; i < 3; i++) p.parts[i]->transpose = before[i];
        InfoLineKeysController* controller = p.controller(row.multi);
        EXPECT_EQ(controller->getValue(MEventInfoController::kTransposeField)->getValue(), 0);
        infoLineType(controller, MEventInfoController::kTransposeField,
                     [&](UValue* v) { v->setValue(row.typed); });
        for (size_t i = 0; i < 3; i++) EXPECT_EQ(p.parts[i]->transpose, row.after[i]) << i;
        ASSERT_EQ(p.entries(), 1);
        EXPECT_EQ(p.history()->getCurrent()->getAction()->getTitle(),
                  String(MEventInfoController::kTransposeTitle));
        ASSERT_TRUE(p.history()->undo());
        for (size_t i = 0; i < 3; i++) EXPECT_EQ(p.parts[i]->transpose, before[i]) << i;
        controller->release();
    }
    infoLineTransposeHandler().runAtOnce = false;
}

// A relative start that would move another event before the project's start edits nothing.
TEST(EventInfoController, aRelativeStartBeforeZeroEditsNothing) {
    InfoLineProject p({4.0, 1.0});
    InfoLineKeysController* controller = p.controller(true);
    const std::string before = p.form();
    infoLineType(controller, MEventInfoController::kStartField, [](UValue* v) { infoLineSeconds(v, 2.0); });
    EXPECT_EQ(p.form(), before);
    EXPECT_EQ(p.entries(), 0);
    EXPECT_EQ(controller->getStartValue()->getSeconds(), 4.0);
    controller->release();
}

// In a musical track a relative start edit keeps the musical distance: the parts move by ticks.
TEST(EventInfoController, aMusicalTrackMovesTheSelectionByTicks) {
    InfoLineProject p({});
    auto* root = new MRoot(nullptr);
    ASSERT_NE(root->getTempoTrack(), nullptr);
    // 120 beats a minute: 480 ticks are half a second.
    MListNode* node = p.trackNode;
    node->setTimeDomain(TTimeDomain(root->getTempoTrack(), root->getSignatureTrack()));
    auto* rootContext = new MContext(root);
    auto* trackContext = new MContext(rootContext, p.track);
    auto* contexts = new InfoLineContexts(trackContext);
    std::vector<InfoLinePart*> parts;
    auto* selection = new CmArray(0, -1);
    for (double ticks : {960.0, 1920.0}) {
        auto* part = new InfoLinePart;
        part->setStart(ticks);
        part->setLength(1.0);
        node->addEvent(part);
        parts.push_back(part);
        selection->add(part);
    }
    auto* controller = new InfoLineKeysController;
    controller->setEvents(selection, contexts);
    auto* start = static_cast<TTimeValue*>(controller->getValue(MEventInfoController::kStartField));
    EXPECT_NEAR(start->getSeconds(), 1.0, 1e-9);
    start->setSeconds(1.5, false);
    start->valueEdited();
    EXPECT_NEAR(parts[0]->getStart(), 1440.0, 1e-6);
    EXPECT_NEAR(parts[1]->getStart(), 2400.0, 1e-6);
    controller->release();
    contexts->release();
    selection->release();
    trackContext->release();
    rootContext->release();
    root->release();
}

// Where the edit lets an edited part cover another, the track's handler (with "delete overlaps"
// on) removes what it covers in the same undo step; with the switch off the other part stays.
TEST(EventInfoController, anEditThatCoversAnotherPartRemovesTheOverlap) {
    struct Row {
        const char* behaviour;
        bool deleteOverlaps;
        bool multi;
        const char8* field;
        double seconds;
        bool covered; // the third part still lies under an edited one afterwards
    };
    const std::vector<Row> rows = {
        {"one part's end, overlaps kept", false, false, MEventInfoController::kEndField, 5.5, true},
        {"one part's end", true, false, MEventInfoController::kEndField, 5.5, false},
        {"one part's length", true, false, MEventInfoController::kLengthField, 4.5, false},
        {"one part's start", true, false, MEventInfoController::kStartField, 4.2, false},
        {"two parts' starts, relative", true, true, MEventInfoController::kStartField, 3.2, false},
        {"two parts' starts, overlaps kept", false, true, MEventInfoController::kStartField, 3.2, true},
    };
    uint8 deleteOverlaps = 0;
    bindEditSwitch(EditSwitch::kDeleteOverlaps, &deleteOverlaps);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        deleteOverlaps = row.deleteOverlaps ? 1 : 0;
        // Part A at 1 s is edited, with B at 2 s for a selection; C at 4.2 s is not.
        InfoLineProject p({1.0, 2.0, 4.2});
        InfoLineKeysController* controller;
        if (row.multi) {
            auto* two = new CmArray(0, -1);
            two->add(p.parts[0]);
            two->add(p.parts[1]);
            controller = new InfoLineKeysController;
            controller->setEvents(two, p.contexts);
            two->release();
        } else {
            controller = p.controller(false);
        }
        const std::string before = p.form();
        infoLineType(controller, row.field, [&](UValue* v) {
            if (row.field == MEventInfoController::kLengthField)
                static_cast<TTimeValue*>(v)->setValue(row.seconds);
            else
                infoLineSeconds(v, row.seconds);
        });
        ASSERT_EQ(p.entries(), 1);
        const std::string edited = p.form();
        EXPECT_NE(edited, before);
        // Whatever is left of the unedited parts lies outside every edited span.
        const int32 editedParts = row.multi ? 2 : 1;
        bool covered = false;
        for (int32 i = 0; i < p.trackNode->getEventCount(); i++) {
            MEvent* other = p.trackNode->getEventAt(i);
            if (other == p.parts[0] || (row.multi && other == p.parts[1])) continue;
            for (int32 k = 0; k < editedParts; k++) {
                MEvent* part = p.parts[size_t(k)];
                if (other->getStart() < part->getStart() + part->getLength() - 1e-9 &&
                    part->getStart() < other->getStart() + other->getLength() - 1e-9)
                    covered = true;
            }
        }
        EXPECT_EQ(covered, row.covered);
        expectUndoRedo(
            p.history(), [&] { return p.form(); }, before, edited);
        controller->release();
    }
    bindEditSwitch(EditSwitch::kDeleteOverlaps, nullptr);
}

// The root's report refreshes the fields only while the shown node, or a node holding one of the
// node's users (the track list that holds the track), waits with content or event updates.
TEST(EventInfoController, theRootsReportRefreshesWhileTheShownPlacementWaitsForUpdates) {
    struct Row {
        const char* behaviour;
        bool trackNodePending;
        bool trackListPending;
        uint32 bits;
        bool refreshed;
    };
    const std::vector<Row> rows = {
        {"nothing pending", false, false, MDataNode::UpdateEvents, false},
        {"the shown node's events", true, false, MDataNode::UpdateEvents, true},
        {"the shown node's content", true, false, MDataNode::UpdateContent, true},
        {"the list that holds the track", false, true, MDataNode::UpdateEvents, true},
        {"the list, content", false, true, MDataNode::UpdateContent, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        InfoLineProject p({1.0});
        InfoLineKeysController* controller = p.controller(false);
        UValue* muted = controller->getValue(MEventInfoController::kMutedField);
        p.trackNode->clearDirty(~0u);
        p.trackList->clearDirty(~0u);
        if (row.trackNodePending) p.trackNode->setDirty(row.bits);
        if (row.trackListPending) p.trackList->setDirty(row.bits);
        p.parts[0]->setMuted(true);
        controller->notify(p.root, UValue::kChanged);
        EXPECT_EQ(muted->getValue(), row.refreshed ? 1 : 0);
        p.trackNode->clearDirty(~0u);
        p.trackList->clearDirty(~0u);
        controller->release();
    }
}

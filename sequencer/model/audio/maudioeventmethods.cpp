// The audio edit methods that place, copy, time and replace events, and the mute, root-key and
// clip-copy operations (the action dispatch is in maudioeditmethods.cpp).
#include "sequencer/model/audio/maudioeditmethods.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/commands/maudioeventcommands.h"
#include "sequencer/model/audio/commands/mclipcommands.h"
#include "sequencer/model/audio/functions/mfadeupkeep.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mpitchfactors.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The domain of samples.
constexpr int32 kSampleDomainType = 10;

// The class is checked through isTypeOf before the static_cast, so null and an object of another
// class both come back as null and callers need only one test.
PAudioClip* asClip(FObject* object) {
    return object && object->isTypeOf("PAudioClip") ? static_cast<PAudioClip*>(object) : nullptr;
}

MAudioEvent* asAudio(CmObject* object) {
    return object && object->isTypeOf("MAudioEvent") ? static_cast<MAudioEvent*>(object) : nullptr;
}

// The clip as the pool has it: the clip itself when listed or in no pool yet (it is added), a
// copy on the same audio when it belongs to another pool. Null when the pool takes nothing.
PAudioClip* clipInPool(MRoot* root, PAudioClip* clip) {
    // Without a root or a pool the result is null, which callers treat as a refusal rather than
    // going on with an unpooled clip.
    PPool* pool = root ? root->getPool() : nullptr;
    if (!pool || !clip) return nullptr;
    if (pool->containsMedia(clip)) return clip;
    // A clip that names this pool but is not listed in it is inserted again, just like one without
    // a pool. When the insertion is refused, the result is null and no copy is tried.
    if (!clip->getPool() || clip->getPool() == pool) return pool->insertMedium(clip) ? clip : nullptr;
    PAudioClip* copy = clip->copyRange(0, -1, nullptr);
    if (!copy) return nullptr;
    // The copy belongs to this project, not to the one it was copied in.
    copy->setPool(nullptr);
    copy->setRoot(root);
    // The pool's entry holds the copy from here on.
    PAudioClip* listed = pool->insertMedium(copy) ? copy : nullptr;
    // This drops the reference from the copy's creation. After a refused insertion nothing here
    // holds the copy any longer and listed is null. In every case the caller gets a borrowed
    // pointer that it must not release.
    copy->release();
    return listed;
}

const char16* translatedText(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// Any of the position, size and full edit locks.
constexpr uint32 kEditRestrictionFlags = MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock;

// Compares by identity and walks the list from its head, so the cost grows with the list. A null
// list ends the loop at once and gives -1, as does a null object unless the list holds null.
int32 indexIn(CmContainer* list, CmObject* object) {
    for (int32 i = 0; list && i < list->count(); i++)
        if (list->at(i) == object) return i;
    return -1;
}

} // namespace

bool MAudioEditMethods::acceptsObject(FObject* object, FObject* target, int32 flags) {
    (void)target;
    (void)flags;
    if (!object) return false;
    // Events are accepted on their class alone. The trash test further down concerns bare clips
    // only, and a clip without a pool passes it.
    if (object->isTypeOf("MAudioEvent") || object->isTypeOf("MAudioPartEvent")) return true;
    PAudioClip* clip = asClip(object);
    if (!clip) return false;
    PPool* pool = clip->getPool();
    return !pool || !pool->isMediumInTrash(clip);
}

const TTimeDomain* MAudioEditMethods::getEditTimeDomain(MContext* context, MEvent* event) {
    MAudioEvent* audio = asAudio(event);
    if (audio && !audio->getClip()) {
        // One object serves all calls, so the returned pointer stays valid but its content is
        // overwritten by the next call for an event without a clip. Callers have to use or copy
        // the domain before asking again.
        static TTimeDomain samples;
        MRoot* root = context ? context->getRoot() : nullptr;
        // Built anew on every call because the sample rate comes from the context's root, which
        // can differ between calls. Without a root the rate is 0.
        samples = TTimeDomain(kSampleDomainType, root ? root->getSampleRate() : 0.0);
        return &samples;
    }
    return MEditMethods::getEditTimeDomain(context, event);
}

MEvent* MAudioEditMethods::createEventForObject(MContext* context, FObject* object, double position) {
    PAudioClip* clip = asClip(object);
    if (!clip || !context) return nullptr;
    // Tested before clipInPool, which has no trash test of its own and would insert or copy the
    // clip regardless.
    if (PPool* own = clip->getPool())
        if (own->isMediumInTrash(clip)) return nullptr;
    MRoot* root = context->getRoot();
    PAudioClip* pooled = clipInPool(root, clip);
    if (!pooled) return nullptr;
    // A musical clip dropped onto an empty track of another domain makes the track musical.
    MDataNode* track = context->getDataNode();
    // Requiring pooled == clip leaves the track alone when the clip had to be copied from another
    // pool. The track must also be a list node without events, since a change of domain would give
    // the positions of existing events another meaning.
    if (pooled == clip && root && track && pooled->getTimeDomain().isMusical() &&
        !track->getTimeDomain().isMusical() && track->isTypeOf("MListNode") &&
        !static_cast<MListNode*>(track)->getEvents().getHead()) {
        const TTimeDomain musical(root->getTempoTrack(), root->getSignatureTrack());
        track->setTimeDomain(musical);
        // The context must change together with the track and before the event is made:
        // secondsToLocal below converts the position in the context's domain, and the old one
        // would yield a start in the wrong units.
        context->setTimeDomain(musical);
    }
    auto* event = new MAudioEvent(pooled);
    event->setStart(context->secondsToLocal(position));
    // The length is the clip's whole frame count, so the new event shows the clip from end to end.
    // The caller receives the event with its creation reference.
    event->setLength(static_cast<double>(pooled->getFrameCount()));
    return event;
}

bool MAudioEditMethods::copyEvents(MRoot* targetRoot, CmContainer* source, CmContainer* target, int32 kind,
                                   int32 flag) {
    if (!source || !target) return false;
    // The copies are taken to be appended in source order, so the copy of source entry i sits at
    // first + i. With 3 entries already in target and 2 in source, the copies are found at 3 and
    // 4.
    const int32 first = target->count();
    if (!MEditMethods::copyEvents(targetRoot, source, target, kind, flag)) return false;
    PPool* pool = targetRoot ? targetRoot->getPool() : nullptr;
    std::vector<MAudioEvent*> imports;
    for (int32 i = 0; i < source->count(); i++) {
        MAudioEvent* original = asAudio(source->at(i));
        MAudioEvent* copy = asAudio(target->at(first + i));
        if (!original || !copy) continue;
        // Only copies whose clip lies outside the target's pool need work later, including clips
        // that are in no pool. Without a target root nothing is collected and the copies keep
        // their clips.
        if (targetRoot && copy->getClip() && copy->getClip()->getPool() != pool) imports.push_back(copy);
        // A successor copied with it is the copy's successor.
        const int32 next = indexIn(source, original->getNextPartner());
        // A successor that was not copied along gives -1, and the copy is then not linked here.
        // Linking goes from each event to its successor only, so each pair is handled once.
        if (next >= 0)
            if (MAudioEvent* nextCopy = asAudio(target->at(first + next)))
                MAudioEvent::linkCrossfade(copy, nextCopy);
    }
    if (imports.empty()) return true;
    // Keyed by the original clip, so that events sharing a clip go on sharing one. Without the
    // map, clipInPool would make a separate copy for every event.
    std::map<PAudioClip*, PAudioClip*> pooled;
    for (MAudioEvent* copy : imports) {
        PAudioClip* clip = copy->getClip();
        if (pooled.count(clip)) continue;
        PAudioClip* listed = clipInPool(targetRoot, clip);
        if (!listed) {
            // All clips are pooled before the first event is switched over, so this failure
            // happens while no event has a new clip yet. The target list is left empty.
            target->removeAll();
            return false;
        }
        pooled[clip] = listed;
    }
    // clipInPool hands back the clip itself when it had no pool before, and such events need no
    // new data object.
    for (MAudioEvent* copy : imports) {
        PAudioClip* listed = pooled[copy->getClip()];
        if (listed != copy->getClip()) copy->setDataObject(listed);
    }
    return true;
}

MCommand* MAudioEditMethods::createTransposeCommand(MEvent* event, MDataNode* node, int32 semitones) {
    MAudioEvent* audio = asAudio(event);
    if (!audio) return nullptr;
    // Requests beyond the limit are cut to it in both directions instead of being refused.
    const int32 steps = std::clamp(semitones, -kTransposeLimit, kTransposeLimit);
    // Factors multiply where intervals add. The event's present pitch enters only through the
    // cents read from it, so the fine tuning is carried into the new factor next to the requested
    // semitones.
    const double factor = PitchFactors::semitoneFactor(steps) *
                          PitchFactors::centFactor(PitchFactors::cents(audio->getPitchFactor()));
    return new PAudioPitchCommand(audio, node, factor);
}

bool MAudioEditMethods::copyRange(MContext* context, double start, double length, int32 options, int32 value,
                                  CmContainer* target) {
    // The split option is masked out whatever the caller passes; the other option bits reach the
    // base method unchanged.
    return MEditMethods::copyRange(context, start, length, options & ~kCopyRangeSplit, value, target);
}

double MAudioEditMethods::getEffectiveLength(MContext* context, MEvent* event, CmContainer* events) {
    const double length = MEditMethods::getEffectiveLength(context, event, events);
    MAudioEvent* audio = asAudio(event);
    MAudioEvent* next = audio ? audio->getNextPartner() : nullptr;
    // The crossfade overlap is left out only when the successor is in the list being considered.
    // For an event at 0 with length 10 and a successor at 8, the result is 8 with the successor
    // listed, and the base method's length otherwise.
    if (!next || indexIn(events, next) < 0) return length;
    if (context) return context->getEventStart(next) - context->getEventStart(audio);
    // Without a context the starts are subtracted as stored, so the result is in the events' own
    // units.
    return next->getStart() - audio->getStart();
}

bool MAudioEditMethods::replaceAudioByDrop(MContext* context, MEvent* targetEvent, FObject* object) {
    if (!context) return false;
    MEvent* container = context->getObject();
    // The locks tested are those of the container that is being edited, and one of the three is
    // enough to refuse the drop.
    if (container && (container->getFlags() & kEditRestrictionFlags) != 0) return false;
    MAudioEvent* target = asAudio(targetEvent);
    // A dropped audio event is turned down here; only a clip can replace the audio.
    if (!target || !object || object->isTypeOf("MAudioEvent")) return false;
    PAudioClip* dropped = asClip(object);
    if (!dropped) return false;
    MRoot* root = context->getRoot();
    PAudioClip* clip = clipInPool(root, dropped);
    if (!clip) return false;

    MCommand* command = nullptr;
    PAudioClip* current = target->getClip();
    const CmLinkedList* users = current ? &current->getUsers() : nullptr;
    // The question comes up only when the clip has more than one user. With a single user, or with
    // no current clip, the replacement goes ahead without asking.
    if (users && users->count() > 1) {
        const int32 answer = askUser(
            translatedText(kReplaceAllQuestion), AlertKinds::kQuestion, translatedText(kReplaceAllButton),
            translatedText(kReplaceOnlyThisButton), translatedText(kReplaceCancelButton));
        // 1 replaces the clip in all users and 2 in the target only. Any other answer ends the
        // drop before a command exists.
        if (answer != 1 && answer != 2) return false;
        if (answer == 1) {
            auto* macro = new MMacroCommand;
            // The commands are only collected here and run after the walk, so no replacement takes
            // place while the iterator is on the user list. Users that are not audio events or
            // have no parent node are passed over.
            for (CmLinkedListIterator it(users); !it.isDone();) {
                MAudioEvent* user = asAudio(it.next());
                MDataNode* node = user ? user->getParentNode() : nullptr;
                if (node) macro->add(new MAudioClipReplaceCommand(user, node, clip, true));
            }
            // When every user was passed over there is nothing to perform, and the macro has to be
            // released here because it never reaches perform.
            if (macro->isEmpty()) {
                macro->release();
                return false;
            }
            command = macro;
        }
    }
    if (!command) command = new MAudioClipReplaceCommand(target, target->getParentNode(), clip, true);
    // The replacement's own answer: a failed or refused run is no success.
    const bool performed = MCommand::perform(command, translatedText(kReplaceAudioTitle), root);
    // Drops the reference from the command's creation, whether or not the run succeeded.
    command->release();
    return performed;
}

bool MAudioEditMethods::addRootKeyCommand(MCommandBuilder& builder, MEvent* event, FObject*, int16 key) {
    MAudioEvent* audio = asAudio(event);
    PAudioClip* clip = audio ? audio->getClip() : nullptr;
    // An event without a clip and a key that is already set count as done, so a run over many
    // events is not stopped by them.
    if (!clip || int16(clip->getRootKey()) == key) return true;
    // Events that share a clip give one command.
    MMacroCommand* macro = builder.getMacro();
    // The commands gathered so far serve as the record of clips already handled. Three events on
    // one clip therefore add a command for the first and find it again for the other two.
    for (int32 i = 0; macro && i < macro->countCommands(); i++) {
        // The root-key command is not registered by name: its class is asked directly.
        auto* added = dynamic_cast<PAudioRootKeyCommand*>(macro->getCommand(i));
        if (added && added->getClip() == clip) return true;
    }
    builder.add(new PAudioRootKeyCommand(clip, key));
    return true;
}

void MAudioEditMethods::setTrackColorFromClip(MEvent*, FObject*) {}

void MAudioEditMethods::relinkCopiedCrossfades(CmContainer* events) {
    AudioEditFunctions::relinkCopiedCrossfades(events);
}

bool MAudioEditMethods::makeClipUnique(MCommandBuilder& builder, MContext* context, MEvent* event) {
    MAudioEvent* audio = asAudio(event);
    if (!audio) return MEditMethods::makeClipUnique(builder, context, event);
    PAudioClip* clip = audio->getClip();
    if (!clip) return false;
    PAudioClip* copy = clip->copyRange(0, -1, nullptr);
    if (!copy) return false;
    // The context's node takes precedence over the event's own parent. The copy has not been put
    // into the pool here, unlike the clip of a drop, which clipInPool has listed before its
    // command is made.
    auto* command = new MAudioClipReplaceCommand(
        audio, context ? context->getDataNode() : audio->getParentNode(), copy, false);
    copy->release();
    // Set before the command goes to the builder, so that it is in place whenever the builder runs
    // the command.
    command->setFlag(MAudioClipReplaceCommand::kTakesPoolPlace, true);
    builder.add(command);
    return true;
}

bool MAudioEditMethods::canEditMedia(MEvent* event, int32 a, int32 b) {
    // A refusal by the base method is final; the clip test can only narrow its answer.
    if (!MEditMethods::canEditMedia(event, a, b)) return false;
    MAudioEvent* audio = asAudio(event);
    PAudioClip* clip = audio ? audio->getClip() : nullptr;
    // An event without a clip has no media that could be offline, so the base method's consent
    // stands.
    return !clip || clip->isOnline();
}

bool MAudioEditMethods::handlesEvent(MEvent* event) {
    return asAudio(event) != nullptr;
}

/*
 * Turns the arrangement arriving at an insert slot into a menu of smaller layouts and keeps the
 * selection in step with the plug-in. A change of the patcher or the feeding operator enters
 * through `notify`, which rebuilds the items and then matches the plug-in's arrangement against
 * them. Items store just a tag; `getCandidate` derives the speakers from the current default
 * arrangement each time, so a tag's meaning shifts when the arriving layout does. Menu building,
 * selection, text and the user's choice all go through that one derivation.
 */
#include "sequencer/mixer/engine/routing/pluxarrangementvalue.h"

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <initializer_list>
#include <vector>

// Registered under the integer value's meta class, as the stored values of the slots expect.
CMOBJECT_REGISTER(PLUXArrangementValue, UIntValue, 0)

namespace {

using S = ASpeakerProperty;
using A = ASpeakerArrangement;

FTranslatedString kDefaultText = {WideLiteralCache::instance()->wideString("Default"), nullptr};
FTranslatedString kRoutingEditorText = {WideLiteralCache::instance()->wideString("Open Routing Editor..."),
                                        nullptr};

// The message of a change of the patcher and of an operator's arrangement.
constexpr int32 kChangedMessage = 1;

const char16* typeNameOf(const A& arrangement) {
    return arrangement.getName();
}

// A null name and an empty one both count as no name.
bool hasTypeName(const A& arrangement) {
    const char16* text = typeNameOf(arrangement);
    return text && *text;
}

// A type name without its first three characters (" Cine" of "7.1 Cine").
String suffixOf(int32 type) {
    const String text(A::getTypeName(type));
    return text.length() > 3 ? String(ConstString(text, 3)) : String();
}

void addIfPresent(const A& from, int32 speakerType, A& out) {
    if (from.hasSpeaker(speakerType)) out.addSpeaker(speakerType);
}

} // namespace

PLUXArrangementValue::PLUXArrangementValue() : PLUXArrangementValue(nullptr, kArrivingSide, true) {}

// The source stays null until the patcher's first change notification, and no menu is built here,
// so the value starts at -1.
PLUXArrangementValue::PLUXArrangementValue(PluxOpPatcher* patcher, int32 side, bool requireBothSides)
    : UMenuValue(nullptr, kTagMode), side(side), requireBothSides(requireBothSides), patcher(patcher),
      cineSuffix(suffixOf(A::k71Cine)), musicSuffix(suffixOf(A::k61Music)) {
    if (patcher) {
        patcher->addRef();
        patcher->addDependent(this);
    }
    setValue(-1);
}

PLUXArrangementValue::~PLUXArrangementValue() {
    // Both operators are left as observer before their reference is released, since that reference
    // may be the last one.
    setSource(nullptr);
    if (patcher) {
        patcher->removeDependent(this);
        patcher->release();
    }
}

CmObject* PLUXArrangementValue::clone() const {
    auto* copy = new PLUXArrangementValue(patcher, side, requireBothSides);
    copy->setSource(source);
    // The items are built before the value is copied, so that the tag is set on a menu that
    // already has them.
    if (source) copy->rebuildMenu();
    copy->setValue(getValue());
    return copy;
}

void PLUXArrangementValue::setSource(PluxOperator* newSource) {
    // Besides saving work, this keeps an unchanged source from being released and then referenced
    // again, which could destroy it if this reference were the last.
    if (newSource == source) return;
    if (source) {
        source->removeDependent(this);
        source->release();
    }
    source = newSource;
    if (source) {
        source->addRef();
        source->addDependent(this);
    }
}

void PLUXArrangementValue::getDefaultArrangement(A& out) const {
    out.clear();
    const A* arriving = nullptr;
    if (side == kArrivingSide) {
        if (source) arriving = source->getOutputArrangement(0);
    } else if (patcher) {
        arriving = patcher->getInputArrangement(0);
    }
    if (arriving) out.assign(*arriving);
}

void PLUXArrangementValue::getPluginArrangement(int32 forSide, A& out) const {
    out.clear();
    PluxOperator* plugin = patcher ? patcher->getInnerOperator() : nullptr;
    if (!plugin) return;
    const A* arrangement = plugin->getOutputArrangement(0);
    // A plug-in with an empty input and a stereo output thus reports stereo for both sides, and
    // the both-sides test in `selectCurrent` passes.
    if (forSide == kArrivingSide) {
        const A* input = plugin->getInputArrangement(0);
        if (input && input->getSpeakerCount() > 0) arrangement = input;
    }
    if (arrangement) out.assign(*arrangement);
}

bool PLUXArrangementValue::getCandidate(int32 tag, A& out) const {
    out.clear();
    A base;
    getDefaultArrangement(base);
    switch (tag) {
    case kDefaultTag:
        out.assign(base);
        break;
    case kMonoTag:
        out.setType(A::kMono);
        break;
    case kCenterTag:
        out.addSpeaker(S::kCenter);
        break;
    case kLfeTag:
        out.addSpeaker(S::kLfe);
        break;
    case kStereoTag:
        out.setType(A::kStereo);
        break;
    case kFrontTag:
        // One speaker stands for its whole pair or group here and below. If the default lacks a
        // partner, the candidate no longer fits into it and `rebuildMenu` leaves it out.
        if (base.hasSpeaker(S::kLeft)) {
            out.addSpeaker(S::kLeft);
            out.addSpeaker(S::kRight);
        }
        addIfPresent(base, S::kCenter, out);
        if (base.hasSpeaker(S::kLeftOfCenter)) {
            out.addSpeaker(S::kLeftOfCenter);
            out.addSpeaker(S::kRightOfCenter);
        }
        if (base.hasSpeaker(S::kTopFrontLeft)) {
            out.addSpeaker(S::kTopFrontLeft);
            out.addSpeaker(S::kTopFrontRight);
            out.addSpeaker(S::kTopFrontCenter);
        }
        break;
    case kSideTag:
        out.setType(A::kStereoSide);
        break;
    case kRearTag:
        if (base.hasSpeaker(S::kLeftSurround)) {
            out.addSpeaker(S::kLeftSurround);
            out.addSpeaker(S::kRightSurround);
        }
        addIfPresent(base, S::kCenterSurround, out);
        if (base.hasSpeaker(S::kTopRearLeft)) {
            out.addSpeaker(S::kTopRearLeft);
            out.addSpeaker(S::kTopRearRight);
        }
        break;
    case kNoLfeTag:
    case kNoLfeNoCenterTag:
    case kNoCenterTag:
        out.assign(base);
        // Tag 8 passes just this test, tag 10 just the next one, and tag 9 both. From 5.1 that
        // leaves 5, 5 and 4 speakers.
        if (tag != kNoCenterTag) {
            out.removeSpeaker(S::kLfe);
            out.removeSpeaker(S::kLfe2);
        }
        if (tag != kNoLfeTag) {
            out.removeSpeaker(S::kCenter);
            out.removeSpeaker(S::kTopFrontCenter);
        }
        break;
    default:
        // Reached for -1 and for the routing editor's 1000; `out` is already empty.
        return false;
    }
    return true;
}

// Tries a name of the candidate's own first and falls back to the default's name followed by what
// was taken away.
void PLUXArrangementValue::labelOf(int32 tag, const A& candidate, const A& base, String& out) const {
    out = String();
    switch (tag) {
    case kCenterTag:
        out = S::getSpeakerName(S::kCenter);
        break;
    case kLfeTag:
        out = S::getSpeakerName(S::kLfe);
        break;
    case kFrontTag:
        if (candidate.getSpeakerCount() < 4)
            out = typeNameOf(candidate);
        else
            out = "Front";
        break;
    case kSideTag:
        out = hasTypeName(candidate) ? String(typeNameOf(candidate)) : String("Side");
        break;
    case kRearTag:
        out = hasTypeName(candidate) ? String(typeNameOf(candidate)) : String("Rear");
        break;
    case kNoLfeNoCenterTag:
    case kNoCenterTag:
        // A layout that keeps the left-of-centre speaker gets no name here, so the composed label
        // below is used even if the type has one.
        if (!candidate.hasSpeaker(S::kLeftOfCenter)) out = typeNameOf(candidate);
        break;
    default:
        out = typeNameOf(candidate);
        break;
    }
    if (out.length() > 0) return;
    // No name of its own: what it is, told against the default ("5.1-Lfe").
    out = typeNameOf(base);
    out.append("-");
    switch (tag) {
    case kNoLfeTag:
        out.append(S::getSpeakerName(S::kLfe));
        break;
    case kNoLfeNoCenterTag:
        if (base.hasSpeaker(S::kLfe)) {
            A withoutLfe(base);
            withoutLfe.removeSpeaker(S::kLfe);
            withoutLfe.removeSpeaker(S::kLfe2);
            if (hasTypeName(withoutLfe)) {
                out.append(typeNameOf(withoutLfe));
                out.append("-");
            } else {
                // Both removed parts are named when the layout without Lfe has no type name. If
                // the default has no Lfe to begin with, the label names the centre alone.
                out.append(S::getSpeakerName(S::kLfe));
                out.append("+");
            }
        }
        out.append(S::getSpeakerName(S::kCenter));
        break;
    case kNoCenterTag:
        out.append(S::getSpeakerName(S::kCenter));
        break;
    default:
        break;
    }
}

// Leaves the choice of an item to the caller: `notify` follows with `selectCurrent`, `clone` with
// the copied value. With nothing arriving, the menu holds the default, the separator and the
// routing editor.
void PLUXArrangementValue::rebuildMenu() {
    UMenu* items = getMenu();
    items->removeAllItems();
    A base;
    getDefaultArrangement(base);
    String title(FTranslatedString::get(kDefaultText));
    if (hasTypeName(base)) {
        title.append(" (");
        title.append(typeNameOf(base));
        title.append(")");
    }
    items->addItem(title, kDefaultTag, nullptr);

    const int32 available = base.getSpeakerCount();
    if (available > 0) {
        std::vector<A> listed;
        A candidate;
        A common;
        for (int32 tag = kMonoTag; tag <= kLastCandidateTag; ++tag) {
            getCandidate(tag, candidate);
            const int32 speakers = candidate.getSpeakerCount();
            // Equal size means nothing was removed: with 5.0 arriving, tag 8 still has all 5
            // speakers and is skipped.
            if (speakers < 1 || speakers >= available) continue;
            // The intersection equals the candidate just when the default holds each of its
            // speakers.
            candidate.getIntersection(base, common);
            if (common != candidate) continue;
            bool shown = false;
            // The lowest tag wins among equals. With 5.0 arriving, tags 9 and 10 both leave 4
            // speakers, and tag 9 is the one listed.
            for (const A& earlier : listed) shown = shown || earlier == candidate;
            if (shown) continue;
            String label;
            labelOf(tag, candidate, base, label);
            items->addItem(label, tag, nullptr);
            listed.push_back(candidate);
        }
    }
    // The separator shares tag 0 with the default item, which is why `findTagOf` skips separators.
    items->addItem(UMenuItem::kSeparatorTitle, kDefaultTag, nullptr);
    items->addItem(FTranslatedString::get(kRoutingEditorText), kRoutingEditorTag, nullptr);
    updateRange();
    // When `notify` rebuilds, observers hear this before `selectCurrent` runs, so the value is not
    // yet matched to the new items.
    notifyChanged(kChanged);
}

int32 PLUXArrangementValue::getChosenArrangement(A& out) const {
    // The default tag yields a candidate even when nothing arrives; the speaker count turns that
    // case into -1.
    if (getCandidate(getValue(), out) && out.getSpeakerCount() > 0) return 0;
    out.clear();
    return -1;
}

// Compares speakers, not labels. The default item comes first, so a plug-in that takes the full
// arriving layout gets tag 0.
int32 PLUXArrangementValue::findTagOf(const A& arrangement) const {
    const UMenu* items = getMenu();
    A candidate;
    for (int32 i = 0; items && i < items->countItems(); ++i) {
        const UMenuItem* item = items->getItem(i);
        if (!item || item->isSeparator()) continue;
        if (getCandidate(item->getTag(), candidate) && candidate == arrangement) return item->getTag();
    }
    return -1;
}

void PLUXArrangementValue::selectCurrent(bool afterRebuild) {
    A plugin;
    getPluginArrangement(side, plugin);
    if (plugin.getSpeakerCount() == 0) {
        setValue(-1);
        return;
    }
    // A plug-in with stereo in and 5.1 out has no single layout to show, so it gets -1 when both
    // sides are required.
    if (requireBothSides) {
        A other;
        getPluginArrangement(side == kArrivingSide ? kPatcherInputSide : kArrivingSide, other);
        if (other != plugin) {
            setValue(-1);
            return;
        }
    }
    // After a rebuild the old tag may stand for other speakers: tag 8 is 5.0 under 5.1 but 7.0
    // under 7.1. The search then starts afresh.
    if (!afterRebuild) {
        const int32 current = getValue();
        A candidate;
        const UMenuItem* item = getMenu() ? getMenu()->findItemByTag(current) : nullptr;
        if (item && getCandidate(current, candidate) && candidate == plugin) return;
    }
    setValue(findTagOf(plugin));
}

void PLUXArrangementValue::toString(String& out) {
    UMenuValue::toString(out);
    const int32 current = getValue();
    if (current == kDefaultTag) {
        A base;
        getDefaultArrangement(base);
        if (hasTypeName(base)) out = typeNameOf(base);
    } else if (current == -1) {
        // With no item selected the text still tells the plug-in's layout on this side, by type
        // name or else by the title of a matching item.
        A plugin;
        getPluginArrangement(side, plugin);
        if (hasTypeName(plugin)) {
            out = typeNameOf(plugin);
        } else if (const int32 tag = findTagOf(plugin); tag >= 0) {
            if (const UMenuItem* item = getMenu()->findItemByTag(tag)) out = item->getTitle();
        }
    }
    // Plain names keep their suffix: "7.1 Cine" has no "-" and stays, while "7.1 Cine-Lfe" becomes
    // "7.1-Lfe". An empty suffix is passed over.
    if (out.contains("-")) {
        for (const String* suffix : {&cineSuffix, &musicSuffix}) {
            const int32 at = suffix->length() > 0 ? out.findNext(0, *suffix) : -1;
            if (at >= 0) out.remove(uint32(at), suffix->length());
        }
    }
}

void PLUXArrangementValue::notify(CmObject* sender, int32 message) {
    // The null test on `sender` matters because `patcher` and `source` may be null themselves and
    // would compare equal to it.
    if (message != kChangedMessage || !sender || (sender != patcher && sender != source)) {
        UMenuValue::notify(sender, message);
        return;
    }
    A arriving;
    if (sender == patcher) {
        // Taken anew at each patcher change, on either side, since another operator may feed the
        // patcher now.
        setSource(patcher->getPrevious());
        getDefaultArrangement(arriving);
    } else if (side == kArrivingSide) {
        getDefaultArrangement(arriving);
    } else {
        // On side 1 the default is the patcher's own input, so a change of the feeding operator is
        // ignored and the patcher's notification does the work.
        return;
    }
    if (arriving.getSpeakerCount() > 0) {
        rebuildMenu();
        selectCurrent(true);
    } else if (patcher && patcher->getInnerOperator()) {
        // With nothing arriving, the old items stay and just the selection is brought up to date;
        // without a plug-in the value is left alone too.
        selectCurrent(false);
    }
}

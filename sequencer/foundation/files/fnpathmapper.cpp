#include "sequencer/foundation/files/fnpathmapper.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <atomic>
#include <deque>
#include <utility>

CMOBJECT_REGISTER(FNPathMapper, CmObject, 0)

namespace {

String upperCopy(const ConstString& text) {
    String copy(text);
    copy.toUpper();
    return copy;
}

// The full text of the path, or of its folder when it is not a folder itself.
String folderText(const FNPath& location) {
    FNPath folder(location);
    if (!folder.isFolder()) folder.goToParent();
    String text;
    folder.getFullPath(text);
    return text;
}

int16 kindOf(const FPath& path) {
    return path.isFolder() ? FPath::kFolder : FPath::kFile;
}

} // namespace

FNPathMapper::FNPathMapper() : roots(new CmArray(10)) {
    roots->setOwnership(CmContainer::kOwning);
}

FNPathMapper::FNPathMapper(FNPath* oldLocation, FNPath* newLocation) : FNPathMapper() {
    if (!oldLocation || !newLocation) return;
    auto* first = new FNPath(*newLocation);
    first->goToParent();
    roots->add(first);

    oldPrefix = folderText(*oldLocation);
    newPrefix = folderText(*newLocation);
    String oldUpper = upperCopy(oldPrefix);
    String newUpper = upperCopy(newPrefix);
    int32 oldLength = oldUpper.length();
    int32 i = oldLength - 1;
    int32 j = newUpper.length() - 1;
    // The tail a mapping keeps comes from the path it maps, so it must spell the new location
    // letter for letter: the cut moves back to the last letter whose case differs ("pyT\Song"
    // against "Out\Song"), or the mapped path would name a folder a case-sensitive file system
    // does not have.
    int32 caseCutOld = -1;
    int32 caseCutNew = -1;
    for (; i >= 0 && j >= 0; --i, --j) {
        if (oldUpper.getChar16(i) == newUpper.getChar16(j)) {
            if (caseCutOld < 0 && oldPrefix.getChar16(i) != newPrefix.getChar16(j)) {
                caseCutOld = i;
                caseCutNew = j;
            }
            continue;
        }
        // A difference in the last character means the items sat in different folders: the
        // texts share no tail that a mapping could keep.
        if (i != oldLength - 1) {
            if (caseCutOld >= 0) {
                i = caseCutOld;
                j = caseCutNew;
            }
            oldPrefix.remove(i + 1);
            newPrefix.remove(j + 1);
            hasMapping = true;
        }
        break;
    }
}

void FNPathMapper::setPrefixMapping(const ConstString& from, const ConstString& to) {
    oldPrefix = String(from);
    newPrefix = String(to);
    hasMapping = true;
    wholeFolder = true;
}

bool FNPathMapper::prefixCovers(const ConstString& text) const {
    const int32 prefixLength = oldPrefix.length();
    if (!hasMapping || text.length() < prefixLength) return false;
    String textUpper = upperCopy(text);
    String prefixUpper = upperCopy(oldPrefix);
    for (int32 i = prefixLength - 1; i >= 0; --i)
        if (textUpper.getChar16(i) != prefixUpper.getChar16(i)) return false;
    if (!wholeFolder || text.length() == prefixLength) return true;
    return (prefixLength > 0 && oldPrefix.getChar16(prefixLength - 1) == u'\\') ||
           text.getChar16(prefixLength) == u'\\';
}

FNPathMapper::FNPathMapper(FNPath* root) : FNPathMapper() {
    if (!root) return;
    auto* first = new FNPath(*root);
    if (!first->isFolder()) first->goToParent();
    roots->add(first);
    root->getFullPath(newPrefix);
}

FNPathMapper::~FNPathMapper() {
    if (roots) roots->release();
}

void FNPathMapper::addRoot(FNPath* root) {
    if (root) roots->add(root);
}

int32 FNPathMapper::countRoots() const {
    return roots->count();
}

FNPath* FNPathMapper::getRoot(int32 index) const {
    return castToFNPath(roots->at(index));
}

FNPath* FNPathMapper::mapByPrefix(FPath* path) const {
    if (!hasMapping || path->getFolder().isEmpty()) return nullptr;
    String text;
    path->getFullPath(text);
    if (!prefixCovers(text)) return nullptr;
    text.remove(0, oldPrefix.length());
    String mapped(newPrefix);
    mapped.append(text);
    return new FNPath(mapped.text16(), kindOf(*path));
}

FNPath* FNPathMapper::candidateInRoot(FPath* path, int32 index, bool anyParent) const {
    FNPath* root = getRoot(index);
    if (!root) return nullptr;
    if (index == 0 && root->getName() == path->getName()) return new FNPath(*root);
    auto* candidate = new FNPath(path->getName().text16(), *root, kindOf(*path));
    if (index > 0 && !anyParent) {
        FNPath candidateParent(*candidate);
        FPath pathParent(*path);
        if (candidateParent.goToParent() && pathParent.goToParent() &&
            candidateParent.getName() != pathParent.getName()) {
            candidate->release();
            return nullptr;
        }
    }
    return candidate;
}

FNPath* FNPathMapper::find(FPath* path, bool anyParent) {
    if (!path) return nullptr;
    FNPath* answer = mapByPrefix(path);
    int32 count = roots->count();
    for (int32 i = 0; i <= count; ++i) {
        if (answer && FNFileSystem::instance()->exists(answer)) return answer;
        if (answer) answer->release();
        answer = candidateInRoot(path, i, anyParent);
    }
    if (answer) answer->release();
    return nullptr;
}

void FNPathMapper::addUniqueRoot(const FNPath& folder) {
    for (int32 i = 0; i < roots->count(); ++i)
        if (roots->at(i)->isEqual(&folder)) return;
    roots->add(new FNPath(folder));
}

bool FNPathMapper::addSearchFolders(FNPath* folder, UProgressNotifier* progress) {
    FNFileSystem* fs = FNFileSystem::instance();
    FNPath start;
    if (folder) {
        if (!fs->folderExists(folder)) return false;
        addUniqueRoot(*folder);
        start.assign(*folder);
    } else {
        FNPath* first = getRoot(0);
        if (!first) return true;
        start.assign(*first);
    }

    std::atomic<bool> cancelled{false};
    std::atomic<bool>* previousFlag = nullptr;
    if (progress) {
        previousFlag = progress->getCancelFlag();
        progress->setCancelFlag(&cancelled);
        progress->begin();
    }

    bool stopped = false;
    std::deque<std::pair<int32, FNPath*>> queue;
    queue.emplace_back(0, new FNPath(start));
    while (!queue.empty() && !stopped) {
        auto [depth, listed] = queue.front();
        queue.pop_front();
        FFileIterator* iterator = fs->newIterator(listed, 0);
        while (FPath* entry = iterator ? iterator->next() : nullptr) {
            if (progress) {
                if (progress->isCancelled()) {
                    stopped = true;
                    break;
                }
                progress->setValue(progress->getValue() + 1);
            }
            FNPath* found = castToFNPath(entry);
            if (!found || !found->isFolder() || found->isLink()) continue;
            if (depth < kMaxSearchDepth) queue.emplace_back(depth + 1, new FNPath(*found));
            addUniqueRoot(*found);
        }
        if (iterator) iterator->release();
        listed->release();
    }
    for (auto& pending : queue) pending.second->release();

    if (progress) {
        progress->end();
        progress->setCancelFlag(previousFlag);
    }
    return !stopped;
}

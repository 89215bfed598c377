#include "sequencer/base/strings/fstringmatcher.h"
#include "sequencer/base/strings/fobjectdescription.h"

#include "sequencer/base/containers/tarray.h"

#include <algorithm>
#include <vector>

namespace {

template <class I> tresult answer(FObject* self, I* face, const TUID& id, void** obj) {
    if (id == I::iid) {
        self->addRef();
        *obj = face;
        return kResultOk;
    }
    return self->FObject::queryInterface(id, obj);
}

// The lower-case copy that every comparison of the matcher works on.
String lowered(const char16* text, int32 n = -1) {
    String result(text, n);
    result.toWideString();
    result.toLower();
    return result;
}

// Our own description behind an interface pointer, with a reference; a foreign one is copied.
FObjectDescription* ownDescription(IObjectDescription* description) {
    void* object = nullptr;
    if (description->queryInterface(FObject::iid, &object) == kResultOk && object) {
        auto* found = static_cast<FObject*>(object);
        if (found->isTypeOf("FObjectDescription")) return static_cast<FObjectDescription*>(found);
        found->release();
    }
    return new FObjectDescription(description->getObject(), description->getText(), description->getInfo());
}

} // namespace

IStringMatcher* createStringMatcher(const char16* pattern) {
    return new FStringMatcher(pattern);
}

FStringMatchItem::FStringMatchItem(FObjectDescription* description, const StringMatch& match)
    : description(description), match(match) {
    description->addRef();
}

FStringMatchItem::~FStringMatchItem() {
    description->release();
}

FStringMatchList::FStringMatchList() : items(new TArray<FStringMatchItem*>(0, 10)) {}

FStringMatchList::~FStringMatchList() {
    for (int32 i = 0; i < items->getCount(); ++i) items->at(i)->release();
    delete items;
}

tresult FStringMatchList::queryInterface(const TUID& id, void** obj) {
    return answer<IStringMatchList>(this, this, id, obj);
}

int32 FStringMatchList::count() {
    return items->getCount();
}

IObjectDescription* FStringMatchList::getDescription(int32 index) {
    if (index < 0 || index >= items->getCount()) return nullptr;
    return items->at(index)->getDescription();
}

const StringMatch* FStringMatchList::getMatch(int32 index) {
    if (index < 0 || index >= items->getCount()) return nullptr;
    return &items->at(index)->getMatch();
}

bool FStringMatchList::prepend(FStringMatchItem* item) {
    if (items->insertAt(0, item)) return true;
    item->release();
    return false;
}

bool FStringMatchList::append(FStringMatchItem* item) {
    if (items->add(item)) return true;
    item->release();
    return false;
}

FStringMatchItem* FStringMatchList::at(int32 index) {
    return index >= 0 && index < items->getCount() ? items->at(index) : nullptr;
}

void FStringMatchList::removeAt(int32 index) {
    if (index < 0 || index >= items->getCount()) return;
    FStringMatchItem* item = items->at(index);
    items->removeAt(index);
    item->release();
}

FStringMatcher::FStringMatcher(const char16* pattern) : pattern(lowered(pattern ? pattern : u"")) {}

tresult FStringMatcher::queryInterface(const TUID& id, void** obj) {
    return answer<IStringMatcher>(this, this, id, obj);
}

bool FStringMatcher::match(const char16* text, StringMatch* out) {
    if (!text || !*text) return false;
    const String subject = lowered(text);
    const int32 n = pattern.length();
    const int32 m = subject.length();
    const char16* p = pattern.text16();
    const char16* t = subject.text16();

    if (n <= m && subject.compare(pattern, n) == 0) {
        if (out) {
            out->kind = StringMatch::kPrefix;
            out->score = 0;
        }
        return true;
    }
    const int32 at = subject.findNext(0, pattern);
    if (at >= 0) {
        if (out) {
            out->kind = StringMatch::kSubstring;
            out->score = 0;
            for (int32 i = at; i < at + n; ++i) out->positions.setBit(static_cast<uint32>(i));
        }
        return true;
    }

    // Levenshtein over the whole pattern and the whole text, two rows at a time.
    BitSet positions;
    std::vector<int32> previousRow(static_cast<size_t>(m) + 1), row(static_cast<size_t>(m) + 1);
    for (int32 j = 0; j <= m; ++j) previousRow[static_cast<size_t>(j)] = j;
    for (int32 i = 1; i <= n; ++i) {
        row[0] = i;
        for (int32 j = 1; j <= m; ++j) {
            const bool same = p[i - 1] == t[j - 1];
            if (same) positions.setBit(static_cast<uint32>(j - 1));
            row[static_cast<size_t>(j)] =
                std::min({previousRow[static_cast<size_t>(j)] + 1, row[static_cast<size_t>(j) - 1] + 1,
                          previousRow[static_cast<size_t>(j) - 1] + (same ? 0 : 1)});
        }
        std::swap(row, previousRow);
    }
    const int32 distance = previousRow[static_cast<size_t>(m)];
    const int32 highlighted = static_cast<int32>(positions.countSetBits());
    if (distance > kMaxDistance || highlighted < kMinPositions) return false;
    if (out) {
        out->kind = StringMatch::kFuzzy;
        out->score = distance / highlighted;
        out->positions = positions;
    }
    return true;
}

IStringMatchList* FStringMatcher::matchList(IObjectDescriptionList* list) {
    auto* result = new FStringMatchList;
    if (!list) return result;
    bool anyExact = false;
    bool anyFuzzy = false;
    int32 bestFuzzy = 0;
    for (int32 i = 0; i < list->count(); ++i) {
        IObjectDescription* description = list->get(i);
        if (!description) continue;
        StringMatch found;
        if (!match(description->getText(), &found)) continue;
        FObjectDescription* own = ownDescription(description);
        auto* item = new FStringMatchItem(own, found);
        own->release();
        FStringMatchItem* first = result->at(0);
        if (first && found.score > first->getMatch().score)
            result->append(item);
        else
            result->prepend(item);
        if (found.kind == StringMatch::kFuzzy) {
            if (!anyFuzzy || found.score < bestFuzzy) bestFuzzy = found.score;
            anyFuzzy = true;
        } else {
            anyExact = true;
        }
    }
    if (anyFuzzy) {
        for (int32 i = result->count() - 1; i >= 0; --i) {
            const StringMatch& found = result->at(i)->getMatch();
            if (found.kind == StringMatch::kFuzzy && (anyExact || found.score > bestFuzzy))
                result->removeAt(i);
        }
    }
    return result;
}

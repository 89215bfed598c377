// The search service behind the UI's type-to-find features: a caller fills a list of object
// descriptions (an object, its searchable text and a second text), makes a string matcher from
// what the user typed and lets it produce a match list with the kind of each match, a score
// (lower is better) and the characters to highlight. Matching ignores case and tries a prefix,
// then a substring, then a fuzzy match by edit distance.
//
// Every object is reference counted and handed out through its interface: the creators return
// one reference. A match list keeps its descriptions alive, so the description list may go
// first. No locking: the UI thread.
#pragma once

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fobjectdescription.h"
#include "sequencer/base/strings/fstring.h"

template <class T> class TArray;

struct StringMatch {
    enum Kind : int32 { kPrefix = 0, kSubstring = 1, kFuzzy = 2 };

    int32 kind = kPrefix;
    // 0 for prefix and substring; the edit distance divided by the highlighted count for fuzzy.
    int32 score = 0;
    // One bit per character of the text to highlight; empty for a prefix match.
    BitSet positions;
};

class IStringMatchList : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x897D53D5, 0xDB8B4232, 0xA2D72FE3, 0xF83ED9B0);
    virtual int32 count() = 0;
    // No reference added; null outside the range.
    virtual IObjectDescription* getDescription(int32 index) = 0;
    virtual const StringMatch* getMatch(int32 index) = 0;

protected:
    ~IStringMatchList() = default;
};

class IStringMatcher : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x58EC8290, 0x8C224BF0, 0x85CDD8D3, 0x67EFA7C1);
    // out may be null.
    virtual bool match(const char16* text, StringMatch* out) = 0;
    // A new list with one reference for the caller: only prefix and substring matches, or,
    // when there are none, the fuzzy matches with the best score.
    virtual IStringMatchList* matchList(IObjectDescriptionList* list) = 0;

protected:
    ~IStringMatcher() = default;
};

IStringMatcher* createStringMatcher(const char16* pattern);

class FStringMatchItem : public FObject {
public:
    FOBJECT_TYPE(FStringMatchItem, FObject)

    // Adds a reference to the description.
    FStringMatchItem(FObjectDescription* description, const StringMatch& match);
    ~FStringMatchItem() override;

    FObjectDescription* getDescription() const { return description; }
    StringMatch& getMatch() { return match; }

private:
    FObjectDescription* description;
    StringMatch match;
};

class FStringMatchList : public FObject, public IStringMatchList {
public:
    FOBJECT_TYPE(FStringMatchList, FObject)

    FStringMatchList();
    ~FStringMatchList() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 count() override;
    IObjectDescription* getDescription(int32 index) override;
    const StringMatch* getMatch(int32 index) override;

    // Take over the caller's reference to item; false (item released) when it cannot be kept.
    bool prepend(FStringMatchItem* item);
    bool append(FStringMatchItem* item);
    FStringMatchItem* at(int32 index);
    void removeAt(int32 index);

private:
    TArray<FStringMatchItem*>* items;
};

class FStringMatcher : public FObject, public IStringMatcher {
public:
    FOBJECT_TYPE(FStringMatcher, FObject)

    // Fuzzy matches need at most this distance and at least this many highlighted characters.
    static constexpr int32 kMaxDistance = 9;
    static constexpr int32 kMinPositions = 3;

    explicit FStringMatcher(const char16* pattern);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    bool match(const char16* text, StringMatch* out) override;
    IStringMatchList* matchList(IObjectDescriptionList* list) override;

private:
    String pattern;
};

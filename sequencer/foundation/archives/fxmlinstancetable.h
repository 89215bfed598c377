// `FXmlInstanceTable`: what a reader of attribute trees with object definitions keeps while it
// reads (the XML root archive and the binary attribute form): every instance, the instance of
// each id, every reference to resolve, and in which definition each of them was read.
//
// The stored forms let a definition's attributes name the definition itself, or an instance that
// names it back; resolved as they are, such references would make a cycle of references that is
// never freed. `resolve` therefore builds the graph of instances (an instance owns what is defined
// inside its attributes; a reference inside them points at its instance), finds its strongly
// connected components, and makes weak the references inside a component that point back in
// document order (an owner is always read before what it owns, so the strong rest has no cycle).
// References between components stay strong. Linear in the instances and references; no
// recursion, so the depth of a document does not reach the stack.
//
// Made on the stack by one reader, used on its thread. Holds one reference on every instance and
// reference it was given until it dies.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <unordered_map>
#include <vector>

class FXmlInstance;
class FXmlReference;

class FXmlInstanceTable {
public:
    FXmlInstanceTable() = default;
    FXmlInstanceTable(const FXmlInstanceTable&) = delete;
    FXmlInstanceTable& operator=(const FXmlInstanceTable&) = delete;
    ~FXmlInstanceTable();

    // Called where a definition starts, before its attributes are read: what is read until the
    // matching `endDefinition` lies inside it. Answers the definition's number.
    int32 beginDefinition();
    // Closes the innermost open definition with the instance made for it (null when none was
    // made; retained otherwise). The first instance of an id other than 0 is the one references
    // to that id resolve to.
    void endDefinition(int32 definition, FXmlInstance* instance);
    // A reference read at the current place (retained).
    void addReference(FXmlReference* reference);
    size_t countReferences() const { return references.size(); }
    // Sets the instance of every unresolved reference whose id was defined, then makes weak the
    // references that would close a cycle. May be called again after more was read.
    void resolve();

private:
    static constexpr int32 kDocument = -1;

    struct Definition {
        int32 owner;
        FXmlInstance* instance;
    };
    struct Reference {
        int32 owner;
        FXmlReference* reference;
    };

    // The component of each definition.
    std::vector<int32> findComponents(const std::vector<int32>& firstEdge,
                                      const std::vector<int32>& targets) const;

    std::vector<Definition> definitions;
    std::vector<Reference> references;
    std::vector<int32> open;
    std::unordered_map<uint64, int32> byId;
};

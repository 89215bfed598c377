// `UValueLinker` keeps any number of target values at the normalised position of one source
// value: whenever the source changes, every target is set to the source's position within its own
// range, as an edit, so that each target tells its controller.
//
// The linker holds no references. It is a dependent of its source and of each target, so that a
// source or target that announces its destruction is forgotten before it goes away; a target
// that was destroyed while linked is never called again. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmLinkedList;
class UValue;

class UValueLinker : public CmObject {
public:
    CMOBJECT_CLASS(UValueLinker, CmObject)

    UValueLinker();
    // The copy links the same targets and follows the same source.
    UValueLinker(const UValueLinker& other);
    UValueLinker& operator=(const UValueLinker&) = delete;
    ~UValueLinker() override;

    CmObject* clone() const override { return new UValueLinker(*this); }

    // Follows the value (null: none) and, when there is one, synchronises at once.
    void setSource(UValue* value);
    // Appends a value not yet listed and synchronises.
    void addTarget(UValue* value);
    void removeTarget(UValue* value);
    // A change of the source synchronises; a source or target being destroyed is forgotten.
    void notify(CmObject* sender, int32 message) override;

    UValue* getSource() const { return source; }
    int32 countTargets() const;
    UValue* getTargetAt(int32 index) const;

private:
    void synchronize();
    void watch(UValue* value);
    void unwatch(UValue* value);

    CmLinkedList* targets;
    UValue* source;
};

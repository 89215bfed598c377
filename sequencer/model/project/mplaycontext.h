// `MPlayContext`, the context of an event as playback sees it: the chain of contexts from the
// project root down through every container above the event (tracks, folders, parts), each one
// contributing its domain, start and offset. Playback code that starts from a single event asks
// `makePlayContext` for its placement in project time.
//
// A play context is an `MContext` that differs only by its class name, and holds a reference on
// its parent context, so the event's context keeps the whole chain alive. Made by its
// constructors (the class is not registered); main thread, like every context.
#pragma once

#include "sequencer/model/edit/context/mcontext.h"

class MPlayContext : public MContext {
public:
    FOBJECT_TYPE(MPlayContext, MContext)

    // A root play context: seconds, start and offset 0, bound to the object.
    explicit MPlayContext(MEvent* object);
    // A child play context: the parent's domain, start and offset, then bound to the object. The
    // context holds a reference on the parent (null allowed).
    MPlayContext(MPlayContext* parent, MEvent* object);
    // Every field, and a reference of its own on the same parent.
    MPlayContext(const MPlayContext& other);
    MPlayContext& operator=(const MPlayContext&) = delete;
    // Releases the parent.
    ~MPlayContext() override;

    CmObject* clone() const override { return new MPlayContext(*this); }

    MPlayContext* getParent() const { return parent; }

private:
    MPlayContext* parent = nullptr;
};

// The play context of event, built from the project root down, with one reference for the
// caller; it holds its parents. Null for a null event or one that belongs to no project root (by
// its content node, or, for an event without content, by the node that holds it).
// The chain follows each container's holding node to the node's first owner event and stops at
// a node that has none; an event without holding node gets the root context alone.
MPlayContext* makePlayContext(MEvent* event);

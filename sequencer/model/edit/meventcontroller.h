// `MEventController`, the controller behind an event's info line and inspector: it holds the
// event it shows (or none, for a selection), the event's context and the name of the view that
// shows it, and publishes the event's values as parameters by name and tag.
//
// Tags: kAllTags refreshes every parameter; the controller's own parameters use kFirstTag to
// kLastTag, and the event kinds' controllers add theirs above. When the user edits a parameter
// the controller owns, createCommand makes the edit as a command and the controller performs it
// in the project's undo history under getTitle's title. Refreshing a value (updateValue) never
// makes an edit. This is the least form of the family: the base publishes no parameters of its
// own yet, the event kinds add theirs. Holds references to the event and the context. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmContainer;
class FComponentDescription;
class FMessage;
class MCommand;
class MContext;
class MEvent;
class MEventContextProvider;
class UValue;

class MEventController : public CmObject {
public:
    FOBJECT_TYPE(MEventController, CmObject)

    // Refreshes every parameter.
    static constexpr int32 kAllTags = 141414;
    static constexpr int32 kFirstTag = 141415;
    static constexpr int32 kLastTag = 141423;
    // Typing in a text field of the line.
    static constexpr const char8* kTextEditTypingMessage = "TextEditTyping";
    // Hands the controller the object its views sit in (the message's object kParentObject).
    static constexpr const char8* kResetStateMessage = "Reset State";
    static constexpr const char8* kParentObject = "Parent";

    // No event, no context, no view name.
    MEventController() = default;
    // Keeps event (a reference of its own; may be null).
    explicit MEventController(MEvent* event);
    // The same event, context and view name, each held again; parameter values are not copied.
    MEventController(const MEventController& other);
    MEventController& operator=(const MEventController&) = delete;
    ~MEventController() override;

    CmObject* clone() const override { return new MEventController(*this); }

    MEvent* getEvent() const { return event; }
    // Keeps the event (reference added; null allowed) and refreshes every parameter.
    void setEvent(MEvent* newEvent);

    // The event that caches this controller calls these (MEvent::getEventController): while
    // cached, the controller holds that event without a reference, since the event holds the
    // controller and the two would otherwise keep each other alive for ever. When the cache lets
    // the controller go, the controller holds the event again; when the event is destroyed, the
    // controller forgets it. Each does nothing when owner is not the controller's event.
    void cachedBy(MEvent* owner);
    void uncachedBy(MEvent* owner);
    void ownerDestroyed(MEvent* owner);
    MContext* getContext() const { return context; }
    void setContext(MContext* newContext);
    const String& getViewName() const { return viewName; }
    void setViewName(const char8* name) { viewName = name ? name : ""; }

    // The parameter by name (no reference added); null for a name the controller does not know.
    virtual UValue* getParameter(const char8* name);
    // The parameter with that tag once the controller has made it (no reference added); null in
    // the base. The track-control interface's parameter lookup asks it first.
    virtual UValue* findParameterByTag(int32 tag) const {
        (void)tag;
        return nullptr;
    }
    // The undo title of an edit of the tag's parameter; null when the controller makes none.
    virtual const char16* getTitle(int32 tag) const;
    // Whether the tag is one of this controller's parameters.
    virtual bool ownsTag(int32 tag) const;
    // Sets the tag's parameter (every parameter for kAllTags) from event in context.
    virtual void updateValue(int32 tag, MEvent* event, MContext* context);
    // The edit of the tag's parameter as a new command (one reference), or null.
    virtual MCommand* createCommand(int32 tag, MEvent* event, MContext* context);
    // createCommand for the current event and context, performed under getTitle(tag) in the
    // history of the event's project. False when no command was made or it failed.
    bool performEdit(int32 tag);

    // A value edited by the user whose tag the controller owns becomes an edit (performEdit);
    // changes made while the controller refreshes its values are not.
    void notify(CmObject* sender, int32 message) override;
    // "TextEditTyping" is answered as handled, "Reset State" calls setParent; other messages go to
    // the base.
    int32 handleMessage(FMessage* message) override;

    // --- the operations every event controller answers; the base does nothing ---

    // The object the controller's views sit in.
    virtual void setParent(CmObject* parent);
    // The selection a controller of several events shows (first entry = the shown event) and who
    // gives each event's context.
    virtual void setEvents(CmContainer* events, MEventContextProvider* provider);
    // Whether the controller edits several events.
    virtual bool isMulti() const { return false; }
    // The view that shows the controller: null while the info line's views do not exist.
    virtual CmObject* createView() { return nullptr; }
    // Whether an edit of the start resizes the event (keeping its end) instead of moving it.
    virtual void setStartResizes(bool on);
    virtual bool getStartResizes() const { return false; }
    // Moves the named field by steps.
    virtual void nudgeValue(const char8* name, int32 steps);

protected:
    // True while updateValue runs for the controller itself.
    bool isRefreshing() const { return refreshing; }
    void setRefreshing(bool on) { refreshing = on; }
    // Runs updateValue with the refresh guard set.
    void refresh(int32 tag);

private:
    MEvent* event = nullptr;
    // False while the event caches this controller: the event is then held without a reference.
    bool eventCounted = true;
    MContext* context = nullptr;
    String viewName;
    bool refreshing = false;
};

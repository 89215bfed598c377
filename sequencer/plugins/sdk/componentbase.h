// `Plux::ComponentBase`: the base of both halves of a plug-in written on these classes (the
// component and its edit controller). It keeps the host context given to `initialize` and the
// connection to its peer (the controller for a component, the component for a controller), and
// exchanges text messages with the peer: `postTextMessage` sends a "TextMessage" whose attribute
// "Text" holds the text, and `notify` hands such a message's text to `receiveText`.
//
// References are held on the context and the peer while set; `terminate` releases the context
// and disconnects from the peer. Main thread; no locks.
#pragma once

#include "sequencer/plugins/sdk/pluxobject.h"

namespace Plux {

class ComponentBase : public FObject, public IPluginBase, public IPluxConnectionPoint {
public:
    PLUX_OBJECT_TYPE("ComponentBase", FObject)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The message id and attribute of text messages.
    static constexpr const char8* kTextMessageId = "TextMessage";
    static constexpr const char8* kTextAttribute = "Text";

    ComponentBase() = default;
    ~ComponentBase() override;

    // initialize: 1 when a context is set already, else keeps it (with a reference) and 0.
    // terminate: releases the context; when connected calls the peer's disconnect with this
    // object's connection interface and releases the peer; 0.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // connect: invalid argument for null, 1 when connected already, else keeps the other and 0.
    // disconnect: 1 when not connected or other is not the peer, else releases the peer and 0.
    // notify: the text-message handler.
    tresult connect(IPluxConnectionPoint* other) override;
    tresult disconnect(IPluxConnectionPoint* other) override;
    tresult notify(IPluxMessage* message) override;

    // The hook for texts that arrive in text messages; the base answers 0.
    virtual tresult receiveText(const char8* text);

    // Sends text (widened byte by byte) to the peer; 1 without a message or a peer, else the
    // peer's answer.
    tresult postTextMessage(const char8* text);
    // A new host message with one reference, made through the host context's host application;
    // null without one.
    IPluxMessage* allocateMessage();
    // Passes a message to the peer's notify; 1 for a null message or without a peer.
    tresult sendMessage(IPluxMessage* message);
    // The base answer to notify: a "TextMessage" whose "Text" is read (at most 255 bytes in the
    // program's code page) and handed to receiveText.
    tresult handleTextMessage(IPluxMessage* message);

    FUnknown* getHostContext() const { return hostContext; }
    IPluxConnectionPoint* getPeer() const { return peer; }

protected:
    FUnknown* hostContext = nullptr;
    IPluxConnectionPoint* peer = nullptr;
};

} // namespace Plux

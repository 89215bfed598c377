// The seam through which the main loop pumps posted messages without depending on the
// messenger's area.
//
// The messenger registers its dispatch function when it is made and clears it (null) before
// it goes away; the UI idle step calls `dispatchPostedMessages`. Registration and calls may
// come from any thread, but the dispatcher itself runs on the caller's thread (the main one).
#pragma once

// Delivers every posted message that is due.
using PostedMessageDispatcher = void (*)();

// Returns the dispatcher it replaces, so that a temporary replacement can be undone.
PostedMessageDispatcher setPostedMessageDispatcher(PostedMessageDispatcher dispatcher);

// Runs the registered dispatcher; false when no messenger is there.
bool dispatchPostedMessages();

// The shared secret of the messenger harnesses: both sign their inputs with it, so that the
// parsers behind the authentication trailer are reached.
#pragma once

#include "sequencer/foundation/net/nmessageauth.h"

namespace fuzz {

// Each input meets a receiver that has seen no nonce yet: setting the secret again empties the
// nonce cache, which would otherwise fill within one run and refuse every later input (and then
// the re-built data that must pass).
inline NMessageAuth& messengerAuth() {
    static NMessageAuth* auth = new NMessageAuth;
    const uint8 secret[] = "fuzzing secret of thirty-two b.";
    auth->setSecret(secret, sizeof(secret) - 1);
    return *auth;
}

} // namespace fuzz

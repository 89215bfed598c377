#include "sequencer/model/time/tgtransport.h"

TGTransport* TGTransport::transport = nullptr;

TGTransport::TGTransport() {
    transport = this;
}

TGTransport::~TGTransport() {
    if (transport == this) transport = nullptr;
}

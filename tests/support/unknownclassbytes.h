// Archive bytes with one stored class name made unknown: the first place the name of `FAttributes`
// stands is overwritten by as many 'Q's, a name no class is registered under, so that a reader
// meets an object of a class no longer known. Any thread.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <gtest/gtest.h>

#include <string>

inline std::string withUnknownAttributesClass(std::string bytes) {
    FAttributes probe;
    const MetaClass* meta = probe.getMetaClass();
    const std::string known = meta->getPersistentName() ? meta->getPersistentName() : meta->getClassName();
    const size_t at = bytes.find(known);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes.replace(at, known.size(), std::string(known.size(), 'Q'));
    return bytes;
}

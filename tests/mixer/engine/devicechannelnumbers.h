// The numbers of the mixer's device channels, checked the same way on every device: one counter
// numbers the input and the output channels, from 10000 (inputs) and from 20000 (outputs).
#pragma once

#include "sequencer/mixer/slots/pmixerchannel.h"

#include <gtest/gtest.h>

// The channel's number within its kind's range is the one after lastNumber (-1: the first channel
// checked), and becomes lastNumber for the next channel.
inline void expectNextDeviceChannelNumber(const PMixerChannel& channel, bool input, int32& lastNumber) {
    const int32 number = channel.getMixerIndex() - (input ? 10000 : 20000);
    EXPECT_GE(number, 0);
    EXPECT_LT(number, 10000);
    if (lastNumber >= 0) {
        EXPECT_EQ(number, lastNumber + 1);
    }
    lastNumber = number;
}

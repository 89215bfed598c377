// The plain loops once more, built with -O3 -mavx2 -mfma.
#define PLAIN_NAME(name) name##Avx2
#include "bench/audio/plainloops.cpp"

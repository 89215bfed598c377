// No test of this program reads, repairs or rewrites the user's own journal of take files: the
// multitrack device and the recorder find theirs in a folder of the program's own.
#include "tests/support/privatestatehome.h"

namespace {
PrivateStateHome stateHome;
}

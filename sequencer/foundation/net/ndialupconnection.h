// `NDialUpConnection`: brings up and ends an automatic (dial-up) Internet connection.
//
// The operating system's dial-up library is looked for once, on the first call of either
// operation, so that the program runs where it is missing. This system has no such library, so
// both operations report success ("connected") and do nothing. Main thread.
#pragma once

class NDialUpConnection {
public:
    // True when connected.
    static bool dial();
    static bool hangUp();

    // Whether the library was looked for; the shut-down procedure clears it.
    static bool isLoaded();
    // The shut-down procedure "NDialUpConnection": frees the library when it was looked for.
    static bool shutDown();
};

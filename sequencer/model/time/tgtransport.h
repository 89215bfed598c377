// `TGTransport`, the one transport of the application: it owns the song position and the play
// state and knows the project's sample rate. The application creates it at start-up and its
// constructor publishes it process-wide; until then, and in tests that make none,
// `getTransport` answers null and callers work without a transport (file times keep their own
// rate, say). For now it holds only the sample rate; position, play state and clock come with
// the transport engine. Created and destroyed on the main thread, before and after the threads
// that read the pointer.
#pragma once

class TGTransport {
public:
    // Publishes this transport as the process-wide one.
    TGTransport();
    // Withdraws this transport if it is still the published one.
    ~TGTransport();
    TGTransport(const TGTransport&) = delete;
    TGTransport& operator=(const TGTransport&) = delete;

    // The transport of the application, or null when there is none.
    static TGTransport* getTransport() { return transport; }

    // The project's sample rate in Hz.
    double getSampleRate() const { return sampleRate; }

private:
    static TGTransport* transport;
    double sampleRate = 44100.0;
};

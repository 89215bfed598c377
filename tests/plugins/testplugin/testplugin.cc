// The test plug-in module (see testplugin.h): a gain effect written on the plug-in base classes,
// its controller with an editor view, the combined class and the factory. A .cc file so that the
// test glob leaves it out; it builds into its own module with hidden visibility and links nothing
// of the program.
#include "tests/plugins/testplugin/testplugin.h"

#include "tests/plugins/testplugin/modulefactory.h"

#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/plugins/sdk/pluxtext.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace testplugin;

namespace {

// Process-wide state shared by every object of the module. Each processor, controller and editor
// view counts itself in its constructor and out in its destructor, so zero means that nothing is
// left alive. A combined object counts as two, one for its processor part and one for the
// controller it holds.
std::atomic<int> liveObjects{0};
// The failure switches are set by TestPluginFail and stay set until it clears them. They apply to
// all instances at once and are atomic, since the thread that sets them need not be the one that
// reads them.
std::atomic<bool> failInitialize{false};
std::atomic<bool> failSetState{false};
std::atomic<bool> failSetupProcessing{false};
// The last text received by each side: row 0 is written by the processor, row 1 by the controller.
char receivedTexts[2][256] = {};

void keepReceived(int side, const char8* text) {
    // Copies at most 255 characters, so the last byte keeps the zero it has from static
    // initialisation and the text is always terminated. strncpy fills the rest with zeros, so a
    // short text leaves no tail of a longer one before it. A null text is kept as an empty one.
    // The side is not checked: callers pass 0 or 1.
    std::strncpy(receivedTexts[side], text ? text : "", sizeof(receivedTexts[side]) - 1);
}

// ---- state -----------------------------------------------------------------------------------

// The payload limit of a state: a longer length field is not from this plug-in.
constexpr uint32 kMaxPayload = 4096;

// What the processor saves and restores. The gain is kept normalized (0 to 1), not in dB or as a
// factor; applyGain derives the factor from it. The mode is 0 to 2 and selects the branch in
// shape.
struct ProcessorState {
    double gainNormalized = gainToNormalized(0.);
    int32 mode = 0;
    int32 bypass = 0;
};
// The processor payload is 8 bytes of gain, 4 of mode and 4 of bypass. The controller payload is
// one word, the program index. Both sizes are also the least length that readState accepts for
// that state.
constexpr uint32 kProcessorPayload = 16;
constexpr uint32 kControllerPayload = 4;

// Succeeds only if the stream takes the whole block in one call; a null stream or a short write
// counts as a failure.
bool writeAll(IPluxStream* stream, const void* data, int32 size) {
    int32 written = 0;
    return stream && stream->write(data, size, &written) == kResultOk && written == size;
}

// The same rule for reading: a stream that hands over fewer bytes than asked is treated as ended,
// and no second read is tried.
bool readAll(IPluxStream* stream, void* data, int32 size) {
    int32 read = 0;
    return stream && stream->read(data, size, &read) == kResultOk && read == size;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01.
void putWord(uint8* at, uint32 value) {
    for (int i = 0; i < 4; i++) at[i] = uint8(value >> (8 * i));
}

// The inverse of putWord. Each byte is widened to uint32 before its shift, because a plain uint8
// would be promoted to int and a high byte shifted by 24 could reach the sign bit.
uint32 getWord(const uint8* at) {
    return uint32(at[0]) | uint32(at[1]) << 8 | uint32(at[2]) << 16 | uint32(at[3]) << 24;
}

// A state is a header of three words (tag, version, payload length) followed by the payload. The
// tag tells a processor state from a controller state, so that neither reader accepts the other's.
bool writeState(IPluxStream* stream, uint32 tag, const uint8* payload, uint32 length) {
    uint8 header[12];
    putWord(header, tag);
    putWord(header + 4, kStateVersion);
    putWord(header + 8, length);
    return writeAll(stream, header, 12) && writeAll(stream, payload, int32(length));
}

// Reads a state of this plug-in into payload (at least `needed` bytes of it); false for anything
// else: another tag, a later version, a length out of bounds, or a stream that ends early.
bool readState(IPluxStream* stream, uint32 tag, uint8* payload, uint32 needed) {
    uint8 header[12];
    if (!readAll(stream, header, 12)) return false;
    if (getWord(header) != tag || getWord(header + 4) != kStateVersion) return false;
    uint32 length = getWord(header + 8);
    // The upper bound is tested before the read because the length comes from the stream and the
    // buffer below holds kMaxPayload bytes; it also keeps the cast to int32 in range.
    if (length < needed || length > kMaxPayload) return false;
    uint8 all[kMaxPayload];
    // The whole payload is read even when it is longer than needed, so the stream ends up behind
    // the state; the bytes after the first `needed` ones are dropped. The caller's payload is
    // written only once everything has succeeded.
    if (!readAll(stream, all, int32(length))) return false;
    std::memcpy(payload, all, needed);
    return true;
}

bool writeProcessorState(IPluxStream* stream, const ProcessorState& state) {
    uint8 payload[kProcessorPayload];
    uint64 bits;
    // The double travels as its bit pattern in two words, low word first, so the gain comes back
    // exactly, with no rounding through text or float.
    std::memcpy(&bits, &state.gainNormalized, 8);
    putWord(payload, uint32(bits));
    putWord(payload + 4, uint32(bits >> 32));
    putWord(payload + 8, uint32(state.mode));
    putWord(payload + 12, uint32(state.bypass));
    return writeState(stream, kProcessorStateTag, payload, kProcessorPayload);
}

bool readProcessorState(IPluxStream* stream, ProcessorState& state) {
    uint8 payload[kProcessorPayload];
    if (!readState(stream, kProcessorStateTag, payload, kProcessorPayload)) return false;
    uint64 bits = uint64(getWord(payload)) | uint64(getWord(payload + 4)) << 32;
    double gain;
    std::memcpy(&gain, &bits, 8);
    int32 mode = int32(getWord(payload + 8));
    // The range test is written as a negation so that a NaN, which fails every comparison, is
    // refused too. Nothing is stored in `state` before this point, so a refused stream leaves the
    // caller's value as it was.
    if (!(gain >= 0. && gain <= 1.) || mode < 0 || mode > 2) return false;
    state.gainNormalized = gain;
    state.mode = mode;
    // Any non-zero word counts as bypass on and is normalised to 1.
    state.bypass = getWord(payload + 12) != 0;
    return true;
}

// The normalized value is linear in dB, and the dB value then becomes an amplitude factor: 0 dB
// gives 1, -20 dB gives 0.1. The lowest setting is therefore kMinGainDb, not silence.
double linearGain(double normalized) {
    double db = kMinGainDb + (kMaxGainDb - kMinGainDb) * normalized;
    return std::pow(10., db / 20.);
}

// ---- processor -------------------------------------------------------------------------------

class GainProcessor : public Plux::AudioEffect {
public:
    GainProcessor() { liveObjects++; }
    ~GainProcessor() override { liveObjects--; }

    tresult initialize(FUnknown* context) override {
        // Tested before the base class is initialised, so a forced failure leaves nothing to undo.
        if (failInitialize) return kResultFalse;
        tresult result = AudioEffect::initialize(context);
        if (result != kResultOk) return result;
        addAudioInput(u"Stereo In", 3);
        addAudioOutput(u"Stereo Out", 3);
        addEventInput(u"Event In", 16);
        // isSingle is virtual and answers for the derived class here because initialize runs after
        // construction. The combined class names no separate controller, as it answers the
        // controller interfaces itself.
        if (!isSingle()) setControllerClass(kControllerClass);
        return kResultOk;
    }

    tresult setActive(bool state) override {
        postTextMessage(state ? "Processing on" : "Processing off");
        return kResultOk;
    }

    tresult setState(IPluxStream* stream) override {
        if (failSetState) return kResultFalse;
        // Read into a local first: a stream that is refused must not disturb the running state.
        // The gain then jumps to the restored value without a ramp.
        ProcessorState read;
        if (!readProcessorState(stream, read)) return kResultFalse;
        state = read;
        applyGain(state.gainNormalized, false);
        return kResultOk;
    }

    tresult getState(IPluxStream* stream) override {
        return writeProcessorState(stream, state) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(Plux::SpeakerArrangement* inputs, int32 numIns,
                               Plux::SpeakerArrangement* outputs, int32 numOuts) override {
        // A stereo effect, which also runs mono: one input and one output of the same layout.
        if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0] ||
            (inputs[0] != 1 && inputs[0] != 3))
            return kResultFalse;
        return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    }

    tresult setupProcessing(Plux::ProcessSetup* setup) override {
        if (failSetupProcessing) return kResultFalse;
        return AudioEffect::setupProcessing(setup);
    }

    tresult setProcessing(bool) override {
        // Finishes a ramp that was still under way, on start and on stop alike, so that the next
        // block begins at the target gain and not partway through an old change.
        currentGain = targetGain;
        rampLeft = 0;
        return kResultOk;
    }

    tresult receiveText(const char8* text) override {
        keepReceived(0, text);
        return kResultOk;
    }

    // Realtime: no allocation, lock or I/O.
    tresult process(Plux::ProcessData* data) override {
        if (!data) return kInvalidArgument;
        // Read before the sample count is tested, so that a call with no samples or no outputs
        // still delivers its parameter changes.
        readParameterChanges(data->inputParameterChanges);
        if (data->numSamples <= 0 || data->numOutputs < 1 || !data->outputs) return kResultOk;
        if (data->symbolicSampleSize != Plux::kSample32) return kResultFalse;
        Plux::AudioBusBuffers& out = data->outputs[0];
        const Plux::AudioBusBuffers* in = data->numInputs > 0 && data->inputs ? &data->inputs[0] : nullptr;
        int32 samples = data->numSamples;
        // One bit for each channel whose output is silent. The first pass clears those channels
        // and sets their bits, the sample loop then skips them, and the finished mask goes to the
        // host as the output's silence flags. The mask has 64 bits, hence the tests for c < 64
        // before each shift.
        uint64 silence = 0;
        for (int32 c = 0; c < out.numChannels && out.channelBuffers32; c++) {
            float* target = out.channelBuffers32[c];
            if (!target) continue;
            const float* source =
                in && c < in->numChannels && in->channelBuffers32 ? in->channelBuffers32[c] : nullptr;
            // A channel without an input buffer, such as one beyond the input's channel count, is
            // treated like one that the host flagged as silent.
            bool silentIn = !source || (c < 64 && (in->silenceFlags >> c) & 1);
            if (silentIn) {
                std::memset(target, 0, size_t(samples) * sizeof(float));
                if (c < 64) silence |= uint64(1) << c;
            }
        }
        // One gain ramp for all channels: the sample loop outside.
        for (int32 s = 0; s < samples; s++) {
            // The gain is taken before the ramp moves on, and once per sample, so all channels of
            // a sample get the same factor and the stereo image does not shift during a ramp.
            double gain = currentGain;
            if (rampLeft > 0) {
                currentGain += rampStep;
                // The last step sets the target itself, since the sum of many rounded steps would
                // miss it slightly.
                if (--rampLeft == 0) currentGain = targetGain;
            }
            for (int32 c = 0; c < out.numChannels && out.channelBuffers32; c++) {
                float* target = out.channelBuffers32[c];
                if (!target || (c < 64 && (silence >> c) & 1)) continue;
                float x = in->channelBuffers32[c][s];
                // Bypass passes the input on without gain or shaping. The ramp above keeps running
                // meanwhile, so leaving bypass continues at the current gain.
                target[s] = state.bypass ? x : shape(float(gain * x));
            }
        }
        out.silenceFlags = silence;
        return kResultOk;
    }

    const ProcessorState& getCurrentState() const { return state; }

protected:
    virtual bool isSingle() const { return false; }

private:
    // Applied after the gain, so a higher gain drives the shaping harder. Mode 1 bends the signal
    // smoothly and stays within -1 to 1; mode 2 cuts it off at half scale, so 0.8 becomes 0.5
    // while 0.3 passes unchanged.
    float shape(float x) const {
        switch (state.mode) {
        case 1:
            return std::tanh(x);
        case 2:
            return x > 0.5f ? 0.5f : x < -0.5f ? -0.5f : x;
        default:
            return x;
        }
    }

    // With a ramp, the change starts from the gain reached so far, even in the middle of an
    // earlier ramp, and is spread over kRampSamples samples; rampLeft carries the rest into the
    // following blocks. Without one, the gain is in force at once and any ramp is dropped.
    void applyGain(double normalized, bool ramp) {
        targetGain = linearGain(normalized);
        if (ramp) {
            rampStep = (targetGain - currentGain) / kRampSamples;
            rampLeft = kRampSamples;
        } else {
            currentGain = targetGain;
            rampLeft = 0;
        }
    }

    // Takes the last point of each queue and applies it from the start of the block; earlier
    // points and the sample offsets have no effect. Queues are handled in order, so if one call
    // changes both the gain and the program, the later queue decides the gain.
    void readParameterChanges(IPluxParameterChanges* changes) {
        if (!changes) return;
        int32 count = changes->getParameterCount();
        for (int32 i = 0; i < count; i++) {
            IPluxParamValueQueue* queue = changes->getParameterData(i);
            if (!queue) continue;
            int32 points = queue->getPointCount();
            int32 offset = 0;
            Plux::ParamValue value = 0.;
            if (points <= 0 || queue->getPoint(points - 1, &offset, &value) != kResultOk) continue;
            if (value < 0.) value = 0.;
            if (value > 1.) value = 1.;
            switch (queue->getParameterId()) {
            case kGainId:
                state.gainNormalized = value;
                applyGain(value, true);
                break;
            case kModeId:
                // Rounds to the nearest of three modes: 0.2 gives 0, 0.5 gives 1 and 0.8 gives 2.
                state.mode = int32(std::floor(value * 2. + 0.5));
                break;
            case kBypassId:
                state.bypass = value > 0.5;
                break;
            case kProgramId: {
                // Splits 0 to 1 into three equal parts: 0.5 gives floor(1.5) = 1. Only the value 1
                // itself gives 3, which the next line brings back to the last program.
                int32 program = int32(std::floor(value * 3.));
                if (program > 2) program = 2;
                state.gainNormalized = gainToNormalized(kProgramGainsDb[program]);
                applyGain(state.gainNormalized, true);
                break;
            }
            default:
                break;
            }
        }
    }

    // The saved values, followed by the running gain. The latter is not saved: setState derives it
    // again from the normalized gain.
    ProcessorState state;
    double currentGain = 1.;
    double targetGain = 1.;
    double rampStep = 0.;
    int32 rampLeft = 0;
};

// ---- editor view -----------------------------------------------------------------------------

// Draws the gain as a bar from the left into an X11 child window of the parent it is attached
// to, and lets the user drag the bar. Two display connections of its own: the main thread draws
// on one when the gain changes; a thread of the view waits on the other for exposures and the
// mouse, draws on it and reports a drag to the controller (beginEdit, performEdit, endEdit: off
// the main thread, as plug-ins do). Each connection is used by one thread only.
class GainEditorView : public ControllerEditorView {
public:
    static constexpr ViewRect kSize{0, 0, 300, 60};

    // The view holds a reference to the gain parameter for as long as it listens to it, and takes
    // its value at once so that the first drawing is right. No window exists until the view is
    // attached to a parent.
    explicit GainEditorView(Plux::EditController* controller) : ControllerEditorView(controller, &kSize) {
        liveObjects++;
        gain = controller->getParameterObject(kGainId);
        if (gain) {
            gain->addRef();
            gain->addDependent(this);
            shown = gain->getNormalized();
        }
        shownWidth = width();
        shownHeight = height();
    }
    ~GainEditorView() override {
        // The window goes first, because closing it also joins the view's thread, which uses this
        // object. Then the view stops listening before it gives up its reference to the parameter.
        closeWindow();
        if (gain) {
            gain->removeDependent(this);
            gain->release();
        }
        liveObjects--;
    }

    void parentAttached() override {
        ControllerEditorView::parentAttached();
        openWindow();
    }
    void parentRemoved() override {
        // Closed before the base class handles the removal, while the parent window is still
        // expected to exist.
        closeWindow();
        ControllerEditorView::parentRemoved();
    }
    tresult onSize(ViewRect* newSize) override {
        tresult result = ControllerEditorView::onSize(newSize);
        // The size is copied into atomics because the view's thread uses it for dragging and
        // drawing while this thread may resize.
        shownWidth = width();
        shownHeight = height();
        if (display && window) {
            XResizeWindow(display, window, unsigned(width()), unsigned(height()));
            draw(display, context);
        }
        return result;
    }
    void update(FUnknown*, int32) override {
        if (gain) shown = gain->getNormalized();
        draw(display, context);
    }

private:
    // At least 1, since X refuses a window of no width or height and dragTo divides by the width.
    int width() const { return rect.right - rect.left > 0 ? rect.right - rect.left : 1; }
    int height() const { return rect.bottom - rect.top > 0 ? rect.bottom - rect.top : 1; }

    // Xlib reports errors to one handler per process: while the window is made, a handler of the
    // view's own takes them, so that a parent that is no window fails the attachment instead of
    // ending the host.
    static int noteError(Display*, XErrorEvent*) {
        windowFailed = true;
        return 0;
    }

    void openWindow() {
        if (display || !parent) return;
        display = XOpenDisplay(nullptr);
        if (!display) return;
        int screen = DefaultScreen(display);
        windowFailed = false;
        auto* previous = XSetErrorHandler(&noteError);
        window = XCreateSimpleWindow(display, Window(reinterpret_cast<uintptr_t>(parent)), 0, 0,
                                     unsigned(width()), unsigned(height()), 0, BlackPixel(display, screen),
                                     BlackPixel(display, screen));
        // Xlib sends requests without waiting for an answer. This round trip makes the server
        // handle the creation now, so that an error arrives while noteError is still installed.
        XSync(display, False);
        XSetErrorHandler(previous);
        if (windowFailed) {
            // The id names no window after a failed creation. Clearing it keeps closeWindow from
            // destroying it, which would raise a further error, now in the previous handler.
            window = 0;
            closeWindow();
            return;
        }
        XMapWindow(display, window);
        context = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, context, WhitePixel(display, screen));
        XSync(display, False);
        draw(display, context);
        startPump();
    }

    // Starts the mouse and exposure side. If the second connection or the pipe cannot be had, the
    // view stays open and still draws gain changes but does not react to the mouse. `events` is
    // non-null only when the pipe is open too, which closeWindow relies on.
    void startPump() {
        events = XOpenDisplay(nullptr);
        if (!events) return;
        if (pipe(stopPipe) != 0) {
            XCloseDisplay(events);
            events = nullptr;
            return;
        }
        // Window ids hold across connections to the same server, while event selection belongs to
        // the connection. These events therefore arrive on the thread's connection and not on the
        // main one.
        XSelectInput(events, window, ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
        eventContext = XCreateGC(events, window, 0, nullptr);
        XSetForeground(events, eventContext, WhitePixel(events, DefaultScreen(events)));
        XSync(events, False);
        pump = std::thread([this] { run(); });
    }

    // Stops the thread, then frees what it used, then the window. The byte in the pipe wakes the
    // thread from poll; its connection and the pipe may be closed only after the join. All handles
    // are reset, so a second call, as from the destructor after parentRemoved, does nothing.
    void closeWindow() {
        if (pump.joinable()) {
            char stop = 1;
            ssize_t written = write(stopPipe[1], &stop, 1);
            (void)written;
            pump.join();
        }
        if (events) {
            XFreeGC(events, eventContext);
            XCloseDisplay(events);
            events = nullptr;
            eventContext = nullptr;
            close(stopPipe[0]);
            close(stopPipe[1]);
            stopPipe[0] = stopPipe[1] = -1;
        }
        if (!display) return;
        if (context) XFreeGC(display, context);
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
        display = nullptr;
        window = 0;
        context = nullptr;
    }

    // The view's thread: exposures and the mouse until it is told to stop.
    void run() {
        bool dragging = false;
        for (;;) {
            // Xlib may already have moved events from the socket into its own queue, where poll
            // cannot see them. The queue is therefore emptied before each wait; otherwise a
            // waiting event could lie there until the next one arrives.
            while (XPending(events) > 0) {
                XEvent event;
                XNextEvent(events, &event);
                switch (event.type) {
                case Expose:
                    draw(events, eventContext);
                    break;
                case ButtonPress:
                    if (event.xbutton.button != Button1) break;
                    dragging = true;
                    controller->beginEdit(kGainId);
                    dragTo(event.xbutton.x);
                    break;
                case MotionNotify:
                    if (dragging) dragTo(event.xmotion.x);
                    break;
                case ButtonRelease:
                    if (!dragging || event.xbutton.button != Button1) break;
                    dragTo(event.xbutton.x);
                    controller->endEdit(kGainId);
                    dragging = false;
                    break;
                default:
                    break;
                }
            }
            pollfd waits[2] = {{ConnectionNumber(events), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            // An interrupted wait is no reason to stop. The array is built anew with zero revents
            // on each round, so the test below does not take the interruption for a stop.
            if (poll(waits, 2, -1) < 0 && errno != EINTR) return;
            if (waits[1].revents) return;
        }
    }

    // Turns the position into a normalized gain: x = 75 in a width of 300 gives 0.25. The pointer
    // can leave the window while the button is held, so x may be negative or beyond the width and
    // is limited to 0 to 1.
    void dragTo(int x) {
        double value = double(x) / shownWidth;
        value = value < 0. ? 0. : value > 1. ? 1. : value;
        shown = value;
        // As a plug-in's editor does: its controller takes the value, then the host hears the
        // edit (the host reads the controller's value back when the edit ends).
        controller->setParamNormalized(kGainId, value);
        controller->performEdit(kGainId, value);
        draw(events, eventContext);
    }

    // Draws the shown gain on one of the view's connections.
    void draw(Display* on, GC with) {
        if (!on || !window || !with) return;
        // The main connection selects no events; whatever arrives there is not needed.
        if (on == display) {
            while (XPending(on) > 0) {
                XEvent event;
                XNextEvent(on, &event);
            }
        }
        // The old bar is erased first, or a smaller gain would leave its right end standing. With
        // 300 pixels, a gain of 0.25 gives a bar of int(75.5) = 75; a bar of no width is not
        // drawn.
        XClearWindow(on, window);
        int bar = int(shown.load() * shownWidth + 0.5);
        if (bar > 0) XFillRectangle(on, window, with, 0, 0, unsigned(bar), unsigned(shownHeight.load()));
        // Sends the buffered requests now, as no later Xlib call on this connection is certain to
        // follow soon.
        XFlush(on);
    }

    // Static because an Xlib error handler is a plain function and gets no pointer to the view.
    static inline bool windowFailed = false;

    Plux::Parameter* gain = nullptr;
    std::atomic<double> shown{0.};
    std::atomic<int> shownWidth{1};
    std::atomic<int> shownHeight{1};
    Display* display = nullptr;
    Window window = 0;
    GC context = nullptr;
    Display* events = nullptr;
    GC eventContext = nullptr;
    int stopPipe[2] = {-1, -1};
    std::thread pump;
};

// ---- controller ------------------------------------------------------------------------------

class GainController : public Plux::EditControllerEx1 {
public:
    GainController() { liveObjects++; }
    ~GainController() override { liveObjects--; }

    // A controller that is part of a combined object is initialised with it; the host's own
    // initialise through the controller interface then finds it ready.
    explicit GainController(bool partOfSingle) : GainController() { this->partOfSingle = partOfSingle; }

    tresult initialize(FUnknown* context) override {
        // The second initialise, which the host makes through the controller interface of a
        // combined object, must not add the parameters again.
        if (partOfSingle && ready) return kResultOk;
        if (failInitialize) return kResultFalse;
        tresult result = EditControllerEx1::initialize(context);
        if (result != kResultOk) return result;
        ready = true;
        auto* gain = new Plux::RangeParameter(u"Gain", kGainId, u"dB", kMinGainDb, kMaxGainDb, 0.);
        // The parameter starts at the normalized form of its default of 0 dB.
        gain->setNormalized(gain->getInfo().defaultNormalizedValue);
        gain->setPrecision(1);
        parameters.addParameter(gain);
        auto* mode = new Plux::StringListParameter(u"Mode", kModeId);
        for (const char16* name : {u"Clean", u"Warm", u"Hard"}) mode->appendString(name);
        parameters.addParameter(mode);
        parameters.addParameter(
            new Plux::Parameter(u"Bypass", kBypassId, nullptr, 0., 1,
                                Plux::ParameterInfo::kCanAutomate | Plux::ParameterInfo::kIsBypass));
        addUnit(new Plux::Unit(u"Root", Plux::kRootUnitId, Plux::kNoParentUnitId, kProgramListId));
        auto* programs = new Plux::ProgramList(u"Programs", kProgramListId, Plux::kRootUnitId);
        for (const char16* name : {u"Unity", u"Half", u"Quiet"}) programs->addProgram(name);
        addProgramList(programs);
        Plux::StringListParameter* programChange = programs->getParameter();
        // The program list holds this parameter as well, so the parameter container is given a
        // reference of its own; the other parameters come to it straight from new.
        programChange->addRef();
        parameters.addParameter(programChange);
        return kResultOk;
    }

    // Brings the controller in line with a processor state. The values go straight to the
    // parameters; the mode is mapped back to its normalized step, so mode 1 becomes 0.5, which the
    // processor rounds to 1 again.
    tresult setComponentState(IPluxStream* stream) override {
        ProcessorState read;
        if (!readProcessorState(stream, read)) return kResultFalse;
        setValue(kGainId, read.gainNormalized);
        setValue(kModeId, read.mode / 2.);
        setValue(kBypassId, read.bypass ? 1. : 0.);
        postTextMessage("Controller has the state");
        return kResultOk;
    }

    tresult setState(IPluxStream* stream) override {
        if (failSetState) return kResultFalse;
        uint8 payload[kControllerPayload];
        if (!readState(stream, kControllerStateTag, payload, kControllerPayload)) return kResultFalse;
        uint32 program = getWord(payload);
        if (program > 2) return kResultFalse;
        // Uses setValue and not setParamNormalized: the latter would also set the gain to the
        // program's and so overwrite a gain restored by setComponentState. Programs 0, 1 and 2
        // become 0, 0.5 and 1.
        setValue(kProgramId, program / 2.);
        return kResultOk;
    }

    tresult getState(IPluxStream* stream) override {
        uint8 payload[kControllerPayload];
        Plux::Parameter* program = getParameterObject(kProgramId);
        // Stores the program as an index, 0 if the parameter does not exist.
        putWord(payload, program ? uint32(program->toPlain(program->getNormalized())) : 0);
        return writeState(stream, kControllerStateTag, payload, kControllerPayload) ? kResultOk
                                                                                    : kResultFalse;
    }

    // A program change also sets the gain to the program's.
    tresult setParamNormalized(Plux::ParamID id, Plux::ParamValue value) override {
        tresult result = EditControllerEx1::setParamNormalized(id, value);
        if (result == kResultOk && id == kProgramId) {
            Plux::Parameter* program = getParameterObject(kProgramId);
            // Read back from the parameter after the base class has set it, so the index follows
            // the list's own conversion. The processor makes the matching gain change itself when
            // it receives the program parameter.
            auto index = int32(program->toPlain(program->getNormalized()));
            setValue(kGainId, gainToNormalized(kProgramGainsDb[index]));
        }
        return result;
    }

    IPluxPlugView* createView(const char8* name) override {
        if (!name || std::strcmp(name, "editor") != 0) return nullptr;
        return new GainEditorView(this);
    }

    tresult receiveText(const char8* text) override {
        keepReceived(1, text);
        return kResultOk;
    }

    tresult terminate() override {
        // Lets a controller that is part of a combined object be initialised again after it was
        // terminated.
        ready = false;
        return EditControllerEx1::terminate();
    }

private:
    // Sets a parameter without the program's side effect on the gain; an unknown id is ignored.
    void setValue(Plux::ParamID id, double value) {
        if (Plux::Parameter* parameter = getParameterObject(id)) parameter->setNormalized(value);
    }

    bool partOfSingle = false;
    bool ready = false;
};

// ---- the combined class ----------------------------------------------------------------------

// The processor object that also answers the controller's interfaces, through a controller of its
// own (created with it, released with it).
class SingleGain : public GainProcessor {
public:
    SingleGain() : controller(new GainController(true)) {}
    // Gives up only this object's reference; the controller is a counted object of its own and is
    // not deleted directly.
    ~SingleGain() override { controller->release(); }

    // The one initialise of the object sets up its controller part too: a host that sees the
    // object as its own controller does not initialise it a second time.
    tresult initialize(FUnknown* context) override {
        tresult result = GainProcessor::initialize(context);
        if (result != kResultOk) return result;
        result = controller->initialize(context);
        // Undoes the processor part, so that a failed initialise does not leave half of the object
        // set up.
        if (result != kResultOk) GainProcessor::terminate();
        return result;
    }
    tresult terminate() override {
        controller->terminate();
        return GainProcessor::terminate();
    }

    tresult queryInterface(const TUID& iid, void** obj) override {
        // These interfaces come from the controller object, so references taken through them count
        // on it and not on the processor. All other ids are answered by the processor part.
        if (iid == IPluxEditController::iid || iid == IPluxEditController2::iid || iid == IPluxUnitInfo::iid)
            return controller->queryInterface(iid, obj);
        return GainProcessor::queryInterface(iid, obj);
    }

protected:
    bool isSingle() const override { return true; }

private:
    GainController* controller;
};

// ---- the instrument --------------------------------------------------------------------------

// No audio input; three output busses playing synthSample. The gain effect's state and
// controller, so that hosts treat it like the effect in every other respect.
class SynthProcessor : public GainProcessor {
public:
    tresult initialize(FUnknown* context) override {
        if (failInitialize) return kResultFalse;
        // Calls AudioEffect directly and skips GainProcessor, whose initialize would add the
        // stereo input and output. The failure switch is therefore tested here again.
        tresult result = AudioEffect::initialize(context);
        if (result != kResultOk) return result;
        for (int32 b = 0; b < kSynthOutputs; ++b)
            addAudioOutput(kSynthBusNames[b], kSynthBusSpeakers[b], b == 0 ? Plux::kMain : Plux::kAux);
        addEventInput(u"Event In", 16);
        setControllerClass(kControllerClass);
        return kResultOk;
    }

    // The busses' own layouts only.
    tresult setBusArrangements(Plux::SpeakerArrangement* inputs, int32 numIns,
                               Plux::SpeakerArrangement* outputs, int32 numOuts) override {
        if (numIns != 0 || numOuts != kSynthOutputs || !outputs) return kResultFalse;
        for (int32 b = 0; b < kSynthOutputs; ++b)
            if (outputs[b] != kSynthBusSpeakers[b]) return kResultFalse;
        return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    }

    tresult setProcessing(bool state) override {
        // Each start plays synthSample from its beginning; a stop leaves the position alone.
        if (state) played = 0;
        return kResultOk;
    }

    // Realtime: no allocation, lock or I/O.
    tresult process(Plux::ProcessData* data) override {
        if (!data) return kInvalidArgument;
        if (data->numSamples <= 0 || !data->outputs) return kResultOk;
        if (data->symbolicSampleSize != Plux::kSample32) return kResultFalse;
        for (int32 b = 0; b < data->numOutputs && b < kSynthOutputs; ++b) {
            Plux::AudioBusBuffers& out = data->outputs[b];
            for (int32 c = 0; c < out.numChannels && out.channelBuffers32; ++c)
                if (float* target = out.channelBuffers32[c])
                    for (int32 s = 0; s < data->numSamples; ++s) target[s] = synthSample(played + s, b, c);
            out.silenceFlags = 0;
        }
        // After the busses are filled, since an impulse replaces the sample at its offset and
        // would otherwise be overwritten.
        writeNoteOns(data);
        // Advanced once per block, after all busses have used it, so they share one time base:
        // after a block of 64 samples the next starts at position 64.
        played += data->numSamples;
        return kResultOk;
    }

private:
    // An impulse on the main bus at each note-on's offset.
    static void writeNoteOns(Plux::ProcessData* data) {
        IPluxEventList* events = data->inputEvents;
        if (!events || data->numOutputs < 1) return;
        Plux::AudioBusBuffers& main = data->outputs[0];
        const int32 count = events->getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Plux::Event event{};
            if (events->getEvent(i, &event) != kResultOk || event.type != 0) continue;
            // An offset outside the block would write beyond the channel buffer, so such an event
            // is dropped.
            if (event.sampleOffset < 0 || event.sampleOffset >= data->numSamples) continue;
            for (int32 c = 0; c < main.numChannels && main.channelBuffers32; ++c)
                if (float* target = main.channelBuffers32[c]) target[event.sampleOffset] = kNoteOnImpulse;
        }
    }

    // Samples played since the last start; 64 bits wide so that a long run does not overflow it.
    int64 played = 0;
};

// ---- factory ---------------------------------------------------------------------------------

constexpr testmodule::ClassRecord kClasses[] = {
    {&kProcessorClass, kProcessorName, kAudioCategory, kSubCategories},
    {&kControllerClass, kControllerName, kControllerCategory, ""},
    {&kSingleClass, kSingleName, kAudioCategory, kSingleSubCategories},
    {&kSynthClass, kSynthName, kAudioCategory, kSynthSubCategories},
};
// Must match the number of entries in kClasses: the factory uses it as the bound for its class
// queries.
constexpr int32 kClassCount = 4;

// Makes the object for a class id of the table; a new class needs an entry in both places. The
// object starts with a reference for the caller, which createInstance releases once it has queried
// the wanted interface.
Plux::FObject* makeClass(const TUID& classId) {
    if (classId == kProcessorClass) return static_cast<Plux::ComponentBase*>(new GainProcessor);
    if (classId == kControllerClass) return static_cast<Plux::ComponentBase*>(new GainController);
    if (classId == kSingleClass) return static_cast<Plux::ComponentBase*>(new SingleGain);
    if (classId == kSynthClass) return static_cast<Plux::ComponentBase*>(new SynthProcessor);
    return nullptr;
}

} // namespace

testmodule::ModuleFactory& testmodule::moduleFactory() {
    // Made on the first call and kept for the life of the module, so every caller gets the same
    // factory.
    static ModuleFactory factory(
        kClasses, kClassCount,
        {"Marrick Live Tests", "https://example.com", "mailto:tests@example.com", kSdkVersion}, &makeClass);
    return factory;
}

int testmodule::moduleLiveObjects() {
    return liveObjects;
}

extern "C" {
// Turns one failure switch on or off by the name of the call it affects; a null or unknown name
// changes nothing.
__attribute__((visibility("default"))) void TestPluginFail(const char8* what, bool fail) {
    if (!what) return;
    if (std::strcmp(what, "initialize") == 0) failInitialize = fail;
    if (std::strcmp(what, "setState") == 0) failSetState = fail;
    if (std::strcmp(what, "setupProcessing") == 0) failSetupProcessing = fail;
}
__attribute__((visibility("default"))) const char8* TestPluginReceivedText(int side) {
    // Returns the live buffer and not a copy: the next text for that side overwrites it. Any other
    // side gives an empty text.
    return side == 0 || side == 1 ? receivedTexts[side] : "";
}
}

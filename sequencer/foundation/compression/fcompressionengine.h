// The compression engine `FCompressionEngine`, its compressor and decompressor objects, and the
// compiled-in zlib engine ("Zlib Compressor").
//
// An engine is a factory for one-direction coders: a `Compressor` takes plain bytes and writes the
// zlib stream through the target's plug-in byte-stream interface, a `Decompressor` pulls the zlib
// stream from a source interface and gives plain bytes. Coders belong to whoever asked for them
// and are used by one thread at a time; engines are reference counted and hold no shared state,
// so any thread may ask one for coders. The resource archives and the compression streams are the
// only users of zlib in the program.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FEncryptionKey;
class IPluxStream;

class Compressor {
public:
    virtual ~Compressor() = default;
    // level < 0: the library's default; else level * 9, limited to 0 ... 9.
    virtual bool begin(IPluxStream* sink, float level) = 0;
    virtual bool write(const void* data, int32 length) = 0;
    // Writes the rest of the stream; true only when its end was reached.
    virtual bool finish() = 0;
    // Makes everything written so far decodable without the rest of the stream.
    virtual bool flush() = 0;
};

class Decompressor {
public:
    virtual ~Decompressor() = default;
    virtual bool begin(IPluxStream* source) = 0;
    // Plain bytes produced. Corrupt input, or a source read that fails, gives -1: a damaged
    // stream is never passed off as a short one. A source that ends early gives what was
    // produced and sets `endedEarly`.
    virtual int32 read(void* buffer, int32 length) = 0;
    virtual bool end() = 0;
    virtual bool canSeek(int64 offset, int32 mode) = 0;
    virtual int64 seek(int64 offset, int32 mode) = 0;
    // True once the source ended before the stream's end.
    virtual bool endedEarly() const = 0;
};

class FCompressionEngine : public CmObject {
public:
    FOBJECT_TYPE(FCompressionEngine, CmObject)

    enum Flags : int32 { kEngineCompresses = 1, kEngineUsesKey = 2 };

    // Owned by the caller; null when the engine makes none.
    virtual Compressor* newCompressor() { return nullptr; }
    virtual Decompressor* newDecompressor() { return nullptr; }
    // Leaves out unchanged when the engine has no id.
    virtual void getClassID(FUID& out) const { (void)out; }
    virtual int32 getFlags() const { return kEngineCompresses; }
    virtual void setKey(FEncryptionKey* key) { (void)key; }
    virtual void getKey(FEncryptionKey* key) const { (void)key; }

    // True when the engine's class id is the given one.
    bool isEngine(const FUID& classId) const;
};

// The zlib engine, the one compiled into the program.
class FZlibEngine : public FCompressionEngine {
public:
    // "443752F15680439CAC5CB48A13A8D6DE"
    static const FUID classId;
    // The text form of the class id, as archives store it.
    static constexpr const char8* kClassIdText = "443752F15680439CAC5CB48A13A8D6DE";

    Compressor* newCompressor() override;
    Decompressor* newDecompressor() override;
    void getClassID(FUID& out) const override { out = classId; }
    CmObject* clone() const override { return new FZlibEngine; }

    static FUnknown* newInstance();
};

// The component category and name under which engines are found.
inline constexpr const char8* kCompressionEngineCategory = "Compression Engine";
inline constexpr const char8* kZlibCompressorName = "Zlib Compressor";

// Creates the engine with that class id (one reference), or null when no component of the
// registry's "Compression Engine" category has it. The zlib engine is registered on first use.
FCompressionEngine* createCompressionEngine(const FUID& classId);
// The number of engines in the category and the engine at an index (one reference, or null).
int32 countCompressionEngines();
FCompressionEngine* createCompressionEngineAt(int32 index);
// Registers the zlib engine once per process; later calls do nothing.
bool registerZlibCompressor();

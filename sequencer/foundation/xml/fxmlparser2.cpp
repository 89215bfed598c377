/*
 * Drives expat from a stream and hands its events to the current handler. `parse` notes where the
 * stream stands and calls `feed`, which reads buffer after buffer until the data end or expat
 * stops; `finish` turns the last status into the result, and `resume` re-enters the same path
 * after a suspension. The static callbacks find their object through expat's user data, so
 * `installHandlers` has to run after each creation or reset of the expat parser. A parser that has
 * finished one document needs `reset` before the next.
 */
#include "sequencer/foundation/xml/fxmlparser2.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <expat.h>

CMOBJECT_REGISTER(FXmlParser2, CmObject, 0)

namespace {

// Goes through IXmlParser so that the pointer handed out belongs to that interface and not to the
// CmObject base.
FUnknown* newParserInterface() {
    return static_cast<IXmlParser*>(new FXmlParser2);
}

MetaClass parserById(nullptr, &newParserInterface, &IXmlParser::iid, &FXmlParser2::metaClass);

FXmlParser2* parserOf(void* userData) {
    return static_cast<FXmlParser2*>(userData);
}

} // namespace

FXmlParser2::FXmlParser2(IXmlHandler* handler, const char8* encoding) : handler(handler) {
    if (handler) handler->addRef();
    // expat answers null when memory runs out, which is why the public methods test `parser`
    // before using it.
    parser = XML_ParserCreate(encoding);
    installHandlers();
}

FXmlParser2::~FXmlParser2() {
    if (parser) XML_ParserFree(parser);
    if (handler) handler->release();
}

tresult FXmlParser2::queryInterface(const TUID& id, void** obj) {
    if (id == IXmlParser::iid) {
        addRef();
        *obj = static_cast<IXmlParser*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

CmObject* FXmlParser2::clone() const {
    return new FXmlParser2(handler);
}

void FXmlParser2::installHandlers() {
    if (!parser) return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &FXmlParser2::onStartElement, &FXmlParser2::onEndElement);
    XML_SetCharacterDataHandler(parser, &FXmlParser2::onCharacterData);
    XML_SetCommentHandler(parser, &FXmlParser2::onComment);
}

// The new handler is referenced before the old one is released, so setting the same handler again
// cannot drop its last reference in between.
void FXmlParser2::setHandler(IXmlHandler* newHandler) {
    if (newHandler) newHandler->addRef();
    IXmlHandler* old = handler;
    handler = newHandler;
    if (old) old->release();
}

bool FXmlParser2::parse(IPluxStream* stream) {
    if (!parser) return false;
    streamStart = 0;
    int64 position = 0;
    if (stream && stream->tell(&position) == kResultOk && position > 0) streamStart = position;
    return feed(stream);
}

bool FXmlParser2::feed(IPluxStream* stream) {
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kBufferSize);
        if (!buffer) return false;
        int32 count = 0;
        // A missing stream and a failed read both count as the end of the data; expat then decides
        // whether the document was complete. A short read is not the end: 40000 bytes may arrive
        // as 32768, 7232 and 0, and only the 0 makes the buffer final.
        if (!stream || stream->read(buffer, kBufferSize, &count) != kResultOk || count < 0) count = 0;
        const bool final = count == 0;
        const XML_Status status = XML_ParseBuffer(parser, count, final);
        if (status == XML_STATUS_OK && !final) continue;
        return finish(status, stream, final);
    }
}

bool FXmlParser2::finish(int32 status, IPluxStream* stream, bool wasFinal) {
    if (status == XML_STATUS_SUSPENDED) {
        // `resume` needs this to know whether data are left to read once expat has worked through
        // the buffer it stopped in.
        suspendedInFinal = wasFinal;
        return true;
    }
    if (status == XML_STATUS_OK) return true;
    if (XML_GetErrorCode(parser) != XML_ERROR_JUNK_AFTER_DOC_ELEMENT) return false;
    // Other data follow the document: leave the stream at their first byte.
    const XML_Index index = XML_GetCurrentByteIndex(parser);
    // expat's index counts from the start of the document, not of the stream: a document begun at
    // 100 with foreign data at index 250 leaves the stream at 350.
    if (stream && index > 0) stream->seek(streamStart + index, 0, nullptr);
    return true;
}

void FXmlParser2::stop() {
    if (parser) XML_StopParser(parser, XML_FALSE);
}

// A suspended `parse` returns true just like a completed one, so the caller has to remember that
// it suspended.
bool FXmlParser2::suspend() {
    // expat records why it cannot suspend (finished, already suspended, inside a parameter
    // entity) as its error.
    if (parser) XML_StopParser(parser, XML_TRUE);
    return true;
}

bool FXmlParser2::resume(IPluxStream* stream) {
    if (!parser) return false;
    const XML_Status status = XML_ResumeParser(parser);
    if (status == XML_STATUS_ERROR) return finish(status, stream, suspendedInFinal);
    if (status == XML_STATUS_SUSPENDED) return true;
    // The suspended buffer was the final one, so nothing is left to feed. Otherwise `stream` must
    // be the one given to `parse`, still standing where reading stopped.
    if (suspendedInFinal) return true;
    return feed(stream);
}

bool FXmlParser2::reset(const char8* encoding) {
    if (!parser) return false;
    XML_ParserReset(parser, encoding);
    // XML_ParserReset clears the callbacks and the user data.
    installHandlers();
    streamStart = -1;
    suspendedInFinal = false;
    return true;
}

bool FXmlParser2::setEncoding(const char8* encoding) {
    if (!parser) return false;
    XML_ParsingStatus status;
    XML_GetParsingStatus(parser, &status);
    // The encoding can change only before the first data; after a parse, `reset` has to come
    // first.
    if (status.parsing != XML_INITIALIZED) return false;
    return XML_SetEncoding(parser, encoding) == XML_STATUS_OK;
}

int32 FXmlParser2::getErrorCode() const {
    return parser ? static_cast<int32>(XML_GetErrorCode(parser)) : 0;
}

int32 FXmlParser2::getLine() const {
    if (!parser) return 0;
    int32 line = static_cast<int32>(XML_GetCurrentLineNumber(parser));
    if (XML_GetErrorCode(parser) == XML_ERROR_ABORTED) line--;
    return line;
}

bool FXmlParser2::getErrorText(IStringResult* text) {
    const int32 code = getErrorCode();
    if (code == 0) return false;
    // Every code this expat knows has a message; codes it does not know have none.
    const XML_LChar* message = XML_ErrorString(static_cast<XML_Error>(code));
    if (!message) return false;
    String result;
    result.printf("Xml Error: %s \r\nLine: %I64d", message, static_cast<int64>(getLine()));
    result.copyToResult(text);
    return true;
}

void FXmlParser2::onStartElement(void* userData, const char8* name, const char8** attributes) {
    FXmlParser2* self = parserOf(userData);
    // The handler may replace itself from inside its callback.
    SharedPtr<IXmlHandler> target(self->handler);
    if (target) target->startElement(self, name, attributes);
}

void FXmlParser2::onEndElement(void* userData, const char8* name) {
    FXmlParser2* self = parserOf(userData);
    SharedPtr<IXmlHandler> target(self->handler);
    if (target) target->endElement(self, name);
}

// expat may split one run of text over several calls, and `text` has no terminator.
void FXmlParser2::onCharacterData(void* userData, const char8* text, int length) {
    FXmlParser2* self = parserOf(userData);
    SharedPtr<IXmlHandler> target(self->handler);
    if (target) target->characterData(self, text, static_cast<int32>(length));
}

void FXmlParser2::onComment(void* userData, const char8* text) {
    FXmlParser2* self = parserOf(userData);
    SharedPtr<IXmlHandler> target(self->handler);
    if (target) target->comment(self, text);
}

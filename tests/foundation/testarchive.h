// A minimal archive for the container and object tests: each object record is its class name
// (a string record) followed by the object's own data. Objects are made by name through the class
// factory and type-tested by the archive base, as the real archives do.
#pragma once

#include "sequencer/base/fstring.h"
#include "sequencer/base/metaclass.h"
#include "sequencer/foundation/cmarchive.h"
#include "sequencer/foundation/fstream.h"

#include <string>
#include <vector>

class TestArchive : public CmArchive, public CmArchiveCallback {
public:
    TestArchive(FStream* stream, bool writing) : CmArchive(stream, writing, this) {}

    using CmArchive::readObject;
    using CmArchive::writeObject;

    bool writeObject(CmObject* object, bool) override {
        if (!object || !stream->writeStringRecord(object->getClassName())) return false;
        if (!object->save(*this)) {
            setError(kStreamError, object->getClassName());
            return false;
        }
        return checkStream() == 0;
    }

    CmObject* readObject(const char8* className, bool) override {
        String name;
        if (!stream->readStringRecord(name)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
        const MetaClass* found = ClassFactory::instance()->findByName(name.text8());
        if (!found) {
            setError(kUnknownClass, name.text8());
            return nullptr;
        }
        CmObject* object = createObject(found, className);
        if (!object) return nullptr;
        if (!object->load(*this)) {
            setError(kObjectError, name.text8());
            object->release();
            return nullptr;
        }
        return object;
    }

    bool writeClass(const MetaClass*) override { return false; }
    const MetaClass* readClass() override { return nullptr; }

    void onError(int32 code, const char8* name) override {
        heard.push_back(code);
        names.push_back(name ? name : "");
    }

    std::vector<int32> heard;
    std::vector<std::string> names;
};

// A graphics factory for the font and brush tests: its font collection answers a family for
// every name except "Missing" and records the faces it made; a face measures 7.5 pixels per
// character and reports ascent 9.2, descent 2.1 and line gap 1.5. Installed as the process
// factory for the life of the fixture. Main (test) thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FakeFontFamily;
class UScheme;

class FakeFontFace : public FObject, public Graphics::IFontFace {
public:
    FakeFontFace(FakeFontFamily* family, double size, int32 style)
        : family(family), size(size), style(style) {}
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IFontFace::iid) {
            addRef();
            *obj = static_cast<Graphics::IFontFace*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::IFontFamily* getFaceFamily() override;
    tresult getMetrics(double out[4]) override {
        out[0] = 9.2;
        out[1] = 2.1;
        out[2] = 1.5;
        out[3] = 12.8;
        return 0;
    }
    double getFaceSize() override { return size; }
    tresult getLOGFONT(win32::LOGFONTW*) override { return 1; }
    int32 getFaceStyle() override { return style; }
    tresult measureText(const char16* text, double* width) override {
        *width = 7.5 * String(text).length();
        return 0;
    }

    FakeFontFamily* family;
    double size;
    int32 style;
};

class FakeFontFamily : public FObject, public Graphics::IFontFamily {
public:
    explicit FakeFontFamily(const char16* name) : name(name) {}
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    const char16* getName() override { return name.text16(); }
    Graphics::IFontFace* createFace(double size, int32 style) override {
        facesMade++;
        return new FakeFontFace(this, size, style);
    }

    String name;
    int32 facesMade = 0;
};

inline Graphics::IFontFamily* FakeFontFace::getFaceFamily() {
    return family;
}

class FakeFontCollection : public FObject, public Graphics::IFontCollection {
public:
    ~FakeFontCollection() override {
        for (FakeFontFamily* family : families) family->release();
    }
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 countFamilies() override { return static_cast<int32>(families.size()); }
    Graphics::IFontFamily* getFamily(int32 index) override {
        return index >= 0 && index < countFamilies() ? families[static_cast<size_t>(index)] : nullptr;
    }
    Graphics::IFontFamily* findFamily(const char16* name) override {
        asked.push_back(String(name));
        if (String(name) == u"Missing") return nullptr;
        for (FakeFontFamily* family : families)
            if (family->name == name) return family;
        families.push_back(new FakeFontFamily(name));
        return families.back();
    }
    tresult addFontFiles(FUnknown*) override { return 1; }

    std::vector<FakeFontFamily*> families;
    // Every name findFamily was asked for, in order.
    std::vector<String> asked;
};

class FakeGraphicsFactory : public FObject, public Graphics::IFactory {
public:
    ~FakeGraphicsFactory() override { fonts->release(); }
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::IBitmapFactory* getBitmapFactory() override { return nullptr; }
    FUnknown* getBitmapFilterFactory() override { return nullptr; }
    Graphics::IFontCollection* getFontCollection() override { return withFonts ? fonts : nullptr; }
    Graphics::IPath* createPath() override { return nullptr; }
    Graphics::IDrawDevice* createBitmapDevice(Graphics::IBitmap*) override { return nullptr; }

    FakeFontCollection* fonts = new FakeFontCollection;
    bool withFonts = true;
};

// Installs a fake factory (and an empty face cache) for each test and removes both at its end.
class FakeGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeGraphicsFactory* factory = nullptr;
};

// FakeGraphicsTest with a new scheme, made ready by prepareScheme and then installed as the
// default scheme for the test; removed and released after it.
class FakeSchemeTest : public FakeGraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void prepareScheme(UScheme& scheme) = 0;

    UScheme* scheme = nullptr;
};

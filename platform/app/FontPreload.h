#pragma once
// Loads the font configuration (fontconfig's files and caches) on a worker
// thread while the program makes its application object, so that the first
// text measured or drawn does not wait for it: the two take about as long,
// and they no longer follow one another.
//
// Made first thing in main(), before the application object; Wait() before
// the first window is built. fontconfig's loading is safe against a second
// caller, so a font asked for before Wait() only loads it twice.

#include <string>
#include <thread>
#include <vector>

namespace platform {

class FontPreload {
public:
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // Returns once the configuration is loaded; later calls return at once.
    void Wait();

private:
    std::thread m_worker;
};

// Made right after FontPreload::Wait(), so that it ends before the
// application object: a worker fills Qt's list of installed fonts, which the
// first font the main thread asks for waits for (the main thread builds its
// first controls meanwhile), then finds the installed families of the face
// names given (kept by matchFontFamily), which the main thread would find
// only when it draws with them. The destructor waits for the worker.
class FontListPreload {
public:
    // faceNames: Windows-1250 face names, as matchFontFamily takes them.
    explicit FontListPreload(std::vector<std::string> faceNames = {});
    ~FontListPreload();
    FontListPreload(const FontListPreload&) = delete;
    FontListPreload& operator=(const FontListPreload&) = delete;

private:
    std::thread m_worker;
};

}

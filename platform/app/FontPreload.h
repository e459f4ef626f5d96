#pragma once
// Loads the font configuration (fontconfig's files and caches) on a worker
// thread while the program makes its application object, so that the first
// text measured or drawn does not wait for it: the two take about as long,
// and they no longer follow one another.
//
// Made first thing in main(), before the application object; Wait() before
// the first window is built. fontconfig's loading is safe against a second
// caller, so a font asked for before Wait() only loads it twice.

#include <thread>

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

}

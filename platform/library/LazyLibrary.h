#pragma once
// A shared library opened when it is first needed instead of when the
// program starts, with the functions wanted from it looked up at once. The
// programs link none of the large libraries they seldom use (sound, MIDI,
// downloads, video): each brings dozens of others with it, and loading them
// all made the start several times slower.
//
// A library that opened stays open for the rest of the process (its threads
// may run on); one that lacks a function wanted is closed again and counts as
// missing. Thread-safe once constructed; construct it as a function's static.

#include <string>

namespace platform {

class LazyLibrary {
public:
    // file: the library's name with its major version ("libSDL2-2.0.so.0").
    explicit LazyLibrary(const char* file);
    ~LazyLibrary();
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Looks name up into function; a name the library lacks makes the whole
    // library count as missing.
    template <typename Function>
    void find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(symbol(name));
    }
    // Whether the library opened with every function looked up so far.
    bool loaded() const { return m_error.empty(); }
    // Why it did not (empty when it did).
    const std::string& error() const { return m_error; }

private:
    void* symbol(const char* name);

    std::string m_file;
    void* m_handle = nullptr;
    std::string m_error;
};

}

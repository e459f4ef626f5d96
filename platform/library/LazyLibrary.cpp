#include "platform/library/LazyLibrary.h"

#include <dlfcn.h>

namespace platform {

LazyLibrary::LazyLibrary(const char* file)
    : m_file(file)
{
    m_handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : m_file + ": cannot be opened";
    }
}

LazyLibrary::~LazyLibrary()
{
    if (m_handle && !loaded())
        dlclose(m_handle);
}

void* LazyLibrary::symbol(const char* name)
{
    if (!m_handle || !loaded())
        return nullptr;
    void* found = dlsym(m_handle, name);
    if (!found)
        m_error = m_file + ": no " + name;
    return found;
}

}

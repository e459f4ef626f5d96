#include "manager/MpvLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <type_traits>

namespace manager {

namespace {

struct Loaded {
    std::unique_ptr<MpvLibrary> library;
    QString error;
};

Loaded load()
{
    // The client API's major version is in the file name.
    static const char name[] = "libmpv.so.2";
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return { nullptr, QString::fromLocal8Bit(dlerror()) };
    auto library = std::make_unique<MpvLibrary>();
    QString missing;
    auto find = [handle, &missing](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
        if (!function && missing.isEmpty())
            missing = QString::fromLatin1(symbol);
    };
#define ZOTA_MPV_FIND(name) find(library->name, "mpv_" #name);
    ZOTA_MPV_FUNCTIONS(ZOTA_MPV_FIND)
#undef ZOTA_MPV_FIND
    if (!missing.isEmpty()) {
        dlclose(handle);
        return { nullptr, QStringLiteral("%1: no %2").arg(QString::fromLatin1(name), missing) };
    }
    return { std::move(library), {} };
}

}

const MpvLibrary* mpvLibrary(QString* error)
{
    static const Loaded loaded = load();
    if (!loaded.library && error)
        *error = loaded.error;
    return loaded.library.get();
}

}

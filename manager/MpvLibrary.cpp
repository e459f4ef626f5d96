#include "manager/MpvLibrary.h"

#include "platform/library/LazyLibrary.h"

static_assert(MPV_CLIENT_API_VERSION >> 16 == 2, "the client API 2 is libmpv.so.2");

namespace manager {

namespace {

struct Loaded {
    Loaded()
    {
#define ZOTA_MPV_FIND(name) library.find(functions.name, "mpv_" #name);
        ZOTA_MPV_FUNCTIONS(ZOTA_MPV_FIND)
#undef ZOTA_MPV_FIND
    }

    platform::LazyLibrary library { "libmpv.so.2" };
    MpvLibrary functions;
};

}

const MpvLibrary* mpvLibrary(QString* error)
{
    static const Loaded loaded;
    if (loaded.library.loaded())
        return &loaded.functions;
    if (error)
        *error = QString::fromStdString(loaded.library.error());
    return nullptr;
}

}

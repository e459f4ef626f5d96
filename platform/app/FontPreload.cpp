#include "platform/app/FontPreload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace platform {

FontPreload::FontPreload()
{
    // Without a thread, the configuration loads when the first font is
    // asked for, as it would anyway.
    try {
        m_worker = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

FontPreload::~FontPreload()
{
    Wait();
}

void FontPreload::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

}

#include "platform/app/FontPreload.h"

#include "platform/canvas/FontMatch.h"

#include <QFontDatabase>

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

FontListPreload::FontListPreload(std::vector<std::string> faceNames)
{
    try {
        m_worker = std::thread([names = std::move(faceNames)] {
            QFontDatabase::families();
            for (const std::string& name : names)
                matchFontFamily(name);
        });
    } catch (const std::system_error&) {
    }
}

FontListPreload::~FontListPreload()
{
    if (m_worker.joinable())
        m_worker.join();
}

}

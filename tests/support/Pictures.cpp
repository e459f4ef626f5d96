#include "tests/support/Pictures.h"

#include "tests/support/PictureFile.h"

#include <QDir>

#include <cstdlib>

namespace testsupport {

void savePicture(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("ZOTA_PICTURES");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    writePng(std::filesystem::path(folder) / (name + ".png"), image);
}

}

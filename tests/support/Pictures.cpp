#include "tests/support/Pictures.h"

#include <QDir>

#include <cstdlib>

namespace testsupport {

void savePicture(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("ZOTA_PICTURES");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
}

}

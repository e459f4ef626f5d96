#pragma once
// Drawing tests keep what they drew as PNG files in the folder named by the
// environment variable ZOTA_PICTURES, so that a person can look at them; with
// the variable unset nothing is written.

#include <QImage>

#include <string>

namespace testsupport {

void savePicture(const QImage& image, const std::string& name);

}

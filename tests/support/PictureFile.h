#pragma once
// A picture kept as a PNG file, written through the one atomic writer.

#include <QImage>

#include <filesystem>

namespace testsupport {

// Throws platform::IoError when the picture cannot be encoded or written.
void writePng(const std::filesystem::path& path, const QImage& image);

}

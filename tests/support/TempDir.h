#pragma once
// A fresh folder for one test, removed with the object.

#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    std::filesystem::path path() const { return std::filesystem::path(m_dir.path().toStdString()); }
    std::filesystem::path file(const std::string& name) const { return path() / name; }

private:
    QTemporaryDir m_dir;
};

}

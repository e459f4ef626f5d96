#pragma once
// Runs ffprobe and ffmpeg on files the tests wrote.

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

bool haveFfmpeg();
// Runs a program; returns its standard output, or nothing when it failed.
std::optional<std::string> runProgram(const QString& program, const QStringList& args, std::string* errors = nullptr);
// ffprobe's value of one stream entry (e.g. "codec_name", "nb_read_frames").
std::string probeStreamValue(const std::filesystem::path& file, int stream, const std::string& entry);
// Decodes every video frame to raw 24-bit RGB, rows top-down, with -xerror.
std::optional<std::vector<uint8_t>> decodeVideoRgb24(const std::filesystem::path& file);

}

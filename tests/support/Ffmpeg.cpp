#include "tests/support/Ffmpeg.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {

// Only guards against a program that hangs; a test that runs two of them
// (the largest video's) still ends well inside the per-test timeout.
constexpr int kProgramLimitMs = 240000;

}

bool haveFfmpeg()
{
    return !QStandardPaths::findExecutable("ffmpeg").isEmpty() && !QStandardPaths::findExecutable("ffprobe").isEmpty();
}

std::optional<std::string> runProgram(const QString& program, const QStringList& args, std::string* errors)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(kProgramLimitMs))
        return std::nullopt;
    if (errors)
        *errors = p.readAllStandardError().toStdString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

std::string probeStreamValue(const std::filesystem::path& file, int stream, const std::string& entry)
{
    auto out = runProgram("ffprobe", { "-v", "error", "-count_frames", "-select_streams", QString::number(stream), "-show_entries",
                                          QString::fromStdString("stream=" + entry), "-of", "default=nw=1:nk=1",
                                          QString::fromStdString(file.string()) });
    if (!out)
        return {};
    std::string s = *out;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::optional<std::vector<uint8_t>> decodeVideoRgb24(const std::filesystem::path& file)
{
    QProcess p;
    p.start("ffmpeg", { "-v", "error", "-xerror", "-i", QString::fromStdString(file.string()), "-map", "0:v", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-" });
    if (!p.waitForStarted() || !p.waitForFinished(kProgramLimitMs) || p.exitCode() != 0)
        return std::nullopt;
    QByteArray data = p.readAllStandardOutput();
    return std::vector<uint8_t>(data.begin(), data.end());
}

}

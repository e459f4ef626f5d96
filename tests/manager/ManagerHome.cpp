#include "tests/manager/ManagerHome.h"

#include "manager/AviWriter.h"
#include "platform/stream/Stream.h"
#include "tests/support/CassetteFixture.h"
#include "tests/support/DemoHome.h"

#include <QBuffer>
#include <QPainter>

#include <fstream>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}

std::vector<QImage> testAviFrames(int count)
{
    std::vector<QImage> frames;
    for (int f = 0; f < count; ++f) {
        QImage img(160, 120, QImage::Format_RGB888);
        img.fill(QColor(20, 40, 200));
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 10));
        p.drawEllipse(f * 4, 30, 40, 40);
        p.setBrush(QColor(0, 250, 0));
        p.drawRect(10, 90, 50, 20);
        p.end();
        img.setPixelColor(0, 0, QColor(255, 0, 0));
        frames.push_back(img);
    }
    return frames;
}

void writeTestAvi(const fs::path& file, const std::vector<QImage>& frames, int bits)
{
    platform::MemoryStream source;
    for (const QImage& frame : frames) {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        frame.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
        source.WriteBuffer(bmp.data(), bmp.size());
    }
    source.SetPosition(0);
    const fs::path wave = file.parent_path() / (file.stem().string() + ".tone.wav");
    writeBytes(wave, toneWave(frames.size() * 0.2 + 0.5, 440));
    manager::TAviWriter avi;
    avi.SetWidth(frames.front().width());
    avi.SetHeight(frames.front().height());
    avi.SetFrameTime(200);
    avi.PixelFormat = bits == 1 ? manager::TPixelFormat::pf1bit
        : bits == 4             ? manager::TPixelFormat::pf4bit
        : bits == 8             ? manager::TPixelFormat::pf8bit
                                : manager::TPixelFormat::pf24bit;
    avi.SetFileName(QString::fromStdString(file.string()));
    avi.SetWavFileName(QString::fromStdString(wave.string()));
    avi.FrameSource = &source;
    avi.SaveAvi();
    fs::remove(wave);
}

ManagerHome writeManagerHome(const fs::path& home)
{
    ManagerHome h;
    h.home = home;
    fs::remove_all(home / "Projects");
    const DemoHomePaths demo = writeDemoHome(home, "c:\\zota\\");
    h.projects = demo.projects;
    const fs::path film = h.projects / "Film_Group";
    fs::create_directories(h.projects / "Film._Group");
    h.scene = film / "Scene.2_Project";
    h.bracketed = film / "Les [1]_Project";
    fs::create_directories(h.scene);
    fs::create_directories(h.bracketed);
    fs::create_directories(film / u8"Žluťoučký_Project");
    // Not a group: no suffix.
    fs::create_directories(h.projects / "Archiv");

    fs::copy(demo.project / "Prochazka_Shot", h.scene / u8"Chůze_Shot", fs::copy_options::recursive);
    fs::copy(demo.project / "Tanec.tape", h.scene / "Tanec.tape");
    fs::copy(demo.clipProject, h.scene / "Film.zpj");
    CassetteBuilder cassette;
    cassette.Title = "Film";
    cassette.Author = "Autor";
    cassette.Info = "Info";
    cassette.AddClip({}, std::vector<CassetteBuilder::Frame>(CassetteFrames + 1));
    writeBytes(h.scene / "Film.zot", cassette.Bytes());
    writeBytes(h.scene / "Broken.zot", std::vector<uint8_t>(100, 0x5A));
    writeBytes(h.scene / "Broken.tape", std::vector<uint8_t>(40, 0x11));
    writeBytes(h.scene / "Notes.txt", { 'x' });
    fs::create_directories(h.scene / "Pictures");
    h.aviFrames = testAviFrames(6);
    writeTestAvi(h.scene / "Klip.avi", h.aviFrames);

    fs::copy(demo.project / "Prochazka_Shot", h.bracketed / "Les [a]_Shot", fs::copy_options::recursive);
    writeTestAvi(h.bracketed / "Les [b].avi", h.aviFrames);
    return h;
}

}

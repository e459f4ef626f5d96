#pragma once
// The cassette test window: plays a cassette file or a web cassette while
// it downloads, through the editor's own player frame. Only the compiler
// dialog opens it. Settings: SampleCassette (the cassette of BitBtn1;
// default the demo film's cassette in the demo project) and TestCassetteUrl
// (the web cassette of BitBtn2; empty by default). Main thread only.

#include "engine/core/net/GetBufferfromHTTP.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string>

class QPushButton;
class TZoClipPlayer;

namespace engine {
class TMymemoryStream;
}
namespace platform {
class FileStream;
}

class TZoVideo : public QDialog {
    Q_OBJECT

public:
    explicit TZoVideo(QWidget* parent = nullptr);
    ~TZoVideo() override;

    // Closes what is open and plays the cassette file (a stored path, mapped
    // to a local one); a file that does not open raises the read error.
    void PlayFile(const std::string& FileName);
    void BitBtn1Click();
    void BitBtn2Click();
    // Lets the user choose a cassette and plays it.
    void OpencassetteClick();
    // Closes what is open: the player lets go of its stream, the download
    // ends, the streams are freed.
    void FormHide();

    // The settings' values.
    static std::string SampleCassette();
    static std::string TestCassetteUrl();

    TZoClipPlayer* player = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    engine::TGetHTTPToStream HTTP;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void closeOpen();
    void playLocal(const std::filesystem::path& path);

    std::unique_ptr<platform::FileStream> m_file;
    std::unique_ptr<engine::TMymemoryStream> m_download;
};

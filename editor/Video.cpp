#include "editor/Video.h"

#include "editor/UserAction.h"
#include "editor/clipplayer.h"
#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TZoVideo::TZoVideo(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ZoVideo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    player = new TZoClipPlayer(this);
    player->setMinimumSize(320, 260);
    // Nothing follows the end of a clip here.
    player->OnDone = [](TZoClipPlayer*) {};
    column->addWidget(player, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Soubor"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Web"), this);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded(this, [this] { BitBtn2Click(); }); });
    HTTP.SetBinaryData(true);
    // Every byte of the web cassette is in: a cassette that ends before its
    // last clip is damaged from now on, not still on its way.
    HTTP.OnDoneString = [this](engine::TGetHTTPToStream*, const std::string&) {
        if (m_download && player->Stream() == m_download.get())
            player->Core().SetCassetteFull(true);
    };
}

TZoVideo::~TZoVideo() { closeOpen(); }

std::string TZoVideo::SampleCassette()
{
    const QString fallback = QString::fromStdString(engine::ProjectsDir() + "Demo_Group\\Demo_Project\\Demo.zot");
    return platform::Settings::value(QStringLiteral("SampleCassette"), fallback).toString().toStdString();
}

std::string TZoVideo::TestCassetteUrl()
{
    return platform::Settings::value(QStringLiteral("TestCassetteUrl"), QString()).toString().toStdString();
}

void TZoVideo::closeOpen()
{
    // The player lets go first, then the download that fills its stream.
    player->SetStream(nullptr);
    HTTP.Abort();
    HTTP.Stream = nullptr;
    m_file.reset();
    m_download.reset();
}

void TZoVideo::FormHide() { closeOpen(); }

void TZoVideo::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TZoVideo::PlayFile(const std::string& FileName) { playLocal(platform::localPath(FileName)); }

void TZoVideo::playLocal(const std::filesystem::path& path)
{
    closeOpen();
    try {
        m_file = std::make_unique<platform::FileStream>(path, platform::FileMode::OpenRead);
    } catch (const std::exception&) {
        engine::RaiseMissingStream("cassette");
    }
    player->Core().SetCassetteFull(true);
    player->SetStream(m_file.get());
}

void TZoVideo::BitBtn1Click() { PlayFile(SampleCassette()); }

void TZoVideo::BitBtn2Click()
{
    const std::string url = TestCassetteUrl();
    if (url.empty()) {
        ShowErrorMessage(this, QStringLiteral("Adresa zkušební kazety na webu není nastavena (TestCassetteUrl)."));
        return;
    }
    closeOpen();
    m_download = std::make_unique<engine::TMymemoryStream>();
    HTTP.SetURL(url);
    HTTP.Stream = m_download.get();
    HTTP.SetWaitThread(false);
    player->Core().SetCassetteFull(false);
    HTTP.Start();
    player->SetStream(m_download.get());
}

void TZoVideo::OpencassetteClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.zot"));
    if (!file.isEmpty())
        playLocal(std::filesystem::path(file.toStdString()));
}

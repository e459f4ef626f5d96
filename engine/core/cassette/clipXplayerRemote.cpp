// The cassette player's web cassettes and play lists: its download component
// and the news it brings (see clipXplayerCassette.h).

#include "engine/core/cassette/clipXplayerCassette.h"

#include "engine/core/cassette/mymemorystream.h"
#include "engine/core/net/GetBufferfromHTTP.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace engine {

std::vector<std::string> PlayListLines(std::string_view Text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(Text.substr(start));
            break;
        }
        lines.emplace_back(Text.substr(start, end - start));
        start = end + (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

namespace {

// The latest progress of a download's worker, waiting for the main thread.
// One queued call at a time carries it, so a fast download does not flood
// the event queue with a call per chunk.
struct ProgressBox {
    std::mutex lock;
    bool posted = false;
    uint64_t serial = 0;
    int64_t total = 0;
    int64_t read = 0;
};

}

void TCassettePlayer::guarded(const std::function<void()>& work)
{
    if (Guarded)
        Guarded(work);
    else
        work();
}

void TCassettePlayer::bindDownload()
{
    m_download = std::make_unique<TGetHTTPToStream>();
    TGetHTTPToStream& http = *m_download;
    const std::weak_ptr<Life> life = m_life;

    auto box = std::make_shared<ProgressBox>();
    http.OnProgress = [this, life, box](TGetHTTPToStreamThread* worker, int64_t total, int64_t read) {
        // The download's worker: nothing of the player is touched here.
        {
            std::lock_guard lock(box->lock);
            box->serial = worker->Serial();
            box->total = total;
            box->read = read;
            if (box->posted)
                return;
            box->posted = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, life, box] {
                uint64_t serial = 0;
                int64_t total = 0;
                int64_t read = 0;
                {
                    std::lock_guard lock(box->lock);
                    box->posted = false;
                    serial = box->serial;
                    total = box->total;
                    read = box->read;
                }
                if (!life.expired())
                    downloadProgress(serial, total, read);
            },
            Qt::QueuedConnection);
    };
    http.OnDoneString = [this](TGetHTTPToStream*, const std::string& result) { downloadDone(true, result); };
    http.OnDoneFile = [this](TGetHTTPToStream*, const std::string& name, int64_t size) {
        guarded([&] {
            m_downloadKind = TDownloadKind::None;
            if (OnHttpDoneFile)
                OnHttpDoneFile(name, size);
        });
    };
    http.OnError = [this](TGetHTTPToStream* sender, TGetHTTPToStreamThread* worker) {
        // A read error on the worker is followed by the completion on the
        // main thread, which reports it.
        if (worker)
            return;
        downloadDone(false, sender->Worker() ? sender->Worker()->ErrorText() : std::string());
    };
}

void TCassettePlayer::downloadProgress(uint64_t serial, int64_t total, int64_t read)
{
    // News of a download that has ended or been replaced is old.
    const TGetHTTPToStreamThread* worker = m_download->Worker();
    if (!m_download->Busy() || !worker || worker->Serial() != serial)
        return;
    guarded([&] {
        // Without an announced size only the completion tells that every
        // byte is in.
        if (m_downloadKind == TDownloadKind::Cassette && total > 0 && read >= total)
            m_cassetteFull = true;
        if (OnHTTPProgress)
            OnHTTPProgress(total, read);
    });
}

void TCassettePlayer::downloadDone(bool success, const std::string& text)
{
    guarded([&] {
        const TDownloadKind kind = std::exchange(m_downloadKind, TDownloadKind::None);
        if (success) {
            if (kind == TDownloadKind::Cassette)
                m_cassetteFull = true;
            else if (kind == TDownloadKind::PlayList)
                m_playListText = text;
            if (OnHttpDoneString)
                OnHttpDoneString(text);
        } else if (OnHttpError) {
            OnHttpError(text);
        }
    });
}

void TCassettePlayer::AbortDownload() { m_download->Abort(); }

void TCassettePlayer::OpenRemoteCassette(const std::string& Url)
{
    m_download->Abort();
    m_download->SetURL(Url);
    auto stream = std::make_unique<TMymemoryStream>();
    TMymemoryStream* target = stream.get();
    SetOwnedStream(std::move(stream));
    m_cassetteFull = false;
    m_download->Stream = target;
    m_download->SetWaitThread(false);
    m_downloadKind = TDownloadKind::Cassette;
    m_download->Start();
}

std::optional<std::vector<std::string>> TCassettePlayer::DownloadPlayList(const std::string& Url)
{
    m_download->Abort();
    m_download->SetURL(Url);
    // The text mode: the list is held as text, not as a stream the player
    // might read.
    m_download->Stream = nullptr;
    m_download->SetWaitThread(true);
    m_playListText.reset();
    m_downloadKind = TDownloadKind::PlayList;
    const std::weak_ptr<Life> life = m_life;
    m_download->Start();
    if (life.expired())
        return std::nullopt;
    m_download->SetWaitThread(false);
    if (m_downloadKind == TDownloadKind::PlayList)
        m_downloadKind = TDownloadKind::None;  // Start was refused
    std::optional<std::string> text = std::exchange(m_playListText, std::nullopt);
    if (!text)
        return std::nullopt;
    return PlayListLines(*text);
}

}

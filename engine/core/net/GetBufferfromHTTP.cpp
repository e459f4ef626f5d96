#include "engine/core/net/GetBufferfromHTTP.h"

#include "engine/core/cassette/mymemorystream.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "platform/stream/AtomicFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <optional>

namespace engine {

void SplitURL(std::string_view URL, std::string& Host, std::string& Path)
{
    constexpr std::string_view scheme = "http://";
    bool http = URL.size() >= scheme.size();
    for (size_t i = 0; http && i < scheme.size(); ++i)
        http = std::tolower(static_cast<unsigned char>(URL[i])) == scheme[i];
    if (http)
        URL.remove_prefix(scheme.size());
    const size_t slash = URL.find('/');
    if (slash == std::string_view::npos) {
        Host.clear();
        Path = URL;
        return;
    }
    Host = URL.substr(0, slash);
    Path = URL.substr(slash);
}

namespace {

// Puts a received body in the target's place; file is empty when no byte
// came. Returns why it could not, or nothing.
std::string putFile(std::optional<platform::AtomicFile>& file, const std::filesystem::path& target)
{
    try {
        if (file) {
            file->Commit();
            return {};
        }
        // No body never empties an existing file, and makes a new one only
        // where nothing has appeared meanwhile.
        std::error_code ec;
        if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found)
            return "The server sent an empty body; '" + target.string() + "' is left as it was";
        platform::AtomicFile empty(target, platform::ReplaceTarget::Never);
        empty.Commit();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

}

// ---- the worker

TGetHTTPToStreamThread::TGetHTTPToStreamThread(TGetHTTPToStream* owner, uint64_t serial)
    : m_owner(owner)
    , m_serial(serial)
{
}

TGetHTTPToStreamThread::~TGetHTTPToStreamThread()
{
    m_terminated = true;
    m_transfer.Abort();
    if (m_thread.joinable())
        m_thread.join();
}

void TGetHTTPToStreamThread::DoProgress()
{
    if (m_onProgress)
        m_onProgress(this, m_fileSize.load(), m_totalRead.load());
}

void TGetHTTPToStreamThread::append(const uint8_t* data, size_t size)
{
    if (m_stream) {
        // A reader holding the same lock sees whole chunks; the position
        // stays at the end, so a reader keeps its own.
        m_stream->Lock();
        try {
            m_stream->Seek(0, platform::SeekOrigin::End);
            m_stream->WriteBuffer(data, static_cast<int64_t>(size));
        } catch (...) {
            m_stream->Unlock();
            throw;
        }
        m_stream->Unlock();
    } else {
        m_resultText.append(reinterpret_cast<const char*>(data), size);
    }
}

void TGetHTTPToStreamThread::Execute()
{
    // Below the main thread, so that the window stays quick meanwhile.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 1);
    try {
        run();
    } catch (const std::exception& e) {
        m_success = false;
        m_errorText = e.what();
    }
    if (!m_success)
        m_resultText.clear();
}

void TGetHTTPToStreamThread::run()
{
    if (m_terminated) {
        m_errorText = "aborted";
        return;
    }
    // The file mode writes beside the target and replaces it only with a
    // complete body; until then, and on any failure, the target stays.
    std::optional<platform::AtomicFile> file;
    platform::HttpReceiver receiver;
    receiver.Begin = [&](int64_t length) {
        m_fileSize = std::max<int64_t>(length, 0);
        m_totalRead = 0;
        m_resultText.clear();
    };
    receiver.Chunk = [&](const uint8_t* data, size_t size) {
        if (m_toFile) {
            if (!file)
                file.emplace(platform::localPath(m_fileName));
            file->stream().WriteBuffer(data, static_cast<int64_t>(size));
        } else {
            append(data, size);
        }
        m_totalRead += static_cast<int64_t>(size);
        DoProgress();
    };
    const platform::HttpOutcome outcome = m_transfer.Run(m_request, receiver);
    const bool readError = outcome.What == platform::HttpOutcome::Kind::Transport || outcome.What == platform::HttpOutcome::Kind::Timeout;
    if (readError && !m_terminated && m_onError)
        m_onError(m_owner, this);

    m_success = outcome.Success() && !m_terminated;
    m_errorText = m_terminated ? "aborted" : outcome.Error;
    if (m_toFile && m_success) {
        m_errorText = putFile(file, platform::localPath(m_fileName));
        m_success = m_errorText.empty();
    }
}

// ---- the component

TGetHTTPToStream::TGetHTTPToStream()
    : m_token(std::make_shared<Token>(Token { this }))
{
}

TGetHTTPToStream::~TGetHTTPToStream()
{
    // Queued completions find nothing from here on.
    m_token.reset();
    stopWorker();
}

void TGetHTTPToStream::stopWorker()
{
    if (!m_worker)
        return;
    m_worker->m_terminated = true;
    m_worker->m_transfer.Abort();
    if (m_worker->m_thread.joinable())
        m_worker->m_thread.join();
}

void TGetHTTPToStream::Start()
{
    if (m_busy)
        return;
    m_busy = true;
    stopWorker();
    m_worker.reset();

    const uint64_t serial = ++m_serial;
    std::unique_ptr<TGetHTTPToStreamThread> worker(new TGetHTTPToStreamThread(this, serial));
    platform::HttpRequest& request = worker->m_request;
    request.Url = m_url;
    request.Agent = m_agent;
    request.Referer = m_referer;
    request.AcceptTypes = m_acceptTypes;
    request.UseCache = m_useCache;
    request.UserName = m_userName;
    request.Password = m_password;
    request.PostQuery = m_postQuery;
    request.BinaryData = m_binaryData;
    worker->m_fileName = m_fileName;
    worker->m_stream = Stream;
    worker->m_toFile = !Stream && !m_fileName.empty();
    request.MaxBody = worker->m_toFile ? 0 : platform::Settings::downloadLimit();
    const platform::Settings::DownloadTimeouts timeouts = platform::Settings::downloadTimeouts();
    request.ConnectTimeout = timeouts.connectSeconds;
    request.LowSpeedLimit = timeouts.lowSpeedBytes;
    request.LowSpeedTime = timeouts.lowSpeedSeconds;
    worker->m_onError = OnError;
    worker->m_onProgress = OnProgress;

    m_pending = serial;
    const std::weak_ptr<Token> token = m_token;
    TGetHTTPToStreamThread* w = worker.get();
    m_worker = std::move(worker);
    w->m_thread = std::thread([w, token, serial] {
        w->Execute();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [token, serial] {
                if (const std::shared_ptr<Token> t = token.lock())
                    t->owner->ThreadDone(serial);
            },
            Qt::QueuedConnection);
    });

    if (!m_waitThread)
        return;
    // This download's own end: one that a handler started meanwhile is
    // not waited for, and a component destroyed meanwhile ends the wait.
    const std::weak_ptr<Token> alive = m_token;
    while (!alive.expired() && m_pending == serial)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TGetHTTPToStream::Abort()
{
    if (!m_busy || !m_pending)
        return;
    stopWorker();
    ThreadDone(m_pending);
}

void TGetHTTPToStream::ThreadDone(uint64_t serial)
{
    if (serial != m_pending || !m_worker)
        return;
    m_pending = 0;
    TGetHTTPToStreamThread* w = m_worker.get();
    if (w->m_thread.joinable())
        w->m_thread.join();
    const std::weak_ptr<Token> alive = m_token;
    if (w->m_success) {
        if (w->m_toFile) {
            if (const TOnDoneFileEvent done = OnDoneFile)
                done(this, w->m_fileName, w->FileSize());
        } else if (const TOnDoneStringEvent done = OnDoneString) {
            done(this, w->m_resultText);
        }
    } else if (const TOnErrorEvent error = OnError) {
        error(this, nullptr);
    }
    // A handler may have destroyed the component.
    if (!alive.expired())
        m_busy = false;
}

}

#pragma once
// The download component: fetches one URL over HTTP or HTTPS on a worker
// thread of its own, into a lockable memory stream that a player reads while
// it grows (stream mode), into a text (string mode), or into a file (file
// mode: FileName set and no Stream). The transfer itself is
// platform/http/HttpTransfer.h: the whole URL as written, success only with a
// 2xx status and every announced byte.
//
// Threads: the component belongs to the main thread (the application's), and
// a QCoreApplication must exist. OnProgress, and OnError for a read error,
// run on the worker thread: their handlers must not touch widgets or the
// state of the main thread without a lock or a queued call. The completion
// (OnDoneString, OnDoneFile, or OnError for a download that did not
// succeed) runs on the main thread through a queued call, or inside Abort.
//
// Memory: a body held in memory (stream and string mode) may not pass the
// DownloadLimit setting; past it the download ends unsuccessful before
// memory runs out. A file is not limited; it is written to a temporary file
// next to FileName and put in its place only when the whole body is in. An
// empty body never replaces an existing file: that download fails.
//
// A stalled server ends the download as a read error, within the limits of
// the DownloadConnectTimeout, DownloadLowSpeedLimit and DownloadLowSpeedTime
// settings (platform/settings/Settings.h).

#include "platform/http/HttpTransfer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

class TGetHTTPToStream;
class TMymemoryStream;

// Drops a leading "http://" (any case); Host is the text before the first
// "/", Path the rest from that "/" on. Without a "/" Host is empty and Path
// the whole remaining text. Case is kept; a port stays part of the host.
void SplitURL(std::string_view URL, std::string& Host, std::string& Path);

// One download: the settings copied at Start, and what came of it.
class TGetHTTPToStreamThread {
public:
    TGetHTTPToStreamThread(const TGetHTTPToStreamThread&) = delete;
    TGetHTTPToStreamThread& operator=(const TGetHTTPToStreamThread&) = delete;
    ~TGetHTTPToStreamThread();

    TGetHTTPToStream* Owner() const { return m_owner; }
    // Counts the component's downloads from 1: tells a late event of an
    // earlier download from the current one's.
    uint64_t Serial() const { return m_serial; }
    const std::string& URL() const { return m_request.Url; }
    // The announced length; 0 when the server gave none.
    int64_t FileSize() const { return m_fileSize.load(); }
    // Body bytes received so far.
    int64_t TotalRead() const { return m_totalRead.load(); }
    // Read after the completion: the outcome and, in string mode, the body.
    bool Success() const { return m_success; }
    const std::string& ResultText() const { return m_resultText; }
    // Why the download did not succeed (English); empty after a success.
    const std::string& ErrorText() const { return m_errorText; }

private:
    friend class TGetHTTPToStream;
    TGetHTTPToStreamThread(TGetHTTPToStream* owner, uint64_t serial);
    // The download and its outcome; never throws.
    void Execute();
    void run();
    void DoProgress();
    void append(const uint8_t* data, size_t size);

    TGetHTTPToStream* m_owner;
    uint64_t m_serial;
    platform::HttpRequest m_request;
    std::string m_fileName;
    bool m_toFile = false;
    TMymemoryStream* m_stream = nullptr;
    std::function<void(TGetHTTPToStream*, TGetHTTPToStreamThread*)> m_onError;
    std::function<void(TGetHTTPToStreamThread*, int64_t, int64_t)> m_onProgress;

    platform::HttpTransfer m_transfer;
    std::atomic<bool> m_terminated { false };
    std::atomic<int64_t> m_fileSize { 0 };
    std::atomic<int64_t> m_totalRead { 0 };
    // Written by the worker, read after it has ended.
    std::string m_resultText;
    std::string m_errorText;
    bool m_success = false;
    std::thread m_thread;
};

class TGetHTTPToStream {
public:
    using TOnProgressEvent = std::function<void(TGetHTTPToStreamThread* Sender, int64_t TotalSize, int64_t Readed)>;
    using TOnDoneFileEvent = std::function<void(TGetHTTPToStream* Sender, const std::string& FileName, int64_t FileSize)>;
    using TOnDoneStringEvent = std::function<void(TGetHTTPToStream* Sender, const std::string& Result)>;
    // Worker is the download's worker for a read error on the worker
    // thread, nullptr for the completion on the main thread.
    using TOnErrorEvent = std::function<void(TGetHTTPToStream* Sender, TGetHTTPToStreamThread* Worker)>;

    TGetHTTPToStream();
    // Ends a running download without raising its events.
    ~TGetHTTPToStream();
    TGetHTTPToStream(const TGetHTTPToStream&) = delete;
    TGetHTTPToStream& operator=(const TGetHTTPToStream&) = delete;

    const std::string& AcceptTypes() const { return m_acceptTypes; }
    void SetAcceptTypes(const std::string& Value) { m_acceptTypes = Value; }
    const std::string& Agent() const { return m_agent; }
    void SetAgent(const std::string& Value) { m_agent = Value; }
    // A response without a Content-Length has no body.
    bool BinaryData() const { return m_binaryData; }
    void SetBinaryData(bool Value) { m_binaryData = Value; }
    const std::string& URL() const { return m_url; }
    void SetURL(const std::string& Value) { m_url = Value; }
    // False asks for a fresh copy (a no-cache request header).
    bool UseCache() const { return m_useCache; }
    void SetUseCache(bool Value) { m_useCache = Value; }
    // The target of the file mode: the mode of a download started with a
    // FileName and without a Stream. Windows form, through the path mapper.
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& Value) { m_fileName = Value; }
    // Sent only over https: over http a download with either set ends with
    // OnError and sends nothing.
    const std::string& UserName() const { return m_userName; }
    void SetUserName(const std::string& Value) { m_userName = Value; }
    const std::string& Password() const { return m_password; }
    void SetPassword(const std::string& Value) { m_password = Value; }
    // Not empty: a POST of this form-encoded body.
    const std::string& PostQuery() const { return m_postQuery; }
    void SetPostQuery(const std::string& Value) { m_postQuery = Value; }
    const std::string& Referer() const { return m_referer; }
    void SetReferer(const std::string& Value) { m_referer = Value; }
    // Start returns when the download it started has completed, running the
    // main thread's events meanwhile.
    bool WaitThread() const { return m_waitThread; }
    void SetWaitThread(bool Value) { m_waitThread = Value; }

    // The stream of the stream mode; not owned; it must live until the
    // completion or Abort. Each chunk is appended under its lock, which
    // leaves its position at its end. nullptr: string or file mode.
    TMymemoryStream* Stream = nullptr;

    // From Start until the completion has run.
    bool Busy() const { return m_busy; }
    // The last download's worker; nullptr before the first.
    TGetHTTPToStreamThread* Worker() const { return m_worker.get(); }

    // Downloads URL; ignored while busy.
    void Start();
    // Ends the running download: the worker stops at once and is joined,
    // and its completion (OnError) runs before Abort returns. Nothing when
    // no download runs.
    void Abort();

    TOnProgressEvent OnProgress;
    TOnDoneFileEvent OnDoneFile;
    TOnDoneStringEvent OnDoneString;
    TOnErrorEvent OnError;

private:
    struct Token {
        TGetHTTPToStream* owner;
    };
    friend class TGetHTTPToStreamThread;
    // The completion of download serial, on the main thread.
    void ThreadDone(uint64_t serial);
    void stopWorker();

    std::string m_acceptTypes = "*/*";
    std::string m_agent = "Vabo Software";
    bool m_binaryData = false;
    std::string m_url;
    bool m_useCache = false;
    std::string m_fileName;
    std::string m_userName;
    std::string m_password;
    std::string m_postQuery;
    std::string m_referer;
    bool m_waitThread = false;

    bool m_busy = false;
    uint64_t m_serial = 0;
    // The download whose completion has not run yet; 0 none.
    uint64_t m_pending = 0;
    std::unique_ptr<TGetHTTPToStreamThread> m_worker;
    // Queued completions find the component through it, or find it gone.
    std::shared_ptr<Token> m_token;
};

}

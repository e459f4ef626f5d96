#pragma once
// The manager's table of announced windows (the hidden `animators` list) and
// the channel the programs announce them over. An entry is the title a
// program announced (the path it edits) and its connection; an entry goes as
// soon as its connection closes, so a program that crashed or was killed
// keeps no open mark and blocks no later start.
//
// Titles are compared as canonical local paths: two spellings of one file
// match, two files whose names differ only in case do not.
//
// Main thread only.

#include "platform/ipc/Registration.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace manager {

class TManagerNotify : public QObject {
public:
    using PeerId = platform::RegistrationServer::PeerId;

    struct Entry {
        QString Title;  // as announced
        QString Key;    // canonical form
        PeerId Window;
    };

    explicit TManagerNotify(QObject* parent = nullptr);
    ~TManagerNotify() override;

    // Listens under a fresh random token; false with Error set when no
    // private socket can be made (the manager then runs without registration).
    bool Listen(QString* Error = nullptr);
    uint32_t Token() const { return m_server.token(); }

    // One message from a window: its effect on the table, result 0.
    uint32_t WMManagerNotify(PeerId Window, uint32_t Code, const QString& Title);
    // The connection of Window closed: its entries go.
    void WindowGone(PeerId Window);

    const std::vector<Entry>& animators() const { return m_animators; }
    // The window listed under Path (a local path); 0 when none.
    PeerId Find(const QString& Path) const { return FindKey(CanonicalKey(Path)); }
    bool IsOpen(const QString& Path) const { return Find(Path) != 0; }
    // As Find, for a path already in its canonical form (CanonicalKey).
    PeerId FindKey(const QString& Key) const;
    // Asks Window to come to the front; false when it is gone.
    bool BringToFront(PeerId Window);
    // Asks every listed window of the animation program to quit, in list
    // order, without waiting. Snipwright's windows (clip projects) stay: an
    // editor keeps its film open when the manager goes.
    void QuitAnimators();

    PeerId NotifyHandle1() const { return m_notifyHandle1; }
    PeerId NotifyHandle2() const { return m_notifyHandle2; }

    // After the table changed (a window registered, unregistered or went).
    std::function<void()> OnChange;

    // The key a title or path is compared by.
    static QString CanonicalKey(const QString& Path);

private:
    platform::RegistrationServer m_server;
    std::vector<Entry> m_animators;
    PeerId m_notifyHandle1 = 0;
    PeerId m_notifyHandle2 = 0;
};

}

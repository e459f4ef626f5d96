#include "manager/ManagerNotify.h"

#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace manager {

TManagerNotify::TManagerNotify(QObject* parent)
    : QObject(parent)
{
    m_server.OnNotify = [this](PeerId Window, uint32_t Code, const QString& Title) {
        return WMManagerNotify(Window, Code, Title);
    };
    m_server.OnDisconnected = [this](PeerId Window) { WindowGone(Window); };
}

TManagerNotify::~TManagerNotify() { m_server.close(); }

bool TManagerNotify::Listen(QString* Error)
{
    // A token in use by another manager of this user is drawn again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint32_t token = 0;
        while (token == 0)
            token = QRandomGenerator::system()->generate();
        if (m_server.listen(token, Error))
            return true;
    }
    return false;
}

QString TManagerNotify::CanonicalKey(const QString& Path)
{
    if (Path.isEmpty())
        return {};
    const QFileInfo info(Path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

uint32_t TManagerNotify::WMManagerNotify(PeerId Window, uint32_t Code, const QString& Title)
{
    const QString key = CanonicalKey(Title);
    auto listed = std::find_if(m_animators.begin(), m_animators.end(),
                               [&key](const Entry& e) { return e.Key == key; });
    switch (Code) {
    case platform::mnSetHandle1:
        m_notifyHandle1 = Window;
        break;
    case platform::mnSetHandle2:
        m_notifyHandle2 = Window;
        break;
    case platform::mnRegister:
        if (!key.isEmpty() && listed == m_animators.end())
            m_animators.push_back({Title, key, Window});
        if (OnChange)
            OnChange();
        break;
    case platform::mnUnregister:
        if (listed != m_animators.end())
            m_animators.erase(listed);
        if (OnChange)
            OnChange();
        break;
    default:
        break;
    }
    return 0;
}

void TManagerNotify::WindowGone(PeerId Window)
{
    const auto removed = std::erase_if(m_animators, [Window](const Entry& e) { return e.Window == Window; });
    if (m_notifyHandle1 == Window)
        m_notifyHandle1 = 0;
    if (m_notifyHandle2 == Window)
        m_notifyHandle2 = 0;
    if (removed != 0 && OnChange)
        OnChange();
}

TManagerNotify::PeerId TManagerNotify::FindKey(const QString& Key) const
{
    for (const Entry& e : m_animators)
        if (e.Key == Key && m_server.isConnected(e.Window))
            return e.Window;
    return 0;
}

bool TManagerNotify::BringToFront(PeerId Window) { return m_server.send(Window, platform::RegistrationFrame::Raise); }

void TManagerNotify::QuitAnimators()
{
    for (const Entry& e : m_animators)
        if (engine::FileKindOfName(platform::toCp1250(e.Title)) != engine::fkClipList)
            m_server.send(e.Window, platform::RegistrationFrame::Quit);
}

}

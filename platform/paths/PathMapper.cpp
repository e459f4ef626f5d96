#include "platform/paths/PathMapper.h"

#include "platform/paths/PathLookupCache.h"

#include "platform/codepage/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// "\" to "/", runs of "/" to one.
QString slashForm(QString path)
{
    path.replace('\\', '/');
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        if (c == '/' && out.endsWith('/'))
            continue;
        out.append(c);
    }
    return out;
}

QString withoutTrailingSlash(QString path)
{
    if (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool hasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path[1] == ':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

QString joinComponent(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The one entry of folder equal to name ignoring case; empty for none or
// for several.
QString uniqueCaseMatch(const QString& folder, const QString& name, PathLookupCache* cache)
{
    QStringList listed;
    if (cache) {
        auto it = cache->entries.find(folder);
        if (it == cache->entries.end())
            it = cache->entries.insert(folder, entriesOf(folder));
        listed = *it;
    } else {
        listed = entriesOf(folder);
    }
    const QStringList& entries = listed;
    QString match;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!match.isEmpty())
            return {};
        match = entry;
    }
    return match;
}

}

QString mapStoredPath(std::string_view stored, const std::vector<DriveMapping>& driveMap)
{
    const QString path = slashForm(fromCp1250Path(stored));
    // Matching on the path with a closing "/" lets "c:\zota" itself match the
    // prefix "c:\zota\" while "c:\zotax" does not.
    const QString probe = path.endsWith('/') ? path : path + '/';

    const DriveMapping* best = nullptr;
    qsizetype bestLength = 0;
    for (const DriveMapping& m : driveMap) {
        QString prefix = slashForm(m.prefix);
        if (!prefix.endsWith('/'))
            prefix += '/';
        if (prefix.size() > bestLength && probe.startsWith(prefix, Qt::CaseInsensitive)) {
            best = &m;
            bestLength = prefix.size();
        }
    }
    if (best) {
        const QString rest = path.size() > bestLength ? path.mid(bestLength) : QString();
        return withoutTrailingSlash(slashForm(best->folder + '/' + rest));
    }
    if (hasDriveLetter(path))
        return {};
    return withoutTrailingSlash(path);
}

QString resolveCase(const QString& localPath)
{
    if (localPath.isEmpty())
        return localPath;
    PathLookupCache* cache = PathLookupCache::current();
    QString current = localPath.startsWith('/') ? QStringLiteral("/") : QString();
    bool lookUp = true;
    const QStringList parts = localPath.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString next = joinComponent(current, part);
        if (lookUp && part != "." && part != "..") {
            // The cache holds the component as found, or an empty string
            // when it was neither there nor matched.
            auto found = cache ? cache->components.constFind(next) : QHash<QString, QString>::const_iterator();
            if (cache && found != cache->components.cend()) {
                if (found->isEmpty())
                    lookUp = false;
                else
                    next = *found;
            } else {
                QString resolved = next;
                if (!QFileInfo::exists(next)) {
                    const QString match = uniqueCaseMatch(current, part, cache);
                    resolved = match.isEmpty() ? QString() : joinComponent(current, match);
                }
                if (cache)
                    cache->components.insert(next, resolved);
                if (resolved.isEmpty())
                    lookUp = false;
                else
                    next = resolved;
            }
        }
        current = next;
    }
    return current;
}

std::filesystem::path localPath(std::string_view stored)
{
    PathLookupCache* cache = PathLookupCache::current();
    if (!cache)
        return QFile::encodeName(resolveCase(mapStoredPath(stored, Settings::driveMap()))).toStdString();
    const std::string key(stored);
    auto found = cache->paths.find(key);
    if (found == cache->paths.end())
        found = cache->paths.emplace(key, QFile::encodeName(resolveCase(mapStoredPath(stored, cache->driveMap))).toStdString()).first;
    return found->second;
}

// ---------------------------------------------------------------- scopes

namespace {

thread_local PathLookupCache* t_cache = nullptr;

}

PathLookupCache* PathLookupCache::current() { return t_cache; }

PathLookupScope::PathLookupScope()
{
    if (t_cache) {
        ++t_cache->depth;
        return;
    }
    t_cache = new PathLookupCache;
    t_cache->driveMap = Settings::driveMap();
}

PathLookupScope::~PathLookupScope()
{
    if (--t_cache->depth > 0)
        return;
    delete t_cache;
    t_cache = nullptr;
}

}

#include "platform/emf/EmfFaceMatch.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform::emf {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

QString lookUp(const QString& family)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return family;
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* matched = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) == FcResultMatch && matched)
        return QString::fromUtf8(reinterpret_cast<const char*>(matched));
    return family;
}

}

QString matchFontFamily(const QString& face, const QString& generic)
{
    static std::mutex mutex;
    static std::map<QString, QString> cache;

    const QString key = face.trimmed().isEmpty() ? generic : face.trimmed();
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Face names come from files: keep the cache from growing without end.
        if (cache.size() >= 256)
            cache.clear();
        it = cache.emplace(key, lookUp(key)).first;
    }
    return it->second;
}

}

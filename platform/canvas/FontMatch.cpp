#include "platform/canvas/FontMatch.h"

#include "platform/codepage/Cp1250.h"

#include <QFontMetricsF>
#include <QRawFont>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

// Pixel size at which faces are measured; large enough that rounding of
// advances does not matter.
constexpr int kProbePixels = 1024;
constexpr int kDefaultEmPixels = 12;

// Per-mille weights of the lower case letters a..z and the space in the
// classic average character width.
constexpr int kLetterWeights[26] = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                     56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2 };
constexpr int kSpaceWeight = 166;

// Cell ascent, descent and average character width of a face, in ems.
struct FaceMetrics {
    double ascent = 0.9;
    double descent = 0.2;
    double averageWidth = 0.5;
};

std::mutex g_lock;

QString fontconfigFamily(const QByteArray& name)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    if (!name.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
        family = QString::fromUtf8(reinterpret_cast<const char*>(value));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

QFont baseFont(const QString& family, int weight, bool italic)
{
    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::ForceOutline));
    return font;
}

int readBigEndian16(const QByteArray& table, int offset)
{
    return (static_cast<uint8_t>(table[offset]) << 8) | static_cast<uint8_t>(table[offset + 1]);
}

// Measures the face of a font on a copy of its engine at the probe size:
// the copy shares the face and its settings, so that only the engine of the
// size asked for loads (each load asks fontconfig for its settings anew).
FaceMetrics measureFace(const QFont& font)
{
    FaceMetrics metrics;
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(kProbePixels);
    QFont probe = font;
    probe.setPixelSize(kProbePixels);
    if (!raw.isValid()) {
        QFontMetricsF fm(probe);
        metrics.ascent = fm.ascent() / kProbePixels;
        metrics.descent = fm.descent() / kProbePixels;
        metrics.averageWidth = fm.averageCharWidth() / kProbePixels;
        return metrics;
    }
    // The cell is the one Windows uses: the OS/2 table's ascent and descent.
    const QByteArray os2 = raw.fontTable("OS/2");
    const double unitsPerEm = raw.unitsPerEm();
    if (os2.size() >= 78 && unitsPerEm > 0 && readBigEndian16(os2, 74) + readBigEndian16(os2, 76) > 0) {
        metrics.ascent = readBigEndian16(os2, 74) / unitsPerEm;
        metrics.descent = readBigEndian16(os2, 76) / unitsPerEm;
    } else {
        metrics.ascent = raw.ascent() / raw.pixelSize();
        metrics.descent = raw.descent() / raw.pixelSize();
    }

    // The published average width of the Windows faces is the weighted mean
    // of the lower case letters and the space; metric twins share the
    // advances, so measuring them gives the same figure.
    QString sample;
    for (char c = 'a'; c <= 'z'; ++c)
        sample += QChar(c);
    sample += QChar(' ');
    const QList<quint32> glyphs = raw.glyphIndexesForString(sample);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
    double sum = 0;
    int weights = 0;
    for (qsizetype i = 0; i < glyphs.size() && i < advances.size() && i < 27; ++i) {
        if (glyphs[i] == 0)
            continue;
        const int w = i < 26 ? kLetterWeights[i] : kSpaceWeight;
        sum += advances[i].x() * w;
        weights += w;
    }
    if (weights > 0 && sum > 0)
        metrics.averageWidth = sum / weights / raw.pixelSize();
    else
        metrics.averageWidth = QFontMetricsF(probe).averageCharWidth() / kProbePixels;
    if (!(metrics.averageWidth > 0))
        metrics.averageWidth = 0.5;
    return metrics;
}

}

QString matchFontFamily(const std::string& faceName)
{
    QString name = fromCp1250(faceName).trimmed();
    // Windows maps the Central European face names onto the base faces.
    if (name.endsWith(QLatin1String(" CE"), Qt::CaseInsensitive))
        name.chop(3);

    // The look-up runs outside the lock: a start-up worker finds names while
    // the main thread finds others.
    static std::map<QString, QString> cache;
    {
        std::lock_guard lock(g_lock);
        const auto it = cache.find(name);
        if (it != cache.end())
            return it->second;
    }
    QString family = fontconfigFamily(name.toUtf8());
    std::lock_guard lock(g_lock);
    return cache.emplace(name, std::move(family)).first->second;
}

MatchedFont matchFont(const LogFont& logFont)
{
    const QString family = matchFontFamily(logFont.faceName);
    const int weight = logFont.weight <= 0 ? 400 : std::min(logFont.weight, 1000);

    MatchedFont matched;
    matched.font = baseFont(family, weight, logFont.italic);
    // An em height is known before the face is measured, so the face is
    // measured on the engine that draws; a cell height needs the face first.
    double em = kDefaultEmPixels;
    if (logFont.height < 0)
        em = std::clamp(-static_cast<double>(logFont.height), 1.0, double(kMaxFontPixels));
    matched.font.setPixelSize(static_cast<int>(em));

    FaceMetrics face;
    {
        std::lock_guard lock(g_lock);
        static std::map<std::tuple<QString, int, bool>, FaceMetrics> cache;
        const auto key = std::make_tuple(family, weight, logFont.italic);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, measureFace(matched.font)).first;
        face = it->second;
    }

    if (logFont.height > 0) {
        em = std::clamp(std::round(logFont.height / (face.ascent + face.descent)), 1.0, double(kMaxFontPixels));
        matched.font.setPixelSize(static_cast<int>(em));
    }
    matched.font.setUnderline(logFont.underline);
    matched.font.setStrikeOut(logFont.strikeOut);
    matched.ascent = std::round(face.ascent * em);
    matched.descent = std::round(face.descent * em);
    if (logFont.width != 0) {
        const double width = std::min(std::abs(static_cast<double>(logFont.width)), double(kMaxFontPixels));
        matched.scaleX = width / (face.averageWidth * em);
    }
    return matched;
}

}

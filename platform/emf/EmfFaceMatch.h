#pragma once
// Font face names as pictures name them ("Arial", "Times New Roman") turned
// into the family that fontconfig offers in their place, so that a face with
// an installed metric twin keeps its metrics. Thread-safe; answers are cached.

#include <QString>

namespace platform::emf {

// The installed family fontconfig matches best for face, or for generic
// (e.g. "sans-serif", "monospace") when face is empty.
QString matchFontFamily(const QString& face, const QString& generic = QStringLiteral("sans-serif"));

}

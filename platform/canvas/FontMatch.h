#pragma once
// Turns a logical font (a Windows face name with a cell or em height and an
// average character width) into a Qt font on an installed face, measured the
// way the GDI text calls expect. Face names go through fontconfig so that a
// Windows face finds its metric twin ("Arial" gives Liberation Sans).
// Thread-safe: the measured faces are cached under a lock.

#include "platform/canvas/Canvas.h"

#include <QFont>
#include <QString>

#include <string>

namespace platform {

// Largest em height and average character width in pixels that text is drawn
// at; larger requests are clamped (no picture is that big).
constexpr int kMaxFontPixels = 16384;

// fontconfig's best installed family for a Windows-1250 face name. The
// Central European variants ("Arial CE") stand for their base face. An empty
// or unknown name gives fontconfig's default sans-serif family.
QString matchFontFamily(const std::string& faceName);

struct MatchedFont {
    QFont font;          // pixel size = em height; no kerning, no hinting
    double ascent = 0;   // cell above the baseline, pixels
    double descent = 0;  // cell below the baseline, pixels
    double scaleX = 1;   // horizontal stretch that gives the asked average width
};

// Height > 0 is the cell height (ascent + descent), < 0 the em height, 0 a
// default of 12 pixels. Width 0 keeps the face's natural proportions; any
// other width is the average character width (the weighted mean of the lower
// case letters and the space, the measure the Windows faces publish).
MatchedFont matchFont(const LogFont& logFont);

}

#pragma once
// The pictures on the controls' small buttons, drawn in code. Each control
// asks for the glyphs it shows; a glyph's size and ink come with its set.

#include <QIcon>
#include <QPixmap>

namespace engine {

enum class ButtonGlyph {
    // 14 x 14, light ink on transparency: the transport buttons of the time
    // line and the player frame.
    ToStart,      // bar, two arrows left
    Rewind,       // two arrows left
    StepBack,     // one arrow left
    Play,         // one arrow right
    FastForward,  // two arrows right
    ToEnd,        // two arrows right, bar
    Loop,         // a circling arrow
    ToClipStart,  // arrow left to a green opening bracket
    ToClipStop,   // red closing bracket, arrow right
    ClipStart,    // green opening bracket
    ClipStop,     // red closing bracket
    ClipNone,     // a cross
    Narrower,     // arrows pointing apart
    Wider,        // arrows pointing together
    // 12 x 12, dark ink: the spinner's steps and its reset.
    SpinDoubleDown,
    SpinDown,
    SpinUp,
    SpinDoubleUp,
    SpinReset,
    // 20 x 20, dark outline: the actor property frame's toggles.
    EyeOpen,
    EyeShut,
    Unlocked,
    Locked,
    Mirror,
    // 24 x 24, in colour: the tape server's tool bar.
    AddTrack,
    RemoveTrack,
    PictureTrack,
    Pin,
};

// The glyph on transparency at its own size.
QPixmap ButtonGlyphPixmap(ButtonGlyph glyph);
QIcon ButtonGlyphIcon(ButtonGlyph glyph);

}

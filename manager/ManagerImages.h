#pragma once
// The pictures of the manager's lists and tool bar (20 x 20), drawn in code:
// 0 shot (clapperboard), 1 clip project, 2 cassette, 3 project, 4 group,
// 5 shot open in an editor (clapperboard with a red light), 6 video camera.
// And the manager's own picture in the header.

#include <QImage>
#include <QPixmap>

namespace manager {

inline constexpr int ManagerImageCount = 7;

// A null pixmap for an index outside 0..6.
QPixmap ManagerImage(int index);
// The picture at the right of the main form's header. Any thread: the form
// has it drawn while it builds its controls.
QImage ManagerLogo(int width, int height);

}

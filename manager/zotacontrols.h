#pragma once
// The channel overlay that the cassette player can draw over its picture: a
// list of channels (play-list entries, each a path and a caption) with
// scroll arrows, and buttons for sound, music, smoothing and the list
// commands. Positions are in percent of the overlay area, which Draw fits
// into the rectangle it is given; hit tests use the rectangles of the last
// draw. The list reports commands through OnCommand.
//
// An entry is a line "path|caption": the path before the first "|" is a
// cassette or play list, local or a web address; a line without "|" is both
// path and caption. Texts are Windows-1250 bytes.
//
// No widget: the list draws on a canvas and takes mouse positions, so the
// owner decides where it shows and which thread draws it. One thread at a
// time.

#include "engine/core/geometry/Types.h"

#include <QFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Canvas;
}

namespace manager {

using engine::TColor;
using engine::TRect;

// Base.Left + V percent of Base's width (MulDiv rounding).
int32_t PercentX(int32_t V, const TRect& Base);
int32_t PercentY(int32_t V, const TRect& Base);
TRect PercentRect(int32_t X, int32_t Y, int32_t W, int32_t H, const TRect& Base);

// Path: before the first "|"; Caption: after it. Without "|" both are Line.
void SplitEntry(const std::string& Line, std::string& Path, std::string& Caption);

class tZoBt {
public:
    enum : uint8_t {
        kText = 0,      // caption left-aligned, not clickable
        kTitle = 1,     // caption centred, not clickable
        kUp = 2,        // triangles
        kRight = 3,
        kDown = 4,
        kRight2 = 5,
        kPush = 6,
        kCheckBox = 7,
    };

    tZoBt(const std::string& Caption, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t Cmd, uint8_t Kind, TColor Color);

    // Hit by the pixel rectangle of the last draw (never for texts and
    // titles). Pressed takes Down when hit, else 0; a hit release toggles
    // Checked. Down: 1 press, 0 release, 2 move with the button held.
    bool HitTest(int32_t X, int32_t Y, int32_t Down);
    void Draw(platform::Canvas& Canvas, const TRect& Base, const QFont& Font);
    // Bounds mapped through the base of the last draw.
    TRect PixelRect() const;

    // The overlay area of the last draw.
    TRect Base;
    // Left, top, right, bottom in percent of the overlay area.
    int32_t Bounds[4] = {};
    std::string Caption;
    bool Checked = false;
    uint8_t Kind = kText;
    int32_t Pressed = 0;
    TColor Color = 0;
    int32_t Cmd = 0;
    bool Framed = true;
};

class tChanelList {
public:
    using TctlClick = std::function<void(tChanelList* sender, int32_t cmd)>;

    // The entries, and the buttons in their fixed places.
    tChanelList();
    ~tChanelList();
    tChanelList(const tChanelList&) = delete;
    tChanelList& operator=(const tChanelList&) = delete;

    // Fits the overlay area into Rect (1.4 : 1, centred), darkens it with a
    // hatch and draws the visible rows and the buttons. Nothing when not
    // Visible or for an empty Rect.
    void Draw(platform::Canvas& Canvas, const TRect& Rect);
    // A mouse event at (X, Y): a button gives its command, a row becomes the
    // selection, anywhere else clears it. Path: the selected entry's path,
    // empty after a command.
    void Click(int32_t X, int32_t Y, int32_t Down, std::string& Path);
    void Command(int32_t Cmd, int32_t Down);
    // The last button hit gives its Cmd + 1000, else the row under the
    // point, else -1.
    int32_t HitAll(int32_t X, int32_t Y, int32_t Down);
    // The row's rectangle; empty when the row is not shown.
    TRect RowRect(int32_t Index) const;
    void DrawItem(platform::Canvas& Canvas, int32_t Index);
    // The last button with that command; nullptr when none.
    tZoBt* FindButton(int32_t Cmd) const;
    // Appends a button (owned); nullptr is ignored.
    void AddButton(std::unique_ptr<tZoBt> Button);
    // Deletes the selected entry and saves the list (SaveList).
    void DeleteSelected();
    void SetItemIndex(int32_t Index) { ItemIndex = Index; }
    void SelectedPath(std::string& Path);
    void GetPath(int32_t Index, std::string& Path);
    void GetCaption(int32_t Index, std::string& Caption);
    // The line (empty out of range), split into ItemPath and ItemCaption.
    void GetEntry(int32_t Index, std::string& Line);
    // Reads the lines of FileName when that file exists. A file that cannot
    // be read raises IoError and leaves the list as it was.
    void LoadList();
    // Writes the lines to FileName (a temporary file renamed over it) when
    // FileName is a local play list (".zpl"); other names are not written.
    void SaveList();

    int32_t Count() const { return static_cast<int32_t>(Lines.size()); }

    std::vector<std::string> Lines;
    int32_t ItemIndex = -1;
    std::string ItemPath;
    std::string ItemCaption;
    std::vector<std::unique_ptr<tZoBt>> Buttons;
    tZoBt* HotButton = nullptr;
    int32_t TopIndex = 0;
    int32_t RowHeight = 0;
    TRect ListRect;
    bool Visible = false;
    TctlClick OnCommand;
    // 0 "Off", 1 "Fast", 2 "Quality".
    int32_t AntiAliasChoice = 0;
    bool SoundOn = false;
    bool MusicOn = false;
    // The play-list file (Windows form); the list path.
    std::string FileName;
    // The face the texts are drawn in; the sizes follow the area.
    QFont Font { QStringLiteral("Arial") };

private:
    void report(int32_t cmd);
};

}

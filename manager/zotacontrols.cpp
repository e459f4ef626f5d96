#include "manager/zotacontrols.h"

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/compose/FontOf.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/arith/Arith.h"
#include "platform/canvas/Canvas.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Stream.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace manager {

namespace {

constexpr TColor kSilver = 0x00C0C0C0;
constexpr TColor kLime = 0x0000FF00;
constexpr TColor kYellow = 0x0000FFFF;
constexpr TColor kFuchsia = 0x00FF00FF;
constexpr TColor kWhite = 0x00FFFFFF;
constexpr TColor kRed = 0x000000FF;

bool inRect(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

bool emptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Text drawn single-line and vertically centred in r, from its left edge or
// around its middle, on a transparent background.
void centredText(platform::Canvas& canvas, const TRect& r, int32_t left, const std::string& text, bool centre)
{
    const int height = canvas.textExtent(text).height();
    canvas.setTransparentBackground(true);
    canvas.setTextAlign(centre ? platform::TA_CENTER | platform::TA_TOP : platform::TA_LEFT | platform::TA_TOP);
    const int y = r.Top + (r.Bottom - r.Top - height) / 2;
    canvas.textOut(centre ? (r.Left + r.Right) / 2 : left, y, text);
}

// The 8 x 8 hatch: white with black diagonals two pixels apart, so every
// pixel whose x + y is even (the pattern's origin at the picture's corner).
bool hatchBlack(int x, int y) { return ((x + y) & 1) == 0; }

// Masks the picture inside the region with the hatch: where the pattern is
// white the picture stays, where it is black it turns black.
void maskWithHatch(QImage& image, const QRegion& region)
{
    const QRegion inside = region.intersected(QRect(0, 0, image.width(), image.height()));
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                if (hatchBlack(x, y))
                    line[x] = 0xFF000000u;
        }
    }
}

}

int32_t PercentX(int32_t V, const TRect& Base) { return Base.Left + platform::WinMulDiv(V, Base.Right - Base.Left, 100); }

int32_t PercentY(int32_t V, const TRect& Base) { return Base.Top + platform::WinMulDiv(V, Base.Bottom - Base.Top, 100); }

TRect PercentRect(int32_t X, int32_t Y, int32_t W, int32_t H, const TRect& Base)
{
    return { PercentX(X, Base), PercentY(Y, Base), PercentX(X + W, Base), PercentY(Y + H, Base) };
}

void SplitEntry(const std::string& Line, std::string& Path, std::string& Caption)
{
    const size_t bar = Line.find('|');
    if (bar == std::string::npos) {
        Path = Line;
        Caption = Line;
        return;
    }
    Path = Line.substr(0, bar);
    Caption = Line.substr(bar + 1);
}

// ---- tZoBt

tZoBt::tZoBt(const std::string& caption, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t cmd, uint8_t kind, TColor color)
    : Bounds { X, Y, X + W, Y + H }
    , Caption(caption)
    , Kind(kind)
    , Color(color)
    , Cmd(cmd)
{
}

TRect tZoBt::PixelRect() const
{
    return { PercentX(Bounds[0], Base), PercentY(Bounds[1], Base), PercentX(Bounds[2], Base), PercentY(Bounds[3], Base) };
}

bool tZoBt::HitTest(int32_t X, int32_t Y, int32_t Down)
{
    if (Kind == kText || Kind == kTitle)
        return false;
    const bool hit = inRect(PixelRect(), X, Y);
    Pressed = hit ? Down : 0;
    if (hit && Down == 0)
        Checked = !Checked;
    return hit;
}

void tZoBt::Draw(platform::Canvas& canvas, const TRect& base, const QFont& font)
{
    Base = base;
    const TRect r = PixelRect();
    const int32_t height = r.Bottom - r.Top;
    const TColor colour = Pressed == 1 ? kRed : Color;
    canvas.setRop2(platform::R2_COPYPEN);
    canvas.setPen({ platform::PS_SOLID, 1, colour });
    canvas.setBrush({ false, colour });
    canvas.setFont(engine::LogFontOf(font, platform::WinMulDiv(height, 2, 4)));
    canvas.setTextColor(colour);
    switch (Kind) {
    case kText:
    case kTitle:
        centredText(canvas, r, r.Left, Caption, Kind == kTitle);
        break;
    case kUp:
    case kRight:
    case kDown:
    case kRight2: {
        const int32_t s = (PercentY(Bounds[3], Base) - PercentY(Bounds[1], Base)) / 2;
        const int32_t x = PercentX(Bounds[0] + 1, Base);
        const int32_t y = PercentY(Bounds[1] + 1, Base);
        QPoint points[3];
        if (Kind == kUp)
            points[0] = { x, y + s }, points[1] = { x + s, y }, points[2] = { x + 2 * s, y + s };
        else if (Kind == kDown)
            points[0] = { x, y }, points[1] = { x + s, y + s }, points[2] = { x + 2 * s, y };
        else
            points[0] = { x, y }, points[1] = { x + s, y + s }, points[2] = { x, y + 2 * s };
        canvas.polygon(points, 3);
        break;
    }
    case kPush:
        canvas.setBrush({ true, colour });
        if (Framed)
            canvas.roundRect(r.Left, r.Top, r.Right, r.Bottom, height / 2, height / 2);
        centredText(canvas, r, r.Left, Caption, true);
        break;
    case kCheckBox: {
        const int32_t half = height / 2;
        if (Checked) {
            canvas.setPen({ platform::PS_SOLID, 1, kRed });
            canvas.setBrush({ false, kRed });
            canvas.roundRect(r.Left, r.Top, r.Left + half + 2, r.Bottom, half, half);
            canvas.setPen({ platform::PS_SOLID, 1, colour });
        }
        canvas.setBrush({ true, colour });
        if (Framed)
            canvas.roundRect(r.Left, r.Top, r.Right, r.Bottom, half, half);
        centredText(canvas, r, r.Left + half + 2, " " + Caption, false);
        break;
    }
    default:
        break;
    }
}

// ---- tChanelList

tChanelList::tChanelList()
{
    struct Spec {
        const char* caption;
        uint8_t kind;
        int32_t cmd, x, y, w, h;
        TColor colour;
        bool framed;
    };
    const Spec specs[] = {
        { "", tZoBt::kUp, 1, 5, 2, 12, 8, kSilver, true },
        { "CHANEL LIST", tZoBt::kTitle, 0, 9, 2, 55, 10, kLime, true },
        { "", tZoBt::kDown, 2, 5, 76, 12, 8, kSilver, true },
        { "", tZoBt::kPush, 13, 60, 1, 10, 8, kSilver, false },
        { "SOUND", tZoBt::kCheckBox, 11, 74, 10, 25, 10, kYellow, true },
        { "MUSIC", tZoBt::kCheckBox, 12, 74, 22, 25, 10, kYellow, true },
        { "ANTIALIAS", tZoBt::kTitle, 0, 71, 40, 28, 10, kLime, true },
        { "Off", tZoBt::kCheckBox, 21, 74, 50, 25, 8, kLime, true },
        { "Fast", tZoBt::kCheckBox, 22, 74, 58, 25, 8, kLime, true },
        { "Quality", tZoBt::kCheckBox, 23, 74, 66, 25, 8, kLime, true },
        { "SEARCH", tZoBt::kPush, 30, 5, 86, 22, 10, kFuchsia, true },
        { "DELETE", tZoBt::kPush, 39, 28, 86, 22, 10, kFuchsia, true },
        { "GO", tZoBt::kPush, 31, 51, 84, 18, 12, kLime, true },
        { "- OK -", tZoBt::kPush, 99, 77, 84, 20, 12, kWhite, true },
    };
    for (const Spec& s : specs) {
        auto button = std::make_unique<tZoBt>(s.caption, s.x, s.y, s.w, s.h, s.cmd, s.kind, s.colour);
        button->Framed = s.framed;
        AddButton(std::move(button));
    }
}

tChanelList::~tChanelList() = default;

void tChanelList::AddButton(std::unique_ptr<tZoBt> Button)
{
    if (Button)
        Buttons.push_back(std::move(Button));
}

tZoBt* tChanelList::FindButton(int32_t Cmd) const
{
    tZoBt* found = nullptr;
    for (const auto& b : Buttons)
        if (b->Cmd == Cmd)
            found = b.get();
    return found;
}

void tChanelList::Draw(platform::Canvas& canvas, const TRect& Rect)
{
    if (!Visible || emptyRect(Rect) || !canvas.image())
        return;
    // The largest 1.4 : 1 area centred in Rect.
    const int32_t rw = Rect.Right - Rect.Left;
    const int32_t rh = Rect.Bottom - Rect.Top;
    int32_t w = rw;
    int32_t h = rh;
    if (rh * 1.4 > rw)
        h = platform::Round(rw / 1.4);
    else
        w = platform::Round(rh * 1.4);
    const int32_t left = Rect.Left + (rw - w) / 2;
    const int32_t top = Rect.Top + (rh - h) / 2;
    const TRect area { left, top, left + w, top + h };
    ListRect = PercentRect(5, 10, 65, 66, area);

    canvas.saveState();
    canvas.setPen({ platform::PS_NULL, 0, 0 });
    canvas.beginPath();
    canvas.roundRect(area.Left, area.Top, area.Right, area.Bottom, h / 6, h / 6);
    canvas.endPath();
    maskWithHatch(*canvas.image(), canvas.pathToRegion());

    canvas.setRop2(platform::R2_COPYPEN);
    canvas.setPen({ platform::PS_SOLID, 1, kWhite });
    canvas.setBrush({ true, kWhite });
    canvas.rectangle(ListRect.Left, ListRect.Top, ListRect.Right, ListRect.Bottom);

    RowHeight = 2 * (h / 20);
    canvas.setFont(engine::LogFontOf(Font, h / 20));
    canvas.setTextAlign(platform::TA_LEFT | platform::TA_TOP);
    for (int32_t i = TopIndex; i <= TopIndex + 8; ++i)
        DrawItem(canvas, i);
    for (const auto& b : Buttons)
        b->Draw(canvas, area, Font);
    canvas.restoreState();
}

TRect tChanelList::RowRect(int32_t Index) const
{
    if (Index < 0 || Index >= Count() || Index < TopIndex)
        return {};
    const int64_t top = int64_t { Index - TopIndex } * RowHeight + ListRect.Top;
    if (top + RowHeight > ListRect.Bottom)
        return {};
    return { ListRect.Left, static_cast<int32_t>(top), ListRect.Right, static_cast<int32_t>(top + RowHeight) };
}

void tChanelList::DrawItem(platform::Canvas& canvas, int32_t Index)
{
    const TRect r = RowRect(Index);
    if (emptyRect(r))
        return;
    TColor text = kWhite;
    if (Index == ItemIndex) {
        // Lightens the row.
        canvas.setRop2(platform::R2_MERGEPEN);
        canvas.setPen({ platform::PS_SOLID, 1, kSilver });
        canvas.setBrush({ false, kSilver });
        canvas.rectangle(r.Left, r.Top, r.Right, r.Bottom);
        canvas.setRop2(platform::R2_COPYPEN);
        text = kRed;
    }
    std::string line;
    GetEntry(Index, line);
    canvas.setTextColor(text);
    centredText(canvas, r, r.Left, " " + std::to_string(Index + 1) + std::string(9, ' ') + ItemCaption, false);
}

int32_t tChanelList::HitAll(int32_t X, int32_t Y, int32_t Down)
{
    HotButton = nullptr;
    int32_t result = -1;
    for (const auto& b : Buttons) {
        if (b->HitTest(X, Y, Down)) {
            result = b->Cmd + 1000;
            HotButton = b.get();
        }
    }
    if (HotButton || !inRect(ListRect, X, Y))
        return result;
    for (int32_t i = TopIndex; i < Count(); ++i) {
        const TRect r = RowRect(i);
        if (emptyRect(r))
            break;
        if (inRect(r, X, Y))
            return i;
    }
    return -1;
}

void tChanelList::Click(int32_t X, int32_t Y, int32_t Down, std::string& Path)
{
    Path.clear();
    const int32_t r = HitAll(X, Y, Down);
    if (r > 999) {
        Command(r - 1000, Down);
        return;
    }
    ItemIndex = r;
    SelectedPath(Path);
}

void tChanelList::report(int32_t cmd)
{
    if (OnCommand)
        OnCommand(this, cmd);
}

void tChanelList::Command(int32_t Cmd, int32_t Down)
{
    const bool press = Down == 1;
    const bool release = Down == 0;
    switch (Cmd) {
    case 1:
        if (press && TopIndex >= 1)
            --TopIndex;
        break;
    case 2:
        if (press && TopIndex < Count() - 2)
            ++TopIndex;
        break;
    case 11:
    case 12:
        if (HotButton)
            (Cmd == 11 ? SoundOn : MusicOn) = HotButton->Checked;
        if (release)
            report(Cmd);
        break;
    case 13:
    case 30:
    case 31:
    case 39:
        if (release)
            report(Cmd);
        break;
    case 21:
    case 22:
    case 23:
        AntiAliasChoice = Cmd - 21;
        for (int32_t c = 21; c <= 23; ++c)
            if (tZoBt* b = FindButton(c))
                b->Checked = c == Cmd;
        if (release)
            report(Cmd);
        break;
    case 99:
        if (release) {
            Visible = false;
            report(Cmd);
        }
        break;
    default:
        break;
    }
}

void tChanelList::GetEntry(int32_t Index, std::string& Line)
{
    Line = Index >= 0 && Index < Count() ? Lines[static_cast<size_t>(Index)] : std::string();
    SplitEntry(Line, ItemPath, ItemCaption);
}

void tChanelList::GetPath(int32_t Index, std::string& Path)
{
    std::string line;
    GetEntry(Index, line);
    Path = ItemPath;
}

void tChanelList::GetCaption(int32_t Index, std::string& Caption)
{
    std::string line;
    GetEntry(Index, line);
    Caption = ItemCaption;
}

void tChanelList::SelectedPath(std::string& Path) { GetPath(ItemIndex, Path); }

void tChanelList::DeleteSelected()
{
    if (ItemIndex < 0 || ItemIndex >= Count())
        return;
    Lines.erase(Lines.begin() + ItemIndex);
    SaveList();
}

void tChanelList::SaveList()
{
    if (engine::FileKindOfName(FileName) != engine::fkPlaylist)
        return;
    std::vector<uint8_t> bytes;
    for (const std::string& line : Lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    platform::writeFileAtomically(platform::localPath(FileName), bytes);
}

void tChanelList::LoadList()
{
    if (FileName.empty())
        return;
    const std::filesystem::path file = platform::localPath(FileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return;
    const std::vector<uint8_t> bytes = platform::readWholeFile(file);
    Lines = engine::PlayListLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}

// A play list (.zpl) as the player's channel overlay loads it: its rows
// drawn page by page, each entry's path taken apart and mapped as opening it
// does, and the list saved and loaded again unchanged.

#include "engine/core/files/ZoFiles.h"
#include "manager/zotacontrols.h"
#include "platform/canvas/Canvas.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QImage>

ZOTA_FUZZ_TARGET(playlist)
{
    const std::filesystem::path file = fuzz::writeScratch("list.zpl", data);
    manager::tChanelList list;
    list.FileName = file.string();
    list.Visible = true;
    try {
        list.LoadList();
    } catch (const platform::IoError& e) {
        fuzz::refused(e);
        return;
    }
    const std::vector<std::string> lines = list.Lines;
    // A page holds nine rows; the first pages are enough to show any row.
    constexpr int32_t kShown = 64;
    QImage image(140, 100, QImage::Format_RGB32);
    platform::Canvas canvas(&image);
    for (int32_t top = 0; top < list.Count() && top < kShown; top += 8) {
        list.TopIndex = top;
        list.SetItemIndex(top + 1);
        list.Draw(canvas, { 0, 0, 140, 100 });
    }
    for (int32_t i = 0; i < list.Count() && i < kShown; ++i) {
        list.SetItemIndex(i);
        std::string path;
        list.SelectedPath(path);
        const engine::TFileKind kind = engine::FileKindOfName(path);
        const std::string cleaned = engine::JoinPath(engine::ReplaceText(path, "%mydir%", engine::HomeDir()), "");
        if (kind != engine::fkCassetteUrl && kind != engine::fkPlaylistUrl)
            (void)platform::localPath(cleaned);
    }
    list.SaveList();
    list.Lines.clear();
    list.LoadList();
    fuzz::check(list.Lines == lines, "a saved play list loads as it was");
}

// The main window's work on the film: adding, deleting, duplicating and
// moving clips, the cuts, the preview through the hidden player, the figures
// and the compile.

#include "editor/wrightmain.h"

#include "editor/ShotFiles.h"
#include "editor/SkinButton.h"
#include "editor/UserAction.h"
#include "editor/uclip.h"
#include "editor/ushotDlg.h"
#include "editor/zocompl.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/controls/ZoPlayer.h"
#include "platform/codepage/Cp1250.h"
#include "platform/stream/Stream.h"

#include <QLabel>
#include <QListView>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

using namespace engine;

namespace {

constexpr int kThumbWidth = 78;

QString timeText(int32_t Frames)
{
    return platform::fromCp1250(FramesToTime(Frames, 5));
}

// The clip project's path with its extension changed to ".zot", cleaned.
std::string CassettePathOf(const std::string& ProjectPath)
{
    std::string path = ProjectPath;
    const size_t name = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (name == std::string::npos || dot > name))
        path.erase(dot);
    return JoinPath(path + ".zot", "");
}

// Lets the list show clips without loading their shots, for as long as it lives.
class DetachedTape {
public:
    explicit DetachedTape(tcliplist* list)
        : m_list(list)
        , m_tape(list->tape())
    {
        m_list->Settape(nullptr);
    }
    ~DetachedTape() { m_list->Settape(m_tape); }
    DetachedTape(const DetachedTape&) = delete;
    DetachedTape& operator=(const DetachedTape&) = delete;

private:
    tcliplist* m_list;
    TTapeServer* m_tape;
};

}

void Treelsmith::changed()
{
    m_modified = true;
}

void Treelsmith::saveClips()
{
    if (!m_modified || !CanSave())
        return;
    Guarded(this, [this] {
        clips->SaveToFile();
        m_modified = false;
    });
}

std::unique_ptr<TClip> Treelsmith::NewClipFor(const std::string& ShotPath)
{
    auto clip = CreateClip(ShotPath);
    tape->LoadShot(clip->ShotPath);
    const int32_t frames = tape->GetFrameCount();
    if (frames < 1)
        throw std::runtime_error("Záběr neobsahuje žádný snímek, klip z něj nelze vytvořit.\n"
                                 + platform::fromCp1250(clip->ShotPath).toStdString());
    clip->StartFrame = 0;
    clip->StopFrame = frames - 1;
    // All tracks take part; the last byte stays 0.
    std::fill_n(clip->TrackMask.begin(), clip->TrackMask.size() - 1, uint8_t { 'X' });
    clip->TrackMask.back() = 0;
    return clip;
}

void Treelsmith::InsertShot(const std::string& Path, int32_t Index)
{
    if (Path.empty())
        return;
    auto clip = NewClipFor(Path);
    const TClip* added = clip.get();
    if (Index < 0 || Index >= clips->ClipCount())
        clips->AddClip(std::move(clip));
    else
        clips->InsertClip(Index, std::move(clip));
    changed();
    for (int32_t i = 0; i < clips->ClipCount(); ++i) {
        if (clips->GetClip(i) == added)
            renderThumbnail(i);
    }
    saveClips();
    clips->viewport()->update();
}

// ------------------------------------------------------------- commands

void Treelsmith::BtAddClipClick()
{
    if (busy())
        return;
    QString name;
    {
        TshotDlg chooser(this);
        chooser.Player->SetPlayerLastFrame(player->PlayerLastFrame());
        chooser.SetProjectFolder(ReplaceFileName(m_projectPath, ""));
        chooser.SetShotName(platform::fromCp1250(clips->NextClipName()));
        chooser.CBProjectClick();
        if (chooser.exec() != QDialog::Accepted)
            return;
        name = chooser.GetShotName();
    }
    if (name.isEmpty())
        return;
    const bool added = Guarded(this, [&] {
        clips->AddClip(NewClipFor(StoredShotPath(name)));
        changed();
        saveClips();
        const int32_t last = clips->ClipCount() - 1;
        clips->SetClipIndex(last);
        renderThumbnail(last);
        clipsclick();
        clips->viewport()->update();
    });
    if (!added)
        Guarded(this, [this] { showSelectedAgain(); });
}

void Treelsmith::BtDelClipClick()
{
    if (busy())
        return;
    const int32_t index = clips->GetClipIndex();
    TClip* clip = clips->SelectedClip();
    if (!clip)
        return;
    tape->Clear();
    {
        // The clip goes without its shot being loaded once more, so that a
        // clip whose shot is missing can be deleted too.
        DetachedTape detached(clips);
        clips->RemoveClip(clip);
    }
    changed();
    saveClips();
    Guarded(this, [&] {
        clips->SetClipIndex(std::max(index - 1, 0));
        clipsclick();
    });
    clips->viewport()->update();
}

void Treelsmith::btduplicClick()
{
    if (busy())
        return;
    const int32_t index = clips->GetClipIndex();
    const TClip* clip = clips->SelectedClip();
    if (!clip)
        return;
    platform::MemoryStream record;
    clip->SaveToStream(&record);
    record.Seek(0, platform::SeekOrigin::Begin);
    clips->InsertClip(index + 1, TClip::CreateFromStream(&record));
    changed();
    saveClips();
    renderThumbnail(index + 1);
    Guarded(this, [&] { clips->SetClipIndex(index + 1); });
    clips->viewport()->update();
}

void Treelsmith::BtMoveUpClick()
{
    const int32_t index = clips->GetClipIndex();
    if (index < 0 || busy())
        return;
    MoveClipTo(index, index - 1);
}

void Treelsmith::BtMoveDnClick()
{
    const int32_t index = clips->GetClipIndex();
    if (index < 0 || index + 1 >= clips->ClipCount() || busy())
        return;
    MoveClipTo(index, index + 1);
}

void Treelsmith::MoveClipTo(int32_t From, int32_t To)
{
    if (From < 0 || From >= clips->ClipCount() || To < 0)
        return;
    const int32_t target = std::min(To, clips->ClipCount() - 1);
    if (target != From) {
        clips->MoveClip(From, target);
        changed();
        saveClips();
    }
    Guarded(this, [&] {
        clips->SetClipIndex(target);
        clipsclick();
    });
    clips->viewport()->update();
}

// ---------------------------------------------------------------- the list

void Treelsmith::clipsclick()
{
    if (clips->SelectedClip()) {
        FramePtr->setEnabled(false);
        tape->ReadCam = true;
        tape->ReadAtm = true;
        FramePtr->setEnabled(true);
    } else {
        FramePtr->setEnabled(false);
    }
    ShowFilmInfo();
}

void Treelsmith::clipsChange()
{
    // Another film or clip ends a preview: the player would go on over a
    // shot that is no longer the one it was started on.
    player->SetPlaying(false);
    FramePtr->BtPlay->setChecked(false);
    FramePtrPlay(0, 0, 0, 0, false);
    ShowFilmInfo();
}

void Treelsmith::clipsMouseDown(const QPoint& Point)
{
    clips->DragFrom = clips->indexAt(Point).row();
    if (const TClip* clip = clips->GetClip(clips->DragFrom)) {
        // Only a rendered thumbnail follows the pointer.
        if (clip->Thumbnail.width() == kThumbWidth) {
            DragImage->setPixmap(QPixmap::fromImage(clip->Thumbnail));
            DragImage->adjustSize();
        } else {
            DragImage->clear();
            DragImage->resize(0, 0);
        }
        clips->DragTo = -1;
    }
}

void Treelsmith::clipsMouseMove(Qt::MouseButtons Buttons, const QPoint& Point)
{
    if (!(Buttons & Qt::LeftButton) || clips->DragFrom < 0) {
        clips->viewport()->unsetCursor();
        return;
    }
    if (clips->DragTo < 0)
        DragImage->show();
    clips->DragTo = ItemAtOrEnd(Point);
    if (clips->DragTo != clips->DragFrom) {
        clips->viewport()->setCursor(Qt::DragMoveCursor);
        DragImage->move(Point - QPoint(8, 16));
        DragImage->raise();
    } else {
        clips->viewport()->setCursor(Qt::ForbiddenCursor);
    }
    clips->viewport()->update();
}

void Treelsmith::clipsMouseUp()
{
    if (clips->DragFrom >= 0) {
        DragImage->hide();
        clips->viewport()->unsetCursor();
        // A press and release without a move changes nothing.
        if (clips->DragTo < 0)
            return;
        if (!busy())
            MoveClipTo(clips->DragFrom, clips->DragTo);
    }
    clips->DragFrom = -1;
    clips->DragTo = -1;
    clips->viewport()->update();
    ShowFilmInfo();
}

// -------------------------------------------------------------------- cuts

bool Treelsmith::cutTakesClip() const
{
    // The time line shows the selected clip's shot unless loading it failed.
    return clips->SelectedClip() && FramePtr->isEnabled();
}

void Treelsmith::btCutleftClick()
{
    FramePtr->Frames->setFocus();
    FramePtr->SetClipStart(FramePtr->Position());
    takeCut(true);
}

void Treelsmith::btclipstopClick()
{
    FramePtr->Frames->setFocus();
    FramePtr->SetClipStop(FramePtr->Position());
    takeCut(false);
}

void Treelsmith::takeCut(bool StartMoved)
{
    if (cutTakesClip()) {
        // Both marks: the time line pushes the other one along when the cut
        // would end before it starts, and the clip must never do so.
        TClip* clip = clips->SelectedClip();
        const bool startChanged = clip->StartFrame != FramePtr->ClipStart();
        if (startChanged || clip->StopFrame != FramePtr->ClipStop()) {
            clip->StartFrame = FramePtr->ClipStart();
            clip->StopFrame = FramePtr->ClipStop();
            changed();
            saveClips();
        }
        Panel3->setText(clipLengthText(*clip));
        // The thumbnail shows the first frame; the list shows the new length.
        if (StartMoved || startChanged)
            renderThumbnail(clips->GetClipIndex());
        clips->viewport()->update();
    } else {
        Panel3->setText(QStringLiteral("***"));
    }
    ShowFilmInfo();
}

void Treelsmith::FramePtrClip(int32_t Start, int32_t Stop)
{
    if (!cutTakesClip())
        return;
    TClip* clip = clips->SelectedClip();
    clip->StartFrame = Start;
    clip->StopFrame = Stop;
    changed();
    saveClips();
    renderThumbnail(clips->GetClipIndex());
    clips->viewport()->update();
}

// ------------------------------------------------------ position and preview

void Treelsmith::FramePtrChangePos(int32_t Pos)
{
    Panel6->setText(timeText(Pos));
}

void Treelsmith::playerSetPos(int32_t Pos)
{
    FramePtr->Silent = true;
    FramePtr->SetPosition(Pos);
    FramePtr->Silent = false;
    Panel6->setText(timeText(Pos));
}

void Treelsmith::FramePtrFrmOndown()
{
    const bool playing = player->IsPlaying();
    player->SetPlaying(false);
    player->SetPosition(FramePtr->Position());
    player->SetPlaying(playing);
}

void Treelsmith::FramePtrPlay(int32_t Bt, int32_t Pos, int32_t Start, int32_t Stop, bool Play)
{
    // A cut of at least 3 frames plays the cut, anything shorter plays from
    // the position to the end of the shot.
    if (int64_t { Stop } - Start > 2) {
        player->SetStart(Start);
        player->SetStop(Stop);
    } else {
        player->SetStart(Pos);
        player->SetStop(tape->GetFrameCount());
    }
    player->SetPosition(player->Start());
    player->Loop = true;
    FramePtr->Silent = player->IsPlaying();
    // A compile selects clips as it goes; the controls stay off until it ends.
    for (QWidget* w : { tbclips, tb2, static_cast<QWidget*>(clips), static_cast<QWidget*>(FramePtr->Frames) })
        w->setEnabled(!Play && !m_compiling);
    if (Bt == 1) {
        player->SetPlaying(Play);
        if (!Play)
            Display->Composer().SetActive(true);
    }
    FramePtr->Silent = player->IsPlaying();
}

void Treelsmith::playerFinish(bool& Handled)
{
    Guarded(this, [this] { playerExit(); });
    Handled = true;
}

void Treelsmith::playerExit()
{
    player->SetPlaying(false);
    const int32_t next = clips->GetClipIndex() + 1;
    if (next < 1 || next >= clips->ClipCount()) {
        endPreview();
        return;
    }
    clips->SetClipIndex(next);
    clipsclick();
    player->SetStart(FramePtr->ClipStart());
    player->SetStop(FramePtr->ClipStop());
    player->SetPosition(FramePtr->ClipStart());
    player->SetPlaying(true);
    FramePtr->Frames->setFocus();
}

void Treelsmith::endPreview()
{
    // The preview leaves the editor as it found it: the play button up, the
    // controls back, the display active and the time line's frame drawn.
    player->SetPlaying(false);
    FramePtr->BtPlay->setChecked(false);
    FramePtrPlay(0, FramePtr->Position(), FramePtr->ClipStart(), FramePtr->ClipStop(), false);
    Display->Composer().SetActive(true);
    if (clips->SelectedClip() && FramePtr->isEnabled() && tape->GetFrameCount() > 0)
        tape->GoToFrame(std::clamp(FramePtr->Position(), 0, tape->GetFrameCount() - 1));
    Display->update();
}

void Treelsmith::tapeClick()
{
    TClip* clip = clips->SelectedClip();
    if (!clip)
        return;
    TTrackMask mask {};
    tape->GetTrackMask(mask);
    if (mask != clip->TrackMask) {
        clip->TrackMask = mask;
        changed();
        saveClips();
    }
}

// ----------------------------------------------------------------- compile

void Treelsmith::ToolButton20Click()
{
    if (busy())
        return;
    m_compiling = true;
    setBusyControls(false);
    Guarded(this, [this] {
        TCompiler compiler(this);
        // Without a clip project there is no cassette to write beside it.
        compiler.CassetteFile = CanSave() ? CassettePathOf(m_projectPath) : std::string();
        compiler.Tape = tape;
        compiler.Clips = clips;
        compiler.exec();
    });
    setBusyControls(true);
    m_compiling = false;
}

void Treelsmith::setBusyControls(bool Enabled)
{
    for (QWidget* w : { static_cast<QWidget*>(clips), static_cast<QWidget*>(FramePtr->Frames), ToolBar1, tb2, tbclips })
        w->setEnabled(Enabled);
}

// ----------------------------------------------------------------- figures

std::pair<int32_t, int32_t> Treelsmith::shownCut(const TClip& Clip) const
{
    // While the time line holds the clip's shot, its cut is shown as far as
    // the shot as loaded reaches (a track file may have been lost since).
    if (&Clip != clips->SelectedClip() || !FramePtr->isEnabled())
        return { Clip.StartFrame, Clip.StopFrame };
    const int32_t last = std::max(tape->GetFrameCount() - 1, 0);
    return { std::clamp(Clip.StartFrame, 0, last), std::clamp(Clip.StopFrame, 0, last) };
}

QString Treelsmith::clipLengthText(const TClip& Clip) const
{
    const auto [start, stop] = shownCut(Clip);
    return timeText(static_cast<int32_t>(std::clamp<int64_t>(int64_t { stop } - start, INT32_MIN, INT32_MAX)));
}

void Treelsmith::ShowFilmInfo()
{
    pfname->setText(platform::fromCp1250(FileNameNoExt(clips->FileName)));
    pflen->setText(timeText(clips->GetTotalLength()));
    pfclips->setText(QString::number(clips->ClipCount()));
    QString line = QString::number(clips->GetClipIndex()) + QStringLiteral(" / ") + QString::number(clips->ClipCount());
    const TClip* clip = clips->SelectedClip();
    if (clip) {
        const auto [start, stop] = shownCut(*clip);
        pclip->setText(platform::fromCp1250(FileNameNoExt(clip->ShotPath)));
        pclen->setText(clipLengthText(*clip));
        line += QStringLiteral("   ") + pclip->text() + QStringLiteral("   ") + pclen->text() + QStringLiteral("   [")
            + timeText(start) + QStringLiteral(" >> ") + timeText(stop) + QStringLiteral("]");
        // Track files the shot's load skipped are named with the reason.
        if (FramePtr->isEnabled() && !tape->Shot().SkippedFiles().empty()) {
            QStringList skipped;
            for (const TShot::TSkippedFile& file : tape->Shot().SkippedFiles())
                skipped << platform::fromCp1250(file.Name) + QStringLiteral(" (") + QString::fromUtf8(file.Why).simplified() + QStringLiteral(")");
            Statusb->setText(QStringLiteral("  Vynechané soubory stop: ") + skipped.join(QStringLiteral("; ")));
            Statusb->setToolTip(skipped.join(QStringLiteral("\n")));
        }
    }
    pinfo->setText(QStringLiteral(" ") + line);
}

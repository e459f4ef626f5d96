#pragma once
// The clip list: the film editor's list of a film's clips (engine/core/film/
// uclipFilm.h holds the film, its clips and the clip project file). It shows
// and edits the film it holds, one item per clip with the clip's shot, its
// place in the film and its thumbnail, and shows the selected clip's shot
// through the tape server: the shot loaded with its tracks, the cut on the
// time line.
//
// Ownership: the list owns its film. The tape server and the thumbnail
// display are the form's; the list only refers to them. Main thread only.

#include "engine/controls/TapeServ.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/geometry/Types.h"

#include <QImage>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Canvas;
}

namespace engine {
class TDisplay;
}

class tcliplist : public QListWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit tcliplist(QWidget* parent = nullptr);
    ~tcliplist() override;

    // The film shown. Its clips are edited through the list, which keeps one
    // item per clip.
    TFilm& Film() { return m_film; }
    const TFilm& Film() const { return m_film; }

    int32_t ClipCount() const { return m_film.ClipCount(); }
    // nullptr outside 0..ClipCount - 1.
    TClip* GetClip(int32_t Index) const { return m_film.GetClip(Index); }
    TClip* SelectedClip() const { return GetClip(GetClipIndex()); }
    // The selected item; -1 when none.
    int32_t GetClipIndex() const { return currentRow(); }
    // Clamped to the list (-1 for an empty list), then Click, even when the
    // index stays.
    void SetClipIndex(int32_t Value);
    // With a clip selected: ShowClip, OnChange, OnClick. Nothing otherwise.
    virtual void Click();
    // Selects clip Index (clamped as SetClipIndex) whose shot the tape
    // server already holds, applied (a compile applied it): the time line
    // takes its cut, then OnChange and OnClick as after a click.
    void FollowClip(int32_t Index);

    // Each fires OnChange, also when nothing was added.
    void AddClip(std::unique_ptr<TClip> Clip);
    // A negative Index counts as 0, one past the end appends.
    void InsertClip(int32_t Index, std::unique_ptr<TClip> Clip);
    // Selects the clip (which shows it), frees it and fires OnChange again.
    void DeleteClip(int32_t Index);
    void RemoveClip(TClip* Clip);
    void ClearClips();
    // Moves the clip at From so that it lands at To (clamped to the list)
    // after being taken out; the selection stays where it was.
    void MoveClip(int32_t From, int32_t To);

    // The film's lengths and next clip name (TFilm).
    int32_t GetTotalLength() const { return m_film.GetTotalLength(); }
    int32_t GetLengthUpTo(int32_t Index) const { return m_film.GetLengthUpTo(Index); }
    std::string NextClipName() const { return m_film.NextClipName(); }

    // Applies the clip to the tape server's shot (ApplyClip) and puts the
    // time line on its cut. Nothing without a clip or a tape server. The
    // shot's load errors pass to the caller.
    void ShowClip(TClip* Clip);
    // Renders clip Index at its start frame into its Thumbnail through
    // Display. Nothing without a display, a tape server or such a clip.
    void RenderThumbnail(int32_t Index, int32_t Width, engine::TDisplay* Display, int32_t Height);
    // Draws item Index into Rect. The canvas holds the owner-draw defaults:
    // the brush in the highlight or the list's colour, the list's font.
    void DrawItem(platform::Canvas& Canvas, int32_t Index, const engine::TRect& Rect, bool Selected);

    // The film's clip project file (TFilm::LoadFromFile, SaveToFile); the
    // items follow what was read, also when the read fails part way.
    void LoadFromFile(const std::string& Path);
    void SaveToFile();

    int32_t ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int32_t Value);
    engine::TTapeServer* tape() const { return m_tape; }
    void Settape(engine::TTapeServer* Value) { m_tape = Value; }

private:
    // First, so that the film's fields below can refer into it.
    TFilm m_film;

public:
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    // The film's file name and reserved bytes (TFilm).
    std::string& FileName = m_film.FileName;
    TClipListReserved& Reserved = m_film.Reserved;
    int32_t DragFrom = -1;
    int32_t DragTo = -1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();
    void clickByUser();
    // Puts the time line on the clip's cut and the shot at its start.
    void showCut(TClip* Clip);
    // One item for each clip of the film.
    void rebuildItems();

    QPointer<engine::TTapeServer> m_tape;
    int32_t m_itemHeight = 24;
};

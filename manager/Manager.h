#pragma once
// Corvanta's main window: the home folder's groups (tabs along the bottom),
// the projects of the selected group and the entries of the selected project
// in the list panel, a header naming the selection, and the preview area
// that plays the selected shot, cassette or AVI file. The window has no
// system caption; its own caption bar moves, sizes and closes it.
//
// The lists' data lives in TManagerLists; this form shows it and previews
// the selected entry. Main thread only.

#include "manager/FolderOps.h"
#include "manager/ManagerLists.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QMimeData;
class QLabel;
class QListWidget;
class QMenu;
class QTabBar;
class QToolButton;

namespace engine {
class TAboutbox;
class TColorPanel;
class TDisplay;
class TFramePtr;
class TTapeServer;
class TZOTAPlayer;
class TZoTimer;
}

namespace manager {

class TManagerNotify;
class TMediaPlayer;
class TPages;
class TZOTACaption;
class TZoClipXPlayer;

class TZOTAManager : public QWidget {
public:
    // Reads the lists of ProjectsFolder (engine::ProjectsDir() for the
    // program) and previews the first entry.
    explicit TZOTAManager(const std::string& ProjectsFolder, QWidget* parent = nullptr);
    ~TZOTAManager() override;

    void ReadGroups();
    void ReadProjects();
    void ReadShots();
    std::string GroupPath() const { return m_lists.GroupPath(); }
    std::string ProjectPath() const { return m_lists.ProjectPath(); }
    std::string ShotPath() const { return m_lists.ShotPath(); }
    const TManagerLists& Lists() const { return m_lists; }

    // Selection handlers, also run when code selects and when the selected
    // tab or entry is clicked again (a re-read, a restarted preview).
    void TabGroupsClick();
    void lbProjectsClick();
    void LbShotsClick();

    // Opens the selected entry in the program that edits it: a shot in the
    // animation program, a clip project in Snipwright (an open one is brought
    // to the front), a cassette in the AVI export, an AVI file in the
    // desktop's player.
    void LbShotsDblClick();
    void MEditShotClick() { LbShotsDblClick(); }
    // The announced windows; Corvanta's token names its channel.
    TManagerNotify& Notify() { return *m_notify; }
    // Shows the AVI export for a cassette (a local path), modally.
    std::function<void(const QString& Path)> OnAviConvert;
    // Opens a file in the desktop's associated program; false when none.
    std::function<bool(const QString& Path)> OnOpenFile;
    // A message for the user; a message box unless replaced.
    std::function<void(const QString& Message)> ShowMessage;

    void AppHint(const QString& Hint);
    // Moves the list panel to the other side.
    void SpeedButton1Click();
    bool ListpanelLeft() const { return m_listpanelLeft; }
    void Image1Click();
    void FormDeactivate();

    // The cassette player's controls and events.
    void btxplayClick();
    void btxrewMouseDown();
    void btxrewMouseUp();
    void btxstartClick();
    void caaChange();
    void cplayerFrmps(int32_t Frmps);
    void cplayerheader(int32_t clps, int32_t ptime, const std::string& cnam, const std::string& ci1,
                       const std::string& ci2);

    void pnplayResize();
    void ColorPanel4Resize();
    void Panel2Resize();
    // A rectangle of Inner's size centred in Outer (Outer's right and bottom
    // taken as its width and height).
    static QRect CenterRect(const QRect& Inner, const QRect& Outer);
    // The cassette information line for a header's texts (Windows-1250).
    static QString HeaderLine(int32_t clps, int32_t ptime, const std::string& cnam, const std::string& ci1,
                              const std::string& ci2);

    // Components, named as on the form.
    TZOTACaption* zocapt;
    engine::TColorPanel* ColorPanel9;
    engine::TColorPanel* ColorPanel10;
    engine::TColorPanel* ColorPanel11;
    QLabel* LbProject;
    QLabel* LbGroup;
    QLabel* LbShot;
    QLabel* Image1;
    QWidget* ppmain;
    engine::TColorPanel* Listpanel;
    QToolButton* ToolButton5;
    QToolButton* ToolButton4;
    QToolButton* ToolButton1;
    QToolButton* SpeedButton1;
    QListWidget* lbProjects;
    QListWidget* LbShots;
    QListWidget* animators;
    QTabBar* TabGroups;
    QLabel* messbar;
    QLabel* Hintbar;
    QMenu* MGroup;
    QMenu* MProject;
    QMenu* MShot;
    engine::TTapeServer* TapeServer;
    engine::TFramePtr* FramePtr;
    engine::TZoTimer* ZoTimer2 = nullptr;
    TPages* players;
    // Page 1: the shot.
    QWidget* ppShot;
    engine::TZOTAPlayer* Player;
    engine::TDisplay* Display1;
    // Page 2: the cassette, made when the first cassette is previewed;
    // until then these are null.
    QWidget* ppcassete = nullptr;
    engine::TColorPanel* pnplay = nullptr;
    QWidget* tbplay = nullptr;
    QToolButton* btxstart = nullptr;
    QToolButton* btxrew = nullptr;
    QToolButton* btxplay = nullptr;
    QComboBox* caa = nullptr;
    TZoClipXPlayer* cplayer = nullptr;
    QLabel* cinfo = nullptr;
    QLabel* lfrmps = nullptr;
    // Page 3: the AVI file.
    QWidget* mppanel;
    engine::TColorPanel* ColorPanel4;
    TMediaPlayer* MPlayer;
    QWidget* Panel2;
    engine::TAboutbox* Aboutbox;

    // Item commands (ManagerItems.cpp): new items, rename, delete, the
    // menus, copy and paste through the clipboard, drag and drop.
    void BtAddGroupClick();
    void BtAddProjectClick();
    void BtAddShotClick();
    void MNewClipsClick();
    void Pejmenuj1Click();
    void Zru1Click();
    void MProjectPopup();
    void MShotPopup();
    void ACutClick();
    // FromMenu: the files come from the clipboard, else the last drop's.
    void MPasteProjectClick(bool FromMenu);
    void MPasteShotClick(bool FromMenu);
    void MPasteGroupClick(bool FromMenu);
    // "Vlož..." with " projekt" gives "Vlož...  projekt".
    static QString AppendSuffix(const QString& Caption, const QString& Suffix);
    static void SetMenuSuffix(QAction* Item, const QString& Suffix);
    // The paste items' suffixes and the edit item's caption by file kind;
    // an empty suffix disables the item.
    static QString PasteProjectSuffix(int Kind);
    static QString PasteShotSuffix(int Kind);
    static QString EditShotCaption(int Kind);
    // The file list on the clipboard as stored paths; empty when none.
    static std::vector<std::string> ClipboardFiles();

    QAction* MNewGroup = nullptr;
    QAction* MPasteGroup = nullptr;
    QAction* MNewProject = nullptr;
    QAction* MCopyProject = nullptr;
    QAction* MPasteProject = nullptr;
    QAction* MAddShot = nullptr;
    QAction* MAddClips = nullptr;
    QAction* MNewShot = nullptr;
    QAction* MNewClips = nullptr;
    QAction* MCopyShot = nullptr;
    QAction* MPasteShot = nullptr;
    QAction* Pejmenuj1 = nullptr;
    QAction* Zru1 = nullptr;
    QAction* MEditShot = nullptr;
    // The input box: the typed text, or Default on Cancel. Replaceable (tests).
    std::function<QString(const QString& Caption, const QString& Prompt, const QString& Default)> InputBox;
    // A question with Yes, No and Cancel; true on Yes. Replaceable (tests).
    std::function<bool(const QString& Text, const QString& Caption)> AskYes;
    // Runs a drag of Data out of a list; unset, a Qt drag. Replaceable (tests).
    std::function<void(QMimeData* Data)> StartDrag;
    // The file list a drag out of a list carries, set by the last press.
    std::vector<std::string> DragFiles() const { return m_dragFiles; }
    int32_t HoverIndex() const { return m_hoverIndex; }

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildLayout();
    void buildMenus();
    bool itemEvent(QObject* watched, QEvent* event);
    void listMouseDown(QWidget* List, const QPoint& At);
    // The tab or row of List at a point, and the selected one; -1 for none.
    int32_t listIndexAt(QWidget* List, const QPoint& At) const;
    int32_t listCurrentIndex(QWidget* List) const;
    // The click handler of List, for a click on its selected tab or entry.
    void selectedClick(QWidget* List);
    void startDrag(QWidget* List);
    void paste(int Into, bool FromMenu, std::vector<std::string>& Files);
    void reportItem(int Result, const QString& Path, int64_t Holder = 0);
    void buildPreviews();
    // Makes the cassette page, once: most starts preview no cassette.
    void buildCassettePage();
    void showLists();
    // Makes List show Items and select row Index; Shown mirrors what it
    // shows.
    static void refill(QListWidget* List, std::vector<TListItem>& Shown, const std::vector<TListItem>& Items,
                       int32_t Index);
    void showLabels();
    // The previews that are not Keep stop; the AVI file is closed.
    enum class Preview { Shot, Cassette, Video };
    void stopOthers(Preview Keep);
    void previewShot(const std::string& Path);
    void previewCassette(const std::string& Path);
    void previewVideo(const std::string& Path);
    void previewFailed(const QString& Message);
    // Brings Path's announced window to the front (true), or starts Program
    // on Path (false).
    bool openEditor(const QString& Program, const QString& Path);
    // Mirrors the announced windows into `animators` as the shot list's
    // paths, which its open marks look up.
    void showAnimators();

    TManagerLists m_lists;
    // What the folder operations of a paste report to: the message box.
    TFolderHooks m_folderHooks;
    std::string m_projectsFolder;
    std::unique_ptr<TManagerNotify> m_notify;
    // The groups the tabs show, and the items of the project and shot lists.
    std::vector<std::string> m_tabPaths;
    std::vector<TListItem> m_shownProjects, m_shownShots;
    std::unique_ptr<engine::TZoTimer> m_zoTimer2;
    bool m_listpanelLeft = false;
    bool m_showingLists = false;
    bool m_shotInvalid = false;
    // The previewed shot loaded without some of its files: marked, not
    // refused.
    bool m_shotDamaged = false;
    QString m_previewError;
    QWidget* m_body = nullptr;
    // Drag and drop: the list last pressed, where, and the files it offers;
    // the item or tab highlighted while dragging; each target's files.
    QWidget* m_activeList = nullptr;
    QPoint m_mouseDownPoint;
    // A left press on the selected tab or entry of this list, at this index:
    // its release there is a click (a drag or a double-click is none).
    QWidget* m_pressedSelected = nullptr;
    int32_t m_pressedIndex = -1;
    std::vector<std::string> m_dragFiles;
    int32_t m_dragImage = 0;
    int32_t m_hoverIndex = -1;
    std::vector<std::string> m_dropProject, m_dropShot, m_dropGroup;
};

}

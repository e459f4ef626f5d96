#include "manager/Manager.h"

#include "engine/controls/ColorPanel.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/controls/about.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/timing/zotatimer.h"
#include "manager/FolderOps.h"
#include "manager/ManagerImages.h"
#include "manager/ManagerNotify.h"
#include "manager/MediaPlayer.h"
#include "manager/Pages.h"
#include "manager/clipXplayer.h"
#include "manager/wshell.h"
#include "manager/zocaption.h"
#include "platform/app/Aside.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QToolButton>

#include <cstdio>
#include <exception>
#include <future>

namespace manager {

namespace {

QString localOf(const std::string& Stored)
{
    return QString::fromStdString(platform::localPath(Stored).string());
}

// What the previewed shot lacks although it loaded: a tape file that is no
// tape, track files that were skipped. Empty when nothing.
QString shotDamage(const engine::TShot& Shot, engine::TFileKind Kind)
{
    if (Kind == engine::fkTape && Shot.NotATape())
        return QString::fromUtf8("Soubor je poškozen nebo má neplatný formát");
    QStringList skipped;
    for (const engine::TShot::TSkippedFile& file : Shot.SkippedFiles())
        skipped << platform::fromCp1250(file.Name) + QStringLiteral(" (") + QString::fromUtf8(file.Why).simplified() + QStringLiteral(")");
    return skipped.isEmpty() ? QString() : QString::fromUtf8("Vynechané soubory stop: ") + skipped.join(QStringLiteral("; "));
}

}

TZOTAManager::TZOTAManager(const std::string& ProjectsFolder, QWidget* parent)
    : QWidget(parent)
    , m_lists(ProjectsFolder)
    , m_projectsFolder(ProjectsFolder)
    , m_notify(std::make_unique<TManagerNotify>())
{
    // The header's picture is the form's slowest piece and needs nothing of
    // it: drawn aside while the controls are made.
    std::future<QImage> logo = platform::runAside([] { return ManagerLogo(150, 58); });
    ShowMessage = [this](const QString& Message) { QMessageBox::information(this, windowTitle(), Message); };
    OnOpenFile = [](const QString& Path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(Path)); };
    QString error;
    if (!m_notify->Listen(&error))
        std::fprintf(stderr, "corvanta: no registration channel: %s\n", error.toLocal8Bit().constData());
    m_notify->OnChange = [this] { showAnimators(); };
    buildLayout();
    buildMenus();
    connect(LbShots, &QListWidget::itemDoubleClicked, this, [this] { LbShotsDblClick(); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ReadGroups();
    zocapt->SetForm(this);
    Image1->setPixmap(QPixmap::fromImage(logo.get()));
}

TZOTAManager::~TZOTAManager()
{
    Player->SetPlaying(false);
    Player->Display = nullptr;
    MPlayer->Close();
    if (cplayer)
        cplayer->SetPlaying(false);
    // The player steps from the timer, which goes with this object's
    // members, before the child widgets: the player goes first.
    delete cplayer;
}

void TZOTAManager::ReadGroups()
{
    m_lists.ReadGroups();
    showLists();
    if (!ProjectPath().empty())
        LbShotsClick();
    showLabels();
}

void TZOTAManager::ReadProjects()
{
    m_lists.ReadProjects();
    showLists();
    if (!ProjectPath().empty())
        LbShotsClick();
    showLabels();
}

void TZOTAManager::ReadShots()
{
    m_lists.ReadShots();
    showLists();
    if (!ProjectPath().empty())
        LbShotsClick();
    showLabels();
}

void TZOTAManager::TabGroupsClick()
{
    m_lists.SelectGroup(TabGroups->currentIndex());
    showLists();
    if (!ProjectPath().empty())
        LbShotsClick();
    showLabels();
}

void TZOTAManager::lbProjectsClick()
{
    m_lists.SelectProject(lbProjects->currentRow());
    showLists();
    if (!ProjectPath().empty())
        LbShotsClick();
    showLabels();
}

int32_t TZOTAManager::listIndexAt(QWidget* List, const QPoint& At) const
{
    if (List == TabGroups)
        return TabGroups->tabAt(At);
    return static_cast<QListWidget*>(List)->indexAt(At).row();
}

int32_t TZOTAManager::listCurrentIndex(QWidget* List) const
{
    if (List == TabGroups)
        return TabGroups->currentIndex();
    return static_cast<QListWidget*>(List)->currentRow();
}

void TZOTAManager::selectedClick(QWidget* List)
{
    // Clicking the selection is how the user has a group or project read
    // again (nothing watches the folders) and a shot played again.
    if (List == TabGroups)
        TabGroupsClick();
    else if (List == lbProjects)
        lbProjectsClick();
    else if (List == LbShots)
        LbShotsClick();
}

void TZOTAManager::showAnimators()
{
    if (!animators)
        return;
    QStringList open;
    const std::vector<TListItem>& shots = m_lists.Shots();
    if (!m_notify->animators().empty() && !shots.empty()) {
        // The entries share one folder: its canonical form is looked up
        // once, and an entry's is that and its name, unless the entry is a
        // link, which may lead anywhere.
        const QString folder = TManagerNotify::CanonicalKey(QFileInfo(localOf(shots.front().Path)).absolutePath());
        const QString prefix = folder.endsWith('/') ? folder : folder + '/';
        for (const TListItem& item : shots) {
            const QString key = item.IsLink
                ? TManagerNotify::CanonicalKey(localOf(item.Path))
                : prefix + platform::fromCp1250Path(std::string_view(item.Path).substr(item.Path.rfind('\\') + 1));
            if (m_notify->FindKey(key) != 0)
                open << platform::fromCp1250(item.Path);
        }
    }
    bool same = animators->count() == open.size();
    for (int i = 0; same && i < open.size(); ++i)
        same = animators->item(i)->text() == open[i];
    if (!same) {
        animators->clear();
        animators->addItems(open);
    }
    LbShots->viewport()->update();
}

bool TZOTAManager::openEditor(const QString& Program, const QString& Path)
{
    const TManagerNotify::PeerId window = m_notify->Find(Path);
    if (window != 0 && m_notify->BringToFront(window))
        return true;
    QString error;
    if (!StartProgram(Program, Path, m_notify->Token(), &error))
        ShowMessage(error);
    return false;
}

void TZOTAManager::LbShotsDblClick()
{
    const std::string path = ShotPath();
    const engine::TFileKind kind = engine::FileKindOfName(path);
    const bool shot = kind == engine::fkShot || kind == engine::fkTape;
    if (shot && (TapeServer->Invalid != 0 || m_shotInvalid)) {
        ShowMessage(QString::fromUtf8("Soubor má neplatný formát"));
        return;
    }
    // The editor gets the shot's files: both players stop, the shot closes.
    const bool playing = Player->IsPlaying();
    Player->SetPlaying(false);
    if (cplayer) {
        cplayer->SetActive(false);
        cplayer->SetPlaying(false);
    }
    TapeServer->Clear();
    if (path.empty())
        return;
    const QString local = QString::fromStdString(platform::localPath(path).string());
    switch (kind) {
    case engine::fkShot:
    case engine::fkTape:
        // A started editor works on the shot: the preview stays empty.
        if (!openEditor(QStringLiteral("animator"), local))
            return;
        break;
    case engine::fkClipList:
        if (!openEditor(QStringLiteral("snipwright"), local))
            return;
        break;
    case engine::fkCassette:
        if (OnAviConvert) {
            try {
                OnAviConvert(local);
            } catch (const std::exception& e) {
                ShowMessage(QString::fromUtf8(e.what()));
            }
        }
        ReadShots();
        break;
    case engine::fkVideo:
        if (OnOpenFile && !OnOpenFile(local))
            ShowMessage(QString::fromUtf8("Soubor %1 nelze otevřít.").arg(local));
        break;
    default:
        break;
    }
    if (shot) {
        try {
            Player->LoadTape(path);
        } catch (const std::exception& e) {
            previewFailed(QString::fromUtf8(e.what()));
            return;
        }
        Display1->Composer().SetActive(true);
        Display1->Repaint();
    }
    Player->SetPlaying(playing);
}

void TZOTAManager::showLists()
{
    m_showingLists = true;
    // The tabs are made again only when the groups changed, not under the
    // tab bar's own click.
    std::vector<std::string> groups;
    for (const TListItem& group : m_lists.Groups())
        groups.push_back(group.Path);
    if (groups != m_tabPaths) {
        while (TabGroups->count() > 0)
            TabGroups->removeTab(TabGroups->count() - 1);
        for (const std::string& path : groups)
            TabGroups->addTab(platform::fromCp1250Path(TManagerLists::TabText(path)));
        m_tabPaths = std::move(groups);
    }
    TabGroups->setCurrentIndex(m_lists.GroupIndex());
    refill(lbProjects, m_shownProjects, m_lists.Projects(), m_lists.ProjectIndex());
    refill(LbShots, m_shownShots, m_lists.Shots(), m_lists.ShotIndex());
    m_showingLists = false;
    showAnimators();
}

void TZOTAManager::refill(QListWidget* List, std::vector<TListItem>& Shown, const std::vector<TListItem>& Items,
                          int32_t Index)
{
    // Only the rows between the unchanged head and tail are made again, so
    // a re-read of an unchanged folder touches no row.
    size_t head = 0;
    while (head < Shown.size() && head < Items.size() && Shown[head] == Items[head])
        ++head;
    size_t tail = 0;
    while (tail < Shown.size() - head && tail < Items.size() - head
           && Shown[Shown.size() - 1 - tail] == Items[Items.size() - 1 - tail])
        ++tail;
    const size_t removed = Shown.size() - head - tail;
    if (removed == Shown.size())
        List->clear();
    else if (removed > 0)
        List->model()->removeRows(static_cast<int>(head), static_cast<int>(removed));
    for (size_t i = head; i < Items.size() - tail; ++i) {
        auto* li = new QListWidgetItem(platform::fromCp1250Path(Items[i].Text));
        li->setData(Qt::UserRole, QByteArray::fromStdString(Items[i].Path));
        List->insertItem(static_cast<int>(i), li);
    }
    Shown = Items;
    List->setCurrentRow(Index);
    if (QListWidgetItem* current = List->currentItem())
        List->scrollToItem(current);
}

void TZOTAManager::showLabels()
{
    LbGroup->setText(platform::fromCp1250Path(m_lists.GroupLabel()));
    LbProject->setText(platform::fromCp1250Path(m_lists.ProjectLabel()));
    LbShot->setText(platform::fromCp1250Path(m_lists.ShotLabel(m_shotInvalid || m_shotDamaged)));
}

void TZOTAManager::LbShotsClick()
{
    const std::string path = ShotPath();
    m_shotInvalid = false;
    m_shotDamaged = false;
    LbShot->setText(platform::fromCp1250Path(engine::FileNameNoExt(path)));
    switch (engine::FileKindOfName(path)) {
    case engine::fkShot:
    case engine::fkTape: previewShot(path); break;
    case engine::fkCassette: previewCassette(path); break;
    case engine::fkVideo: previewVideo(path); break;
    default: break;  // the previous preview goes on
    }
}

void TZOTAManager::stopOthers(Preview Keep)
{
    // Only one preview plays: the others stop, and the AVI file is closed so
    // its sound ends and the file is free for other work.
    if (Keep != Preview::Cassette && cplayer) {
        cplayer->SetPlaying(false);
        cplayer->Pause();
        cplayer->SetSoundOn(false);
        cplayer->SetMusicOn(false);
    }
    if (Keep != Preview::Shot) {
        Player->SetPlaying(false);
        TapeServer->Clear();
    }
    if (Keep != Preview::Video) {
        MPlayer->SetButtonsEnabled(false);
        MPlayer->Close();
    }
}

void TZOTAManager::previewShot(const std::string& Path)
{
    stopOthers(Preview::Shot);
    players->SetPageIndex(1);
    try {
        Player->LoadTape(Path);
    } catch (const std::exception& e) {
        m_shotInvalid = true;
        previewFailed(QString::fromStdString(e.what()));
        return;
    }
    Display1->Composer().SetActive(true);
    Display1->show();
    Display1->Repaint();
    Player->SetPlaying(true);
    if (TapeServer->Invalid != 0) {
        m_shotInvalid = true;
        LbShot->setText(platform::fromCp1250Path(m_lists.ShotLabel(true)));
    } else if (const QString damage = shotDamage(TapeServer->Shot(), engine::FileKindOfName(Path)); !damage.isEmpty()) {
        // Marked as unreadable, yet the editor may still open it to mend it.
        m_shotDamaged = true;
        LbShot->setText(platform::fromCp1250Path(m_lists.ShotLabel(true)));
        AppHint(damage);
    }
}

void TZOTAManager::previewCassette(const std::string& Path)
{
    buildCassettePage();
    stopOthers(Preview::Cassette);
    cplayer->SetPlaying(false);
    cplayer->Resume();
    cplayer->show();
    try {
        cplayer->OpenFile(Path);
    } catch (const std::exception& e) {
        cplayer->SetPlaying(false);
        cplayer->SetStream(nullptr);
        players->SetPageIndex(2);
        m_shotInvalid = true;
        previewFailed(QString::fromStdString(e.what()));
        btxplay->setChecked(false);
        return;
    }
    cplayer->RunClock(false);
    players->SetPageIndex(2);
    cplayer->SetSoundOn(true);
    cplayer->SetMusicOn(true);
    cplayer->SetLoop(true);
    cplayer->update();
    cplayer->SetPlaying(true);
    btxplay->setChecked(cplayer->Playing());
}

void TZOTAManager::previewVideo(const std::string& Path)
{
    stopOthers(Preview::Video);
    MPlayer->SetButtonsEnabled(true);
    players->SetPageIndex(3);
    MPlayer->SetFileName(QString::fromStdString(platform::localPath(Path).string()));
    MPlayer->Open();
    Panel2->update();
    Panel2Resize();
    MPlayer->Play();
}

void TZOTAManager::previewFailed(const QString& Message)
{
    m_shotInvalid = true;
    LbShot->setText(platform::fromCp1250Path(m_lists.ShotLabel(true)));
    AppHint(Message);
}

void TZOTAManager::AppHint(const QString& Hint)
{
    Hintbar->setText(QStringLiteral("  ") + Hint);
}

void TZOTAManager::SpeedButton1Click()
{
    auto* row = static_cast<QBoxLayout*>(m_body->layout());
    row->removeWidget(Listpanel);
    m_listpanelLeft = !m_listpanelLeft;
    row->insertWidget(m_listpanelLeft ? 0 : 1, Listpanel);
}

void TZOTAManager::Image1Click()
{
    Aboutbox->exec();
}

void TZOTAManager::FormDeactivate()
{
    if (cplayer)
        cplayer->SetActive(false);
}

void TZOTAManager::btxplayClick()
{
    cplayer->SetPlaying(btxplay->isChecked());
}

void TZOTAManager::btxrewMouseDown()
{
    cplayer->SetStepsPerFrame(4);
}

void TZOTAManager::btxrewMouseUp()
{
    cplayer->SetStepsPerFrame(20);
}

void TZOTAManager::btxstartClick()
{
    cplayer->Restart();
}

void TZOTAManager::caaChange()
{
    cplayer->SetAAlias(caa->currentIndex());
}

void TZOTAManager::cplayerFrmps(int32_t Frmps)
{
    lfrmps->setText(QString::number(Frmps) + QStringLiteral(" FPS"));
}

QString TZOTAManager::HeaderLine(int32_t clps, int32_t ptime, const std::string& cnam, const std::string& ci1,
                                 const std::string& ci2)
{
    // The length as a time of day at 5 frames a second, seconds truncated.
    const int64_t seconds = (std::max<int64_t>(ptime, 0) / 5) % 86400;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600)
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("  ") + platform::fromCp1250(cnam) + QStringLiteral(" | ") + platform::fromCp1250(ci1)
        + QStringLiteral(" | ") + platform::fromCp1250(ci2) + QStringLiteral("    Clips:") + QString::number(clps)
        + QStringLiteral("  Time:") + time;
}

void TZOTAManager::cplayerheader(int32_t clps, int32_t ptime, const std::string& cnam, const std::string& ci1,
                                 const std::string& ci2)
{
    cinfo->setText(HeaderLine(clps, ptime, cnam, ci1, ci2));
}

void TZOTAManager::pnplayResize()
{
    tbplay->move((pnplay->width() - tbplay->width()) / 2, 0);
}

void TZOTAManager::ColorPanel4Resize()
{
    MPlayer->move((ColorPanel4->width() - MPlayer->width()) / 2, (ColorPanel4->height() - MPlayer->height()) / 2);
}

void TZOTAManager::Panel2Resize()
{
    const QSize video = MPlayer->VideoSize();
    if (video.isEmpty())
        return;
    MPlayer->SetDisplayRect(CenterRect(QRect(QPoint(0, 0), video), QRect(0, 0, Panel2->width(), Panel2->height())));
}

QRect TZOTAManager::CenterRect(const QRect& Inner, const QRect& Outer)
{
    const int w = Inner.width();
    const int h = Inner.height();
    const int left = (Outer.width() - w) / 2;
    const int top = (Outer.height() - h) / 2;
    return QRect(left, top, w, h);
}

bool TZOTAManager::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (!tip.isEmpty())
            AppHint(tip);
        return true;
    }
    return QWidget::event(e);
}

void TZOTAManager::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
    QWidget::changeEvent(e);
}

bool TZOTAManager::eventFilter(QObject* watched, QEvent* event)
{
    if (itemEvent(watched, event))
        return true;
    if (event->type() == QEvent::Resize) {
        if (watched == pnplay)
            pnplayResize();
        else if (watched == ColorPanel4)
            ColorPanel4Resize();
        else if (watched == Panel2)
            Panel2Resize();
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TZOTAManager::closeEvent(QCloseEvent* e)
{
    // The animation program's windows are asked to quit; none is waited for.
    m_notify->QuitAnimators();
    Player->SetPlaying(false);
    MPlayer->Close();
    if (cplayer)
        cplayer->SetPlaying(false);
    QWidget::closeEvent(e);
}

}

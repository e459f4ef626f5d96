// The main form's item commands: the three menus, new groups, projects,
// shots and clip projects, rename and delete, copy and paste through the
// clipboard's file list, and drag and drop between the lists and with other
// programs (text/uri-list both ways).

#include "manager/Manager.h"

#include "engine/core/files/ZoFiles.h"
#include "manager/FolderOps.h"
#include "manager/ItemOps.h"
#include "manager/ManagerImages.h"
#include "manager/MediaPlayer.h"
#include "manager/UriList.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <utility>

namespace manager {

namespace {

QString ui(const std::string& cp) { return platform::fromCp1250Path(cp); }
std::string cp(const QString& text) { return platform::toCp1250(text); }

// The frame over the item or tab a drag hovers: lime while dragging, the
// dotted focus frame once the drag has left.
class HoverFrame : public QWidget {
public:
    explicit HoverFrame(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void showAt(const QRect& r, bool focus)
    {
        m_focus = focus;
        setGeometry(r);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_focus) {
            QPen pen(Qt::white, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            p.setPen(QColor(0, 255, 0));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }

private:
    bool m_focus = false;
};

HoverFrame* frameOn(QWidget* w)
{
    // No meta-object of its own, so found by its C++ type.
    for (QObject* child : w->children())
        if (auto* f = dynamic_cast<HoverFrame*>(child))
            return f;
    return new HoverFrame(w);
}

int kindOfFirst(const std::vector<std::string>& files)
{
    return files.empty() ? engine::fkNone : engine::FileKindOfName(files.front());
}

}

void TZOTAManager::buildMenus()
{
    auto item = [](QMenu* menu, const char* caption, int image) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        if (image >= 0)
            a->setIcon(ManagerImage(image));
        return a;
    };
    MNewGroup = item(MGroup, "Nová skupina", 4);
    MGroup->addSeparator();
    MPasteGroup = item(MGroup, "Vlož projekt", -1);
    MNewProject = item(MProject, "Nový projekt", 3);
    MProject->addSeparator();
    MCopyProject = item(MProject, "Kopíruj projekt", -1);
    MPasteProject = item(MProject, "Vlož...", -1);
    MProject->addSeparator();
    MAddShot = item(MProject, "Přidej záběr", 0);
    MAddClips = item(MProject, "Přidej střih", 1);
    MNewShot = item(MShot, "Nový záběr", 0);
    MNewClips = item(MShot, "Nový střih", 1);
    MShot->addSeparator();
    MCopyShot = item(MShot, "Kopíruj", -1);
    MPasteShot = item(MShot, "Vlož", -1);
    MShot->addSeparator();
    Pejmenuj1 = item(MShot, "Přejmenuj...", -1);
    Zru1 = item(MShot, "Zruš", -1);
    MShot->addSeparator();
    MEditShot = item(MShot, "Edituj", -1);

    connect(MNewGroup, &QAction::triggered, this, [this] { BtAddGroupClick(); });
    connect(MPasteGroup, &QAction::triggered, this, [this] { MPasteGroupClick(true); });
    connect(MNewProject, &QAction::triggered, this, [this] { BtAddProjectClick(); });
    connect(MCopyProject, &QAction::triggered, this, [this] { ACutClick(); });
    connect(MPasteProject, &QAction::triggered, this, [this] { MPasteProjectClick(true); });
    connect(MAddShot, &QAction::triggered, this, [this] { BtAddShotClick(); });
    connect(MNewShot, &QAction::triggered, this, [this] { BtAddShotClick(); });
    connect(MNewClips, &QAction::triggered, this, [this] { MNewClipsClick(); });
    connect(MCopyShot, &QAction::triggered, this, [this] { ACutClick(); });
    connect(MPasteShot, &QAction::triggered, this, [this] { MPasteShotClick(true); });
    connect(Pejmenuj1, &QAction::triggered, this, [this] { Pejmenuj1Click(); });
    connect(Zru1, &QAction::triggered, this, [this] { Zru1Click(); });
    connect(MEditShot, &QAction::triggered, this, [this] { MEditShotClick(); });
    connect(MProject, &QMenu::aboutToShow, this, [this] { MProjectPopup(); });
    connect(MShot, &QMenu::aboutToShow, this, [this] { MShotPopup(); });

    // The lists' popup menus and drop targets.
    const std::pair<QWidget*, QMenu*> popups[] = {{TabGroups, MGroup}, {lbProjects, MProject}, {LbShots, MShot}};
    for (const auto& popup : popups) {
        QWidget* w = popup.first;
        QMenu* menu = popup.second;
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [w, menu](const QPoint& at) { menu->popup(w->mapToGlobal(at)); });
    }
    for (QWidget* w : {static_cast<QWidget*>(TabGroups), lbProjects->viewport(), LbShots->viewport()}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }

    InputBox = [this](const QString& Caption, const QString& Prompt, const QString& Default) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, Caption, Prompt, QLineEdit::Normal, Default, &ok);
        return ok ? text : Default;
    };
    AskYes = [this](const QString& Text, const QString& Caption) {
        return QMessageBox::warning(this, Caption, Text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            == QMessageBox::Yes;
    };
    m_folderHooks.FolderMessage = [this](const std::string& Text) {
        if (ShowMessage)
            ShowMessage(QString::fromStdString(Text));
    };
}

void TZOTAManager::reportItem(int Result, const QString& Path, int64_t Holder)
{
    switch (static_cast<TItemResult>(Result)) {
    case TItemResult::BadName:
        ShowMessage(QString::fromUtf8("Název nesmí obsahovat \"/\" ani \"\\\" a nesmí být \".\" ani \"..\"."));
        break;
    case TItemResult::OutsideCodePage: {
        QString lacking;
        for (const char32_t c : Path.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (!platform::cp1250Holds(one) && !lacking.contains(one))
                lacking += one;
        }
        ShowMessage(QString::fromUtf8("Název nesmí obsahovat znaky mimo středoevropskou znakovou sadu")
                    + (lacking.isEmpty() ? QString() : QStringLiteral(" (") + lacking + QStringLiteral(")"))
                    + QStringLiteral("."));
        break;
    }
    case TItemResult::Exists: ShowMessage(QString::fromUtf8("Soubor již existuje:\n") + Path); break;
    case TItemResult::IsFolder:
        ShowMessage(QString::fromUtf8("Složka nebyla odstraněna, odstranit lze jen soubor:\n") + Path);
        break;
    case TItemResult::Failed: ShowMessage(QString::fromUtf8("Operace se nezdařila:\n") + Path); break;
    case TItemResult::Held:
        ShowMessage(QString::fromUtf8("Projekt klipů je otevřen ve Snipwrightu")
                    + (Holder ? QStringLiteral(" (proces %1)").arg(Holder) : QString())
                    + QString::fromUtf8(", nelze jej přejmenovat ani odstranit:\n") + Path);
        break;
    default: break;
    }
}

namespace {

std::vector<std::string> pathsOf(const std::vector<TListItem>& items)
{
    std::vector<std::string> paths;
    for (const TListItem& item : items)
        paths.push_back(item.Path);
    return paths;
}

// Runs make with a typed name the code page holds. One that it cannot hold
// would be stored as another name ("日本" as "??"): refused, the outcome
// carrying the typed text for the message.
TItemOutcome withTypedName(const QString& name, const std::function<TItemOutcome(const std::string&)>& make)
{
    if (!platform::cp1250Holds(name))
        return {TItemResult::OutsideCodePage, platform::toCp1250Path(name)};
    return make(cp(name));
}

}

void TZOTAManager::BtAddGroupClick()
{
    const QString name = InputBox(QString::fromUtf8("Nová skupina"), QStringLiteral("  Název:"),
                                  ui(DefaultGroupName(m_lists.Groups().size())));
    const TItemOutcome out = withTypedName(name, [&](const std::string& n) { return NewGroup(m_projectsFolder, n); });
    if (out.Result != TItemResult::Exists)
        reportItem(static_cast<int>(out.Result), ui(out.Path));
    if (out.Result == TItemResult::Done)
        ReadGroups();
}

void TZOTAManager::BtAddProjectClick()
{
    const QString name = InputBox(QStringLiteral("Novy projekt"), QStringLiteral("  Název:"),
                                  ui(DefaultProjectName(m_lists.Projects().size())));
    const TItemOutcome out = withTypedName(name, [&](const std::string& n) { return NewProject(GroupPath(), n); });
    if (out.Result != TItemResult::Exists)
        reportItem(static_cast<int>(out.Result), ui(out.Path));
    if (out.Result == TItemResult::Done)
        ReadProjects();
}

void TZOTAManager::BtAddShotClick()
{
    const QString name = InputBox(QStringLiteral("Novy zaber"), QStringLiteral("  Název:"),
                                  ui(DefaultShotName(m_lists.Shots().size())));
    const TItemOutcome out = withTypedName(name, [&](const std::string& n) { return NewShot(ProjectPath(), n); });
    if (out.Result != TItemResult::Exists)
        reportItem(static_cast<int>(out.Result), ui(out.Path));
    if (out.Result == TItemResult::Done)
        ReadShots();
}

void TZOTAManager::MNewClipsClick()
{
    const QString name = InputBox(QString::fromUtf8("Nový střih"), QStringLiteral("  Název:"),
                                  ui(DefaultClipsName(pathsOf(m_lists.Shots()))));
    const TItemOutcome out = withTypedName(name, [&](const std::string& n) { return NewClips(ProjectPath(), n); });
    if (out.Result != TItemResult::Exists)
        reportItem(static_cast<int>(out.Result), ui(out.Path));
    if (out.Result == TItemResult::Done)
        ReadProjects();
}

void TZOTAManager::Pejmenuj1Click()
{
    const std::string path = ShotPath();
    if (path.empty())
        return;
    const QString current = ui(engine::FileNameNoExt(path));
    const QString name = InputBox(QString::fromUtf8("Přejmenování souboru"), QString::fromUtf8(" Nový název "), current);
    // A name the code page cannot hold, left as it was, renames nothing.
    if (name.isEmpty() || (name == current && !platform::cp1250Holds(name)))
        return;
    const TItemOutcome out = withTypedName(name, [&](const std::string& n) { return RenameEntry(path, n); });
    reportItem(static_cast<int>(out.Result), ui(out.Path), out.Holder);
    if (out.Result != TItemResult::Nothing)
        ReadShots();
}

void TZOTAManager::Zru1Click()
{
    const std::string path = ShotPath();
    if (path.empty())
        return;
    if (!AskYes(QString::fromUtf8("Opravdu chcete trvale odstranit soubor\n\r[") + ui(path) + QStringLiteral("]?"),
                QString::fromUtf8("Odstranění záběru")))
        return;
    // An AVI file being shown is let go first.
    MPlayer->Close();
    MPlayer->SetFileName(QString());
    const TItemOutcome out = DeleteEntry(path);
    reportItem(static_cast<int>(out.Result), ui(path), out.Holder);
    ReadShots();
}

QString TZOTAManager::AppendSuffix(const QString& Caption, const QString& Suffix)
{
    QString c = Caption;
    const int p = c.indexOf(QLatin1Char(' '));
    if (p > 0)
        c.truncate(p);
    return c + QLatin1Char(' ') + Suffix;
}

void TZOTAManager::SetMenuSuffix(QAction* Item, const QString& Suffix)
{
    Item->setText(AppendSuffix(Item->text(), Suffix));
}

QString TZOTAManager::PasteProjectSuffix(int Kind)
{
    switch (Kind) {
    case engine::fkProject: return QStringLiteral(" projekt");
    case engine::fkShot:
    case engine::fkTape: return QString::fromUtf8(" záběr");
    case engine::fkClipList: return QString::fromUtf8(" střih");
    case engine::fkCassette: return QStringLiteral(" kazetu");
    default: return {};
    }
}

QString TZOTAManager::PasteShotSuffix(int Kind)
{
    switch (Kind) {
    case engine::fkShot:
    case engine::fkTape: return QString::fromUtf8(" záběr");
    case engine::fkClipList: return QString::fromUtf8(" střih");
    case engine::fkCassette: return QStringLiteral(" kazetu");
    case engine::fkVideo: return QStringLiteral(" videoklip");
    default: return {};
    }
}

QString TZOTAManager::EditShotCaption(int Kind)
{
    switch (Kind) {
    case engine::fkShot:
    case engine::fkTape: return QString::fromUtf8("Edituj záběr");
    case engine::fkClipList: return QString::fromUtf8("Edituj střih");
    case engine::fkCassette: return QString::fromUtf8("Převeď kazetu do AVI");
    default: return {};
    }
}

std::vector<std::string> TZOTAManager::ClipboardFiles()
{
    return StoredFilesOfUriList(QApplication::clipboard()->mimeData());
}

void TZOTAManager::MProjectPopup()
{
    const QString suffix = PasteProjectSuffix(kindOfFirst(ClipboardFiles()));
    MPasteProject->setEnabled(!suffix.isEmpty());
    SetMenuSuffix(MPasteProject, suffix);
}

void TZOTAManager::MShotPopup()
{
    const QString suffix = PasteShotSuffix(kindOfFirst(ClipboardFiles()));
    MPasteShot->setEnabled(!suffix.isEmpty());
    SetMenuSuffix(MPasteShot, suffix);
    const QString caption = EditShotCaption(engine::FileKindOfName(ShotPath()));
    MEditShot->setEnabled(!caption.isEmpty());
    MEditShot->setText(caption);
}

void TZOTAManager::ACutClick()
{
    auto* data = new QMimeData;
    data->setUrls(UriListOfStoredFiles(m_dragFiles));
    QApplication::clipboard()->setMimeData(data);
}

void TZOTAManager::paste(int Into, bool FromMenu, std::vector<std::string>& Files)
{
    // A menu paste takes what the clipboard holds now, also nothing.
    if (FromMenu)
        Files = ClipboardFiles();
    if (Files.empty())
        return;
    const TPasteOutcome out = PasteFiles(static_cast<TPasteInto>(Into), Files, GroupPath(), ProjectPath(), m_folderHooks);
    ReadProjects();
    QStringList notes;
    for (const std::string& f : out.Skipped)
        notes << QString::fromUtf8("Soubor již existuje: ") + ui(f);
    for (const std::string& f : out.Failed)
        notes << QString::fromUtf8("Kopírování se nezdařilo: ") + ui(f);
    if (!notes.isEmpty())
        AppHint(notes.join(QStringLiteral("; ")));
}

void TZOTAManager::MPasteProjectClick(bool FromMenu)
{
    paste(static_cast<int>(TPasteInto::Projects), FromMenu, m_dropProject);
}

void TZOTAManager::MPasteShotClick(bool FromMenu)
{
    paste(static_cast<int>(TPasteInto::Shots), FromMenu, m_dropShot);
}

void TZOTAManager::MPasteGroupClick(bool FromMenu)
{
    paste(static_cast<int>(TPasteInto::Groups), FromMenu, m_dropGroup);
}

void TZOTAManager::listMouseDown(QWidget* List, const QPoint& At)
{
    m_activeList = List;
    m_mouseDownPoint = At;
    m_dragFiles.clear();
    if (List == LbShots) {
        if (!ShotPath().empty()) {
            m_dragFiles.push_back(ShotPath());
            AppHint(ui(ShotPath()));
        }
    } else if (!ProjectPath().empty()) {
        m_dragFiles.push_back(ProjectPath());
    }
    switch (engine::FileKindOfName(ShotPath())) {
    case engine::fkShot: m_dragImage = 0; break;
    case engine::fkClipList: m_dragImage = 1; break;
    case engine::fkCassette: m_dragImage = 2; break;
    default: break;
    }
}

void TZOTAManager::startDrag(QWidget* List)
{
    if (m_dragFiles.empty())
        return;
    auto* data = new QMimeData;
    data->setUrls(UriListOfStoredFiles(m_dragFiles));
    if (StartDrag) {
        StartDrag(data);
        delete data;
    } else {
        auto* drag = new QDrag(List);
        drag->setMimeData(data);
        drag->setPixmap(ManagerImage(m_dragImage).scaled(16, 16));
        drag->setHotSpot(QPoint(16, 16));
        drag->exec(Qt::CopyAction);
    }
    ReadProjects();
}

bool TZOTAManager::itemEvent(QObject* watched, QEvent* event)
{
    QWidget* list = nullptr;
    if (watched == lbProjects->viewport())
        list = lbProjects;
    else if (watched == LbShots->viewport())
        list = LbShots;
    else if (watched == TabGroups)
        list = TabGroups;
    if (!list)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint at = e->position().toPoint();
        // A left press selects the item under the pointer before the list
        // offers it; a right press keeps the selection. A press on the item
        // already selected changes nothing: its release runs the click.
        m_pressedSelected = nullptr;
        if (e->button() == Qt::LeftButton) {
            const int32_t index = listIndexAt(list, at);
            if (index >= 0 && index == listCurrentIndex(list)) {
                m_pressedSelected = list;
                m_pressedIndex = index;
            } else if (index >= 0 && list == TabGroups) {
                TabGroups->setCurrentIndex(index);
            } else if (index >= 0) {
                static_cast<QListWidget*>(list)->setCurrentRow(index);
            }
        }
        listMouseDown(list, at);
        frameOn(watched == TabGroups ? TabGroups : static_cast<QWidget*>(watched))->hide();
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint d = e->position().toPoint() - m_mouseDownPoint;
        if (list != TabGroups && list == m_activeList && (e->buttons() & Qt::LeftButton)
            && std::hypot(d.x(), d.y()) > 8.0) {
            m_activeList = nullptr;
            m_pressedSelected = nullptr;
            startDrag(list);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool click = std::exchange(m_pressedSelected, nullptr) == list && e->button() == Qt::LeftButton
            && listIndexAt(list, e->position().toPoint()) == m_pressedIndex && listCurrentIndex(list) == m_pressedIndex;
        if (click)
            selectedClick(list);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The double-click opens the entry; its second release is no click.
        m_pressedSelected = nullptr;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        std::vector<std::string>& files = list == LbShots ? m_dropShot : list == lbProjects ? m_dropProject : m_dropGroup;
        if (event->type() == QEvent::DragEnter) {
            files = StoredFilesOfUriList(e->mimeData());
            if (list != TabGroups)
                m_hoverIndex = -1;
        }
        if (files.empty()) {
            e->ignore();
            return true;
        }
        const int kind = kindOfFirst(files);
        if (event->type() == QEvent::DragEnter) {
            // Taken by kind alone, so that the moves over every item and tab
            // arrive; each move decides where a drop may land.
            const bool taken = list == LbShots
                ? kind == engine::fkShot || kind == engine::fkClipList || kind == engine::fkCassette
                : list == lbProjects ? kind == engine::fkShot || kind == engine::fkProject : kind == engine::fkProject;
            if (taken)
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        const QPoint at = e->position().toPoint();
        bool accept = false;
        if (list == LbShots) {
            accept = kind == engine::fkShot || kind == engine::fkClipList || kind == engine::fkCassette;
        } else if (list == lbProjects) {
            accept = kind == engine::fkShot || kind == engine::fkProject;
            if (kind == engine::fkShot) {
                const int i = lbProjects->indexAt(at).row();
                if (i >= 0 && i != m_hoverIndex)
                    frameOn(lbProjects->viewport())->showAt(lbProjects->visualItemRect(lbProjects->item(i)), false);
                m_hoverIndex = i;
            }
        } else {
            const int i = TabGroups->tabAt(at);
            accept = kind == engine::fkProject && i != TabGroups->currentIndex();
            if (accept) {
                if (i >= 0 && i != m_hoverIndex)
                    frameOn(TabGroups)->showAt(TabGroups->tabRect(i), false);
                m_hoverIndex = i;
            }
        }
        if (accept) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        if (list == lbProjects && m_hoverIndex >= 0 && m_hoverIndex < lbProjects->count())
            frameOn(lbProjects->viewport())->showAt(lbProjects->visualItemRect(lbProjects->item(m_hoverIndex)), true);
        else if (list == TabGroups)
            frameOn(TabGroups)->hide();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (list == LbShots) {
            MPasteShotClick(false);
        } else if (list == lbProjects) {
            frameOn(lbProjects->viewport())->hide();
            if (m_hoverIndex >= 0)
                m_lists.SelectProject(m_hoverIndex);
            MPasteProjectClick(false);
        } else {
            frameOn(TabGroups)->hide();
            if (m_hoverIndex >= 0)
                TabGroups->setCurrentIndex(m_hoverIndex);
            MPasteGroupClick(false);
        }
        return true;
    }
    default: return false;
    }
}

}

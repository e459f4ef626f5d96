#include "editor/ushotDlg.h"

#include "editor/ShotFiles.h"
#include "editor/SkinButton.h"
#include "editor/UserAction.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/controls/ZoPlayer.h"
#include "platform/canvas/FontMatch.h"
#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

using namespace engine;

namespace {

constexpr int kItemHeight = 26;
constexpr int kPathRole = Qt::UserRole;

// The stored path an item of the shot or project list stands for.
std::string itemPath(const QListWidgetItem* item)
{
    return item ? item->data(kPathRole).toByteArray().toStdString() : std::string();
}

// An item of the shot and project lists: its picture at the left, then the
// name between two blanks on each side.
class PathItemDelegate : public QStyledItemDelegate {
public:
    PathItemDelegate(QObject* parent, int picture)
        : QStyledItemDelegate(parent)
        , m_picture(picture)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        painter->drawImage(r.left(), r.top() + 1, ListPicture(m_picture));
        QFont font(platform::matchFontFamily("Arial"));
        font.setPixelSize(13);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
        const QString name = platform::fromCp1250Path(FileNameNoExt(index.data(kPathRole).toByteArray().toStdString()));
        const QFontMetrics metrics(font);
        painter->drawText(r.left() + 24, r.top() + 5 + metrics.ascent(), QStringLiteral("  ") + name + QStringLiteral("  "));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), kItemHeight };
    }

private:
    int m_picture;
};

// A list box whose click handler runs on every click of an entry, as a
// Windows list box's does: a press that moves the selection runs it through
// the selection change (as a key does), a click on the entry that was
// already selected when the button is released over it.
class ClickList : public QListWidget {
public:
    using QListWidget::QListWidget;

    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const int before = currentRow();
        QListWidget::mousePressEvent(event);
        const int at = row(itemAt(event->position().toPoint()));
        m_pressedOnSelected = event->button() == Qt::LeftButton && at >= 0 && at == before && currentRow() == before;
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool pressedOnSelected = std::exchange(m_pressedOnSelected, false);
        QListWidget::mouseReleaseEvent(event);
        if (pressedOnSelected && event->button() == Qt::LeftButton && row(itemAt(event->position().toPoint())) == currentRow() && OnClick)
            OnClick();
    }

private:
    bool m_pressedOnSelected = false;
};

// A folder's entry as a path of the same form: Windows form for stored
// paths, "/" for a local folder outside the mapped ones.
std::string entryPath(const std::string& folder, const std::string& name)
{
    const bool local = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos;
    return JoinPath(folder, (local ? "/" : "\\") + name);
}

QString withoutBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

}

// ------------------------------------------------------------ folder list

TDirectoryList::TDirectoryList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        SetDirectory(item->data(kPathRole).toString());
    });
    connect(this, &QListWidget::itemClicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TDirectoryList::SetDirectory(const QString& Value)
{
    const QString folder = QDir::cleanPath(QFileInfo(Value).absoluteFilePath());
    if (folder == m_directory)
        return;
    m_directory = folder;
    fill();
    if (OnChange)
        OnChange();
}

void TDirectoryList::fill()
{
    clear();
    const QImage picture = ListPicture(0);
    const QIcon icon(QPixmap::fromImage(picture));
    QStringList chain;
    for (QDir dir(m_directory);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(icon, QString(depth * 2, u' ') + name, this);
        item->setData(kPathRole, path);
        current = item;
        ++depth;
    }
    const QFileInfoList children = QDir(m_directory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children) {
        auto* item = new QListWidgetItem(icon, QString(depth * 2, u' ') + child.fileName(), this);
        item->setData(kPathRole, child.absoluteFilePath());
    }
    setCurrentItem(current);
}

// ------------------------------------------------------------------ dialog

TshotDlg::TshotDlg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("shotDlg"));
    resize(639, 458);

    ColorPanel9 = new TColorPanel(this);
    ColorPanel11 = new TColorPanel(ColorPanel9);
    Display = new TDisplay(ColorPanel11);
    Display->SetColor(0xC08000);
    Display->Composer().SetAAlias(0);
    Display->SetShape(0);
    Panel2 = new QLabel(ColorPanel11);
    Panel2->setAutoFillBackground(true);
    {
        QPalette pal = Panel2->palette();
        pal.setColor(QPalette::Window, QColor(0x00, 0x40, 0x80));
        pal.setColor(QPalette::WindowText, Qt::white);
        Panel2->setPalette(pal);
        Panel2->setFont(QFont(platform::matchFontFamily("Arial")));
    }
    Panel2->hide();
    Display->Titlbar = Panel2;
    // Track files the preview's load skipped, named with the reason.
    Skipped = new QLabel(ColorPanel11);
    Skipped->setWordWrap(true);
    Skipped->setAutoFillBackground(true);
    {
        QPalette pal = Skipped->palette();
        pal.setColor(QPalette::Window, QColor(0x60, 0x00, 0x00));
        pal.setColor(QPalette::WindowText, Qt::white);
        Skipped->setPalette(pal);
    }
    Skipped->hide();
    FramePtr = new TFramePtr(Display);
    FramePtr->hide();
    {
        auto* column = new QVBoxLayout(ColorPanel11);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(Display, 1);
        column->addWidget(Panel2);
        column->addWidget(Skipped);
    }

    ColorPanel2 = new TColorPanel;
    ColorPanel2->setMinimumHeight(120);
    auto* shots = new ClickList(ColorPanel2);
    shots->OnClick = [this] { Guarded(this, [this] { LbShotsClick(); }); };
    LbShots = shots;
    LbShots->setItemDelegate(new PathItemDelegate(LbShots, 1));
    LbShots->setUniformItemSizes(true);
    {
        QFont font(platform::matchFontFamily("Arial"));
        font.setPixelSize(13);
        font.setBold(true);
        LbShots->setFont(font);
    }
    Tape = new TTapeServer(ColorPanel2);
    Tape->hide();
    Tape->SetFramePtr(FramePtr);
    Tape->SetDisplay(Display);
    Tape->AutoRepaint = false;
    Tape->ReadCam = false;
    Tape->WriteCam = false;
    Tape->ReadAtm = false;
    Tape->WriteAtm = false;
    Tape->SetAPVisible(false);
    {
        auto* fill = new QVBoxLayout(ColorPanel2);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(LbShots);
    }

    Player = new TZOTAPlayer(ColorPanel9);
    Player->SetTape(Tape);
    Player->Display = Display;
    Player->Loop = true;
    Player->SetShowpanel(false);
    Player->setFixedHeight(23);
    {
        auto* column = new QVBoxLayout(ColorPanel9);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(ColorPanel11, 1);
        column->addWidget(Player);
    }

    ColorPanel4 = new TColorPanel(this);
    ColorPanel4->setFixedWidth(205);
    Panel1 = new QWidget(ColorPanel4);
    CBProject = new QComboBox(Panel1);
    CBProject->setItemDelegate(new PathItemDelegate(CBProject, 0));
    Panel1->hide();
    dirs = new TDirectoryList;
    dirs->setMinimumHeight(130);
    Splitter1 = new QSplitter(Qt::Vertical, ColorPanel4);
    Splitter1->setHandleWidth(8);
    Splitter1->addWidget(ColorPanel2);
    Splitter1->addWidget(dirs);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({ 250, 130 });
    {
        auto* column = new QVBoxLayout(ColorPanel4);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(Panel1);
        column->addWidget(Splitter1, 1);
    }

    ColorPanel1 = new TColorPanel(this);
    ColorPanel1->setFixedHeight(49);
    Label3 = new QLabel(QStringLiteral("Jmeno"), ColorPanel1);
    Edit1 = new QLineEdit(ColorPanel1);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), ColorPanel1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), ColorPanel1);
    BitBtn1->setDefault(true);
    {
        auto* row = new QHBoxLayout(ColorPanel1);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(Label3);
        row->addWidget(Edit1, 1);
        row->addSpacing(12);
        row->addWidget(BitBtn2);
        row->addWidget(BitBtn1);
    }

    {
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(0);
        top->addWidget(ColorPanel9, 1);
        top->addWidget(ColorPanel4);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addLayout(top, 1);
        column->addWidget(ColorPanel1);
    }

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TshotDlg::BitBtn2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TshotDlg::updateOk);
    connect(LbShots, &QListWidget::currentRowChanged, this, [this] { Guarded(this, [this] { LbShotsClick(); }); });
    dirs->OnChange = [this] { CBProjectClick(); };
    dirs->OnClick = [this] { CBProjectClick(); };
    connect(CBProject, &QComboBox::activated, this, &TshotDlg::CBProjectClick);

    // FormCreate: the folder list opens on the projects folder.
    dirs->SetDirectory(QFile::decodeName(platform::localPath(ProjectsDir()).c_str()));
    updateOk();

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TshotDlg::~TshotDlg() = default;

void TshotDlg::SetProjectFolder(const std::string& Folder)
{
    const std::string parent = ReplaceFileName(Folder, "");
    CBProject->clear();
    m_projects.clear();
    CurrentProject = platform::upperCp1250(JoinPath(Folder, ""));
    int selection = 0;
    for (const platform::FolderEntry& entry : platform::listFolder(parent, "*_Project")) {
        const std::string path = entryPath(parent, entry.name);
        m_projects.push_back(path);
        CBProject->addItem(platform::fromCp1250Path(FileNameNoExt(path)), QByteArray::fromStdString(path));
        if (platform::upperCp1250(path) == CurrentProject)
            selection = static_cast<int>(m_projects.size()) - 1;
    }
    CBProject->setCurrentIndex(m_projects.empty() ? -1 : selection);
    CBProjectClick();
}

void TshotDlg::SetShotName(const QString& Text)
{
    Edit1->setText(withoutBlanks(Text));
}

QString TshotDlg::GetShotName() const
{
    return Edit1 ? withoutBlanks(Edit1->text()) : QString();
}

std::string TshotDlg::GetSelectedShot() const
{
    const std::string path = itemPath(LbShots->currentItem());
    return path.empty() ? path : JoinPath(path, "");
}

void TshotDlg::CBProjectClick()
{
    ListShots();
}

void TshotDlg::ListShots()
{
    const std::string folder = platform::toCp1250Path(StoredFormOfLocal(dirs->Directory()));
    const QSignalBlocker quiet(LbShots);
    LbShots->clear();
    for (const platform::FolderEntry& entry : platform::listFolder(folder, "*.tape")) {
        const std::string path = entryPath(folder, entry.name);
        auto* item = new QListWidgetItem(platform::fromCp1250Path(path), LbShots);
        item->setData(kPathRole, QByteArray::fromStdString(path));
    }
}

void TshotDlg::LbShotsClick()
{
    const std::string path = GetSelectedShot();
    if (path.empty())
        return;
    m_chosen = false;
    updateOk();
    Skipped->hide();
    Player->LoadTape(path);
    QStringList skipped;
    for (const engine::TShot::TSkippedFile& file : Tape->Shot().SkippedFiles())
        skipped << platform::fromCp1250Path(file.Name) + QStringLiteral(" (") + QString::fromUtf8(file.Why).simplified() + QStringLiteral(")");
    if (!skipped.isEmpty()) {
        Skipped->setText(QStringLiteral("Vynechané soubory stop: ") + skipped.join(QStringLiteral("; ")));
        Skipped->show();
    }
    Player->SetPlaying(true);
    SetShotName(platform::fromCp1250Path(path));
    m_chosen = true;
    updateOk();
}

void TshotDlg::BitBtn2Click()
{
    Edit1->clear();
    reject();
}

void TshotDlg::updateOk()
{
    BitBtn1->setEnabled(m_chosen && !GetShotName().isEmpty());
}

void TshotDlg::showEvent(QShowEvent* event)
{
    Display->Composer().SetActive(true);
    QDialog::showEvent(event);
}

void TshotDlg::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TshotDlg::FormHide()
{
    Player->SetPlaying(false);
    Display->Composer().SetActive(false);
    Tape->Clear();
}

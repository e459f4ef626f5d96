// The main window: start and end, layout, keyboard, thumbnails, jog buttons,
// and shot files from the shell and the clipboard. The film's editing
// commands live in wrightmainClips.cpp.

#include "editor/wrightmain.h"

#include "editor/ShotFiles.h"
#include "editor/SkinButton.h"
#include "editor/UserAction.h"
#include "editor/uclip.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/controls/about.h"
#include "platform/app/Aside.h"
#include "platform/codepage/Cp1250.h"
#include "platform/ipc/EditLock.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/ByteCursor.h"
#include "platform/stream/Stream.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace engine;

namespace {

constexpr int kThumbWidth = 78;
constexpr int kThumbHeight = 56;

bool isTextField(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (const auto* edit = qobject_cast<const QTextEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->isEditable();
    // The viewport of a text edit receives the keys as well.
    return w->parentWidget() && (qobject_cast<const QTextEdit*>(w->parentWidget()) || qobject_cast<const QPlainTextEdit*>(w->parentWidget()))
        && isTextField(w->parentWidget());
}

// The application's key hook: it sees every key press of the program before
// the control it is meant for.
class KeyboardHook : public QObject {
public:
    explicit KeyboardHook(Treelsmith* form)
        : QObject(form)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && m_form->AppMessage(watched, static_cast<QKeyEvent*>(event));
    }

private:
    Treelsmith* m_form;
};

}

// ------------------------------------------------------------------- keys

TKeyAction KeyActionOf(int VirtualKey)
{
    switch (VirtualKey) {
    case 9:
        return TKeyAction::NextClipWrap;
    case 13:
        return TKeyAction::CutEnd;
    case 16:
    case 160:
        return TKeyAction::Swallow;
    case 32:
        return TKeyAction::CutStart;
    case 37:
        return TKeyAction::FrameBack;
    case 38:
        return TKeyAction::PreviousClip;
    case 39:
        return TKeyAction::FrameForward;
    case 40:
        return TKeyAction::NextClip;
    default:
        return TKeyAction::None;
    }
}

int VirtualKeyOf(const QKeyEvent& Event)
{
    const int key = Event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (Event.modifiers() & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

uint32_t KeyFlagsOf(const QKeyEvent& Event)
{
    // Bits 23..31 of a key-down message's lParam: bit 24 an extended key,
    // bit 29 Alt held, bit 30 the key was already down.
    uint32_t flags = 0;
    switch (Event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        flags |= 1u << 1;
        break;
    case Qt::Key_Enter:
        if (Event.modifiers() & Qt::KeypadModifier)
            flags |= 1u << 1;
        break;
    default:
        break;
    }
    if (Event.modifiers() & Qt::AltModifier)
        flags |= 1u << 6;
    if (Event.isAutoRepeat())
        flags |= 1u << 7;
    return flags;
}

// ------------------------------------------------------------------- start

QString SnipwrightUsage()
{
    return QStringLiteral("snipwright CLIP_PROJECT.zpj | designing");
}

Treelsmith::Treelsmith(const QString& ProjectPath, QWidget* parent)
    : QWidget(parent)
{
    m_projectPath = platform::toCp1250Path(ProjectPath);
    // The designer's argument names no clip project, and a path that the
    // stored form cannot carry would name another file.
    const bool noProject = ProjectPath.isEmpty() || ProjectPath == QStringLiteral("designing");
    m_saveAllowed = !noProject && platform::fromCp1250Path(m_projectPath) == ProjectPath;
    std::future<platform::EditLock::Outcome> hold;
    if (m_saveAllowed)
        hold = startHold();

    buildLayout();
    bindEvents();
    m_keyHook = new KeyboardHook(this);

    // FormCreate.
    Aboutbox = new TAboutbox(this);
    Aboutbox->SetText(1, QStringLiteral("Corvanta Snipwright"));
    Aboutbox->SetText(2, QStringLiteral("Version 1.0.0.1  [BID280602]"));
    tape->ReadCam = true;
    DropIndex = -1;
    clips->viewport()->setAcceptDrops(true);

    if (noProject)
        ShowErrorMessage(this, QStringLiteral("Snipwright nemá projekt klipů, film se nikam neuloží.\n"
                                              "Spusťte jej s cestou k souboru .zpj: ")
                + SnipwrightUsage());
    else if (!m_saveAllowed)
        ShowErrorMessage(this, QStringLiteral("Cestu k projektu klipů nelze použít, projekt se neuloží:\n") + ProjectPath);
    if (m_saveAllowed)
        holdProject(hold);
    if (m_saveAllowed || m_readOnly)
        openProject();
    if (noProject)
        setWindowTitle(QStringLiteral("Snipwright: (bez projektu, neukládá se)"));
    else if (m_readOnly)
        setWindowTitle(QStringLiteral("Snipwright: ") + ProjectPath + QStringLiteral("  (jen pro čtení, otevřen v jiném okně)"));
    else
        setWindowTitle(QStringLiteral("Snipwright: ") + ProjectPath + (m_saveAllowed ? QString() : QStringLiteral("  (neukládá se)")));
    TickCount = 0;
    ShowFilmInfo();
}

Treelsmith::~Treelsmith()
{
    // FormDestroy.
    if (m_hooked)
        qApp->removeEventFilter(m_keyHook);
    tape->Clear();
}

bool Treelsmith::CanSave() const
{
    return m_saveAllowed;
}

std::future<platform::EditLock::Outcome> Treelsmith::startHold()
{
    // One editor writes a clip project; any other opens it read-only, so
    // neither saves over the other's clips.
    const std::filesystem::path file = platform::localPath(m_projectPath);
    m_projectLock = std::make_unique<platform::EditLock>(QString::fromStdString(file.string()));
    // The worker alone uses the lock until its outcome is read.
    return platform::runAside([lock = m_projectLock.get()] { return lock->tryHold(); });
}

void Treelsmith::holdProject(std::future<platform::EditLock::Outcome>& Hold)
{
    switch (Hold.get()) {
    case platform::EditLock::Outcome::Held:
        break;
    case platform::EditLock::Outcome::HeldElsewhere:
        m_saveAllowed = false;
        m_readOnly = true;
        ShowErrorMessage(this, QStringLiteral("Projekt klipů je už otevřen v jiném okně Snipwrightu")
                + (m_projectLock->holder() ? QStringLiteral(" (proces %1)").arg(m_projectLock->holder()) : QString())
                + QStringLiteral(".\nOtevírá se jen pro čtení, změny se do něj neuloží:\n") + platform::fromCp1250Path(m_projectPath));
        break;
    case platform::EditLock::Outcome::NoLock:
        // Without the runtime folder nobody can hold a file: edit as before.
        qWarning("snipwright: %s", qPrintable(m_projectLock->error()));
        break;
    }
}

void Treelsmith::LoadClipList(const std::string& Path)
{
    clips->LoadFromFile(Path);
}

void Treelsmith::openProject()
{
    // A missing or empty file is a new film; anything else must be a clip
    // project read whole, or it is never written over unasked.
    clips->FileName = m_projectPath;
    const std::filesystem::path file = platform::localPath(m_projectPath);
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    QString why;
    if (exists && !std::filesystem::is_regular_file(file, ec)) {
        why = QStringLiteral("Není to soubor.");
    } else if (exists && std::filesystem::file_size(file, ec) > 0) {
        try {
            const std::vector<uint8_t> head = platform::readWholeFile(file);
            platform::ByteCursor in(head.data(), std::min(head.size(), size_t { 8 }));
            if (head.size() < kClipListHeaderSize || in.u32("Magic") != ClipListMagic || in.u32("Version") != ClipListVersion)
                why = QStringLiteral("Soubor není projekt klipů.");
            else
                LoadClipList(m_projectPath);
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
    } else {
        LoadClipList(m_projectPath);
    }
    if (why.isEmpty())
        return;
    m_saveAllowed = false;
    const QString path = platform::fromCp1250Path(m_projectPath);
    if (m_readOnly) {
        ShowErrorMessage(this, QStringLiteral("Projekt klipů nelze přečíst celý:\n") + path + QStringLiteral("\n") + why);
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Projekt klipů nelze přečíst celý:\n") + path + QStringLiteral("\n") + why
                + QStringLiteral("\n\nZačít v tomto souboru nový film?\n"
                                 "Ano: soubor se nahradí prázdným filmem.\n"
                                 "Ne: soubor zůstane beze změny a film se nikam neuloží.")))
        return;
    clips->ClearClips();
    m_saveAllowed = true;
    changed();
    saveClips();
}

void Treelsmith::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow, once: the keyboard control, the transport bar centred, the
    // thumbnail timer.
    if (m_hooked)
        return;
    qApp->installEventFilter(m_keyHook);
    m_hooked = true;
    Display->Composer().SetActive(true);
    pncResize();
    Timer1->start();
}

void Treelsmith::closeEvent(QCloseEvent* event)
{
    // FormHide: the shot closed, the film saved when it changed, the
    // keyboard control given back.
    player->SetPlaying(false);
    Timer1->stop();
    Timer2->stop();
    tape->Clear();
    saveClips();
    if (m_hooked) {
        qApp->removeEventFilter(m_keyHook);
        m_hooked = false;
    }
    event->accept();
}

bool Treelsmith::event(QEvent* e)
{
    // AppHint: the hint of the control under the pointer.
    if (e->type() == QEvent::StatusTip) {
        Statusb->setText(QStringLiteral("  ") + static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QWidget::event(e);
}

bool Treelsmith::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == pnc && e->type() == QEvent::Resize)
        pncResize();
    if (watched == ColorPanel11 && e->type() == QEvent::Resize)
        placeDisplay();

    if (watched == clips->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(e);
            clipsMouseDown(mouse->position().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(e);
            const bool dragging = (mouse->buttons() & Qt::LeftButton) && clips->DragFrom >= 0;
            clipsMouseMove(mouse->buttons(), mouse->position().toPoint());
            // The list would otherwise move its selection along with the drag.
            return dragging;
        }
        case QEvent::MouseButtonRelease:
            clipsMouseUp();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(e);
            if (e->type() == QEvent::DragEnter)
                DropIndex = -1;
            bool accept = false;
            dragOver(LocalFilesOf(drag->mimeData()), drag->position().toPoint(), accept);
            if (accept) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            markDrop(-1);
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            markDrop(-1);
            const QStringList files = LocalFilesOf(drop->mimeData());
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drop completes first; the files are read afterwards.
            const int32_t at = DropIndex;
            QTimer::singleShot(0, this, [this, files, at] { InsertShotFiles(files, at); });
            return true;
        }
        default:
            break;
        }
        return false;
    }

    if (auto* jog = qobject_cast<TSkinButton*>(watched); jog && jog->Tag != 0) {
        if (e->type() == QEvent::MouseButtonPress && jog->isEnabled())
            Guarded(this, [&] { JogMouseDown(jog); });
        else if (e->type() == QEvent::MouseButtonRelease)
            JogMouseUp();
    }
    return false;
}

bool Treelsmith::AppMessage(QObject* Receiver, QKeyEvent* Event)
{
    // Only keys meant for this window count: keys typed into a dialog (the
    // shot chooser, the compiler) are the dialog's.
    auto* widget = qobject_cast<QWidget*>(Receiver);
    if (!widget || widget->window() != this)
        return false;
    // While a dialog is open, a compile runs or thumbnails are made, the
    // tape server may hold another clip's shot: no key reaches the film,
    // not even through the clip list's own keys.
    if (QWidget* modal = QApplication::activeModalWidget(); busy() || (modal && modal != this))
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (isTextField(widget) || (focus && focus->window() == this && isTextField(focus)))
        return false;

    const int vk = VirtualKeyOf(*Event);
    Statusb->setText(QString::number(KeyFlagsOf(*Event)) + QStringLiteral("  ") + QString::number(vk));
    const TKeyAction action = KeyActionOf(vk);
    if (action == TKeyAction::None)
        return false;

    Guarded(this, [&] {
        switch (action) {
        case TKeyAction::NextClipWrap: {
            const int32_t index = clips->GetClipIndex();
            clips->SetClipIndex(index < 0 || index >= clips->ClipCount() - 1 ? 0 : index + 1);
            clipsclick();
            break;
        }
        case TKeyAction::CutEnd:
            btclipstopClick();
            break;
        case TKeyAction::CutStart:
            btCutleftClick();
            break;
        case TKeyAction::FrameBack:
        case TKeyAction::FrameForward:
            if (FramePtr->isEnabled() && FramePtr->FrameCount() > 0)
                FramePtr->SetPosition(FramePtr->Position() + (action == TKeyAction::FrameBack ? -1 : 1));
            break;
        case TKeyAction::PreviousClip:
            clips->SetClipIndex(clips->GetClipIndex() - 1);
            break;
        case TKeyAction::NextClip:
            clips->SetClipIndex(clips->GetClipIndex() + 1);
            break;
        case TKeyAction::Swallow:
        case TKeyAction::None:
            break;
        }
    });
    return true;
}

// -------------------------------------------------------------- thumbnails

void Treelsmith::Timer1Timer()
{
    if (!isVisible())
        return;
    ++TickCount;
    if (TickCount == 2)
        MakeThumbnails();
}

void Treelsmith::MakeThumbnails()
{
    m_makingThumbnails = true;
    tbdisp->Composer().SetActive(true);
    QCoreApplication::processEvents();
    for (int32_t i = 0; i < clips->ClipCount(); ++i) {
        renderThumbnail(i);
        clips->viewport()->update();
        QCoreApplication::processEvents();
    }
    m_makingThumbnails = false;
    Guarded(this, [this] { clips->SetClipIndex(0); });
    clips->viewport()->update();
}

void Treelsmith::renderThumbnail(int32_t Index)
{
    TClip* clip = clips->GetClip(Index);
    if (!clip)
        return;
    try {
        clips->RenderThumbnail(Index, kThumbWidth, tbdisp, kThumbHeight);
    } catch (const std::exception&) {
        // The picture says why; selecting the clip shows the message.
        const std::filesystem::path local = platform::localPath(clip->ShotPath);
        clip->Thumbnail = UnloadableShotThumbnail(kThumbWidth, kThumbHeight, local.empty() || !QFileInfo(local).exists());
    }
}

void Treelsmith::showSelectedAgain()
{
    if (TClip* clip = clips->SelectedClip())
        clips->ShowClip(clip);
}

// -------------------------------------------------------------------- jog

void Treelsmith::JogMouseDown(TSkinButton* Button)
{
    if (!FramePtr->isEnabled())
        return;
    JogStep = Button->Tag;
    if (JogStep == 0)
        return;
    FramePtr->SetPosition(FramePtr->Position() + JogStep);
    Timer2->setInterval(500);
    Timer2->start();
    FramePtr->update();
    FramePtr->Frames->setFocus();
}

void Treelsmith::Timer2Timer()
{
    if (!FramePtr->isEnabled())
        return;
    FramePtr->SetPosition(FramePtr->Position() + JogStep);
    if (Timer2->interval() > 100)
        Timer2->setInterval(100);
}

void Treelsmith::JogMouseUp()
{
    FramePtr->update();
    JogStep = 0;
    Timer2->stop();
}

void Treelsmith::pncResize()
{
    tb2->move((pnc->width() - tb2->width()) / 2, tb2->y());
}

// -------------------------------------------------- shot files from outside

int32_t Treelsmith::ItemAtOrEnd(const QPoint& Point) const
{
    if (!clips->viewport()->rect().contains(Point))
        return -1;
    const int32_t row = clips->indexAt(Point).row();
    return row >= 0 ? row : clips->ClipCount();
}

void Treelsmith::dragOver(const QStringList& Files, const QPoint& Point, bool& Accept)
{
    // Only the first file decides.
    Accept = !Files.isEmpty() && IsTapeFile(Files.first());
    if (!Accept) {
        markDrop(-1);
        return;
    }
    if (const int32_t at = ItemAtOrEnd(Point); at >= 0)
        DropIndex = at;
    markDrop(DropIndex);
}

void Treelsmith::markDrop(int32_t Index)
{
    if (Index < 0) {
        DropMark->hide();
        return;
    }
    int y = 0;
    if (Index < clips->ClipCount())
        y = clips->visualItemRect(clips->item(Index)).top();
    else if (clips->ClipCount() > 0)
        y = clips->visualItemRect(clips->item(clips->ClipCount() - 1)).bottom() + 1;
    DropMark->setGeometry(0, std::max(0, y - 1), clips->viewport()->width(), 3);
    DropMark->show();
    DropMark->raise();
}

void Treelsmith::PopupMenu1Popup()
{
    m_dropFiles = LocalFilesOf(QApplication::clipboard()->mimeData());
    bool anyTape = false;
    for (const QString& file : m_dropFiles)
        anyTape = anyTape || IsTapeFile(file);
    btpaste->setEnabled(anyTape);
}

void Treelsmith::pasteshot()
{
    m_dropFiles = LocalFilesOf(QApplication::clipboard()->mimeData());
    InsertShotFiles(m_dropFiles, clips->GetClipIndex());
}

void Treelsmith::InsertShotFiles(const QStringList& Files, int32_t Index)
{
    if (busy())
        return;
    // A file that cannot be added stops the rest; those before it stay.
    // Inserted at one position, each file goes before the one inserted
    // before it; at the end of the list they are appended in order.
    Guarded(this, [&] {
        const int32_t at = Index < clips->ClipCount() ? Index : -1;
        for (const QString& file : Files) {
            if (IsTapeFile(file))
                InsertShot(StoredPathOfLocal(file), at);
        }
    });
    // The thumbnails loaded other shots: the selected clip goes back on the
    // time line, so that cuts and track choices reach the clip they belong to.
    Guarded(this, [this] { showSelectedAgain(); });
    ShowFilmInfo();
}

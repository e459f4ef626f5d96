#include "editor/zocompl.h"

#include "editor/Video.h"
#include "editor/uclip.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/TimeEdit.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("row"));
    return label;
}

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("value"));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

}

TCompiler::TCompiler(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("ZOTA Compiler"));
    setWindowOpacity(216.0 / 255.0);
    setStyleSheet(QStringLiteral(
        "TCompiler { background: #202030; }"
        "QLabel { color: silver; font: bold 8pt 'Arial'; }"
        "QLabel#caption { background: #303058; color: white; padding: 3px; font: bold 9pt 'Arial'; }"
        "QLabel#value { background: #060606; color: aqua; }"
        "QLineEdit { background: #060606; color: lime; border: 1px solid gray; }"
        "QPlainTextEdit { background: #060606; color: silver; font: 8pt 'Courier New'; }"
        "QToolButton { color: silver; background: #303048; border: 1px solid gray; padding: 3px 12px; }"
        "QProgressBar { background: #060606; color: silver; border: 1px solid gray; text-align: center; }"
        "QProgressBar::chunk { background: teal; }"));

    auto* caption = new QLabel(QStringLiteral("ZOTA Compiler"), this);
    caption->setObjectName(QStringLiteral("caption"));

    Edit1 = new QLineEdit(QStringLiteral("Corvanta movie"), this);
    Edit1->setMaxLength(255);
    capt = valueLabel(this);
    LSize = valueLabel(this);
    frms = new engine::TTimeEdit(this);
    frms->setObjectName(QStringLiteral("value"));
    frms->setFrameShape(QFrame::Panel);
    frms->setFrameShadow(QFrame::Sunken);
    frms->SetTDivider(5);
    LObjects = valueLabel(this);
    LActors = valueLabel(this);
    LErrors = valueLabel(this);
    LClip = valueLabel(this);
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);

    auto* figures = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        { "  Movie name:", Edit1 },
        { "  Cassette:", capt },
        { "  Size of cassette", LSize },
        { "  Play time", frms },
        { "  Objects", LObjects },
        { "  Actors", LActors },
        { "  Errors", LErrors },
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        figures->addWidget(rowLabel(QString::fromLatin1(label), this), row, 0);
        figures->addWidget(control, row, 1, 1, 2);
        ++row;
    }
    figures->addWidget(rowLabel(QStringLiteral("Compile clip:"), this), row, 0);
    figures->addWidget(LClip, row, 1);
    figures->addWidget(Gauge1, row, 2);
    figures->setColumnStretch(2, 1);

    mAddr = new QPlainTextEdit(this);
    mAddr->setReadOnly(true);
    mAddr->setLineWrapMode(QPlainTextEdit::NoWrap);

    btOk = new QToolButton(this);
    btOk->setText(QStringLiteral("Compile"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(SpeedButton1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(caption);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addLayout(figures);
    body->addWidget(mAddr, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(520, 420);

    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    m_compiler.OnLog = [this](const QString& line) { mAddr->appendPlainText(line); };
    m_compiler.OnStatus = [this](const TCompileStatus& status) { showStatus(status); };
}

TCompiler::~TCompiler() = default;

void TCompiler::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->geometry();
        move(frame.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TCompiler::btOkClick()
{
    if (!m_compiler.Running())
        Timer1->start();
}

void TCompiler::Timer1Timer()
{
    if (!isVisible())
        return;
    Timer1->stop();
    QApplication::processEvents();
    QThread::msleep(200);
    Compile();
}

void TCompiler::SpeedButton1Click()
{
    done(1);
}

bool TCompiler::Compile()
{
    if (m_compiler.Running())
        return false;
    m_compiler.CassetteFile = CassetteFile;
    m_compiler.Film = Clips ? &Clips->Film() : nullptr;
    m_compiler.Shot = Tape ? &Tape->Shot() : nullptr;
    m_compiler.Title = platform::toCp1250(Edit1->text());
    // The editor's film is compiled as the editor shows it: each clip on the
    // tape server and its time line.
    if (Clips && !Tape) {
        m_compiler.Refuse(QStringLiteral("ERROR - No tape server to compile with"));
        return false;
    }
    if (Clips && !Tape->FramePtr()) {
        m_compiler.Refuse(QStringLiteral("ERROR - The tape server has no time line to read frame events from"));
        return false;
    }

    // Keys and clicks that reach the list would select another clip under
    // the compile's feet.
    QPointer<tcliplist> list = Clips;
    m_compiler.OnClip = [list](int32_t Index) {
        if (list)
            list->FollowClip(Index);
    };
    const bool listEnabled = list && list->isEnabled();
    if (list)
        list->setEnabled(false);
    btOk->setEnabled(false);
    const bool ok = m_compiler.Compile();
    btOk->setEnabled(true);
    if (list)
        list->setEnabled(listEnabled);
    CassetteFile = m_compiler.CassetteFile;
    return ok;
}

void TCompiler::showStatus(const TCompileStatus& Status)
{
    capt->setText(QStringLiteral(" ") + platform::fromCp1250(m_compiler.CassetteFile));
    LSize->setText(QStringLiteral("  ") + QString::number(double(Status.FileSize) / 1000.0, 'f', 2) + QStringLiteral(" kB"));
    frms->SetTimeValue(Status.Frames);
    LObjects->setText(QStringLiteral("  ") + QString::number(Status.Objects));
    LActors->setText(QStringLiteral("  %1  [ %2 ]").arg(Status.Actors).arg(Status.ActorUses));
    LErrors->setText(QStringLiteral("  ") + QString::number(Status.Errors));
    LClip->setText(QStringLiteral("%1 / %2").arg(Status.Clip).arg(Status.ClipCount));
    Gauge1->setRange(0, std::max(Status.GaugeMax, 1));
    Gauge1->setValue(Status.GaugePos);
    // The dialog repaints and its gauge moves while the compile runs.
    QApplication::processEvents();
}

void TCompiler::BitBtn1Click()
{
    TZoVideo video(this);
    video.exec();
}

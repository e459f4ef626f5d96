#include "manager/avic.h"

#include "manager/AviWorkNotes.h"

#include "manager/avicFrames.h"
#include "manager/clipXplayer.h"
#include "manager/cssize.h"
#include "manager/MediaPlayer.h"
#include "platform/arith/Arith.h"
#include "platform/codepage/Cp1250.h"
#include "platform/stream/AtomicFile.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace manager {

namespace {

// Item of the colour-depth box to the stored depth: "4 bit - 16 barev"
// stores 8-bit frames as well.
constexpr TPixelFormat kPixelFormats[] = { TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit };

// The speeds a frame time of 1..10000 ms can give.
constexpr double kMinFrmps = 0.1;
constexpr double kMaxFrmps = 1000;

// The digits at the start of text, after blanks; 0 without any.
int32_t leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int64_t value = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<int64_t>(value * 10 + (c.unicode() - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(value);
}

// The export's player as the render sees it.
class PlayerFrames : public AviFramePlayer {
public:
    explicit PlayerFrames(TZoClipXPlayer& player) : m_player(player) { }

    bool RenderAt(int32_t& Position) override { return m_player.RenderAt(Position); }
    void Pause() override { m_player.Pause(); }
    const QImage& Compose(int32_t Width, int32_t Height) override
    {
        m_player.RenderTo(engine::TRect { 0, 0, Width, Height }, nullptr);
        if (!m_player.OutBitmap())
            throw std::runtime_error("The player composed no picture");
        return *m_player.OutBitmap();
    }

private:
    TZoClipXPlayer& m_player;
};

QGroupBox* group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 4, 2, 4);
    return box;
}

}

TAviFrameView::TAviFrameView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAviFrameView::SetFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void TAviFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, m_frame);
}

TAviConv::TAviConv(TCSize& SizeDialog, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_sizeDialog(SizeDialog)
{
    avi.SetHeight(200);
    avi.SetWidth(300);
    avi.SetFrameTime(100);
    avi.OnProgress = [this](int32_t done, int32_t max) { aviProgress(done, max); };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, QStringLiteral("Corvanta"), message); };
    buildLayout();
    FormCreate();
}

TAviConv::~TAviConv() = default;

void TAviConv::buildLayout()
{
    setSizeGripEnabled(true);
    resize(728, 536);

    auto* Panel3 = new QWidget(this);
    Panel3->setFixedHeight(33);
    auto* Panel2 = new QWidget(Panel3);
    Panel2->setFixedWidth(280);
    btStart = new QPushButton(QStringLiteral("START"), Panel2);
    btStart->setCheckable(true);
    button4 = new QPushButton(QStringLiteral("Ukázka"), Panel2);
    button4->setEnabled(false);
    SpeedButton1 = new QPushButton(QStringLiteral("Zavřít"), Panel2);
    for (QPushButton* b : { btStart, button4, SpeedButton1 })
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->addWidget(btStart);
    buttons->addWidget(button4);
    buttons->addWidget(SpeedButton1);

    auto* pavinm = new QFrame(Panel3);
    pavinm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label6 = new QLabel(pavinm);
    Gauge = new QProgressBar(pavinm);
    Gauge->setRange(0, 0);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    Gauge->hide();
    auto* status = new QHBoxLayout(pavinm);
    status->setContentsMargins(6, 2, 6, 2);
    status->addWidget(Label6);
    status->addWidget(Gauge, 1);
    status->addStretch(0);
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(Panel2);
    top->addWidget(pavinm, 1);

    seFrameTime = new QSpinBox(this);
    seFrameTime->setRange(1, 10000);
    seFrameTime->setValue(1);
    seFrameTime->hide();

    Panel5 = new QWidget(this);
    Panel5->installEventFilter(this);
    cplayer = new TZoClipXPlayer(Panel5);
    cplayer->SetActive(true);
    cplayer->SetAAlias(1);
    // The export renders by the film's clock: each clip for its whole length.
    cplayer->SetThroughLastFrame(true);
    cplayer->SetVirtualDisplay(true);
    // The player may finish on its own thread; the window hears of it on its own.
    cplayer->OnFinish = [this](TZoClipXPlayer*) { cplayerDone(); };
    cplayer->OnError = [this](TZoClipXPlayer*, const std::string& message) { cplayerError(QString::fromStdString(message)); };
    pb = new TAviFrameView(Panel5);
    pb->hide();

    Panel1 = new QWidget(this);
    Panel1->setFixedWidth(152);
    auto* settings = new QVBoxLayout(Panel1);
    settings->setContentsMargins(8, 8, 8, 8);

    auto* sizeBox = group(QStringLiteral("Rozměry"), Panel1);
    cbsize = new QComboBox(sizeBox);
    cbsize->setEditable(true);
    cbsize->setInsertPolicy(QComboBox::NoInsert);
    cbsize->addItems({ "64x48", "80x60", "160x100", "160x120", "200x150", "240x180", "320x200", "320x240", "400x240", "400x300", "480x300",
        "480x360", "512x360", "512x386", "640x400", "640x480", "800x600", QStringLiteral("Jiná...") });
    cbsize->setCurrentText("320x200");
    sizeBox->layout()->addWidget(cbsize);

    auto* speedBox = group(QStringLiteral("Rychlost"), Panel1);
    cbFrmps = new QComboBox(speedBox);
    cbFrmps->setEditable(true);
    cbFrmps->setInsertPolicy(QComboBox::NoInsert);
    cbFrmps->addItems({ "1", "2", "3", "5", "8", "10", "12", "15", "20", "24", "25", "30" });
    cbFrmps->setCurrentText("10");
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(cbFrmps, 1);
    speedRow->addWidget(new QLabel(QStringLiteral("FRMPS"), speedBox));
    static_cast<QVBoxLayout*>(speedBox->layout())->addLayout(speedRow);

    auto* formatBox = group(QStringLiteral("Formát"), Panel1);
    pfmps = new QComboBox(formatBox);
    pfmps->addItems({ QStringLiteral("1 bit - černobílý"), QStringLiteral("4 bit - 16 barev"), QStringLiteral("8 bit - 256 barev"),
        QStringLiteral("24 bit - RGB") });
    pfmps->setCurrentIndex(2);
    formatBox->layout()->addWidget(pfmps);

    auto* smoothBox = group(QStringLiteral("Vyhlazení"), Panel1);
    caa = new QComboBox(smoothBox);
    caa->addItems({ QStringLiteral("Rychlé"), QStringLiteral("Kvalitní") });
    caa->setCurrentIndex(0);
    smoothBox->layout()->addWidget(caa);

    GroupBox1 = new QGroupBox(QStringLiteral("Pohybové rozmazání"), Panel1);
    auto* blur = new QGridLayout(GroupBox1);
    blur->setContentsMargins(4, 4, 4, 4);
    spdepth = new QSpinBox(GroupBox1);
    spdepth->setRange(0, 50);
    spdepth->setSingleStep(5);
    spdepth->setValue(0);
    Spq = new QSpinBox(GroupBox1);
    Spq->setRange(1, 5);
    Spq->setValue(2);
    blur->addWidget(new QLabel(QStringLiteral("Hloubka [%]"), GroupBox1), 0, 0);
    blur->addWidget(spdepth, 0, 1);
    blur->addWidget(new QLabel(QStringLiteral("Kvalita"), GroupBox1), 1, 0);
    blur->addWidget(Spq, 1, 1);

    for (QWidget* box : std::initializer_list<QWidget*> { sizeBox, speedBox, formatBox, smoothBox, GroupBox1 }) {
        settings->addWidget(box);
        settings->addSpacing(6);
    }
    settings->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(Panel5, 1);
    middle->addWidget(Panel1);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(Panel3);
    form->addLayout(middle, 1);

    connect(btStart, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // A size or speed is taken when it is picked from the list or typed and
    // confirmed, not at every key.
    for (QComboBox* box : { cbsize, cbFrmps }) {
        connect(box, &QComboBox::activated, this, [this] { cbsizeChange(); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbsizeChange(); });
    }
    connect(caa, &QComboBox::activated, this, [this] { caaChange(); });

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAviConv::FormCreate()
{
    seFrameTime->setValue(avi.FrameTime());
    cbsizeChange();
}

void TAviConv::AviConvert(const QString& FileName)
{
    m_cassetteName = FileName;
    cplayer->OpenFile(platform::toCp1250Path(FileName));
    setWindowTitle(QStringLiteral("Corvanta AviConvert: ") + FileName + QStringLiteral(" >> ") + QFileInfo(AviFileName()).fileName());
    m_closeRequested = false;
    exec();
    cplayer->SetStream(nullptr);
}

QString TAviConv::AviFileName() const
{
    const qsizetype slash = m_cassetteName.lastIndexOf('/');
    const qsizetype dot = m_cassetteName.lastIndexOf('.');
    return (dot > slash ? m_cassetteName.left(dot) : m_cassetteName) + QStringLiteral(".avi");
}

void TAviConv::cbsizeChange()
{
    const QString text = cbsize->currentText().toUpper();
    const qsizetype x = text.indexOf('X');
    int32_t width, height;
    if (x > 0) {
        // A typed size is held to what the size dialog allows.
        width = std::clamp(leadingNumber(text.left(x)), TCSize::kMinWidth, TCSize::kMaxWidth);
        height = std::clamp(leadingNumber(text.mid(x + 1)), TCSize::kMinHeight, TCSize::kMaxHeight);
    } else {
        m_sizeDialog.SetFrameWidth(avi.Width());
        m_sizeDialog.SetFrameHeight(avi.Height());
        if (m_sizeDialog.exec() != QDialog::Accepted)
            return;
        width = m_sizeDialog.FrameWidth();
        height = m_sizeDialog.FrameHeight();
    }
    cplayer->setFixedSize(width, height);
    pb->setFixedSize(width, height);
    avi.SetWidth(width);
    avi.SetHeight(height);
    Panel5Resize();

    QString speed = cbFrmps->currentText().trimmed();
    speed.replace(',', '.');
    bool ok = false;
    const double frmps = speed.toDouble(&ok);
    if (ok && frmps > 0 && std::isfinite(frmps)) {
        // Held to what a frame time can express, so that the video plays at
        // the rate its frames were rendered for.
        m_frmps = std::clamp(frmps, kMinFrmps, kMaxFrmps);
        seFrameTime->setValue(platform::Round(1000 / m_frmps));
    }
}

void TAviConv::caaChange()
{
    cplayer->SetVirtualDisplay(false);
    cplayer->SetAAlias(caa->currentIndex() + 1);
    cplayer->SetActive(true);
    QThread::msleep(50);
    cplayer->RenderTo(engine::TRect { 0, 0, avi.Width(), avi.Height() }, nullptr);
    cplayer->repaint();
    cplayer->SetVirtualDisplay(true);
    cplayer->repaint();
}

void TAviConv::Panel5Resize()
{
    const int left = (Panel5->width() - cplayer->width()) / 2;
    const int top = (Panel5->height() - cplayer->height()) / 2;
    cplayer->move(left, top);
    pb->move(left, top);
}

bool TAviConv::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel5 && event->type() == QEvent::Resize)
        Panel5Resize();
    if (PreviewPlayer && watched == PreviewPlayer->Display() && event->type() == QEvent::Resize)
        centrePreview();
    return QDialog::eventFilter(watched, event);
}

void TAviConv::Button5Click()
{
    if (!btStart->isChecked()) {
        btStart->setText(QStringLiteral("START"));
        return;
    }
    btStart->setText(QStringLiteral("STOP"));
    // A second START while the render runs only keeps it going.
    if (m_rendering)
        return;
    RenderCassette();
    btStart->setText(QStringLiteral("START"));
}

void TAviConv::RenderCassette()
{
    if (!btStart->isChecked() || m_rendering)
        return;
    m_rendering = true;
    Panel1->setEnabled(false);
    GroupBox1->setEnabled(false);
    QString error;
    try {
        render();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The window returns to rest whichever way the render ended; the frame
    // file has been emptied by then.
    avi.FrameSource = nullptr;
    Panel1->setEnabled(true);
    GroupBox1->setEnabled(true);
    btStart->setChecked(false);
    btStart->setEnabled(true);
    btStart->setText(QStringLiteral("START"));
    Gauge->hide();
    Label6->setText(QStringLiteral("Hotovo"));
    // The preview shows the cassette from its start again, as its own
    // thread reads it.
    cplayer->Restart();
    cplayer->Resume();
    cplayer->show();
    pb->hide();
    m_rendering = false;
    if (!error.isEmpty())
        ShowError(error);
    if (m_closeRequested)
        QDialog::reject();
}

void TAviConv::render()
{
    // The video is about to be written again: the preview lets go of it.
    if (PreviewWindow) {
        PreviewPlayer->Close();
        PreviewWindow->hide();
    }
    // The work files that killed exports left go first, so that their room
    // is free for the frames; this export is noted until it ends.
    const std::filesystem::path video = AviFileName().toStdString();
    TAviWorkNote::SweepAbandoned();
    platform::removeAbandonedTemporaries(video);
    const TAviWorkNote note(video);
    const int32_t width = cplayer->width(), height = cplayer->height();
    avi.SetWidth(width);
    avi.SetHeight(height);
    m_playerError.clear();
    cplayer->OpenFile(platform::toCp1250Path(m_cassetteName));
    cplayer->hide();
    pb->show();
    AviFrameFile frames(AviFrameFile::SettingPath());
    cplayer->Restart();
    cplayer->Pause();
    if (!cplayer->ReadHeader())
        throw std::runtime_error(m_playerError.isEmpty() ? "The cassette cannot be read: its header is damaged" : m_playerError.toStdString());

    // The header counts the film's frames at 5 a second; the video has its
    // own rate, and the render spaces its frames by the same rate.
    const double total = std::floor(cplayer->Header().TotalLength * m_frmps / 5 + 0.5);
    const int32_t totalFrames = static_cast<int32_t>(std::min<double>(total, std::numeric_limits<int32_t>::max()));
    m_framesDone = 0;
    Gauge->setRange(0, totalFrames);
    Gauge->setValue(0);
    Gauge->show();
    Label6->setText(QStringLiteral("Snímání "));

    PlayerFrames player(*cplayer);
    AviFrameRender render(player, { width, height, m_frmps, spdepth->value(), Spq->value() });
    render.Begin();
    do {
        Gauge->setValue(m_framesDone);
        const AviFrameRender::Pass pass = render.Step();
        if (pass == AviFrameRender::Pass::FrameDone) {
            frames.Append(render.Frame());
            pb->SetFrame(render.Frame());
            m_framesDone = render.FramesDone();
        } else if (pass == AviFrameRender::Pass::Ended && btStart->isChecked()) {
            // A whole cassette ends through the player's finish; one that
            // cannot be read further ends without.
            throw std::runtime_error(m_playerError.isEmpty() ? "The cassette cannot be read: a clip block is damaged" : m_playerError.toStdString());
        }
        if (m_framesDone >= totalFrames)
            btStart->setChecked(false);
        QApplication::processEvents();
    } while (btStart->isChecked());

    avi.FrameSource = &frames.Stream();
    Label6->setText(QStringLiteral("Vytvářím videostream "));
    btStart->setEnabled(false);
    Button3Click();
}

void TAviConv::Button3Click()
{
    avi.SetFileName(AviFileName());
    avi.SetFrameTime(seFrameTime->value());
    avi.PixelFormat = kPixelFormats[std::clamp(pfmps->currentIndex(), 0, 3)];
    avi.SaveAvi();
    button4->setEnabled(true);
}

void TAviConv::Button4Click()
{
    if (!PreviewWindow) {
        PreviewWindow = new QDialog(this);
        PreviewWindow->setWindowTitle(QString::fromUtf8("Ukázka"));
        PreviewWindow->resize(480, 400);
        auto* video = new QWidget(PreviewWindow);
        video->setAutoFillBackground(true);
        QPalette pal = video->palette();
        pal.setColor(QPalette::Window, QColor(0x00, 0x1A, 0x33));
        video->setPalette(pal);
        PreviewPlayer = new TMediaPlayer(PreviewWindow);
        PreviewPlayer->SetDisplay(video);
        auto* column = new QVBoxLayout(PreviewWindow);
        column->addWidget(video, 1);
        column->addWidget(PreviewPlayer, 0, Qt::AlignHCenter);
        PreviewPlayer->OnVideoSize = [this] { centrePreview(); };
        video->installEventFilter(this);
        PreviewPlayer->OnError = [this](const QString& message) {
            if (ShowError)
                ShowError(message);
        };
        connect(PreviewWindow, &QDialog::finished, this, [this] { PreviewPlayer->Close(); });
    }
    PreviewPlayer->SetFileName(avi.FileName());
    PreviewPlayer->Open();
    PreviewPlayer->Play();
    PreviewWindow->show();
}

void TAviConv::centrePreview()
{
    // The video at its own size in the middle of the window.
    const QWidget* video = PreviewPlayer->Display();
    const QSize size = PreviewPlayer->VideoSize();
    PreviewPlayer->SetDisplayRect(QRect((video->width() - size.width()) / 2, (video->height() - size.height()) / 2,
                                        size.width(), size.height()));
}

void TAviConv::aviProgress(int32_t done, int32_t max)
{
    if (max == 0) {
        Gauge->setValue(0);
        return;
    }
    if (done == 0) {
        Gauge->show();
        Gauge->setRange(0, max);
    }
    Gauge->setValue(done);
    QApplication::processEvents();
}

void TAviConv::cplayerDone()
{
    btStart->setChecked(false);
}

void TAviConv::cplayerError(const QString& message)
{
    // During a render the message ends it; otherwise it tells why the
    // preview stopped.
    m_playerError = message;
    if (!m_rendering)
        ShowError(message);
}

void TAviConv::SpeedButton1Click()
{
    btStart->setChecked(false);
    reject();
}

void TAviConv::reject()
{
    if (m_rendering) {
        btStart->setChecked(false);
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

}

#pragma once
// The AVI export window: previews one cassette in a player of its own, takes
// the video's settings (frame size, frames per second, colour depth,
// smoothing, motion blur) and on START renders the cassette frame by frame
// into the temporary frame file, which the AVI writer then turns into a video
// beside the cassette. The program makes one window and keeps its settings
// for every export of the run.
//
// Main thread. The render runs inside the START click and handles pending
// events between its passes, so STOP and closing stay possible.

#include "manager/AviWriter.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;

namespace manager {

class TCSize;
class TMediaPlayer;
class TZoClipXPlayer;

// Shows the video frame last written during a render.
class TAviFrameView : public QWidget {
public:
    explicit TAviFrameView(QWidget* parent);
    void SetFrame(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};

class TAviConv : public QDialog {
public:
    // SizeDialog asks for sizes the list lacks; not owned, it outlives the window.
    explicit TAviConv(TCSize& SizeDialog, QWidget* parent = nullptr);
    ~TAviConv() override;

    // Shows the window modally for the cassette at FileName and releases the
    // cassette when it closes. Throws when the cassette cannot be opened.
    void AviConvert(const QString& FileName);
    // The video's path: the cassette's with the extension ".avi".
    QString AviFileName() const;

    // Handlers, as the controls call them.
    void FormCreate();
    void cbsizeChange();
    void caaChange();
    void Button5Click();
    void Button3Click();
    void Button4Click();
    void aviProgress(int32_t done, int32_t max);
    void cplayerDone();
    void cplayerError(const QString& message);
    void Panel5Resize();
    void SpeedButton1Click();
    void RenderCassette();

    // Shows the message of a failed export; a message box unless replaced.
    std::function<void(const QString& message)> ShowError;

    TAviWriter avi;
    QPushButton* btStart;
    QPushButton* button4;
    QPushButton* SpeedButton1;
    QLabel* Label6;
    QProgressBar* Gauge;
    QSpinBox* seFrameTime;
    QWidget* Panel5;
    TZoClipXPlayer* cplayer;
    TAviFrameView* pb;
    QWidget* Panel1;
    QComboBox* cbsize;
    QComboBox* cbFrmps;
    QComboBox* pfmps;
    QComboBox* caa;
    QGroupBox* GroupBox1;
    QSpinBox* spdepth;
    QSpinBox* Spq;

    const QString& CassetteName() const { return m_cassetteName; }
    double Frmps() const { return m_frmps; }
    int32_t FramesDone() const { return m_framesDone; }
    bool Rendering() const { return m_rendering; }

    // "Ukázka": the written video in a window of its own, played by the
    // same media player as the manager's AVI preview. Created at the first
    // use; the video is closed when the window closes and before a render.
    QDialog* PreviewWindow = nullptr;
    TMediaPlayer* PreviewPlayer = nullptr;

    // Closing during a render stops it and closes once the video is written.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void render();
    void centrePreview();

    TCSize& m_sizeDialog;
    QString m_cassetteName;
    QString m_playerError;
    int32_t m_framesDone = 0;
    double m_frmps = 10;
    bool m_rendering = false;
    bool m_closeRequested = false;
};

}

#pragma once
// The AVI preview's media player: a bar of buttons (play, pause, stop, next,
// previous, step, back) that plays a video file with its sound and shows the
// picture at its own size on a display widget of the caller's.
//
// Playing goes through libmpv (its software render API), loaded at the first
// Open: FFmpeg's decoders play every AVI our writer makes, the 1- and 4-bit
// ones included. Only a local RIFF AVI file is played; anything else (a play
// list or edit list under an AVI's name too) is reported as a file that
// cannot be played, and so is a missing libmpv. The player lives only while a
// file is open: Close ends it, which stops the sound and lets go of the file
// at once.
//
// Main thread only; libmpv's own threads reach this object only through
// queued calls.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace manager {

class TMediaPlayer : public QWidget {
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // The widget the picture is shown on (not owned); the picture's own
    // rectangle lies inside it.
    QWidget* Display() const { return m_display; }
    void SetDisplay(QWidget* Value);

    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& Value) { m_fileName = Value; }
    // Starts reading FileName, paused at its first frame; a file that cannot
    // be played is reported through OnError, at once or once the player
    // finds out.
    void Open();
    // Ends playing and lets go of the file.
    void Close();
    bool IsOpen() const { return m_mpvState != nullptr; }

    void Play();
    void Pause();
    // Paused at the beginning.
    void Stop();
    void Next();
    void Previous();
    void Step();
    void Back();
    bool Playing() const { return m_playing; }

    void SetButtonsEnabled(bool Value);
    bool ButtonsEnabled() const { return m_buttonsEnabled; }

    // Where the picture lies on the display; its size is the video's.
    QRect DisplayRect() const;
    void SetDisplayRect(const QRect& Value);
    // The video's own size; empty until the player knows it.
    QSize VideoSize() const { return m_videoSize; }
    // The last picture the player drew; null before the first.
    const QImage& CurrentFrame() const { return m_frame; }
    // Counts the pictures drawn since Open.
    int FramesShown() const { return m_framesShown; }

    // The audio output libmpv uses ("" for its default) and that output's
    // file, for an output that writes one ("pcm").
    void SetAudioOutput(const QString& Output, const QString& File = {});

    // A file that cannot be opened or played, with the reason.
    std::function<void(const QString& message)> OnError;
    // The video's size became known: the caller places the picture.
    std::function<void()> OnVideoSize;

    QToolButton* BtPlay;
    QToolButton* BtPause;
    QToolButton* BtStop;
    QToolButton* BtNext;
    QToolButton* BtPrev;
    QToolButton* BtStep;
    QToolButton* BtBack;

private:
    class Video;
    struct Mpv;

    void command(std::initializer_list<const char*> args);
    void handleEvents();
    void renderFrame();
    void fail(const QString& message);

    QPointer<QWidget> m_display;
    // The picture's widget, a child of the display (which may go first).
    QPointer<QWidget> m_video;
    QString m_fileName;
    QString m_audioOutput;
    QString m_audioFile;
    // libmpv's handle and render context while a file is open.
    std::unique_ptr<Mpv> m_mpvState;
    QImage m_frame;
    QSize m_videoSize;
    int m_framesShown = 0;
    bool m_playing = false;
    bool m_buttonsEnabled = true;
};

}

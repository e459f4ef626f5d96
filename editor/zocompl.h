#pragma once
// The compiler dialog: the film's title, the cassette's path and figures, a
// progress gauge and the log of a compile (engine/core/film/zocomplCompile.h
// does the work, on the clip list's film and the tape server's shot).
// The film editor sets CassetteFile, Tape and Clips and shows the dialog
// modally; "Compile" starts a compile about 400 ms later, when the dialog
// has been painted. The clip list follows the compile clip by clip, as the
// editor shows a clip. While a compile runs a second one cannot start and
// the clip list takes no keys or clicks. Main thread only; the clip list and
// the tape server are the editor's.

#include "engine/core/film/zocomplCompile.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolButton;

class tcliplist;

namespace engine {
class TTapeServer;
class TTimeEdit;
}

class TCompiler : public QDialog {
    Q_OBJECT

public:
    explicit TCompiler(QWidget* parent = nullptr);
    ~TCompiler() override;

    // Runs one compile now; false when it failed or one is running.
    bool Compile();

    void btOkClick();
    void Timer1Timer();
    void SpeedButton1Click();
    // Opens the cassette test window modally; no control calls it.
    void BitBtn1Click();

    std::string CassetteFile;
    engine::TTapeServer* Tape = nullptr;
    tcliplist* Clips = nullptr;

    QLineEdit* Edit1 = nullptr;
    QLabel* capt = nullptr;
    QLabel* LSize = nullptr;
    engine::TTimeEdit* frms = nullptr;
    QLabel* LObjects = nullptr;
    QLabel* LActors = nullptr;
    QLabel* LErrors = nullptr;
    QLabel* LClip = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPlainTextEdit* mAddr = nullptr;
    QToolButton* btOk = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStatus(const TCompileStatus& Status);

    TCassetteCompiler m_compiler;
};

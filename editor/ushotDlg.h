#pragma once
// The shot chooser: the modal dialog in which the user picks the shot of a
// new clip. A folder list to walk the folder tree, the tape files of the
// folder it shows, a looping preview of the shot clicked last and the name
// field that receives that shot's path. OK is offered only once a shot has
// been loaded for the preview.
//
// Paths in the lists are stored paths (Windows form, Windows-1250); the
// folder list walks local folders. Owned by the form that opens it (a Qt
// parent); main thread only.

#include <QDialog>
#include <QListWidget>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace engine {
class TColorPanel;
class TDisplay;
class TFramePtr;
class TTapeServer;
class TZOTAPlayer;
}

// A folder list in the manner of a directory list box: the folders from the
// root down to the current one, then the current one's subfolders. A click
// selects an entry, a double click (or Enter) opens it. Local paths.
class TDirectoryList : public QListWidget {
    Q_OBJECT

public:
    explicit TDirectoryList(QWidget* parent = nullptr);

    const QString& Directory() const { return m_directory; }
    // Opens Value (made absolute and clean); fires OnChange when it changed.
    void SetDirectory(const QString& Value);

    std::function<void()> OnChange;
    std::function<void()> OnClick;

private:
    void fill();

    QString m_directory;
};

class TshotDlg : public QDialog {
    Q_OBJECT

public:
    explicit TshotDlg(QWidget* owner);
    ~TshotDlg() override;

    // Lists the project folders beside Folder (a stored path) and selects
    // Folder among them, then lists the shots.
    void SetProjectFolder(const std::string& Folder);
    // The name field := Text without leading and trailing blanks.
    void SetShotName(const QString& Text);
    // The name field without leading and trailing blanks (character 32 only).
    QString GetShotName() const;
    // The selected shot of the list, cleaned; empty when none.
    std::string GetSelectedShot() const;
    // Lists the tape files of the folder that dirs shows.
    void CBProjectClick();
    void ListShots();
    // Previews the selected shot and takes its path into the name field.
    // The tape server's load error passes to the caller.
    void LbShotsClick();
    // Cancel: an empty name field and the Cancel result.
    void BitBtn2Click();

    // Upper case, cleaned: the folder given to SetProjectFolder.
    std::string CurrentProject;
    // The entries of the project list (stored paths).
    const std::vector<std::string>& ProjectEntries() const { return m_projects; }
    // Whether a shot was loaded for the preview, which offers OK.
    bool ShotChosen() const { return m_chosen; }

    engine::TColorPanel* ColorPanel9 = nullptr;
    engine::TColorPanel* ColorPanel11 = nullptr;
    engine::TDisplay* Display = nullptr;
    QLabel* Panel2 = nullptr;
    // Names the track files the previewed shot's load skipped.
    QLabel* Skipped = nullptr;
    engine::TFramePtr* FramePtr = nullptr;
    engine::TZOTAPlayer* Player = nullptr;
    engine::TColorPanel* ColorPanel4 = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* CBProject = nullptr;
    engine::TColorPanel* ColorPanel2 = nullptr;
    QListWidget* LbShots = nullptr;
    engine::TTapeServer* Tape = nullptr;
    QSplitter* Splitter1 = nullptr;
    TDirectoryList* dirs = nullptr;
    engine::TColorPanel* ColorPanel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormHide();
    void updateOk();

    std::vector<std::string> m_projects;
    bool m_chosen = false;
};

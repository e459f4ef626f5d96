#pragma once
// The film editor's main window on a demo home folder in a fresh temporary
// folder. Tapes are copies of the demo's dance and street tapes under names
// of their own (a.tape, b.tape, ...), so that clips are told apart by their
// names. Messages the window would show in a message box are collected.

#include "editor/UserAction.h"
#include "editor/uclip.h"
#include "editor/wrightmain.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"
#include "tests/support/DemoHome.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FilmEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        demo = writeDemoHome(dir.path(), platform::toCp1250(local(dir.path())) + "/");
        SetErrorMessageHook([this](QWidget*, const QString& text) { messages << text; });
        SetQuestionHook([this](QWidget*, const QString& text) {
            questions << text;
            return answer;
        });
    }

    void TearDown() override
    {
        form.reset();
        SetErrorMessageHook({});
        SetQuestionHook({});
    }

    static QString local(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

    // A copy of a demo tape named name + ".tape" in the demo project.
    QString tape(const std::string& name, const std::string& source = "Tanec.tape")
    {
        const std::filesystem::path to = demo.project / (name + ".tape");
        std::filesystem::copy_file(demo.project / source, to, std::filesystem::copy_options::overwrite_existing);
        return local(to);
    }

    QStringList tapes(const std::string& names)
    {
        QStringList files;
        for (char c : names)
            files << tape(std::string(1, c));
        return files;
    }

    std::filesystem::path projectFile() const { return demo.project / "Film.zpj"; }

    // The window on a clip project, shown; the thumbnail timer is stopped so
    // that thumbnails are made only when a test asks for them.
    Treelsmith& open(const QString& project)
    {
        // The window before lets its clip project go first.
        form.reset();
        form = std::make_unique<Treelsmith>(project);
        form->show();
        form->Timer1->stop();
        return *form;
    }

    // The window on a new clip project holding one clip per letter of names,
    // the first clip selected.
    Treelsmith& openFilm(const std::string& names)
    {
        std::filesystem::remove(projectFile());
        open(local(projectFile()));
        form->InsertShotFiles(tapes(names), -1);
        form->clips->SetClipIndex(0);
        return *form;
    }

    static std::string nameOf(const TClip* clip) { return clip ? engine::FileNameNoExt(clip->ShotPath) : std::string("-"); }

    // The clips' names in list order, one letter each.
    std::string names() const
    {
        std::string all;
        for (int32_t i = 0; i < form->clips->ClipCount(); ++i)
            all += nameOf(form->clips->GetClip(i));
        return all;
    }

    // The names of the clips in the saved clip project; "absent" without
    // the file.
    std::string savedNames() const
    {
        if (!std::filesystem::exists(projectFile()))
            return "absent";
        tcliplist saved;
        saved.LoadFromFile(platform::toCp1250(local(projectFile())));
        std::string all;
        for (int32_t i = 0; i < saved.ClipCount(); ++i)
            all += nameOf(saved.GetClip(i));
        return all;
    }

    std::vector<uint8_t> fileBytes(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    static void key(QWidget* target, Qt::Key k, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }

    static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Runs action while the modal dialog of type Dialog that the window
    // opens is up; the action closes it.
    template <typename Dialog, typename Action>
    static void whileModal(Action action)
    {
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<Dialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "the expected dialog is not open";
                if (modal)
                    modal->close();
                return;
            }
            action(*dialog);
        });
    }

    TempDir dir;
    DemoHomePaths demo;
    std::unique_ptr<Treelsmith> form;
    QStringList messages;
    // Questions asked, and the answer each gets (Yes when true).
    QStringList questions;
    bool answer = false;
};

}

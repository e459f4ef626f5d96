#include "editor/UserAction.h"

#include <QMessageBox>

namespace {

std::function<void(QWidget*, const QString&)>& hook()
{
    static std::function<void(QWidget*, const QString&)> h;
    return h;
}

std::function<bool(QWidget*, const QString&)>& questionHook()
{
    static std::function<bool(QWidget*, const QString&)> h;
    return h;
}

}

void ShowErrorMessage(QWidget* Parent, const QString& Text)
{
    if (hook()) {
        hook()(Parent, Text);
        return;
    }
    QMessageBox::critical(Parent, QStringLiteral("Snipwright"), Text);
}

void SetErrorMessageHook(std::function<void(QWidget* Parent, const QString& Text)> Hook)
{
    hook() = std::move(Hook);
}

bool AskYesNo(QWidget* Parent, const QString& Text)
{
    if (questionHook())
        return questionHook()(Parent, Text);
    return QMessageBox::question(Parent, QStringLiteral("Snipwright"), Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void SetQuestionHook(std::function<bool(QWidget* Parent, const QString& Text)> Hook)
{
    questionHook() = std::move(Hook);
}

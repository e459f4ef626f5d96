#include "editor/UserAction.h"

#include <QMessageBox>

namespace {

std::function<void(QWidget*, const QString&)>& hook()
{
    static std::function<void(QWidget*, const QString&)> h;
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

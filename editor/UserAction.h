#pragma once
// The top of every user action of the film editor: an exception that a
// command raises is shown to the user in a message box and goes no further,
// so the event loop never sees it. Commands change the document only after
// the steps that can fail, so a failed command leaves it as it was.

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// Shows Text (UTF-8 source, Czech as the messages stand) over Parent.
void ShowErrorMessage(QWidget* Parent, const QString& Text);

// Replaces the message box (tests record the messages); an empty hook puts
// the message box back.
void SetErrorMessageHook(std::function<void(QWidget* Parent, const QString& Text)> Hook);

// Asks a question (Czech, as the messages stand) over Parent with the
// answers Yes and No; true for Yes.
bool AskYesNo(QWidget* Parent, const QString& Text);

// Replaces the question box (tests answer it); an empty hook puts the box
// back.
void SetQuestionHook(std::function<bool(QWidget* Parent, const QString& Text)> Hook);

// Runs Action; true when it ran through, false when it raised and the
// message was shown.
template <typename Action>
bool Guarded(QWidget* Parent, Action&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(Parent, QString::fromUtf8(e.what()));
    }
    return false;
}

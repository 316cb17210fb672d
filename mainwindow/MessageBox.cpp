#include "MessageBox.h"

namespace {
bool s_testing = false;
QList<QMessageBox::StandardButton> s_answers;
QList<MessageBox::Shown> s_shown;
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    if (s_testing) {
        s_shown.append({ icon, title, text, buttons });
        return s_answers.isEmpty() ? defaultButton : s_answers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::setTesting(bool on)
{
    s_testing = on;
    s_answers.clear();
    s_shown.clear();
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_answers.append(answer);
}

QList<MessageBox::Shown> MessageBox::takeShown()
{
    QList<Shown> shown;
    shown.swap(s_shown);
    return shown;
}

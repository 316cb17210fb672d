/*
 * Puts up modal message and text boxes, or in testing mode records each request and answers it
 * from a queue without opening a window. Both show overloads draw on one answer queue and getText
 * on another, while all three record into the same list. The queues are first in, first out, and
 * setTesting empties them and the record whether turned on or off, so a test turns the mode on
 * before queueing anything.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QInputDialog>

namespace {
bool s_testing = false;
QList<QMessageBox::StandardButton> s_answers;
QList<MessageBox::Shown> s_shown;
QList<QString> s_texts;
}

bool MessageBox::getText(QWidget* parent, const QString& title, const QString& label, QString* text)
{
    if (s_testing) {
        s_shown.append(
            { QMessageBox::Question, title, label, QMessageBox::Ok | QMessageBox::Cancel, {} });
        // An empty but non-null queued text counts as accepted and empties *text; a null one, or
        // no queued text at all, cancels and leaves *text as it was.
        const QString answer = s_texts.isEmpty() ? QString() : s_texts.takeFirst();
        if (answer.isNull())
            return false;
        *text = answer;
        return true;
    }
    bool ok = false;
    const QString answer
        = QInputDialog::getText(parent, title, label, QLineEdit::Normal, *text, &ok);
    if (ok)
        *text = answer;
    return ok;
}

void MessageBox::setNextText(const QString& text)
{
    s_texts.append(text);
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    if (s_testing) {
        s_shown.append({ icon, title, text, buttons, {} });
        return s_answers.isEmpty() ? defaultButton : s_answers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton,
    const QList<QPair<QMessageBox::StandardButton, QString>>& texts)
{
    if (s_testing) {
        QStringList words;
        for (const auto& [button, word] : texts)
            words << word;
        s_shown.append({ icon, title, text, buttons, words });
        return s_answers.isEmpty() ? defaultButton : s_answers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // button() gives null for a button that is not in `buttons`, so its wording is skipped here,
    // though the testing branch records it.
    for (const auto& [button, word] : texts)
        if (QAbstractButton* b = box.button(button))
            b->setText(word);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::setTesting(bool on)
{
    s_testing = on;
    s_answers.clear();
    s_shown.clear();
    s_texts.clear();
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_answers.append(answer);
}

QList<MessageBox::Shown> MessageBox::takeShown()
{
    QList<Shown> shown;
    // The swap empties the record, so a second call straight after returns an empty list.
    shown.swap(s_shown);
    return shown;
}

#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>

// Every message box of the window goes through here, so that tests can answer them without
// a modal dialog blocking the run.
class MessageBox {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        // The words on the buttons, where the box gives its own.
        QStringList buttonTexts;
    };

    // Shows a modal box and answers the button that closed it.
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton);

    // As show, with the buttons saying `texts` in the order of `buttons`' values, for
    // answers a standard word does not fit ("Salva come piano…").
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton,
        const QList<QPair<QMessageBox::StandardButton, QString>>& texts);

    // Asks for one line of text; answers false when cancelled.
    static bool getText(QWidget* parent, const QString& title, const QString& label, QString* text);

    // Use only for testing: while on, no box is shown. Each one is recorded and answers the
    // next queued answer, or its default button when none is queued.
    static void setTesting(bool on);
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // The next getText answers `text`; a null text stands for a cancelled box.
    static void setNextText(const QString& text);
    // The boxes recorded since the last call, oldest first.
    static QList<Shown> takeShown();
};

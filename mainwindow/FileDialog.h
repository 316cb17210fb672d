#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

// Every file dialog of the window goes through here, so that tests can answer them without
// a modal dialog blocking the run.
class FileDialog {
public:
    // Asks for a file to write. A name typed without extension gets `defaultSuffix`; Qt's
    // dialog asks before replacing an existing file. Answers an empty name when cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& title, const QString& dir,
        const QString& filter, const QString& defaultSuffix);
    // One kind of file a dialog offers: its filter, the dialog's title while that filter is
    // chosen, and the suffix a name typed without one gets.
    struct Kind {
        QString filter;
        QString title;
        QString suffix;
    };
    // Asks for a file to write in one of `kinds`; the title and default suffix follow the
    // filter the user picks. The kind whose suffix `dir` ends with is chosen first.
    static QString getSaveFileName(QWidget* parent, const QList<Kind>& kinds, const QString& dir);
    // Asks for a file to read in one of `kinds`, the first chosen first; the title follows
    // the filter the user picks.
    static QString getOpenFileName(QWidget* parent, const QList<Kind>& kinds, const QString& dir);
    // Asks for a file to read. Answers an empty name when cancelled.
    static QString getOpenFileName(
        QWidget* parent, const QString& title, const QString& dir, const QString& filter);

    // Asks for an existing folder to write into. Answers an empty name when cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& title, const QString& dir);

    // A dialog as it was set up, recorded instead of being shown.
    struct Shown {
        QFileDialog::AcceptMode mode;
        QWidget* parent;
        QString title;
        QString dir;
        QStringList filters;
        QString defaultSuffix;
        // The file the dialog offers when it opens.
        QString offered;
    };

    // Use only for testing: while on, no dialog is shown. Each one is recorded and answers
    // the name set by setNextFileName, or an empty name, as if cancelled, when none is set.
    // Switching it clears what the previous test left.
    static void setTesting(bool on);
    // Use only for testing: the next dialog is not shown. It is recorded and answers
    // `fileName`, an empty name standing for a cancelled dialog.
    static void setNextFileName(const QString& fileName);
    // The dialogs recorded since the last call, oldest first.
    static QList<Shown> takeShown();
};

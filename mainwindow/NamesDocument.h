#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>
#include <memory>

class QPlainTextEdit;
class QTextDocument;

// A name list made into the names editor's document ahead, off the window's thread: a grid
// file of thousands of rows names thousands of workers, and splitting such a list into the
// editor's lines, each with its layout, held the window longer than any pause it may make.
// The editor then only takes the document whole.
struct PreparedNames {
    PreparedNames();
    ~PreparedNames();
    // The list it was made from, and the editor's reading of it.
    QString text;
    QString shown;
    std::unique_ptr<QTextDocument> document;
};

// What the editor's document looks like, taken on the window's thread for a document made
// elsewhere.
struct NamesLook {
    QFont font;
    QTextOption option;
    qreal margin = 0;
};
NamesLook namesLook(const QPlainTextEdit& editor);

// On any thread: the document of `text` as the editor's setPlainText would make it, handed
// to the window's thread.
std::shared_ptr<PreparedNames> prepareNames(const QString& text, const NamesLook& look);

// On the window's thread: `names` becomes the editor's document, as setPlainText of its text
// would leave the editor. Answers the document it replaced, as a list made ahead whose text
// and reading are `shown`, the editor's reading of it, when it holds more than `keptLines`
// lines; otherwise null, and that document goes on the next turn of the event loop.
std::shared_ptr<PreparedNames> adoptNames(
    QPlainTextEdit& editor, PreparedNames& names, const QString& shown, int keptLines);

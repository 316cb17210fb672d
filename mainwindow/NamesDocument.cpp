#include "NamesDocument.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

PreparedNames::PreparedNames() = default;
PreparedNames::~PreparedNames() = default;

NamesLook namesLook(const QPlainTextEdit& editor)
{
    const QTextDocument* d = editor.document();
    return { d->defaultFont(), d->defaultTextOption(), d->documentMargin() };
}

std::shared_ptr<PreparedNames> prepareNames(const QString& text, const NamesLook& look)
{
    auto names = std::make_shared<PreparedNames>();
    names->text = text;
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.option);
    document->setDocumentMargin(look.margin);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(text);
    // Each line's layout is made here: the editor, taking the document, only clears them,
    // where making them was most of the time it took.
    for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next())
        b.layout();
    document->setModified(false);
    names->shown = document->toPlainText();
    document->moveToThread(QCoreApplication::instance()->thread());
    names->document = std::move(document);
    return names;
}

std::shared_ptr<PreparedNames> adoptNames(
    QPlainTextEdit& editor, PreparedNames& names, const QString& shown, int keptLines)
{
    QTextDocument* old = editor.document();
    QObject* owner = old->parent();
    // Parted from its owner so that the editor does not delete it at once: a long list goes
    // line by line.
    old->setParent(nullptr);
    QTextDocument* document = names.document.release();
    document->setParent(owner);
    editor.setDocument(document);
    if (document->defaultFont() != old->defaultFont())
        document->setDefaultFont(old->defaultFont());
    if (old->blockCount() <= keptLines) {
        old->deleteLater();
        return nullptr;
    }
    // Kept for an undo or a redo that brings the list back: as setPlainText leaves a
    // document, with no typing to undo.
    old->clearUndoRedoStacks();
    old->setModified(false);
    auto kept = std::make_shared<PreparedNames>();
    kept->text = shown;
    kept->shown = shown;
    kept->document.reset(old);
    return kept;
}

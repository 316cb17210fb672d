#pragma once

#include <QUndoCommand>
#include <memory>
#include <vector>

#include "GridModel.h"
#include "RotaDocument.h"

// Cells written by the user (typing, paste, delete, names): keeps only the cells that
// change, each with what it held, so a one-cell edit costs a few bytes of history whatever
// the grid's size.
class WriteCellsCommand : public QUndoCommand {
public:
    struct Names {
        QString before;
        QString after;
    };
    WriteCellsCommand(RotaDocument& document, const QString& text, std::vector<CellWrite> before,
        std::vector<CellWrite> after, std::unique_ptr<Names> names);

    void undo() override;
    void redo() override;

private:
    RotaDocument& m_document;
    std::vector<CellWrite> m_before;
    std::vector<CellWrite> m_after;
    std::unique_ptr<Names> m_names;
};

// A step that replaces the whole grid (compute, reset, load, a command's rewrite): the
// states on either side are whole copies, and the step was done already when pushed.
class ReplaceGridCommand : public QUndoCommand {
public:
    ReplaceGridCommand(RotaDocument& document, const QString& text,
        std::shared_ptr<const GridState> before, std::shared_ptr<const GridState> after);

    void undo() override;
    void redo() override;

private:
    RotaDocument& m_document;
    std::shared_ptr<const GridState> m_before;
    std::shared_ptr<const GridState> m_after;
    bool m_done = true;
};

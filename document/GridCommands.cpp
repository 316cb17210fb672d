/*
 * Undo steps for the grid, each holding both sides of a change: undo hands the document the
 * earlier side, redo the later one.
 */
#include "GridCommands.h"

WriteCellsCommand::WriteCellsCommand(RotaDocument& document, const QString& text,
    std::vector<CellWrite> before, std::vector<CellWrite> after, std::unique_ptr<Names> names)
    : QUndoCommand(text)
    , m_document(document)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_names(std::move(names))
{
}

void WriteCellsCommand::undo()
{
    // The names are optional: a step built without them passes null, here and in redo.
    m_document.applyCells(m_before, m_names ? &m_names->before : nullptr);
}

void WriteCellsCommand::redo()
{
    m_document.applyCells(m_after, m_names ? &m_names->after : nullptr);
}

ReplaceGridCommand::ReplaceGridCommand(RotaDocument& document, const QString& text,
    std::shared_ptr<const GridState> before, std::shared_ptr<const GridState> after)
    : QUndoCommand(text)
    , m_document(document)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

void ReplaceGridCommand::undo()
{
    m_document.restoreState(*m_before);
}

void ReplaceGridCommand::redo()
{
    // The grid was put in place, moved rather than copied, before the step was pushed.
    if (m_done) {
        // QUndoStack::push calls redo at once, so the flag absorbs that first call only; a redo
        // after an undo restores the later state.
        m_done = false;
        return;
    }
    m_document.restoreState(*m_after);
}

/*
 * Shows the absences found in a rota document as a read-only table and turns user actions on a row
 * into signals. refresh() fills both the rows and m_absences in the same order, so a row number is
 * also the index of its absence. The double click and key handlers rely on that match, and neither
 * changes the document itself.
 */
#include "AbsenceList.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "RotaDocument.h"

AbsenceList::AbsenceList(QWidget* parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("absenceList"));
    setColumnCount(5);
    setHorizontalHeaderLabels({ QStringLiteral("Lavoratore"), QStringLiteral("Tipo"),
        QStringLiteral("Dal"), QStringLiteral("Al"), QStringLiteral("Giorni") });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setToolTip(QStringLiteral("Le assenze del piano: doppio clic mostra la cella, Canc la toglie"));
    // The grid has days as columns and workers as rows, so the first day goes first.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < int(m_absences.size()))
            emit cellWanted(m_absences[size_t(row)].firstDay, m_absences[size_t(row)].worker);
    });
}

void AbsenceList::refresh(const RotaDocument& document)
{
    // Read before setRowCount(), which can move the current row when it drops rows.
    const int current = currentRow();
    m_absences = findAbsences(document);
    setRowCount(int(m_absences.size()));
    const GridStore& g = document.store();
    for (int i = 0; i < int(m_absences.size()); ++i) {
        const Absence& a = m_absences[size_t(i)];
        // Column 0 holds the names; worker 3 without one shows as "Op3".
        const QString worker = g.cell(0, a.worker).isEmpty() ? QStringLiteral("Op%1").arg(a.worker)
                                                             : g.cell(0, a.worker);
        const QStringList texts { worker, a.kind, shortDateText(dateOfDay(document, a.firstDay)),
            shortDateText(dateOfDay(document, a.lastDay)), QString::number(a.days()) };
        for (int c = 0; c < texts.size(); ++c) {
            // Cells from the last refresh are reused; only new rows lack items.
            QTableWidgetItem* item = this->item(i, c);
            if (!item)
                setItem(i, c, item = new QTableWidgetItem);
            item->setText(texts[c]);
        }
    }
    // With the last of five rows removed, 4 becomes 3; no current row, -1, becomes 0. An empty
    // table is skipped, as std::clamp needs a low bound not above the high one.
    if (rowCount() > 0)
        setCurrentCell(std::clamp(current, 0, rowCount() - 1), 0);
}

void AbsenceList::keyPressEvent(QKeyEvent* event)
{
    const int row = currentRow();
    if ((event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) && row >= 0
        && row < int(m_absences.size())) {
        // A copy: removing the absence rebuilds this list and its entries.
        const Absence wanted = m_absences[size_t(row)];
        emit removeWanted(wanted);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

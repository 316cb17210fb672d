#pragma once

#include <QTableWidget>
#include <vector>

#include "Absences.h"

class RotaDocument;

// The plan's absences, one row each: worker, kind, first and last day, days. A double click
// asks to show the absence's first cell; Delete asks to remove the absence.
class AbsenceList : public QTableWidget {
    Q_OBJECT

public:
    explicit AbsenceList(QWidget* parent = nullptr);

    // Reads the absences of the document's grid again.
    void refresh(const RotaDocument& document);
    const std::vector<Absence>& absences() const { return m_absences; }

signals:
    void cellWanted(int col, int row);
    void removeWanted(const Absence& absence);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<Absence> m_absences;
};

#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

#include "Absences.h"

class QComboBox;
class QDateEdit;
class QLabel;

// "Assenza…": a worker by name, a first and a last day, and the kind of absence. OK checks
// the choice with the window's checker and stays open, saying why, when it is refused.
class AbsenceDialog : public QDialog {
    Q_OBJECT

public:
    using Checker = std::function<QString(const AbsenceRequest&)>;
    AbsenceDialog(QWidget* parent, const std::vector<QString>& workers, int year, Checker check);

    void setRequest(const AbsenceRequest& request);
    AbsenceRequest request() const;

    void accept() override;

private:
    int m_year;
    Checker m_check;
    QComboBox* m_worker;
    QDateEdit* m_first;
    QDateEdit* m_last;
    QComboBox* m_kind;
    QLabel* m_error;
};

// "Ripianifica dal…": the day from which the rota is planned again.
class ReplanDialog : public QDialog {
    Q_OBJECT

public:
    ReplanDialog(QWidget* parent, const QDate& proposed, const QDate& first, const QDate& last);
    QDate date() const;

private:
    QDateEdit* m_date;
};

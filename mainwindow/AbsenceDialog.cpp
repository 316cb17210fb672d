/*
 * Shows two forms: one takes an absence as worker, span of days and mark, the other a single date.
 * In the first, setRequest fills the fields and request reads them back, both counting workers and
 * days of the year from 1. OK passes that request to the check given at construction, and any text
 * it returns is shown and keeps the form open; the second form closes on OK without a check.
 */
#include "AbsenceDialog.h"
#include "TextColour.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& first, const QDate& last)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDateRange(first, last);
    return edit;
}

QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    // accept is virtual, so in AbsenceDialog the OK button runs the override with its check.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

AbsenceDialog::AbsenceDialog(
    QWidget* parent, const std::vector<QString>& workers, int year, Checker check)
    : QDialog(parent)
    , m_year(year)
    , m_check(std::move(check))
{
    setObjectName(QStringLiteral("absenceDialog"));
    setWindowTitle(QStringLiteral("Assenza"));
    m_worker = new QComboBox(this);
    m_worker->setObjectName(QStringLiteral("absenceWorkerCombo"));
    m_worker->setToolTip(QStringLiteral("Il lavoratore assente"));
    for (const QString& w : workers)
        m_worker->addItem(w);
    const QDate first(year, 1, 1), last(year, 12, 31);
    m_first = dateEdit(this, "absenceFirstEdit", first, last);
    m_first->setToolTip(QStringLiteral("Primo giorno di assenza"));
    m_last = dateEdit(this, "absenceLastEdit", first, last);
    m_last->setToolTip(QStringLiteral("Ultimo giorno di assenza, compreso"));
    // The first day moved past the last takes the last with it: a one-day absence is one
    // change of date.
    connect(m_first, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Only the first day pulls the other along; a last day set before the first stays, and
        // reaches the check that way.
        if (m_last->date() < d)
            m_last->setDate(d);
    });
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("absenceKindCombo"));
    m_kind->setEditable(true);
    m_kind->addItems(absenceKinds());
    m_kind->setToolTip(
        QStringLiteral("Il segno scritto nelle celle: uno della lista o un testo proprio"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("absenceErrorLabel"));
    m_error->setPalette(textColourPalette(QColor(0xb0, 0, 0)));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Lavoratore"), m_worker);
    form->addRow(QStringLiteral("Dal giorno"), m_first);
    form->addRow(QStringLiteral("Al giorno"), m_last);
    form->addRow(QStringLiteral("Tipo"), m_kind);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(okCancel(this));
}

void AbsenceDialog::setRequest(const AbsenceRequest& r)
{
    // A number outside the list, such as 0, leaves the choice as it was; worker 3 is row 2.
    if (r.worker >= 1 && r.worker <= m_worker->count())
        m_worker->setCurrentIndex(r.worker - 1);
    const QDate start(m_year, 1, 1);
    // Day 1 is 1 January itself; a day past the year's end is held at 31 December by the edit's
    // range.
    if (r.firstDay >= 1)
        m_first->setDate(start.addDays(r.firstDay - 1));
    // Set after the first day, whose change may have moved the last: with both at 1 January,
    // firstDay 40 takes both to 9 February, then lastDay 45 puts the last on 14 February. With
    // lastDay 0 it stays a one-day absence.
    if (r.lastDay >= 1)
        m_last->setDate(start.addDays(r.lastDay - 1));
    if (!r.kind.isEmpty())
        m_kind->setCurrentText(r.kind);
}

AbsenceRequest AbsenceDialog::request() const
{
    // With no workers the index is -1, so the worker is 0. Both dates lie in one year, so their
    // day numbers can be compared directly.
    return { m_worker->currentIndex() + 1, m_first->date().dayOfYear(), m_last->date().dayOfYear(),
        m_kind->currentText() };
}

void AbsenceDialog::accept()
{
    // An empty m_check accepts every request. The label is set on each attempt, so an earlier
    // message goes away.
    const QString error = m_check ? m_check(request()) : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    if (error.isEmpty())
        QDialog::accept();
}

ReplanDialog::ReplanDialog(
    QWidget* parent, const QDate& proposed, const QDate& first, const QDate& last)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("replanDialog"));
    setWindowTitle(QStringLiteral("Ripianifica dal…"));
    m_date = dateEdit(this, "replanDateEdit", first, last);
    // Set after the range, so a proposed day outside first..last moves to the nearer end.
    m_date->setDate(proposed);
    m_date->setToolTip(QStringLiteral(
        "Da questo giorno si tolgono solo le assegnazioni che ora violano una regola e si "
        "riempiono i posti rimasti vuoti; i giorni prima restano come sono"));
    auto* label = new QLabel(QStringLiteral("Ripianifica dal giorno:"), this);
    label->setBuddy(m_date);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_date);
    layout->addWidget(okCancel(this));
}

QDate ReplanDialog::date() const
{
    return m_date->date();
}

// The window's output commands: the workbook, the clipboard, print preview, PDF file and
// personal calendars.

#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "CalendarExport.h"
#include "CheckPanel.h"
#include "ClipboardText.h"
#include "FileDialog.h"
#include "Holidays.h"
#include "MessageBox.h"
#include "Modules.h"
#include "PrintModule.h"
#include "RotaPrint.h"
#include "ShiftTimes.h"
#include "StatusText.h"

namespace {

// Per cell, against a workbook: measured on the largest layout, a PDF takes about ten times
// as long as the workbook, making and writing the calendars about three times.
constexpr int64_t kPdfCost = 10;
constexpr int64_t kCalendarCost = 3;

} // namespace

// Fills rota and opzioni with what the print, PDF and calendar commands need from the window. On
// false the status and the error have already been shown, so a caller only has to return.
bool TForm1::prepareOutput(RotaView& rota, RotaPrintOptions& opzioni)
{
    QString errore;
    // The order matters: the shift times are parsed against the shifts of the rota just read, and
    // || skips the parsing when the reading fails. Either failure leaves its reason in errore.
    if (!RotaView::read(m_document->store(), fAnno, &rota, &errore)
        || !parseShiftTimes(shiftTimesEdit->text(), rota.shifts(), &opzioni.times, &errore)) {
        showStatus(QStringLiteral("Nulla è stato prodotto."));
        showError(errore);
        return false;
    }
    opzioni.workerPages = workerPagesCheckBox->isChecked();
    // This asks the live document rather than rota, so the options depend on the window staying
    // alive, and the grid must stay still while pages are painted from them.
    opzioni.isHandEntry = [this](int col, int row) { return m_document->isHandEntry(col, row); };
    opzioni.printedOn = QDate::currentDate();
    // Local days that cannot be read mark nothing, as in the grid; the conditions say why.
    readLocalHolidays(localHolidaysEdit->text(), &opzioni.localHolidays, nullptr);
    opzioni.holidaysAsSundays = holidaysAsSundaysCheck->isChecked();
    return true;
}

// Paints straight from this handler instead of going through runWork: the preview entry is looked
// up in the print module at run time, is given the window, and reports by its return value whether
// pages went to the printer.
void TForm1::printClick()
{
    runCommand([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!prepareOutput(rota, opzioni))
            return;
        QString motivo;
        // PrintPreviewEntry has to match the module's function exactly, because the cast leaves
        // the compiler nothing to check. A null result means no preview, with the cause in motivo.
        const auto anteprima = reinterpret_cast<PrintPreviewEntry>(
            moduleEntry(QStringLiteral(ORVANTA_PRINT_MODULE), ORVANTA_PRINT_ENTRY, &motivo));
        if (!anteprima) {
            showStatus(QStringLiteral("Nulla è stato stampato: il programma è installato senza "
                                      "il modulo di stampa."));
            showError(QStringLiteral("Impossibile aprire l'anteprima di stampa: %1.").arg(motivo));
            return;
        }
        // Qt's preview asks for its pages on the window's thread; for a large team that takes
        // seconds, which the pointer at least says.
        const bool stampati = anteprima(this, rotaPageLayout(),
            QStringLiteral("Turni %1").arg(rota.year()),
            QStringLiteral("Anteprima di stampa – turni %1").arg(rota.year()),
            [&](QPagedPaintDevice& pagine) {
                // Qt stacks override cursors, so this set needs exactly one restore; the guard
                // gives it on every way out of the painting, an exception included.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const auto ripristina = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                // rota and opzioni are borrowed by reference from the enclosing command, so this
                // callback is valid only until the preview entry returns.
                paintRota(pagine, rota, opzioni);
            });
        if (stampati)
            showStatus(QStringLiteral("Turni %1 inviati alla stampante.").arg(rota.year()));
    });
}

// Asks for the name only once the rota and options are good, then hands the writing to the runner
// in two halves: one lambda writes the file and stores the outcome in a shared Pdf, the other
// reads it and updates the window.
void TForm1::exportPdfClick()
{
    runCommand([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!prepareOutput(rota, opzioni))
            return;
        // The proposed name follows the year of the rota, so 2025 gives "Turni 2025.pdf" in the
        // current directory. An empty answer ends the command with nothing written.
        const QString nome = FileDialog::getSaveFileName(this, QStringLiteral("Esporta PDF"),
            QDir(QDir::currentPath()).filePath(QStringLiteral("Turni %1.pdf").arg(rota.year())),
            QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("pdf"));
        if (nome.isEmpty())
            return;
        // Holds both the input and the outcome of the writing. The work may outlast this handler,
        // so its data cannot live on the stack; the lambdas share ownership and the last one gone
        // frees it.
        struct Pdf {
            RotaView rota;
            RotaPrintOptions opzioni;
            int pagine = 0;
            bool scritto = false;
            QString errore;
        };
        auto pdf = std::make_shared<Pdf>();
        // Moved rather than copied: from here on the handler's own rota and opzioni must not be
        // read, only those in pdf.
        pdf->rota = std::move(rota);
        pdf->opzioni = std::move(opzioni);
        WorkRunner::Work lavoro { m_runner->isLarge(m_document->store().cellCount(), kPdfCost),
            QStringLiteral("Scrittura del PDF %1…").arg(quotedPath(nome)),
            QStringLiteral("Interrompe la scrittura del PDF: un file con quel nome resta com'era "
                           "(Esc)"),
            QStringLiteral("Esportazione annullata: %1 non è stato scritto.").arg(quotedPath(nome)),
            [pdf, nome](const std::atomic<bool>&) {
                pdf->scritto
                    = writeRotaPdf(pdf->rota, pdf->opzioni, nome, &pdf->pagine, &pdf->errore);
            },
            [this, pdf, nome] {
                if (!pdf->scritto) {
                    showStatus(QStringLiteral("PDF non scritto: ") + quotedPath(nome), nome);
                    showError(pdf->errore);
                    return;
                }
                showStatus(QStringLiteral("PDF scritto: %1, %2 pagine.")
                               .arg(quotedPath(nome))
                               .arg(pdf->pagine),
                    nome);
            } };
        lavoro.stoppedTip = nome;
        // closeEvent asks the runner about this: with it set, closing the window waits for the PDF
        // to end instead of stopping it halfway.
        lavoro.finishBeforeClosing = true;
        runWork(std::move(lavoro));
    });
}

// Two works in a chain, sharing one Scrittura. The first makes the calendars in memory and notes
// which files exist; its finishing lambda asks about replacing them and starts the second, which
// writes. Until the answer no calendar has been written to the folder.
void TForm1::exportCalendarsClick()
{
    runCommand([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!prepareOutput(rota, opzioni))
            return;
        const QString cartella = FileDialog::getExistingDirectory(
            this, QStringLiteral("Cartella dei calendari"), QDir::currentPath());
        if (cartella.isEmpty())
            return;
        struct Scrittura {
            RotaView rota;
            ShiftTimes orari;
            std::vector<WorkerCalendar> calendari;
            QStringList esistenti;
            bool riuscita = false;
            int scritti = 0;
            QString errore;
        };
        auto s = std::make_shared<Scrittura>();
        s->rota = std::move(rota);
        s->orari = std::move(opzioni.times);
        // Made first, off the window's thread for a large team, so the user can be asked
        // about the files they would replace; written after the answer.
        runWork({ m_runner->isLarge(m_document->store().cellCount(), kCalendarCost),
            QStringLiteral("Preparazione dei calendari…"),
            QStringLiteral("Interrompe l'esportazione: nessun calendario viene scritto (Esc)"),
            QStringLiteral("Esportazione dei calendari annullata."),
            [s, cartella](const std::atomic<bool>&) {
                s->calendari = workerCalendars(s->rota, s->orari, QDateTime::currentDateTimeUtc());
                for (const WorkerCalendar& c : s->calendari)
                    if (QFileInfo::exists(QDir(cartella).filePath(c.fileName)))
                        s->esistenti << c.fileName;
            },
            [this, s, cartella] {
                const QStringList& esistenti = s->esistenti;
                // With five files in the way the question gives the number 5, the first three
                // names and "…"; with three or fewer, just the names. No is the default button,
                // and anything but Yes ends the export before a file is touched.
                if (!esistenti.isEmpty()
                    && MessageBox::show(this, QMessageBox::Question,
                           QStringLiteral("Esporta calendari"),
                           QStringLiteral("In %1 ci sono già %2 dei calendari (%3). Sostituirli?")
                               .arg(quotedPath(cartella))
                               .arg(esistenti.size())
                               .arg(esistenti.mid(0, 3).join(QStringLiteral(", "))
                                   + (esistenti.size() > 3 ? QStringLiteral(", …") : QString())),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                        != QMessageBox::Yes) {
                    showStatus(QStringLiteral("Esportazione dei calendari annullata."));
                    return;
                }
                // The stopped text is left empty because its wording depends on how far the
                // writing got; stoppedSaying, set below, supplies it.
                WorkRunner::Work scrittura { m_runner->isLarge(
                                                 m_document->store().cellCount(), kCalendarCost),
                    QStringLiteral("Scrittura dei calendari in %1…").arg(quotedPath(cartella)),
                    QStringLiteral(
                        "Interrompe la scrittura dei calendari: quelli già scritti restano "
                        "(Esc)"),
                    QString(),
                    [s, cartella](const std::atomic<bool>&) {
                        s->riuscita
                            = writeWorkerCalendars(s->calendari, cartella, &s->errore, &s->scritti);
                    },
                    [this, s, cartella] {
                        if (!s->riuscita) {
                            showStatus(
                                QStringLiteral("Calendari non scritti (o scritti in parte) in ")
                                    + quotedPath(cartella),
                                cartella);
                            showError(s->errore);
                            return;
                        }
                        int eventi = 0;
                        for (const WorkerCalendar& c : s->calendari)
                            eventi += c.events;
                        showStatus(
                            QStringLiteral("Calendari scritti in %1: %2 file, %3 giorni di turno.")
                                .arg(quotedPath(cartella))
                                .arg(s->calendari.size())
                                .arg(eventi),
                            cartella);
                    } };
                // riuscita turns true only when the writer reports success, so a stop that came
                // after the last file can be told from one that cut the export short.
                scrittura.doneDespiteStop = [s] { return s->riuscita; };
                scrittura.stoppedTip = cartella;
                scrittura.finishBeforeClosing = true;
                // Built when asked, not here: scritti is still 0 at this point. A stop after 12 of
                // 40 calendars reads "scritti 12 file su 40".
                scrittura.stoppedSaying = [s, cartella] {
                    return QStringLiteral(
                        "Esportazione dei calendari interrotta: scritti %1 file su %2 in %3.")
                        .arg(s->scritti)
                        .arg(s->calendari.size())
                        .arg(quotedPath(cartella));
                };
                runWork(std::move(scrittura));
            } });
    });
}

// What comes from the check panel and the holiday flags is gathered first, on the window's thread.
// The work then reads the store and this gathered data and leaves its result in written, which the
// finishing lambda opens and reports.
void TForm1::Button1Click()
{
    runCommand([this] {
        auto check = std::make_shared<const WorkbookSheet>(checkPanel->workbookSheet());
        auto written = std::make_shared<WorkbookExport>();
        const GridStore& g = m_document->store();
        // No cost is passed: the workbook is the measure the constants at the top are set against.
        runWork({ m_runner->isLarge(g.cellCount()),
            QStringLiteral("Scrittura della cartella di lavoro…"),
            QStringLiteral(
                "Interrompe la scrittura: nessuna cartella di lavoro viene aperta (Esc)"),
            QStringLiteral("Esportazione annullata: nessuna cartella di lavoro è stata scritta."),
            [this, check, written, year = fAnno,
                holidays = m_document->model()->holidayFlags(g.colCount())](
                const std::atomic<bool>&) {
                *written = writeExportWorkbook(m_document->store(), year, check.get(), holidays);
            },
            [this, written] {
                // The desktop takes the workbook from the window's thread.
                openExportedWorkbook(*written, m_workbookOpener);
                // Shown even when an application answered: that answer does not prove a
                // window opened.
                if (!written->path.isEmpty()) {
                    // A non-empty path means the workbook was written, whatever error says; the
                    // branches go by path first, then by whether the writer module is missing.
                    const QString path = QDir::toNativeSeparators(written->path);
                    QString status = QStringLiteral("Cartella di lavoro scritta in: ") + path;
                    if (!written->notice.isEmpty())
                        status += QLatin1Char(' ') + written->notice;
                    showStatus(status, path);
                } else if (written->writerMissing) {
                    showStatus(QStringLiteral("Cartella di lavoro non scritta: il programma è "
                                              "installato senza il modulo che la scrive."));
                } else {
                    showStatus(QStringLiteral("Cartella di lavoro non scritta."));
                }
                // Written but opened by no application: the file is there, which is news, not
                // an error.
                if (!written->error.isEmpty() && !written->path.isEmpty())
                    MessageBox::show(this, QMessageBox::Information, QStringLiteral("To Excel!"),
                        written->error, QMessageBox::Ok, QMessageBox::Ok);
                else if (!written->error.isEmpty())
                    showError(written->error);
            } });
    });
}

void TForm1::Button5Click()
{
    runCommand([this] {
        // Corners are inclusive: columns 3 to 5 give a width of 3 and a right() of 5, which is how
        // clipboardText receives them. Taken at the click, so the copy covers the selection as it
        // stood then.
        const QRect r = selectionRect();
        auto text = std::make_shared<QString>();
        // The clipboard itself belongs to the window's thread; only the text is made aside.
        runWork({ m_runner->isLarge(int64_t(r.width()) * r.height()),
            QStringLiteral("Copia negli appunti…"),
            QStringLiteral("Interrompe la copia: gli appunti restano com'erano (Esc)"),
            QStringLiteral("Copia annullata: gli appunti non sono cambiati."),
            [this, r, text](const std::atomic<bool>&) {
                *text
                    = clipboardText(m_document->store(), r.left(), r.top(), r.right(), r.bottom());
            },
            [this, r, text] {
                // Set only after the whole text is ready, so a stopped copy leaves the previous
                // clipboard contents in place.
                QGuiApplication::clipboard()->setText(*text);
                showStatus(QStringLiteral("%1 negli appunti %2 per %3.")
                               .arg(r.height() == 1 ? QStringLiteral("Copiata")
                                                    : QStringLiteral("Copiate"),
                                   counted(r.height(), "riga", "righe"),
                                   counted(r.width(), "colonna", "colonne")));
            } });
    });
}

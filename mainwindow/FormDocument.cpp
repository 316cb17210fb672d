// The window's side of the document: the fields and the names list it mirrors, the cell
// commands of the grid (paste, delete, rename), and loading and saving a plan.

#include "Unit1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <tuple>

#include "ClipboardText.h"
#include "GridFile.h"
#include "GridLayout.h"
#include "CheckPanel.h"
#include "MessageBox.h"
#include "NamesDocument.h"
#include "PlanFile.h"
#include "RotaJobs.h"
#include "StatusText.h"

ConditionFields TForm1::conditionFields() const
{
    ConditionFields c;
    c.anno = Anno->text();
    c.lavoratori = NumLavoratori->text();
    c.numTurni = NumTurni->text();
    c.lavPerTurno = LavPerTurno->text();
    c.ripTurni = RipTurno->text();
    c.tipoScacchiera = TipoScacchiera->text();
    c.maxGGCons = MaxGiorniConsecutivi->text();
    c.noLavDomenica = NoLavDomenica->isChecked();
    c.dataDa = DataDa->date();
    c.dataA = DataA->date();
    c.localHolidays = localHolidaysEdit->text();
    c.holidaysAsSundays = holidaysAsSundaysCheck->isChecked();
    c.toleranceDays = checkPanel->tolerance().days;
    c.tolerancePercent = checkPanel->tolerance().percent;
    c.balanceAfterCompute = balanceAfterComputeCheck->isChecked();
    return c;
}

void TForm1::setConditionFields(const ConditionFields& c)
{
    // The year first: it moves the date pickers, whose dates come from the plan afterwards.
    Anno->setText(c.anno);
    NumLavoratori->setText(c.lavoratori);
    NumTurni->setText(c.numTurni);
    LavPerTurno->setText(c.lavPerTurno);
    RipTurno->setText(c.ripTurni);
    TipoScacchiera->setText(c.tipoScacchiera);
    MaxGiorniConsecutivi->setText(c.maxGGCons);
    NoLavDomenica->setChecked(c.noLavDomenica);
    DataDa->setDate(c.dataDa);
    DataA->setDate(c.dataA);
    localHolidaysEdit->setText(c.localHolidays);
    holidaysAsSundaysCheck->setChecked(c.holidaysAsSundays);
    checkPanel->setTolerance({ c.toleranceDays, c.tolerancePercent });
    balanceAfterComputeCheck->setChecked(c.balanceAfterCompute);
}

void TForm1::applyNames()
{
    m_namesTimer->stop();
    const QString text = workerNamesEdit->toPlainText();
    if (text == m_shownNames)
        return;
    m_shownNames = text;
    m_document->setNames(text);
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().size() > kMaxNameChars) {
            showStatus(QStringLiteral("Un nome supera %1 caratteri: la tabella ne mostra i primi %1.")
                           .arg(kMaxNameChars));
            break;
        }
    }
}

void TForm1::showNames(const QString& text)
{
    m_namesTimer->stop();
    // A long list is not set line by line on this thread where it can be helped: the list of
    // a loaded grid was made into a document with the grid, and the long list an undo or a
    // redo replaced is kept whole for the redo or undo that brings it back.
    constexpr int kKeptLines = 1000;
    std::shared_ptr<PreparedNames> prepared = std::exchange(m_preparedNames, nullptr);
    const QString shown = workerNamesEdit->toPlainText();
    if (shown == text) {
        prepared.reset();
    } else {
        m_showingNames = true;
        if (!prepared || prepared->text != text)
            prepared = m_namesKept && m_namesKept->text == text
                ? std::exchange(m_namesKept, nullptr)
                : nullptr;
        if (!prepared && workerNamesEdit->document()->blockCount() > kKeptLines)
            prepared = prepareNames(text, namesLook(*workerNamesEdit));
        if (prepared) {
            if (auto kept = adoptNames(*workerNamesEdit, *prepared, shown, kKeptLines))
                m_namesKept = std::move(kept);
        } else {
            workerNamesEdit->setPlainText(text);
        }
        m_showingNames = false;
    }
    // The editor's own reading of the list is what the next typing is compared with; a
    // list made ahead was read there.
    m_shownNames = prepared ? prepared->shown : workerNamesEdit->toPlainText();
}

void TForm1::renameFromRow(int gridRow)
{
    const int n = m_document->workerOfRow(gridRow);
    if (n == 0) {
        showStatus(QStringLiteral("Solo le righe dei lavoratori si possono rinominare."));
        return;
    }
    applyNames();
    const std::vector<QString> names = m_document->names();
    QString name = n <= static_cast<int>(names.size()) ? names[n - 1] : QString();
    if (!MessageBox::getText(this, QStringLiteral("Rinomina"),
            QStringLiteral("Nome del lavoratore %1 (vuoto per \"Op%1\"):").arg(n), &name))
        return;
    renameWorker(n, name);
}

void TForm1::renameWorker(int n, const QString& name)
{
    if (n < 1)
        return;
    applyNames();
    m_document->renameWorker(n, name);
    showStatus(QStringLiteral("Lavoratore %1 rinominato: %2.")
                   .arg(n)
                   .arg(workerLabel(n, m_document->names())));
}

void TForm1::pasteClipboard()
{
    runCommand([this] {
        const QString text = QGuiApplication::clipboard()->text();
        if (text.isEmpty()) {
            showStatus(QStringLiteral("Negli appunti non c'è testo da incollare."));
            return;
        }
        const QPoint at = StringGrid1->currentCell();
        const GridStore& g = m_document->store();
        std::vector<CellWrite> cells;
        qint64 outside = 0;
        // Only what lands on the grid is built; a huge clipboard is otherwise only counted.
        const ClipboardTable table = parseClipboardText(text,
            std::max(0, g.rowCount() - at.y()), std::max(0, g.colCount() - at.x()), &outside);
        // One value over a selection fills it, as spreadsheets do.
        const QRect selected = selectionRect();
        if (table.size() == 1 && table[0].size() == 1 && outside == 0
            && (selected.width() > 1 || selected.height() > 1)) {
            fillSelection(table[0][0], QStringLiteral("Incolla"));
            return;
        }
        for (int r = 0; r < static_cast<int>(table.size()); ++r)
            for (int c = 0; c < static_cast<int>(table[r].size()); ++c) {
                const qint64 col = qint64(at.x()) + c, row = qint64(at.y()) + r;
                if (col < g.fixedCols() || row < g.fixedRows()) {
                    ++outside;
                    continue;
                }
                const bool entry = row <= m_document->workerRows();
                cells.push_back({ int(col), int(row), table[r][c], entry });
            }
        const qsizetype pasted = qsizetype(cells.size());
        m_document->writeCells(QStringLiteral("Incolla"), std::move(cells));
        QString status = pasted == 1 ? QStringLiteral("Incollata 1 cella.")
                                     : QStringLiteral("Incollate %1 celle.").arg(pasted);
        if (outside == 1)
            status
                += QStringLiteral(" 1 cella cadeva fuori dalla tabella e non è stata incollata.");
        else if (outside > 0)
            status += QStringLiteral(" %1 celle cadevano fuori dalla tabella e non sono state "
                                     "incollate.")
                          .arg(outside);
        showStatus(status);
    });
}

void TForm1::clearSelection()
{
    const QRect r = selectionRect();
    const GridStore& g = m_document->store();
    std::vector<CellWrite> cells;
    for (int col = r.left(); col <= r.right(); ++col)
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!g.cell(col, row).isEmpty())
                cells.push_back({ col, row, QString(), false });
    const size_t count = cells.size();
    m_document->writeCells(QStringLiteral("Cancella"), std::move(cells));
    showStatus(count == 1 ? QStringLiteral("Cancellata 1 cella.")
                          : QStringLiteral("Cancellate %1 celle.").arg(count));
}

void TForm1::saveFile()
{
    const QString path = m_document->filePath();
    if (path.isEmpty()) {
        Button6Click();
        return;
    }
    // A plan read from a text file would lose its conditions, names and hand entries to
    // that file: the first save of it asks, as office programs do for a format that loses.
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) && path != m_textKeptFor) {
        const auto answer = MessageBox::show(this, QMessageBox::Question, QStringLiteral("Salva"),
            QStringLiteral("Il file di testo non conserva condizioni, nomi e voci a mano.\n\n%1")
                .arg(quotedPath(path)),
            QMessageBox::Save | QMessageBox::Ok, QMessageBox::Save,
            { { QMessageBox::Save, QStringLiteral("Salva come piano…") },
                { QMessageBox::Ok, QStringLiteral("Mantieni il testo") } });
        if (answer != QMessageBox::Ok) {
            const QFileInfo text(path);
            saveAs(text.dir().filePath(
                text.completeBaseName() + QLatin1Char('.') + QLatin1String(kPlanFileSuffix)));
            return;
        }
        m_textKeptFor = path;
    }
    runCommand([this, path] { saveTo(path); });
}

void TForm1::saveTo(const QString& given)
{
    StringGrid1->commitOpenEditor();
    // A name without a suffix is a plan, as the dialog's default says.
    QString name = given;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + QLatin1String(kPlanFileSuffix);
    applyNames();
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        writeTo(name, false);
        return;
    }
    // The text file keeps one byte per character and one line per cell: say which characters
    // it would lose and which cells it would write otherwise. On a large grid the look at
    // every text is long work of its own.
    struct Losses {
        QString characters;
        std::vector<std::pair<int, int>> breaking;
        qint64 breakingCount = 0;
    };
    auto lost = std::make_shared<Losses>();
    const GridStore& g = m_document->store();
    runWork({ m_runner->isLarge(g.cellCount()),
        QStringLiteral("Controllo dei caratteri per %1…").arg(quotedPath(name)),
        QStringLiteral("Interrompe il salvataggio: il file precedente resta com'era (Esc)"),
        QStringLiteral("Salvataggio annullato."),
        [this, lost](const std::atomic<bool>&) {
            lost->characters = charactersOutsideCp1252(m_document->store());
            lost->breaking = cellsWithLineBreaks(m_document->store(), &lost->breakingCount);
        },
        [this, name, lost] {
            auto refused = [this](const QString& question) {
                return MessageBox::show(this, QMessageBox::Warning, QStringLiteral("To File"),
                           question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes;
            };
            if (!lost->breaking.empty()
                && refused(QStringLiteral("Il file di testo tiene una cella per riga: gli a "
                                          "capo dentro le celle (%1: %2) vi diventerebbero "
                                          "spazi.\n\nIl piano Orvanta (.orvanta) li conserva. "
                                          "Salvare comunque come testo?")
                               .arg(lost->breakingCount == 1
                                       ? QStringLiteral("1 cella")
                                       : QStringLiteral("%1 celle").arg(lost->breakingCount),
                                   cellNames(lost->breaking, lost->breakingCount)))) {
                showStatus(QStringLiteral("Salvataggio annullato."));
                return;
            }
            if (!lost->characters.isEmpty()
                && refused(QStringLiteral("Il file di testo non può contenere questi caratteri, "
                                          "che diventerebbero «?»: %1\n\nIl piano Orvanta "
                                          "(.orvanta) li conserva tutti. Salvare comunque come "
                                          "testo?")
                               .arg(lost->characters))) {
                showStatus(QStringLiteral("Salvataggio annullato."));
                return;
            }
            writeTo(name, true);
        } });
}

QString TForm1::cellNames(const std::vector<std::pair<int, int>>& cells, qint64 count) const
{
    // By the labels the user sees: the row's worker or roster and the column's date.
    const GridStore& g = m_document->store();
    auto label = [&](int col, int row, const char* otherwise, int number) {
        const QString text = g.cellPrefix(col, row, 40).simplified();
        return text.isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(otherwise)).arg(number)
                              : text;
    };
    QStringList names;
    for (const auto& [col, row] : cells)
        names << label(0, row, "riga", row) + QLatin1Char(' ') + label(col, 0, "colonna", col);
    if (count > qint64(cells.size()))
        names << QStringLiteral("…");
    return names.join(QStringLiteral("; "));
}

void TForm1::writeTo(const QString& name, bool asText)
{
    auto result = std::make_shared<SaveResult>();
    const GridStore& g = m_document->store();
    WorkRunner::Work work { m_runner->isLarge(g.cellCount()),
        QStringLiteral("Salvataggio di %1…").arg(quotedPath(name)),
        QStringLiteral("Interrompe il salvataggio: il file precedente resta com'era (Esc)"),
        QStringLiteral("Salvataggio annullato: %1 non è stato scritto, l'eventuale file "
                       "precedente è intatto.")
            .arg(quotedPath(name)),
        [this, result, name, asText](
            const std::atomic<bool>&) { *result = savePlanOrGrid(*m_document, name, asText); },
        [this, result, name] {
            if (!result->ok) {
                showStatus(QStringLiteral("File non salvato: ") + quotedPath(name), name);
                showError(result->error);
                return;
            }
            m_document->markSaved(name);
            const GridStore& g = m_document->store();
            showStatus(QStringLiteral("Salvato %1: %2.")
                           .arg(quotedPath(name), gridSize(g.rowCount(), g.colCount())),
                name);
        } };
    // Once the new file has taken the old one's place the save has happened, however late
    // the stop came.
    work.doneDespiteStop = [result] { return result->ok; };
    work.finishBeforeClosing = true;
    work.stoppedTip = name;
    runWork(std::move(work));
}

void TForm1::openFile(const QString& name)
{
    runCommand([this, name] {
        // Everything is read, checked and laid out before the grid changes, so a bad file, or
        // a load stopped half-way, leaves the grid as it was.
        applyNames();
        auto loaded = std::make_shared<LoadResult>();
        auto names = std::make_shared<std::shared_ptr<PreparedNames>>();
        runWork({ QFileInfo(name).size() > m_runner->thresholds().fileBytes,
            QStringLiteral("Caricamento di %1…").arg(quotedPath(name)),
            QStringLiteral("Interrompe il caricamento: la tabella resta com'era (Esc)"),
            QStringLiteral("Caricamento annullato: la tabella non è cambiata."),
            [this, name, loaded, names, look = namesLook(*workerNamesEdit)](
                const std::atomic<bool>&) {
                *loaded = loadPlanOrGrid(name, *m_document);
                if (loaded->ok)
                    *names = prepareNames(loaded->grid.names, look);
            },
            [this, name, loaded, names] {
                if (!loaded->ok) {
                    showStatus(QStringLiteral("File non caricato: ") + quotedPath(name), name);
                    showError(loaded->error);
                    return;
                }
                placeLoaded(*loaded, std::move(*names), name);
            } });
    });
}

QString TForm1::takeTeamFromLayout(const GridStore& g)
{
    // Likewise the team: the next computation must plan the workers and shifts the file has,
    // not drop the rows beyond what the fields said.
    const FoundLayout l = findGridLayout(g);
    if (!l.rosterAddsUp())
        return QStringLiteral(" La tabella non ha la forma di un calcolo dei turni: numero di "
                              "lavoratori e di turni restano quelli dei campi.");
    QStringList set;
    for (const auto& [field, value, what] : { std::tuple { NumLavoratori, l.workers, "lavoratori" },
             std::tuple { NumTurni, l.shifts, "turni" },
             std::tuple { LavPerTurno, l.perShift, "lavoratori per turno" } }) {
        if (field->text().trimmed() == QString::number(value))
            continue;
        field->setText(QString::number(value));
        set << QStringLiteral("%1 %2").arg(value).arg(QLatin1String(what));
    }
    if (set.isEmpty())
        return QString();
    return QStringLiteral(" Dalla tabella: %1.").arg(set.join(QStringLiteral(", ")));
}

void TForm1::placeLoaded(
    LoadResult& loaded, std::shared_ptr<PreparedNames> names, const QString& name)
{
    if (!loaded.plan && !loaded.defect.isEmpty()
        && MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Load"),
               QStringLiteral("%1: %2\n\nCaricarlo comunque?").arg(quotedPath(name), loaded.defect),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
        showStatus(QStringLiteral("Caricamento annullato: la tabella non è cambiata."));
        return;
    }
    if (loaded.plan)
        setConditionFields(loaded.conditions);
    // The names editor shows the file's list, when the grid brings another, from the
    // document made with the grid.
    m_preparedNames = std::move(names);
    m_document->placeGrid(QStringLiteral("Load"), loaded.grid);
    m_preparedNames.reset();
    const GridStore& g = m_document->store();
    QString status;
    if (loaded.plan) {
        const size_t entries = m_document->handEntries().size();
        status = QStringLiteral("Caricato il piano %1: %2, %3.")
                     .arg(quotedPath(name), gridSize(g.rowCount(), g.colCount()),
                         counted(qint64(entries), "voce manuale", "voci manuali"));
    } else {
        status = QStringLiteral("Caricato %1: %2.")
                     .arg(quotedPath(name), gridSize(g.rowCount(), g.colCount()));
        // The file keeps its year only in its dates: the grid's Sundays and the next
        // computation must use that year, not the one the field showed before.
        const int year = yearOfDate(g.cell(1, 0));
        if (year != 0 && year != fAnno) {
            Anno->setText(QString::number(year));
            status += QStringLiteral(" Anno di elaborazione impostato a %1 dalle date del file.")
                          .arg(year);
        }
        status += takeTeamFromLayout(g);
    }
    if (!loaded.warning.isEmpty())
        status += QLatin1Char(' ') + loaded.warning;
    m_document->markSaved(name);
    showStatus(status, name);
}

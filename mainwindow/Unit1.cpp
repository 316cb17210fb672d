#include "Unit1.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "CheckPanel.h"
#include "Errori.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "PlanFile.h"
#include "RotaJobs.h"
#include "SundayColumns.h"
#include "TTurniUnit.h"

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , m_document(new RotaDocument)
    , m_runner(std::make_unique<WorkRunner>([this](std::exception_ptr e) { showError(e); },
          [this](const QString& text, const QString& tip) { showStatus(text, tip); }))
{
    chooseLanguage();
    createControls();
    FormCreate();
    connectControls();
    m_document->setParent(this);
    m_document->setConditions(conditionFields());
    m_document->markSaved(QString());
}

TForm1::~TForm1()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Children dying after this class has gone may still signal (a field emptied): nothing of
    // this class may run then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    FormDestroy();
}

void TForm1::chooseLanguage()
{
    // The program speaks Italian: a system with no language set (C or POSIX) would show
    // English dates and calendars beside Italian dialogs.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The window took its locale when it was made, before this: its controls, the date
    // pickers' calendars among them, follow it.
    setLocale(QLocale());
}

void TForm1::FormCreate()
{
    fAnno = QDate::currentDate().year();
    const QDate first(fAnno, 1, 1), last(fAnno, 12, 31);
    DataDa->setDateRange(first, last);
    DataDa->setDate(first);
    DataA->setDateRange(first, last);
    DataA->setDate(last);
    // The year field shows the year the pickers were set for, so that the first "Calcola!"
    // plans the year the user sees.
    Anno->setText(QString::number(fAnno));
    Turni = std::make_unique<TTurni>();
    PageControl1->setCurrentIndex(0);
    // The first size fits the screen's free area, so that no button starts off-screen; 40
    // pixels are room for the frame the system adds.
    if (const QScreen* s = screen()) {
        const QRect free = s->availableGeometry();
        resize(std::min(width(), free.width() - 40), std::min(height(), free.height() - 40));
        move(free.center() - rect().center());
    }
}

void TForm1::FormDestroy()
{
    Turni.reset();
}

void TForm1::runCommand(const std::function<void()>& command)
{
    StringGrid1->commitOpenEditor();
    try {
        command();
    } catch (...) {
        showError(std::current_exception());
    }
}

void TForm1::showError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ERangeError& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const EIntOverflow& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const EConvertError& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        showError(QStringLiteral("Memoria insufficiente per le condizioni date."));
    } catch (const std::length_error&) {
        showError(QStringLiteral("Memoria insufficiente per le condizioni date."));
    } catch (const std::exception& e) {
        showError(QStringLiteral("Errore imprevisto: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Errore imprevisto."));
    }
}

void TForm1::showError(const QString& message)
{
    MessageBox::show(this, QMessageBox::Critical, QStringLiteral("Errore:"), message,
        QMessageBox::Ok, QMessageBox::Ok);
}

void TForm1::showStatus(const QString& text, const QString& tip)
{
    statusLabel->setText(text);
    statusLabel->setToolTip(tip);
}

void TForm1::InizializzaTurniConCampiEdit(const Conditions& c)
{
    applyConditions(c, *Turni);
    fAnno = c.anno;
}

bool TForm1::checkFields(Conditions& c)
{
    QString error;
    if (!readConditions(conditionFields(), &c, &error)) {
        showStatus(QStringLiteral("Condizioni non valide: nulla è stato modificato."));
        showError(error);
        return false;
    }
    return true;
}

QRect TForm1::selectionRect() const
{
    return StringGrid1->selectionRect();
}

void TForm1::undoOrRedo(bool redo)
{
    StringGrid1->commitOpenEditor();
    QUndoStack* undo = m_document->undoStack();
    if (redo ? !undo->canRedo() : !undo->canUndo())
        return;
    const QString step = redo ? undo->redoText() : undo->undoText();
    redo ? undo->redo() : undo->undo();
    showStatus((redo ? QStringLiteral("Ripetuto: ") : QStringLiteral("Annullato: ")) + step
        + QLatin1Char('.'));
}

void TForm1::updateTitle()
{
    const QString name = QFileInfo(m_document->filePath()).fileName();
    // Qt's [*] shows the modified mark only while the window is modified.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Calcola Orvanta [*]")
                                  : name + QStringLiteral("[*] - Calcola Orvanta "));
    setWindowModified(m_document->isModified());
}

void TForm1::Button2Click()
{
    close();
}

void TForm1::Button3Click()
{
    compute(false);
}

void TForm1::recomputeClick()
{
    compute(true);
}

void TForm1::compute(bool handOnly)
{
    if (m_runner->isRunning())
        return;
    runCommand([this, handOnly] {
        Conditions c;
        if (!checkFields(c))
            return;
        applyNames();
        runComputeJob(startCompute(*m_document, c, handOnly));
    });
}

void TForm1::runComputeJob(std::shared_ptr<ComputeJob> job)
{
    const Conditions& c = job->conditions;
    auto check = checkPanel->prepareCheck();
    runWork({ computationWork(c) > m_runner->thresholds().computation,
        QStringLiteral("Calcolo in corso: %1…").arg(describeConditions(c)),
        QStringLiteral("Interrompe il calcolo: la tabella resta com'era (Esc)"),
        QStringLiteral("Calcolo annullato: la tabella non è cambiata."),
        [this, job, check, locale = QLocale()](const std::atomic<bool>& stop) {
            runCompute(*job, *m_document, locale, stop);
            // The check of the new grid is made here too, not once it is on screen.
            check->grid = job->result.grid;
            check->hand = job->result.hand;
            check->run(job->codes ? &*job->codes : nullptr);
        },
        [this, job, check] {
            *Turni = std::move(*job->planner);
            fAnno = job->conditions.anno;
            m_document->placeGrid(job->replanFrom > 0 ? QStringLiteral("Ripianifica")
                    : job->handOnly                   ? QStringLiteral("Ricalcola")
                                                      : QStringLiteral("Calcola"),
                job->result);
            checkPanel->adoptCheck(check);
            showComputed(*job);
            PageControl1->setCurrentIndex(1);
            if (!job->handOnly && job->replanFrom == 0)
                balanceAfterCompute();
        } });
}

void TForm1::Button4Click()
{
    runCommand([this] {
        Conditions c;
        if (!checkFields(c))
            return;
        applyNames();
        const GridLayout l = layoutFor(c);
        // Sized with the conditions of the previous command: the layout below does not read
        // the planner's rows, and the next "Calcola!" sizes it again.
        Turni->Inizializza();
        InizializzaTurniConCampiEdit(c);
        auto ready = std::make_shared<PreparedGrid>();
        runWork({ m_runner->isLarge(int64_t(l.righe()) * l.colonne()),
            QStringLiteral("Preparazione della tabella: %1…").arg(describeConditions(c)),
            QStringLiteral("Interrompe la preparazione: la tabella resta com'era (Esc)"),
            QStringLiteral("Azzeramento annullato: la tabella non è cambiata."),
            [this, ready, l, locale = QLocale()](
                const std::atomic<bool>&) { *ready = resetGrid(*m_document, l, locale); },
            [this, ready, c] {
                m_document->placeGrid(QStringLiteral("Azzera"), *ready);
                showStatus(QStringLiteral("Tabella azzerata: %1.").arg(describeConditions(c)));
                PageControl1->setCurrentIndex(1);
            } });
    });
}

void TForm1::AnnoChange()
{
    const QString error = yearError(Anno->text());
    yearWarningLabel->setText(error);
    if (!error.isEmpty())
        return;
    fAnno = Anno->text().trimmed().toInt();
    // setDateRange moves both ends at once, so no order of years can meet a minimum above
    // the current maximum.
    const QDate first(fAnno, 1, 1), last(fAnno, 12, 31);
    DataDa->setDateRange(first, last);
    DataA->setDateRange(first, last);
    DataDa->setDate(first);
    DataA->setDate(last);
    StringGrid1->viewport()->update();
}

bool TForm1::isSundayColumn(int col)
{
    if (col < 0)
        return false;
    // Painting asks once per cell: the columns are worked out once per year and width.
    if (m_sundays.year != fAnno || static_cast<size_t>(col) >= m_sundays.columns.size()) {
        m_sundays.year = fAnno;
        m_sundays.columns = sundayColumns(fAnno, std::max(m_document->store().colCount(), col + 1));
    }
    return m_sundays.columns[static_cast<size_t>(col)];
}

void TForm1::StringGrid1DrawCell(
    QPainter* Canvas, int ACol, int ARow, const QRect& Rect, GridView::CellState State)
{
    if (!isSundayColumn(ACol))
        return;
    Canvas->fillRect(Rect, QColor(0, 128, 0));
    // The selection shows through the green, so a selected Sunday still looks selected.
    if (State.selected) {
        QColor highlight = StringGrid1->palette().color(QPalette::Highlight);
        highlight.setAlpha(150);
        Canvas->fillRect(Rect, highlight);
    }
    Canvas->setPen(Qt::white);
    Canvas->drawText(Rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        StringGrid1->displayText(ACol, ARow));
    if (State.current) {
        Canvas->setPen(QPen(Qt::white, 2, Qt::DotLine));
        Canvas->setBrush(Qt::NoBrush);
        Canvas->drawRect(Rect.adjusted(1, 1, -1, -1));
    }
}

void TForm1::Button6Click()
{
    const QString& current = m_document->filePath();
    saveAs(current.isEmpty() ? QDir::currentPath() : current);
}

void TForm1::saveAs(const QString& start)
{
    runCommand([this, start] {
        // The text file keeps the title it has always had; the plan's dialog speaks Italian.
        const QString name = FileDialog::getSaveFileName(this,
            { { QStringLiteral("Piano Orvanta (*.orvanta)"), QStringLiteral("Salva il piano"),
                  QLatin1String(kPlanFileSuffix) },
                { QStringLiteral("Text file (*.txt)"),
                    QStringLiteral("Save your text or word file"), QStringLiteral("txt") } },
            start);
        if (!name.isEmpty())
            saveTo(name);
    });
}

void TForm1::Button7Click()
{
    runCommand([this] {
        const QString& current = m_document->filePath();
        const QString name = FileDialog::getOpenFileName(this,
            { { QStringLiteral("Piani e tabelle (*.orvanta *.txt)"),
                  QStringLiteral("Apri un piano o una tabella"), QString() },
                { QStringLiteral("Piano Orvanta (*.orvanta)"), QStringLiteral("Apri un piano"),
                    QString() },
                { QStringLiteral("Text files (*.txt)"),
                    QStringLiteral("Select your project file"), QString() } },
            current.isEmpty() ? QDir::currentPath() : QFileInfo(current).absolutePath());
        if (!name.isEmpty())
            openFile(name);
    });
}

#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSizePolicy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "Condizioni.h"
#include "Errori.h"
#include "FileDialog.h"
#include "GridExport.h"
#include "GridFile.h"
#include "GridLayout.h"
#include "GridModel.h"
#include "GridView.h"
#include "MessageBox.h"
#include "SundayColumns.h"
#include "TTurniUnit.h"

namespace {

const QString kTitoloErrore = QStringLiteral("Errore:");

QString nomeFile(const QString& percorso)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(percorso));
}

LayoutGriglia layoutDi(const TCondizioni& c)
{
    return { c.anno, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno() };
}

QString descriviCondizioni(const TCondizioni& c)
{
    return QStringLiteral("anno %1, %2 lavoratori, %3 turni da %4")
        .arg(c.anno)
        .arg(c.lavoratori)
        .arg(c.numTurni)
        .arg(c.lavPerTurno);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    scegliLingua();
    creaControlli();
    FormCreate();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Anno, &QLineEdit::textChanged, this, &TForm1::AnnoChange);
    connect(m_model, &GridModel::cellEdited, this, [this] { m_modified = true; });

    // Esc must press "Uscita" from every control, the grid's cell editor included, which
    // would otherwise take it to cancel the edit; only popups and dialogs, which are
    // windows of their own, keep it.
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The grid and its model read m_store, which dies before the base class deletes the
    // children; closing the window there would still lay the grid out.
    delete StringGrid1;
    delete m_model;
    FormDestroy();
}

int TForm1::px(int pixels) const
{
    return static_cast<int>(std::lround(pixels * logicalDpiY() / 96.0));
}

void TForm1::creaControlli()
{
    setWindowTitle(QStringLiteral("Calcola Orvanta "));
    QFont carattere(QStringLiteral("Tahoma"));
    carattere.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans") });
    carattere.setPointSize(8);
    setFont(carattere);

    auto nomina = [](QWidget* w, const char* nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };
    auto pulsante = [&](QWidget* padre, const char* nome, const char* testo) {
        auto* b = new QPushButton(QString::fromUtf8(testo), padre);
        nomina(b, nome);
        b->setMinimumSize(px(75), px(25));
        b->setAutoDefault(false);
        return b;
    };

    // Command buttons: reading and computing on the left, handing the grid out on the right.
    Panel1 = new QFrame(this);
    nomina(Panel1, "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(px(73));
    Button7 = pulsante(Panel1, "Button7", "Load");
    Button4 = pulsante(Panel1, "Button4", "Azzera");
    Button3 = pulsante(Panel1, "Button3", "Calcola!");
    Button6 = pulsante(Panel1, "Button6", "To File");
    Button5 = pulsante(Panel1, "Button5", "To Clipboard");
    Button1 = pulsante(Panel1, "Button1", "To Excel!");
    auto* comandi = new QHBoxLayout(Panel1);
    comandi->setContentsMargins(px(31), 0, px(46), 0);
    comandi->setSpacing(px(6));
    for (QPushButton* b : { Button7, Button4, Button3 })
        comandi->addWidget(b);
    comandi->addStretch(1);
    for (QPushButton* b : { Button6, Button5, Button1 })
        comandi->addWidget(b);

    Panel2 = new QFrame(this);
    nomina(Panel2, "Panel2");
    Panel2->setFrameStyle(QFrame::NoFrame);
    Panel2->setFixedHeight(px(37));
    Button2 = pulsante(Panel2, "Button2", "Uscita");
    StatusLine = new QLabel(Panel2);
    nomina(StatusLine, "StatusLine");
    // A long path must not widen the window; the user can still select and copy it.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* uscita = new QHBoxLayout(Panel2);
    uscita->setContentsMargins(px(8), px(6), px(6), px(6));
    uscita->addWidget(StatusLine, 1, Qt::AlignVCenter);
    uscita->addWidget(Button2, 0, Qt::AlignTop);

    PageControl1 = new QTabWidget(this);
    nomina(PageControl1, "PageControl1");
    Condizioni = nomina(new QWidget, "Condizioni");
    TabSheet2 = nomina(new QWidget, "TabSheet2");
    PageControl1->addTab(Condizioni, QStringLiteral("    Condizioni    "));
    PageControl1->addTab(TabSheet2, QStringLiteral("    Risultati    "));

    // Fields in three columns, each with its label above it.
    auto* campi = new QGridLayout(Condizioni);
    campi->setContentsMargins(px(62), px(29), px(12), px(12));
    campi->setHorizontalSpacing(px(65));
    campi->setVerticalSpacing(px(11));
    const auto soloCifre = QRegularExpression(QStringLiteral("[0-9]*"));
    // Cells are top-aligned so that the labels of a row, and the fields below them, line up
    // whatever each field's own height.
    auto cella = [&](QLabel* testo, QWidget* campo, int riga, int colonna) {
        auto* box = new QVBoxLayout;
        box->setSpacing(px(3));
        if (testo) {
            testo->setBuddy(campo);
            box->addWidget(testo);
        } else {
            box->addSpacing(fontMetrics().height() + box->spacing());
        }
        box->addWidget(campo, 0, Qt::AlignLeft);
        campi->addLayout(box, riga, colonna, Qt::AlignLeft | Qt::AlignTop);
    };
    auto campoTesto = [&](const char* nome, const char* testo, const char* predefinito, bool cifre,
                          int riga, int colonna) {
        auto* campo = new QLineEdit(QString::fromUtf8(predefinito), Condizioni);
        nomina(campo, nome);
        campo->setFixedWidth(px(121));
        if (cifre)
            campo->setValidator(new QRegularExpressionValidator(soloCifre, campo));
        auto* testoEtichetta = new QLabel(QString::fromUtf8(testo), Condizioni);
        testoEtichetta->setObjectName(QLatin1String(nome) + QLatin1String("Label"));
        cella(testoEtichetta, campo, riga, colonna);
        return campo;
    };
    auto campoData = [&](const char* nome) {
        auto* data = new QDateEdit(Condizioni);
        nomina(data, nome);
        data->setCalendarPopup(true);
        // A 4-digit year whatever the locale: the short formats of some locales show 2.
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setFixedWidth(px(121));
        return data;
    };

    TipoScacchiera = campoTesto("TipoScacchiera", "Tipo scacchiera turno:", "-1", false, 0, 0);
    NumTurni = campoTesto("NumTurni", "Numero turni", "3", true, 1, 0);
    LavPerTurno = campoTesto("LavPerTurno", "Lavoratori per turno", "1", true, 2, 0);
    NumLavoratori = campoTesto("NumLavoratori", "Numero lavoratori presenti", "4", true, 3, 0);
    RipTurno = campoTesto("RipTurno", "Ripetizione turno preferibile", "5", true, 0, 1);
    MaxGiorniConsecutivi
        = campoTesto("MaxGiorniConsecutivi", "Massimo giorni consecutivi", "6", true, 1, 1);
    NoLavDomenica = new QCheckBox(QStringLiteral("No lavoro alla domenica"), Condizioni);
    nomina(NoLavDomenica, "NoLavDomenica");
    NoLavDomenica->setMinimumWidth(px(137));
    NoLavDomenica->setMinimumHeight(NumTurni->sizeHint().height());
    cella(nullptr, NoLavDomenica, 2, 1);
    // The year is set at start; see FormCreate.
    Anno = campoTesto("Anno", "Anno di elaborazione", "", true, 0, 2);
    // A year being typed is not an error yet: what is wrong with it shows here, and a
    // command refuses it only when it runs.
    AnnoAvviso = new QLabel(Condizioni);
    nomina(AnnoAvviso, "AnnoAvviso");
    AnnoAvviso->setWordWrap(true);
    AnnoAvviso->setStyleSheet(QStringLiteral("color: #b00000"));
    campi->addWidget(AnnoAvviso, 0, 3, Qt::AlignLeft | Qt::AlignBottom);
    DataDa = campoData("DataDa");
    Label1 = new QLabel(QStringLiteral("Dal giorno:"), Condizioni);
    nomina(Label1, "Label1");
    cella(Label1, DataDa, 1, 2);
    DataA = campoData("DataA");
    Label2 = new QLabel(QStringLiteral("Al giorno:"), Condizioni);
    nomina(Label2, "Label2");
    cella(Label2, DataA, 2, 2);
    campi->setColumnStretch(3, 1);
    campi->setRowStretch(4, 1);

    m_model = new GridModel(m_store, this);
    StringGrid1 = new GridView(TabSheet2);
    nomina(StringGrid1, "StringGrid1");
    StringGrid1->setGridModel(m_model);
    StringGrid1->setDrawCellHook(
        [this](QPainter* p, int col, int row, const QRect& rect, GridView::CellState stato) {
            StringGrid1DrawCell(p, col, row, rect, stato);
        });
    // Day columns as wide as the longest date text they show.
    const QString dataLunga = QLocale().toString(QDate(2000, 12, 28), QLocale::ShortFormat);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(
        std::max(px(64), StringGrid1->fontMetrics().horizontalAdvance(dataLunga) + px(8)));
    StringGrid1->setCurrentCell(1, 1);
    auto* risultati = new QVBoxLayout(TabSheet2);
    risultati->setContentsMargins(0, 0, 0, 0);
    risultati->addWidget(StringGrid1);

    auto* finestra = new QVBoxLayout(this);
    finestra->setContentsMargins(0, 0, 0, 0);
    finestra->setSpacing(0);
    finestra->addWidget(Panel1);
    finestra->addWidget(PageControl1, 1);
    finestra->addWidget(Panel2);

    const QList<QWidget*> ordine { Button3, Button1, Button4, Button5, Button6, Button7,
        TipoScacchiera, NumTurni, LavPerTurno, NumLavoratori, RipTurno, MaxGiorniConsecutivi,
        NoLavDomenica, Anno, DataDa, DataA, StringGrid1, Button2 };
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    resize(px(937), px(725));
}

void TForm1::scegliLingua()
{
    // The program speaks Italian: a system with no language set (C or POSIX) would show
    // English dates and calendars beside Italian dialogs.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TForm1::FormCreate()
{
    fAnno = QDate::currentDate().year();
    const QDate primo(fAnno, 1, 1);
    const QDate ultimo(fAnno, 12, 31);
    DataDa->setDateRange(primo, ultimo);
    DataDa->setDate(primo);
    DataA->setDateRange(primo, ultimo);
    DataA->setDate(ultimo);
    // The year field shows the year the pickers were set for, so that the first "Calcola!"
    // plans the year the user sees.
    Anno->setText(QString::number(fAnno));
    Turni = std::make_unique<TTurni>();
    PageControl1->setCurrentIndex(0);

    // The first size fits the screen's free area, so that no button starts off-screen.
    if (const QScreen* schermo = screen()) {
        const QRect libero = schermo->availableGeometry();
        // Room for the window's frame, which the system adds around this size.
        const int cornice = 40;
        resize(std::min(width(), libero.width() - cornice),
            std::min(height(), libero.height() - cornice));
        move(libero.center() - rect().center());
    }
}

void TForm1::FormDestroy()
{
    Turni.reset();
}

void TForm1::eseguiComando(const std::function<void()>& comando)
{
    StringGrid1->commitOpenEditor();
    try {
        comando();
    } catch (const ERangeError& e) {
        mostraErrore(QString::fromUtf8(e.what()));
    } catch (const EIntOverflow& e) {
        mostraErrore(QString::fromUtf8(e.what()));
    } catch (const EConvertError& e) {
        mostraErrore(QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        mostraErrore(QStringLiteral("Memoria insufficiente per le condizioni date."));
    } catch (const std::length_error&) {
        mostraErrore(QStringLiteral("Memoria insufficiente per le condizioni date."));
    } catch (const std::exception& e) {
        mostraErrore(QStringLiteral("Errore imprevisto: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        mostraErrore(QStringLiteral("Errore imprevisto."));
    }
}

void TForm1::mostraErrore(const QString& messaggio)
{
    MessageBox::show(
        this, QMessageBox::Critical, kTitoloErrore, messaggio, QMessageBox::Ok, QMessageBox::Ok);
}

void TForm1::mostraStato(const QString& testo, const QString& suggerimento)
{
    StatusLine->setText(testo);
    StatusLine->setToolTip(suggerimento);
}

TCampiCondizioni TForm1::campiCondizioni() const
{
    TCampiCondizioni campi;
    campi.anno = Anno->text();
    campi.lavoratori = NumLavoratori->text();
    campi.numTurni = NumTurni->text();
    campi.lavPerTurno = LavPerTurno->text();
    campi.ripTurni = RipTurno->text();
    campi.tipoScacchiera = TipoScacchiera->text();
    campi.maxGGCons = MaxGiorniConsecutivi->text();
    campi.noLavDomenica = NoLavDomenica->isChecked();
    campi.dataDa = DataDa->date();
    campi.dataA = DataA->date();
    return campi;
}

bool TForm1::InizializzaTurniConCampiEdit(TCondizioni& c)
{
    QString errore;
    if (!leggiCondizioni(campiCondizioni(), &c, &errore)) {
        mostraStato(QStringLiteral("Condizioni non valide: nulla è stato modificato."));
        mostraErrore(errore);
        return false;
    }
    return true;
}

QRect TForm1::selectionRect() const
{
    return StringGrid1->selectionRect();
}

void TForm1::replaceGrid(const std::function<void(GridStore&)>& fill)
{
    StringGrid1->commitOpenEditor();
    // A model reset forgets the current cell; keep it where it was, as far as the new size
    // allows.
    struct RipristinaCorrente {
        GridView* griglia;
        QPoint cella;
        ~RipristinaCorrente() { griglia->setCurrentCell(cella.x(), cella.y()); }
    } ripristina { StringGrid1, StringGrid1->currentCell() };

    m_modified = true;
    m_model->replaceContent([&](GridStore& g) {
        try {
            fill(g);
        } catch (...) {
            g.restoreFixed();
            throw;
        }
        g.restoreFixed();
    });
}

void TForm1::Button1Click()
{
    eseguiComando([this] {
        const WorkbookExport esito = exportWorkbook(m_store, fAnno, m_apriCartella);
        // Shown even when an application answered: that answer does not prove a window opened.
        if (!esito.path.isEmpty()) {
            const QString percorso = QDir::toNativeSeparators(esito.path);
            QString stato = QStringLiteral("Cartella di lavoro scritta in: ") + percorso;
            if (!esito.notice.isEmpty())
                stato += QLatin1Char(' ') + esito.notice;
            mostraStato(stato, percorso);
        } else {
            mostraStato(QStringLiteral("Cartella di lavoro non scritta."));
        }
        if (!esito.error.isEmpty())
            mostraErrore(esito.error);
    });
}

void TForm1::Button2Click()
{
    close();
}

void TForm1::Button3Click()
{
    eseguiComando([this] {
        TCondizioni c;
        if (!InizializzaTurniConCampiEdit(c))
            return;
        // Everything the new layout takes from the grid is read before the planner runs, and
        // the grid changes only once the planner has succeeded.
        const GrigliaPrecedente prima = leggiGrigliaPrecedente(m_store);
        const LayoutGriglia l = layoutDi(c);
        applicaCondizioni(c, *Turni);
        fAnno = c.anno;
        Turni->Inizializza();
        copiaNelPianificatore(m_store, prima, l, *Turni);
        if (!Turni->Calcola()) {
            MessageBox::show(this, QMessageBox::NoIcon, kTitoloErrore,
                QStringLiteral("La prima volta, ricordarsi di inizializzare la tabella!"),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        const QLocale locale;
        replaceGrid([&](GridStore& g) {
            preparaLayout(g, l, prima, locale);
            scriviRisultato(g, l, *Turni);
        });
        mostraStato(QStringLiteral("Turni calcolati: ") + descriviCondizioni(c) + QLatin1Char('.'));
        PageControl1->setCurrentIndex(1);
    });
}

void TForm1::Button4Click()
{
    eseguiComando([this] {
        TCondizioni c;
        if (!InizializzaTurniConCampiEdit(c))
            return;
        const GrigliaPrecedente prima = leggiGrigliaPrecedente(m_store);
        // Sized with the conditions of the previous command: the layout below does not
        // read the planner's rows, and the next "Calcola!" sizes it again.
        Turni->Inizializza();
        applicaCondizioni(c, *Turni);
        fAnno = c.anno;
        const QLocale locale;
        replaceGrid([&](GridStore& g) { preparaLayout(g, layoutDi(c), prima, locale); });
        mostraStato(
            QStringLiteral("Tabella azzerata: ") + descriviCondizioni(c) + QLatin1Char('.'));
        PageControl1->setCurrentIndex(1);
    });
}

void TForm1::Button5Click()
{
    eseguiComando([this] {
        const QRect r = selectionRect();
        QGuiApplication::clipboard()->setText(
            clipboardText(m_store, r.left(), r.top(), r.right(), r.bottom()));
        mostraStato(QStringLiteral("Copiate negli appunti %1 righe per %2 colonne.")
                        .arg(r.height())
                        .arg(r.width()));
    });
}

void TForm1::Button6Click()
{
    eseguiComando([this] {
        const QString nome
            = FileDialog::getSaveFileName(this, QStringLiteral("Save your text or word file"),
                QDir::currentPath(), QStringLiteral("Text file (*.txt)"), QStringLiteral("txt"));
        if (nome.isEmpty())
            return;
        QString errore;
        if (!saveGridFile(m_store, nome, &errore)) {
            mostraStato(QStringLiteral("File non salvato: ") + nomeFile(nome), nome);
            mostraErrore(errore);
            return;
        }
        markGridSaved();
        mostraStato(QStringLiteral("Salvato %1: %2 righe, %3 colonne.")
                        .arg(nomeFile(nome))
                        .arg(m_store.rowCount())
                        .arg(m_store.colCount()),
            nome);
    });
}

void TForm1::Button7Click()
{
    eseguiComando([this] {
        const QString nome
            = FileDialog::getOpenFileName(this, QStringLiteral("Select your project file"),
                QDir::currentPath(), QStringLiteral("Text files (*.txt)"));
        if (nome.isEmpty())
            return;
        // The whole file is read and checked before the grid changes, so a bad file leaves
        // the grid as it was.
        GridFile file;
        QString errore;
        if (!readGridFile(nome, &file, &errore)) {
            mostraStato(QStringLiteral("File non caricato: ") + nomeFile(nome), nome);
            mostraErrore(errore);
            return;
        }
        const QString difetto = gridFileDefect(file);
        if (!difetto.isEmpty()
            && MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Load"),
                   QStringLiteral("%1: %2\n\nCaricarlo comunque?").arg(nomeFile(nome), difetto),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes) {
            mostraStato(QStringLiteral("Caricamento annullato: la tabella non è cambiata."));
            return;
        }
        replaceGrid([&](GridStore& g) { applyGridFile(file, g); });
        markGridSaved();

        QString stato = QStringLiteral("Caricato %1: %2 righe, %3 colonne.")
                            .arg(nomeFile(nome))
                            .arg(m_store.rowCount())
                            .arg(m_store.colCount());
        // The file keeps its year only in its dates: the grid's Sundays and the next
        // computation must use that year, not the one the field showed before.
        const int annoFile = annoDellaData(m_store.cell(1, 0));
        if (annoFile != 0 && annoFile != fAnno) {
            Anno->setText(QString::number(annoFile));
            stato += QStringLiteral(" Anno di elaborazione impostato a %1 dalle date del file.")
                         .arg(annoFile);
        }
        mostraStato(stato, nome);
    });
}

void TForm1::AnnoChange()
{
    const QString errore = erroreAnno(Anno->text());
    AnnoAvviso->setText(errore);
    if (!errore.isEmpty())
        return;
    fAnno = Anno->text().trimmed().toInt();
    // setDateRange moves both ends at once, so no order of years can meet a minimum above
    // the current maximum.
    const QDate primo(fAnno, 1, 1);
    const QDate ultimo(fAnno, 12, 31);
    DataDa->setDateRange(primo, ultimo);
    DataA->setDateRange(primo, ultimo);
    DataDa->setDate(primo);
    DataA->setDate(ultimo);
    StringGrid1->viewport()->update();
}

bool TForm1::colonnaDomenica(int col)
{
    if (col < 0)
        return false;
    // Painting asks once per cell: the columns are worked out once per year and width.
    if (m_domeniche.anno != fAnno || static_cast<size_t>(col) >= m_domeniche.colonne.size()) {
        m_domeniche.anno = fAnno;
        m_domeniche.colonne = sundayColumns(fAnno, std::max(m_store.colCount(), col + 1));
    }
    return m_domeniche.colonne[static_cast<size_t>(col)];
}

void TForm1::StringGrid1DrawCell(
    QPainter* Canvas, int ACol, int ARow, const QRect& Rect, GridView::CellState State)
{
    if (!colonnaDomenica(ACol))
        return;
    Canvas->fillRect(Rect, QColor(0, 128, 0));
    // The selection shows through the green, so a selected Sunday still looks selected.
    if (State.selected) {
        QColor evidenza = StringGrid1->palette().color(QPalette::Highlight);
        evidenza.setAlpha(150);
        Canvas->fillRect(Rect, evidenza);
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

void TForm1::closeEvent(QCloseEvent* event)
{
    StringGrid1->commitOpenEditor();
    if (m_modified
        && MessageBox::show(this, QMessageBox::Question, QStringLiteral("Uscita"),
               QStringLiteral("Uscire senza salvare le modifiche?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* tasto = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (tasto->key() == Qt::Key_Escape
            && !(tasto->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            && widget && widget->window() == this) {
            Button2->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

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
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QSizePolicy>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "CheckPanel.h"
#include "Condizioni.h"
#include "Errori.h"
#include "FileDialog.h"
#include "GridExport.h"
#include "GridFile.h"
#include "GridLayout.h"
#include "GridModel.h"
#include "GridView.h"
#include "MessageBox.h"
#include "PlanFile.h"
#include "SafeFile.h"
#include "StopRequest.h"
#include "SundayColumns.h"
#include "TTurniUnit.h"

namespace {

const QString kTitoloErrore = QStringLiteral("Errore:");

QString nomeFile(const QString& percorso)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(percorso));
}

// Whole-grid steps keep two snapshots each: the history is bounded so that a long session
// on a large grid cannot fill the memory.
constexpr int kPassiAnnullabili = 30;

// A step that replaces the whole grid: it was done already when pushed.
class ComandoGriglia : public QUndoCommand {
public:
    using Ripristina = std::function<void(const QString& stato)>;
    ComandoGriglia(const QString& testo, std::function<void(bool dopo)> applica)
        : QUndoCommand(testo)
        , m_applica(std::move(applica))
    {
    }
    void undo() override { m_applica(false); }
    void redo() override
    {
        if (m_fatto) {
            m_fatto = false;
            return;
        }
        m_applica(true);
    }

private:
    std::function<void(bool dopo)> m_applica;
    bool m_fatto = true;
};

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

struct TForm1::LavoroInCorso {
    std::atomic<bool> interrotto { false };
    std::exception_ptr errore;
    QThread* filo = nullptr;
};

// What a load reads and prepares before the grid changes.
struct TForm1::Caricamento {
    bool piano = false;
    bool letto = false;
    QString errore;
    // Plan only: the conditions as typed.
    TCampiCondizioni condizioni;
    // Grid text file only: why it may not be what its user saved.
    QString difetto;
    GrigliaPronta pronta;
};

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
    connect(ButtonRicalcola, &QPushButton::clicked, this, &TForm1::ButtonRicalcolaClick);
    connect(ButtonInterrompi, &QPushButton::clicked, this, [this] { interrompiLavoro(); });

    m_annulla = new QUndoStack(this);
    m_annulla->setUndoLimit(kPassiAnnullabili);
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] { annullaORipeti(false); });
    connect(ButtonRipeti, &QPushButton::clicked, this, [this] { annullaORipeti(true); });
    connect(m_annulla, &QUndoStack::canUndoChanged, ButtonAnnulla, &QWidget::setEnabled);
    connect(m_annulla, &QUndoStack::canRedoChanged, ButtonRipeti, &QWidget::setEnabled);
    connect(m_annulla, &QUndoStack::cleanChanged, this, &TForm1::aggiornaTitolo);
    ButtonAnnulla->setEnabled(false);
    ButtonRipeti->setEnabled(false);
    m_model->setEditHandler(
        [this](int col, int row, const QString& testo) { modificaCella(col, row, testo); });

    // Ctrl+Z in a condition field undoes the typing there; everywhere else it undoes the
    // grid's last step.
    // None of them may change the grid while work off the window's thread reads it.
    auto scorciatoia
        = [this](const QKeySequence& tasti, QWidget* dove, std::function<void()> azione) {
              auto* s = new QShortcut(tasti, dove);
              s->setContext(dove == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
              connect(s, &QShortcut::activated, this, [this, azione] {
                  if (!m_lavoro)
                      azione();
              });
          };
    scorciatoia(QKeySequence::Undo, this, [this] { annullaORipeti(false); });
    for (const QKeySequence& tasti : { QKeySequence(QKeySequence::Redo),
             QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) })
        scorciatoia(tasti, this, [this] { annullaORipeti(true); });
    scorciatoia(QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { salvaFile(); });
    scorciatoia(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { Button6Click(); });
    scorciatoia(QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { Button7Click(); });
    connect(StringGrid1, &GridView::copyRequested, this, &TForm1::copiaSelezione);
    connect(StringGrid1, &GridView::pasteRequested, this, &TForm1::incolla);
    connect(StringGrid1, &GridView::deleteRequested, this, &TForm1::cancellaSelezione);
    connect(StringGrid1, &GridView::undoRequested, this, [this] { annullaORipeti(false); });
    connect(StringGrid1, &GridView::redoRequested, this, [this] { annullaORipeti(true); });
    connect(StringGrid1, &GridView::renameOrEditRequested, this, [this] {
        // F2 on a worker's whole row renames the worker; on a cell it edits the cell.
        const QRect r = selectionRect();
        const bool rigaIntera = r.top() == r.bottom() && r.left() == m_model->gridColumn(0)
            && r.right() == m_store.colCount() - 1;
        if (rigaIntera) {
            rinominaDallaRiga(r.top());
            return;
        }
        StringGrid1->edit(StringGrid1->currentIndex());
    });
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
        [this](int sezione) { rinominaDallaRiga(m_model->gridRow(sezione)); });

    m_timerNomi = new QTimer(this);
    m_timerNomi->setSingleShot(true);
    m_timerNomi->setInterval(400);
    connect(m_timerNomi, &QTimer::timeout, this, &TForm1::applicaNomi);
    connect(NomiLavoratori, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_ripristino)
            m_timerNomi->start();
    });
    for (QLineEdit* campo : { TipoScacchiera, NumTurni, LavPerTurno, NumLavoratori, RipTurno,
             MaxGiorniConsecutivi, Anno })
        connect(campo, &QLineEdit::textChanged, this, &TForm1::aggiornaTitolo);
    connect(NoLavDomenica, &QCheckBox::toggled, this, &TForm1::aggiornaTitolo);
    connect(DataDa, &QDateEdit::dateChanged, this, &TForm1::aggiornaTitolo);
    connect(DataA, &QDateEdit::dateChanged, this, &TForm1::aggiornaTitolo);
    m_condizioniSalvate = campiCondizioni();
    aggiornaTitolo();
    m_checkPanel->watchFields({ Anno, NumLavoratori, NumTurni, LavPerTurno, RipTurno,
        TipoScacchiera, MaxGiorniConsecutivi, NoLavDomenica, DataDa, DataA });
    connect(
        m_checkPanel, &CheckPanel::gridWanted, this, [this] { PageControl1->setCurrentIndex(1); });

    // Esc must press "Uscita" from every control, the grid's cell editor included, which
    // would otherwise take it to cancel the edit; only popups and dialogs, which are
    // windows of their own, keep it.
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Children dying after this class has gone may still signal (a field emptied, the undo
    // history cleared): nothing of this class may run then.
    for (QObject* figlio : findChildren<QObject*>())
        figlio->disconnect(this);
    interrompiLavoro(true);
    if (m_lavoro)
        delete m_lavoro->filo;
    m_timerNomi->stop();
    // The grid and its model read m_store, which dies before the base class deletes the
    // children; closing the window there would still lay the grid out.
    delete m_checkPanel;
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
    ButtonRicalcola = pulsante(Panel1, "ButtonRicalcola", "Ricalcola");
    ButtonRicalcola->setToolTip(QStringLiteral(
        "Pianifica di nuovo dalle condizioni, tenendo solo le voci inserite a mano"));
    ButtonAnnulla = pulsante(Panel1, "ButtonAnnulla", "Annulla");
    ButtonAnnulla->setToolTip(QStringLiteral("Annulla l'ultima modifica della tabella (Ctrl+Z)"));
    ButtonRipeti = pulsante(Panel1, "ButtonRipeti", "Ripeti");
    ButtonRipeti->setToolTip(
        QStringLiteral("Ripete la modifica annullata (Ctrl+Y o Ctrl+Maiusc+Z)"));
    Button7->setToolTip(QStringLiteral("Apre un piano o una tabella di testo (Ctrl+O)"));
    Button6->setToolTip(QStringLiteral(
        "Salva il piano o la tabella con un nome (Ctrl+Maiusc+S; Ctrl+S salva sul file attuale)"));
    // Two rows: the grid's commands and files above, printing and calendars below, so that
    // the window's first width need not grow with every command.
    auto* righeComandi = new QVBoxLayout(Panel1);
    righeComandi->setContentsMargins(px(31), px(4), px(46), px(4));
    righeComandi->setSpacing(px(4));
    auto* comandi = new QHBoxLayout;
    comandi->setSpacing(px(6));
    righeComandi->addLayout(comandi);
    auto* uscite = new QHBoxLayout;
    uscite->setSpacing(px(6));
    uscite->addStretch(1);
    righeComandi->addLayout(uscite);
    for (QPushButton* b : { Button7, Button4, Button3, ButtonRicalcola })
        comandi->addWidget(b);
    comandi->addSpacing(px(12));
    for (QPushButton* b : { ButtonAnnulla, ButtonRipeti })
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
    Avanzamento = new QProgressBar(Panel2);
    nomina(Avanzamento, "Avanzamento");
    // The planner does not say how far it is: the bar only shows that it is working.
    Avanzamento->setRange(0, 0);
    Avanzamento->setMaximumWidth(px(160));
    Avanzamento->setToolTip(QStringLiteral("Calcolo dei turni in corso"));
    Avanzamento->hide();
    ButtonInterrompi = pulsante(Panel2, "ButtonInterrompi", "Annulla");
    ButtonInterrompi->setToolTip(
        QStringLiteral("Interrompe il calcolo: la tabella resta com'era (Esc)"));
    ButtonInterrompi->hide();
    auto* uscita = new QHBoxLayout(Panel2);
    uscita->setContentsMargins(px(8), px(6), px(6), px(6));
    uscita->addWidget(Avanzamento, 0, Qt::AlignVCenter);
    uscita->addWidget(ButtonInterrompi, 0, Qt::AlignTop);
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
    AnnoAvviso->setMinimumWidth(px(220));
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
    NomiLavoratori = new QPlainTextEdit(Condizioni);
    nomina(NomiLavoratori, "NomiLavoratori");
    NomiLavoratori->setToolTip(QStringLiteral(
        "Un nome per riga, nell'ordine dei lavoratori; una riga vuota lascia \"Op\" e il numero"));
    NomiLavoratori->setTabChangesFocus(true);
    NomiLavoratori->setMinimumSize(px(200), px(120));
    auto* etichettaNomi
        = new QLabel(QStringLiteral("Nomi dei lavoratori (uno per riga):"), Condizioni);
    etichettaNomi->setObjectName(QStringLiteral("NomiLavoratoriLabel"));
    etichettaNomi->setBuddy(NomiLavoratori);
    auto* boxNomi = new QVBoxLayout;
    boxNomi->setSpacing(px(3));
    boxNomi->addWidget(etichettaNomi);
    boxNomi->addWidget(NomiLavoratori, 1);
    campi->addLayout(boxNomi, 4, 0, 1, 3);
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
    // The rota check below the tabs: it answers the conditions as well as the grid.
    m_checkPanel = new CheckPanel(m_model, StringGrid1, [this] { return campiCondizioni(); });
    nomina(m_checkPanel, "m_checkPanel");
    auto* divisore = new QSplitter(Qt::Vertical, this);
    divisore->addWidget(PageControl1);
    divisore->addWidget(m_checkPanel);
    divisore->setStretchFactor(0, 1);
    divisore->setSizes({ px(440), px(170) });
    finestra->addWidget(divisore, 1);
    finestra->addWidget(Panel2);

    const QList<QWidget*> ordine { Button3, ButtonRicalcola, ButtonAnnulla, ButtonRipeti, Button1,
        Button4, Button5, Button6, Button7, TipoScacchiera, NumTurni, LavPerTurno, NumLavoratori,
        RipTurno, MaxGiorniConsecutivi, NoLavDomenica, Anno, DataDa, DataA, NomiLavoratori,
        StringGrid1, m_checkPanel, Button2 };
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
    creaControlliUscite(uscite, campi);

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
    cambiaGriglia(
        QStringLiteral("Modifica della tabella"), [&](GridStore& g, ManualCells&) { fill(g); });
}

const ManualCells& TForm1::manualCells() const
{
    return m_model->manualCells();
}

TForm1::StatoGriglia TForm1::statoGriglia() const
{
    return { m_store, m_model->manualCells(), NomiLavoratori->toPlainText() };
}

void TForm1::ripristinaGriglia(const StatoGriglia& stato)
{
    StringGrid1->commitOpenEditor();
    const QPoint corrente = StringGrid1->currentCell();
    m_model->replaceContent([&](GridStore& g, ManualCells& m) {
        g = stato.store;
        m = stato.manuali;
    });
    StringGrid1->setCurrentCell(corrente.x(), corrente.y());
    m_ripristino = true;
    if (NomiLavoratori->toPlainText() != stato.nomi)
        NomiLavoratori->setPlainText(stato.nomi);
    m_ripristino = false;
    m_timerNomi->stop();
    m_nomiApplicati = stato.nomi;
    grigliaCambiata();
    // A grid brought back keeps its own year, as a loaded one does: the Sundays and the next
    // computation follow its dates, not the year a later load put in the field.
    const int annoGriglia = annoDellaData(m_store.cell(1, 0));
    if (annoGriglia != 0 && annoGriglia != fAnno)
        Anno->setText(QString::number(annoGriglia));
}

void TForm1::annullaORipeti(bool ripeti)
{
    StringGrid1->commitOpenEditor();
    if (ripeti ? !m_annulla->canRedo() : !m_annulla->canUndo())
        return;
    const QString passo = ripeti ? m_annulla->redoText() : m_annulla->undoText();
    ripeti ? m_annulla->redo() : m_annulla->undo();
    mostraStato((ripeti ? QStringLiteral("Ripetuto: ") : QStringLiteral("Annullato: ")) + passo
        + QLatin1Char('.'));
}

void TForm1::cambiaGriglia(const QString& testo,
    const std::function<void(GridStore&, ManualCells&)>& fill,
    std::shared_ptr<const StatoGriglia> prima, std::shared_ptr<const StatoGriglia> dopo)
{
    StringGrid1->commitOpenEditor();
    // Names still being typed become their own step first, so this one restores exactly
    // the grid it replaced.
    if (m_timerNomi->isActive())
        applicaNomi();
    // A model reset forgets the current cell; keep it where it was, as far as the new size
    // allows.
    const QPoint corrente = StringGrid1->currentCell();
    if (!prima)
        prima = std::make_shared<StatoGriglia>(statoGriglia());
    try {
        m_model->replaceContent([&](GridStore& g, ManualCells& m) {
            try {
                fill(g, m);
            } catch (...) {
                g.restoreFixed();
                throw;
            }
            g.restoreFixed();
        });
    } catch (...) {
        // A command that fails half-way leaves the grid as it was.
        ripristinaGriglia(*prima);
        throw;
    }
    StringGrid1->setCurrentCell(corrente.x(), corrente.y());
    m_nomiApplicati = NomiLavoratori->toPlainText();
    grigliaCambiata();
    if (!dopo)
        dopo = std::make_shared<StatoGriglia>(statoGriglia());
    m_annulla->push(new ComandoGriglia(
        testo, [this, prima, dopo](bool rifai) { ripristinaGriglia(rifai ? *dopo : *prima); }));
}

void TForm1::preparaStati(GrigliaPronta& pronta, const QString& nomiPrima) const
{
    throwIfStopRequested();
    pronta.prima = std::make_shared<const StatoGriglia>(
        StatoGriglia { m_store, m_model->manualCells(), nomiPrima });
    throwIfStopRequested();
    pronta.dopo = std::make_shared<StatoGriglia>(
        StatoGriglia { pronta.griglia, pronta.manuali, pronta.nomi });
}

void TForm1::posaGriglia(const QString& testo, GrigliaPronta& pronta)
{
    cambiaGriglia(
        testo,
        [&](GridStore& g, ManualCells& m) {
            g = std::move(pronta.griglia);
            m = std::move(pronta.manuali);
            if (NomiLavoratori->toPlainText() != pronta.nomi) {
                m_ripristino = true;
                NomiLavoratori->setPlainText(pronta.nomi);
                m_ripristino = false;
                // The editor's own reading of the list is what undo compares with.
                pronta.dopo->nomi = NomiLavoratori->toPlainText();
            }
        },
        pronta.prima, pronta.dopo);
}

void TForm1::scriviCelle(
    const QString& testo, std::vector<CellWrite> celle, const QString* nomiDopo)
{
    // Only the cells that change are kept, each with what it held: a one-cell edit costs a
    // few bytes of history whatever the grid's size.
    std::vector<CellWrite> prima;
    std::vector<CellWrite> dopo;
    for (CellWrite& c : celle) {
        const QString& vecchio = m_store.cell(c.col, c.row);
        const bool manualePrima = m_model->isManual(c.col, c.row);
        if (vecchio == c.text && manualePrima == (c.manual && !c.text.isEmpty()))
            continue;
        prima.push_back({ c.col, c.row, vecchio, manualePrima });
        dopo.push_back(std::move(c));
    }
    const QString nomiPrima = m_nomiApplicati;
    const bool conNomi = nomiDopo && *nomiDopo != nomiPrima;
    if (dopo.empty() && !conNomi)
        return;
    const QString nomi = conNomi ? *nomiDopo : QString();
    auto applica = [this, prima = std::move(prima), dopo = std::move(dopo), conNomi, nomiPrima,
                       nomi](bool rifai) {
        m_model->writeCells(rifai ? dopo : prima);
        if (conNomi) {
            const QString& testoNomi = rifai ? nomi : nomiPrima;
            m_ripristino = true;
            if (NomiLavoratori->toPlainText() != testoNomi)
                NomiLavoratori->setPlainText(testoNomi);
            m_ripristino = false;
            m_timerNomi->stop();
            m_nomiApplicati = testoNomi;
        }
        grigliaCambiata();
    };
    applica(true);
    auto* comando = new ComandoGriglia(testo, std::move(applica));
    m_annulla->push(comando);
}

void TForm1::modificaCella(int col, int row, const QString& testo)
{
    const bool voce = row >= 1 && row <= m_righeLavoratori && col >= 1;
    scriviCelle(QStringLiteral("Modifica di una cella"), { { col, row, testo, voce } });
}

void TForm1::grigliaCambiata()
{
    m_righeLavoratori = leggiGrigliaPrecedente(m_store).lavoratori;
    aggiornaTitolo();
}

void TForm1::aggiornaTitolo()
{
    const QString nome = m_percorso.isEmpty() ? QString() : QFileInfo(m_percorso).fileName();
    // Qt's [*] shows the modified mark only while the window is modified.
    setWindowTitle(nome.isEmpty() ? QStringLiteral("Calcola Orvanta [*]")
                                  : nome + QStringLiteral("[*] - Calcola Orvanta "));
    setWindowModified(gridModified());
}

bool TForm1::gridModified() const
{
    return !m_annulla->isClean() || campiCondizioni() != m_condizioniSalvate;
}

void TForm1::markGridSaved()
{
    m_annulla->setClean();
    m_condizioniSalvate = campiCondizioni();
    aggiornaTitolo();
}

void TForm1::applicaNomi()
{
    m_timerNomi->stop();
    const QString testo = NomiLavoratori->toPlainText();
    if (testo == m_nomiApplicati)
        return;
    const std::vector<QString> nomi = nomiDalTesto(testo);
    std::vector<CellWrite> celle;
    if (const auto l = layoutDellaGriglia(m_store, fAnno)) {
        GridStore nuova = m_store;
        scriviNomi(nuova, *l, nomi);
        const int righe = std::min(nuova.rowCount(), m_store.rowCount());
        const int colonne = std::min(nuova.colCount(), m_store.colCount());
        for (int c = 0; c < colonne; ++c)
            for (int r = 0; r < righe; ++r)
                if (nuova.cell(c, r) != m_store.cell(c, r))
                    celle.push_back({ c, r, nuova.cell(c, r), m_model->isManual(c, r) });
    }
    scriviCelle(QStringLiteral("Nomi dei lavoratori"), std::move(celle), &testo);
    m_nomiApplicati = testo;
}

void TForm1::rinominaDallaRiga(int rigaGriglia)
{
    const GrigliaPrecedente p = leggiGrigliaPrecedente(m_store);
    int n = 0;
    if (rigaGriglia >= 1 && rigaGriglia <= p.lavoratori)
        n = rigaGriglia;
    else if (p.rigaStatistiche >= 0 && rigaGriglia > p.rigaStatistiche
        && rigaGriglia <= p.rigaStatistiche + p.lavoratori)
        n = rigaGriglia - p.rigaStatistiche;
    if (n == 0) {
        mostraStato(QStringLiteral("Solo le righe dei lavoratori si possono rinominare."));
        return;
    }
    std::vector<QString> nomi = nomiDalTesto(NomiLavoratori->toPlainText());
    QString nome = n <= static_cast<int>(nomi.size()) ? nomi[n - 1] : QString();
    if (!MessageBox::getText(this, QStringLiteral("Rinomina"),
            QStringLiteral("Nome del lavoratore %1 (vuoto per \"Op%1\"):").arg(n), &nome))
        return;
    rinominaLavoratore(n, nome);
}

void TForm1::rinominaLavoratore(int n, const QString& nome)
{
    if (n < 1)
        return;
    std::vector<QString> nomi = nomiDalTesto(NomiLavoratori->toPlainText());
    if (static_cast<int>(nomi.size()) < n)
        nomi.resize(static_cast<size_t>(n));
    // One name per line: a line break would shift every later name.
    nomi[n - 1] = QString(nome).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    m_ripristino = true;
    NomiLavoratori->setPlainText(testoDaiNomi(nomi));
    m_ripristino = false;
    applicaNomi();
    mostraStato(
        QStringLiteral("Lavoratore %1 rinominato: %2.").arg(n).arg(etichettaLavoratore(n, nomi)));
}

void TForm1::copiaSelezione()
{
    Button5Click();
}

void TForm1::incolla()
{
    eseguiComando([this] {
        const QString testo = QGuiApplication::clipboard()->text();
        if (testo.isEmpty()) {
            mostraStato(QStringLiteral("Negli appunti non c'è testo da incollare."));
            return;
        }
        const QPoint da = StringGrid1->currentCell();
        std::vector<CellWrite> celle;
        qint64 scartate = 0;
        const TabellaIncollata tabella = leggiTestoIncollato(testo);
        for (int r = 0; r < static_cast<int>(tabella.size()); ++r)
            for (int c = 0; c < static_cast<int>(tabella[r].size()); ++c) {
                const qint64 col = qint64(da.x()) + c, row = qint64(da.y()) + r;
                if (col < m_store.fixedCols() || row < m_store.fixedRows()
                    || col >= m_store.colCount() || row >= m_store.rowCount()) {
                    ++scartate;
                    continue;
                }
                const bool voce = row <= m_righeLavoratori;
                celle.push_back({ int(col), int(row), tabella[r][c], voce });
            }
        const qsizetype incollate = qsizetype(celle.size());
        scriviCelle(QStringLiteral("Incolla"), std::move(celle));
        QString stato = QStringLiteral("Incollate %1 celle.").arg(incollate);
        if (scartate > 0)
            stato += QStringLiteral(" %1 celle cadevano fuori dalla tabella e non sono state "
                                    "incollate.")
                         .arg(scartate);
        mostraStato(stato);
    });
}

void TForm1::cancellaSelezione()
{
    const QRect r = selectionRect();
    std::vector<CellWrite> celle;
    for (int col = r.left(); col <= r.right(); ++col)
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!m_store.cell(col, row).isEmpty())
                celle.push_back({ col, row, QString(), false });
    const size_t quante = celle.size();
    scriviCelle(QStringLiteral("Cancella"), std::move(celle));
    mostraStato(QStringLiteral("Cancellate %1 celle.").arg(quante));
}

void TForm1::Button1Click()
{
    eseguiComando([this] {
        auto controllo = std::make_shared<const WorkbookSheet>(m_checkPanel->workbookSheet());
        auto esito = std::make_shared<WorkbookExport>();
        eseguiLavoro(
            grigliaGrande(), QStringLiteral("Scrittura della cartella di lavoro…"),
            QStringLiteral(
                "Interrompe la scrittura: nessuna cartella di lavoro viene aperta (Esc)"),
            [this, controllo, esito, anno = fAnno](const std::atomic<bool>&) {
                *esito = writeExportWorkbook(m_store, anno, controllo.get());
            },
            [this, esito](bool interrotto) {
                if (interrotto) {
                    mostraStato(QStringLiteral("Esportazione annullata: nessuna cartella di "
                                               "lavoro è stata scritta."));
                    return;
                }
                // The desktop takes the workbook from the window's thread.
                openExportedWorkbook(*esito, m_apriCartella);
                // Shown even when an application answered: that answer does not prove a
                // window opened.
                if (!esito->path.isEmpty()) {
                    const QString percorso = QDir::toNativeSeparators(esito->path);
                    QString stato = QStringLiteral("Cartella di lavoro scritta in: ") + percorso;
                    if (!esito->notice.isEmpty())
                        stato += QLatin1Char(' ') + esito->notice;
                    mostraStato(stato, percorso);
                } else {
                    mostraStato(QStringLiteral("Cartella di lavoro non scritta."));
                }
                if (!esito->error.isEmpty())
                    mostraErrore(esito->error);
            });
    });
}

void TForm1::Button2Click()
{
    close();
}

void TForm1::Button3Click()
{
    calcolaTurni(false);
}

void TForm1::ButtonRicalcolaClick()
{
    calcolaTurni(true);
}

void TForm1::calcolaTurni(bool soloManuali)
{
    if (m_lavoro)
        return;
    eseguiComando([this, soloManuali] {
        TCondizioni c;
        if (!InizializzaTurniConCampiEdit(c))
            return;
        // Everything the new layout takes from the grid is read before the planner runs, and
        // the grid changes only once the planner has succeeded. The planner works on a copy,
        // which replaces the window's own only then: a computation that fails or is
        // interrupted leaves both the grid and the planner as they were.
        const GrigliaPrecedente prima = leggiGrigliaPrecedente(m_store);
        const LayoutGriglia l = layoutDi(c);
        const std::vector<QString> nomi = nomiDalTesto(NomiLavoratori->toPlainText());
        auto copia = std::make_shared<TTurni>(*Turni);
        applicaCondizioni(c, *copia);
        copia->Inizializza();
        const ManualCells& manuali = m_model->manualCells();
        copiaNelPianificatore(m_store, prima, l, *copia,
            soloManuali ? std::function<bool(int, int)>(
                [&](int col, int row) { return manuali.count(cellKey(col, row)) != 0; })
                        : std::function<bool(int, int)>());

        // The new grid is made with the computation, off the window's thread when it is long.
        auto pronto = std::make_shared<GrigliaPronta>();
        pronto->nomi = NomiLavoratori->toPlainText();
        auto lavoro = [this, copia, pronto, prima, l, nomi, locale = QLocale()](
                          const std::atomic<bool>& interrotto) {
            copia->SetInterruzione(&interrotto);
            copia->Calcola();
            GridStore& g = pronto->griglia;
            g = m_store;
            // Hand entries stay hand entries where the worker and the day still exist.
            ManualCells& restano = pronto->manuali;
            for (quint64 k : m_model->manualCells()) {
                const int col = int(k >> 32), row = int(k & 0xffffffffu);
                if (row >= 1 && row <= std::min(prima.lavoratori, l.lavoratori) && col >= 1
                    && col <= l.giorni)
                    restano.insert(k);
            }
            preparaLayout(g, l, prima, locale, nomi);
            scriviRisultato(g, l, *copia, nomi);
            g.restoreFixed();
            for (auto it = restano.begin(); it != restano.end();) {
                const int col = int(*it >> 32), row = int(*it & 0xffffffffu);
                it = g.cell(col, row).isEmpty() ? restano.erase(it) : std::next(it);
            }
            preparaStati(*pronto, pronto->nomi);
        };

        auto concludi = [this, soloManuali, c, copia, pronto](bool interrotto) {
            copia->SetInterruzione(nullptr);
            if (interrotto) {
                mostraStato(QStringLiteral("Calcolo annullato: la tabella non è cambiata."));
                return;
            }
            *Turni = std::move(*copia);
            fAnno = c.anno;
            posaGriglia(
                soloManuali ? QStringLiteral("Ricalcola") : QStringLiteral("Calcola"), *pronto);
            mostraStato((soloManuali ? QStringLiteral("Turni ricalcolati dalle voci manuali: ")
                                     : QStringLiteral("Turni calcolati: "))
                + descriviCondizioni(c) + QStringLiteral(". ") + m_checkPanel->checkNow());
            PageControl1->setCurrentIndex(1);
        };

        // Long work runs off the window's thread, so the window keeps painting and answering
        // and "Annulla" can stop it.
        eseguiLavoro(lavoroDelCalcolo(c) > m_sogliaSottofondo,
            QStringLiteral("Calcolo in corso: ") + descriviCondizioni(c) + QStringLiteral("…"),
            QStringLiteral("Interrompe il calcolo: la tabella resta com'era (Esc)"), lavoro,
            concludi);
    });
}

void TForm1::eseguiLavoro(bool aParte, const QString& inCorso, const QString& annulla,
    std::function<void(const std::atomic<bool>&)> lavoro, std::function<void(bool)> concludi)
{
    // One work at a time: the window refuses commands meanwhile, and a file handed to it from
    // outside waits for the user to ask again.
    if (m_lavoro) {
        mostraStato(QStringLiteral("Un lavoro è già in corso: attenderne la fine o annullarlo."));
        return;
    }
    // Names still being typed become their own step now, before the work reads the grid;
    // from here until the work ends, nothing may change it.
    if (m_timerNomi->isActive())
        applicaNomi();
    if (!aParte) {
        const std::atomic<bool> maiInterrotto { false };
        lavoro(maiInterrotto);
        concludi(false);
        return;
    }
    auto stato = std::make_shared<LavoroInCorso>();
    stato->filo = QThread::create([stato, lavoro = std::move(lavoro)] {
        const StopFlagScope fermo(&stato->interrotto);
        try {
            lavoro(stato->interrotto);
        } catch (...) {
            stato->errore = std::current_exception();
        }
    });
    m_lavoro = stato;
    connect(stato->filo, &QThread::finished, this, [this, stato, concludi = std::move(concludi)] {
        stato->filo->deleteLater();
        m_lavoro.reset();
        mostraLavoroInCorso(false);
        eseguiComando([&] {
            // A stopped work fails on purpose, whatever it threw on its way out.
            if (stato->errore && !stato->interrotto)
                std::rethrow_exception(stato->errore);
            concludi(stato->interrotto);
        });
    });
    mostraLavoroInCorso(true, inCorso, annulla);
    mostraStato(inCorso);
    stato->filo->start();
}

bool TForm1::grigliaGrande(int64_t costo) const
{
    return int64_t(m_store.colCount()) * m_store.rowCount() * costo > m_sogliaCelle;
}

void TForm1::interrompiLavoro(bool attendi)
{
    if (!m_lavoro)
        return;
    m_lavoro->interrotto = true;
    // The planner looks at the flag once a day, file work once a column or a megabyte, so
    // either stops within moments; the window waits for it only when it is closing.
    if (attendi)
        m_lavoro->filo->wait();
}

void TForm1::mostraLavoroInCorso(bool inCorso, const QString& inCorsoTesto, const QString& annulla)
{
    // The keyboard goes back where it was once the work is done, rather than to whatever
    // follows the hidden "Annulla"; taken before the controls that may hold it are disabled.
    if (inCorso)
        m_fuocoPrima = focusWidget();
    // While work runs aside, nothing may change the grid it reads or will replace.
    Panel1->setEnabled(!inCorso);
    PageControl1->setEnabled(!inCorso);
    Avanzamento->setToolTip(inCorsoTesto);
    ButtonInterrompi->setToolTip(annulla);
    Avanzamento->setVisible(inCorso);
    ButtonInterrompi->setVisible(inCorso);
    if (inCorso)
        ButtonInterrompi->setFocus();
    else if (m_fuocoPrima)
        m_fuocoPrima->setFocus();
}

void TForm1::Button4Click()
{
    eseguiComando([this] {
        TCondizioni c;
        if (!InizializzaTurniConCampiEdit(c))
            return;
        const GrigliaPrecedente prima = leggiGrigliaPrecedente(m_store);
        const std::vector<QString> nomi = nomiDalTesto(NomiLavoratori->toPlainText());
        const LayoutGriglia l = layoutDi(c);
        // Sized with the conditions of the previous command: the layout below does not
        // read the planner's rows, and the next "Calcola!" sizes it again.
        Turni->Inizializza();
        applicaCondizioni(c, *Turni);
        fAnno = c.anno;
        // A large layout is made off the window's thread, as a computation's grid is.
        auto pronto = std::make_shared<GrigliaPronta>();
        pronto->nomi = NomiLavoratori->toPlainText();
        eseguiLavoro(
            int64_t(l.righe()) * l.colonne() > m_sogliaCelle,
            QStringLiteral("Preparazione della tabella: ") + descriviCondizioni(c)
                + QStringLiteral("…"),
            QStringLiteral("Interrompe la preparazione: la tabella resta com'era (Esc)"),
            [this, pronto, prima, l, nomi, locale = QLocale()](const std::atomic<bool>&) {
                GridStore& g = pronto->griglia;
                g = m_store;
                preparaLayout(g, l, prima, locale, nomi);
                g.restoreFixed();
                preparaStati(*pronto, pronto->nomi);
            },
            [this, c, pronto](bool interrotto) {
                if (interrotto) {
                    mostraStato(
                        QStringLiteral("Azzeramento annullato: la tabella non è cambiata."));
                    return;
                }
                posaGriglia(QStringLiteral("Azzera"), *pronto);
                mostraStato(QStringLiteral("Tabella azzerata: ") + descriviCondizioni(c)
                    + QLatin1Char('.'));
                PageControl1->setCurrentIndex(1);
            });
    });
}

void TForm1::Button5Click()
{
    eseguiComando([this] {
        const QRect r = selectionRect();
        auto testo = std::make_shared<QString>();
        // The clipboard itself belongs to the window's thread; only the text is made aside.
        eseguiLavoro(
            int64_t(r.width()) * r.height() > m_sogliaCelle, QStringLiteral("Copia negli appunti…"),
            QStringLiteral("Interrompe la copia: gli appunti restano com'erano (Esc)"),
            [this, r, testo](const std::atomic<bool>&) {
                *testo = clipboardText(m_store, r.left(), r.top(), r.right(), r.bottom());
            },
            [this, r, testo](bool interrotto) {
                if (interrotto) {
                    mostraStato(QStringLiteral("Copia annullata: gli appunti non sono cambiati."));
                    return;
                }
                QGuiApplication::clipboard()->setText(*testo);
                mostraStato(QStringLiteral("Copiate negli appunti %1 righe per %2 colonne.")
                                .arg(r.height())
                                .arg(r.width()));
            });
    });
}

void TForm1::Button6Click()
{
    eseguiComando([this] {
        const QString filtroPiano = QStringLiteral("Piano Orvanta (*.orvanta)");
        const QString filtroTesto = QStringLiteral("Text file (*.txt)");
        const QString nome
            = FileDialog::getSaveFileName(this, QStringLiteral("Save your text or word file"),
                m_percorso.isEmpty() ? QDir::currentPath() : m_percorso,
                filtroPiano + QStringLiteral(";;") + filtroTesto, QLatin1String(kPlanFileSuffix));
        if (nome.isEmpty())
            return;
        salvaSu(nome);
    });
}

void TForm1::salvaFile()
{
    if (m_percorso.isEmpty()) {
        Button6Click();
        return;
    }
    eseguiComando([this] { salvaSu(m_percorso); });
}

void TForm1::salvaSu(const QString& nomeDato)
{
    StringGrid1->commitOpenEditor();
    // A name without a suffix is a plan, as the dialog's default says.
    QString nome = nomeDato;
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QLatin1Char('.') + QLatin1String(kPlanFileSuffix);
    applicaNomi();
    if (!nome.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        scriviSu(nome, false);
        return;
    }
    // The text file keeps one byte per character: say which characters it would lose. On
    // a large grid the look at every text is long work of its own.
    auto persi = std::make_shared<QString>();
    eseguiLavoro(
        grigliaGrande(), QStringLiteral("Controllo dei caratteri per %1…").arg(nomeFile(nome)),
        QStringLiteral("Interrompe il salvataggio: il file precedente resta com'era (Esc)"),
        [this, persi](const std::atomic<bool>&) { *persi = caratteriNonCp1252(m_store); },
        [this, nome, persi](bool interrotto) {
            if (interrotto) {
                mostraStato(QStringLiteral("Salvataggio annullato."));
                return;
            }
            if (!persi->isEmpty()
                && MessageBox::show(this, QMessageBox::Warning, QStringLiteral("To File"),
                       QStringLiteral("Il file di testo non può contenere questi caratteri, che "
                                      "diventerebbero «?»: %1\n\nIl piano Orvanta (.orvanta) li "
                                      "conserva tutti. Salvare comunque come testo?")
                           .arg(*persi),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes) {
                mostraStato(QStringLiteral("Salvataggio annullato."));
                return;
            }
            scriviSu(nome, true);
        });
}

void TForm1::scriviSu(const QString& nome, bool testo)
{
    struct Salvataggio {
        bool riuscito = false;
        QString errore;
    };
    auto esito = std::make_shared<Salvataggio>();
    eseguiLavoro(
        grigliaGrande(), QStringLiteral("Salvataggio di %1…").arg(nomeFile(nome)),
        QStringLiteral("Interrompe il salvataggio: il file precedente resta com'era (Esc)"),
        [this, testo, nome, esito, condizioni = campiCondizioni(),
            nomi = nomiDalTesto(NomiLavoratori->toPlainText())](const std::atomic<bool>&) {
            if (testo) {
                esito->riuscito = saveGridFile(m_store, nome, &esito->errore);
                return;
            }
            esito->riuscito
                = savePlanFile(PlanFileParts { condizioni, nomi, m_store, m_model->manualCells() },
                    nome, &esito->errore);
        },
        [this, nome, esito](bool interrotto) {
            // Once the new file has taken the old one's place the save has happened, however
            // late "Annulla" came.
            if (!esito->riuscito) {
                if (interrotto) {
                    mostraStato(QStringLiteral("Salvataggio annullato: %1 non è stato scritto, "
                                               "l'eventuale file precedente è intatto.")
                                    .arg(nomeFile(nome)),
                        nome);
                    return;
                }
                mostraStato(QStringLiteral("File non salvato: ") + nomeFile(nome), nome);
                mostraErrore(esito->errore);
                return;
            }
            m_percorso = nome;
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
                m_percorso.isEmpty() ? QDir::currentPath() : QFileInfo(m_percorso).absolutePath(),
                QStringLiteral("Piani e tabelle (*.orvanta *.txt);;Piano Orvanta (*.orvanta);;Text "
                               "files (*.txt)"));
        if (nome.isEmpty())
            return;
        apriFile(nome);
    });
}

void TForm1::apriFile(const QString& nome)
{
    eseguiComando([this, nome] {
        StringGrid1->commitOpenEditor();
        // Everything is read, checked and laid out before the grid changes, so a bad file,
        // or a load stopped half-way, leaves the grid as it was.
        auto letto = std::make_shared<Caricamento>();
        eseguiLavoro(
            QFileInfo(nome).size() > m_sogliaByte,
            QStringLiteral("Caricamento di %1…").arg(nomeFile(nome)),
            QStringLiteral("Interrompe il caricamento: la tabella resta com'era (Esc)"),
            [this, nome, letto, nomiPrima = NomiLavoratori->toPlainText()](
                const std::atomic<bool>&) {
                // A look at the first bytes says which reader to use; each reader then opens
                // the file again and explains any refusal (a missing file, a FIFO, a folder).
                QByteArray inizio;
                {
                    QFile file;
                    if (openRegularFile(nome, file, nullptr) == OpenResult::Opened)
                        inizio = file.read(64);
                }
                letto->piano = looksLikePlanFile(inizio);
                GrigliaPronta& p = letto->pronta;
                if (letto->piano) {
                    PlanFile piano;
                    letto->letto = readPlanFile(nome, &piano, &letto->errore);
                    if (!letto->letto)
                        return;
                    letto->condizioni = piano.condizioni;
                    p.griglia = std::move(piano.griglia);
                    p.manuali = std::move(piano.manuali);
                    p.nomi = testoDaiNomi(piano.nomi);
                } else {
                    GridFile file;
                    letto->letto = readGridFile(nome, &file, &letto->errore);
                    if (!letto->letto)
                        return;
                    letto->difetto = gridFileDefect(file);
                    applyGridFile(file, p.griglia);
                    file = GridFile();
                    // A text file keeps no origin: shift numbers count as computed, every
                    // other text in a worker row as typed by hand.
                    const GrigliaPrecedente g = leggiGrigliaPrecedente(p.griglia);
                    for (const auto& [col, row] :
                        vociManualiDelFile(p.griglia, g.lavoratori, g.turni ? g.turni : 12))
                        p.manuali.insert(cellKey(col, row));
                    p.nomi = testoDaiNomi(nomiDallaGriglia(p.griglia, g.lavoratori));
                }
                preparaStati(p, nomiPrima);
            },
            [this, nome, letto](bool interrotto) {
                if (interrotto) {
                    mostraStato(
                        QStringLiteral("Caricamento annullato: la tabella non è cambiata."));
                    return;
                }
                if (!letto->letto) {
                    mostraStato(QStringLiteral("File non caricato: ") + nomeFile(nome), nome);
                    mostraErrore(letto->errore);
                    return;
                }
                if (letto->piano)
                    caricaPiano(*letto, nome);
                else
                    caricaTesto(*letto, nome);
            });
    });
}

void TForm1::caricaTesto(Caricamento& letto, const QString& nome)
{
    if (!letto.difetto.isEmpty()
        && MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Load"),
               QStringLiteral("%1: %2\n\nCaricarlo comunque?").arg(nomeFile(nome), letto.difetto),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
        mostraStato(QStringLiteral("Caricamento annullato: la tabella non è cambiata."));
        return;
    }
    posaGriglia(QStringLiteral("Load"), letto.pronta);
    m_percorso = nome;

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
    markGridSaved();
    mostraStato(stato, nome);
}

void TForm1::caricaPiano(Caricamento& letto, const QString& nome)
{
    const TCampiCondizioni& c = letto.condizioni;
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
    posaGriglia(QStringLiteral("Load"), letto.pronta);
    m_percorso = nome;
    markGridSaved();
    const size_t voci = m_model->manualCells().size();
    mostraStato(QStringLiteral("Caricato il piano %1: %2 righe, %3 colonne, %4.")
                    .arg(nomeFile(nome))
                    .arg(m_store.rowCount())
                    .arg(m_store.colCount())
                    .arg(voci == 1 ? QStringLiteral("1 voce manuale")
                                   : QStringLiteral("%1 voci manuali").arg(voci)),
        nome);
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
    interrompiLavoro(true);
    StringGrid1->commitOpenEditor();
    applicaNomi();
    if (gridModified()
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
            // While work runs off the window's thread, Esc stops it rather than leaving the
            // program.
            if (m_lavoro)
                ButtonInterrompi->click();
            else
                Button2->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

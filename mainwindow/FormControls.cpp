// The window's widgets, their places, tab order and connections: how the window looks and
// what each control calls, kept apart from what the commands do (Unit1.cpp).

#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSizePolicy>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cmath>

#include "CheckPanel.h"
#include "Holidays.h"
#include "GridView.h"
#include "TextColour.h"

namespace {

// Digits only, as a "[0-9]*" expression takes them (an empty field too), without loading
// and compiling an expression for every field at each start.
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        for (const QChar ch : input) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
                pos = int(input.size());
                return Invalid;
            }
        }
        return Acceptable;
    }
};

QString withKey(const QString& tip, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText));
}

} // namespace

int TForm1::px(int pixels) const
{
    return static_cast<int>(std::lround(pixels * logicalDpiY() / 96.0));
}

void TForm1::createControls()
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
    recomputeButton = pulsante(Panel1, "recomputeButton", "Ricalcola");
    recomputeButton->setToolTip(QStringLiteral(
        "Pianifica di nuovo i giorni da «Dal giorno» ad «Al giorno», tenendo le voci inserite "
        "a mano; i giorni fuori restano come sono"));
    undoButton = pulsante(Panel1, "undoButton", "Annulla");
    undoButton->setToolTip(QStringLiteral("Annulla l'ultima modifica della tabella (Ctrl+Z)"));
    redoButton = pulsante(Panel1, "redoButton", "Ripeti");
    redoButton->setToolTip(QStringLiteral("Ripete la modifica annullata (Ctrl+Y o Ctrl+Maiusc+Z)"));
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
    for (QPushButton* b : { Button7, Button4, Button3, recomputeButton })
        comandi->addWidget(b);
    comandi->addSpacing(px(12));
    for (QPushButton* b : { undoButton, redoButton })
        comandi->addWidget(b);
    comandi->addStretch(1);
    for (QPushButton* b : { Button6, Button5, Button1 })
        comandi->addWidget(b);

    Panel2 = new QFrame(this);
    nomina(Panel2, "Panel2");
    Panel2->setFrameStyle(QFrame::NoFrame);
    Panel2->setFixedHeight(px(37));
    Button2 = pulsante(Panel2, "Button2", "Uscita");
    statusLabel = new QLabel(Panel2);
    nomina(statusLabel, "statusLabel");
    // A long path must not widen the window; the user can still select and copy it.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progressBar = new QProgressBar(Panel2);
    nomina(progressBar, "progressBar");
    // The planner does not say how far it is: the bar only shows that it is working.
    progressBar->setRange(0, 0);
    progressBar->setMaximumWidth(px(160));
    progressBar->setToolTip(QStringLiteral("Calcolo dei turni in corso"));
    progressBar->hide();
    stopButton = pulsante(Panel2, "stopButton", "Interrompi");
    stopButton->setToolTip(QStringLiteral("Interrompe il calcolo: la tabella resta com'era (Esc)"));
    stopButton->hide();
    auto* uscita = new QHBoxLayout(Panel2);
    uscita->setContentsMargins(px(8), px(6), px(6), px(6));
    uscita->addWidget(progressBar, 0, Qt::AlignVCenter);
    uscita->addWidget(stopButton, 0, Qt::AlignTop);
    uscita->addWidget(statusLabel, 1, Qt::AlignVCenter);
    uscita->addWidget(Button2, 0, Qt::AlignTop);

    PageControl1 = new QTabWidget(this);
    nomina(PageControl1, "PageControl1");
    Condizioni = nomina(new QWidget, "Condizioni");
    TabSheet2 = nomina(new QWidget, "TabSheet2");
    PageControl1->addTab(Condizioni, QStringLiteral("    Condizioni    "));
    PageControl1->addTab(TabSheet2, QStringLiteral("    Risultati    "));

    // The fields scroll rather than setting the window's least size: on a small or high-DPI
    // screen every field stays reachable.
    auto* scorriCampi = new QScrollArea(Condizioni);
    scorriCampi->setFrameShape(QFrame::NoFrame);
    scorriCampi->setWidgetResizable(true);
    auto* paginaCampi = new QWidget;
    scorriCampi->setWidget(paginaCampi);
    auto* paginaCondizioni = new QVBoxLayout(Condizioni);
    paginaCondizioni->setContentsMargins(0, 0, 0, 0);
    paginaCondizioni->addWidget(scorriCampi);

    // Fields in three columns, each with its label above it.
    auto* campi = new QGridLayout(paginaCampi);
    campi->setContentsMargins(px(62), px(29), px(12), px(12));
    campi->setHorizontalSpacing(px(65));
    campi->setVerticalSpacing(px(11));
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
            campo->setValidator(new DigitsOnly(campo));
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
    yearWarningLabel = new QLabel(Condizioni);
    nomina(yearWarningLabel, "yearWarningLabel");
    yearWarningLabel->setWordWrap(true);
    yearWarningLabel->setMinimumWidth(px(220));
    yearWarningLabel->setPalette(textColourPalette(QColor(0xb0, 0, 0)));
    campi->addWidget(yearWarningLabel, 0, 3, Qt::AlignLeft | Qt::AlignBottom);
    DataDa = campoData("DataDa");
    Label1 = new QLabel(QStringLiteral("Dal giorno:"), Condizioni);
    nomina(Label1, "Label1");
    cella(Label1, DataDa, 1, 2);
    DataA = campoData("DataA");
    Label2 = new QLabel(QStringLiteral("Al giorno:"), Condizioni);
    nomina(Label2, "Label2");
    cella(Label2, DataA, 2, 2);
    workerNamesEdit = new QPlainTextEdit(Condizioni);
    nomina(workerNamesEdit, "workerNamesEdit");
    workerNamesEdit->setToolTip(QStringLiteral(
        "Un nome per riga, nell'ordine dei lavoratori; una riga vuota lascia \"Op\" e il numero"));
    workerNamesEdit->setTabChangesFocus(true);
    workerNamesEdit->setMinimumSize(px(200), px(120));
    auto* etichettaNomi
        = new QLabel(QStringLiteral("Nomi dei lavoratori (uno per riga):"), Condizioni);
    etichettaNomi->setObjectName(QStringLiteral("workerNamesLabel"));
    etichettaNomi->setBuddy(workerNamesEdit);
    auto* boxNomi = new QVBoxLayout;
    boxNomi->setSpacing(px(3));
    boxNomi->addWidget(etichettaNomi);
    boxNomi->addWidget(workerNamesEdit, 1);
    campi->addLayout(boxNomi, 4, 0, 1, 3);
    campi->setColumnStretch(3, 1);
    campi->setRowStretch(4, 1);

    StringGrid1 = new GridView(TabSheet2);
    nomina(StringGrid1, "StringGrid1");
    StringGrid1->setGridModel(m_document->model());
    StringGrid1->setDrawCellHook(
        [this](QPainter* p, int col, int row, const QRect& rect, GridView::CellState stato) {
            StringGrid1DrawCell(p, col, row, rect, stato);
            drawBalancedMark(p, col, row, rect);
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
    // The command rows scroll sideways on a narrow screen; the bar takes room only when shown.
    auto* scorriComandi = new QScrollArea(this);
    scorriComandi->setFrameShape(QFrame::NoFrame);
    scorriComandi->setWidgetResizable(true);
    scorriComandi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorriComandi->setWidget(Panel1);
    scorriComandi->setFixedHeight(Panel1->height());
    connect(scorriComandi->horizontalScrollBar(), &QScrollBar::rangeChanged, scorriComandi,
        [scorriComandi](int, int max) {
            const int barra = max > 0 ? scorriComandi->horizontalScrollBar()->sizeHint().height() : 0;
            scorriComandi->setFixedHeight(scorriComandi->widget()->height() + barra);
        });
    finestra->addWidget(scorriComandi);
    // The rota check below the tabs: it answers the conditions as well as the grid.
    checkPanel = new CheckPanel(
        m_document->model(), StringGrid1, [this] { return m_document->conditions(); });
    nomina(checkPanel, "checkPanel");
    auto* divisore = new QSplitter(Qt::Vertical, this);
    divisore->addWidget(PageControl1);
    divisore->addWidget(checkPanel);
    divisore->setStretchFactor(0, 1);
    divisore->setSizes({ px(440), px(170) });
    finestra->addWidget(divisore, 1);
    finestra->addWidget(Panel2);

    // A line for each control, so that a new user can tell the commands and the fields apart.
    const QList<QPair<QWidget*, const char*>> suggerimenti {
        { Button3,
            "Calcola i turni dell'anno tenendo fissa ogni voce già nella tabella, "
            "calcolata o scritta a mano" },
        { Button4,
            "Prepara una tabella vuota per le condizioni, tenendo i nomi e i turni esclusi "
            "e preferiti" },
        { Button5,
            "Copia le celle selezionate negli appunti, come testo separato da tabulazioni "
            "(Ctrl+C)" },
        { Button1, "Apre la tabella in un foglio di calcolo, con il controllo della rota a parte" },
        { Button2, "Chiude il programma, chiedendo prima di perdere modifiche non salvate (Esc)" },
        { TipoScacchiera, "Come sfalsare i primi turni dei diversi turni all'inizio del periodo" },
        { NumTurni, "Quanti turni al giorno, da 1 a 12" },
        { LavPerTurno, "Quanti lavoratori servono in ogni turno" },
        { NumLavoratori, "Quanti lavoratori ha la squadra" },
        { RipTurno,
            "Per quanti giorni di fila un lavoratore tiene, se possibile, lo stesso turno" },
        { MaxGiorniConsecutivi,
            "Quanti giorni di lavoro di fila al massimo prima di un giorno "
            "libero" },
        { NoLavDomenica, "Nessun turno di domenica" },
        { Anno, "L'anno da pianificare, dal 1900 al 9999" },
        { DataDa, "Primo giorno del periodo da pianificare" },
        { DataA, "Ultimo giorno del periodo da pianificare" },
        { StringGrid1,
            "I turni di ogni lavoratore per giorno: le voci scritte a mano restano "
            "fisse; F2 su una riga o doppio clic sul nome per rinominare" },
    };
    for (const auto& [controllo, testo] : suggerimenti)
        controllo->setToolTip(QString::fromUtf8(testo));

    const QList<QWidget*> ordine { Button3, recomputeButton, undoButton, redoButton, Button1,
        Button4, Button5, Button6, Button7, TipoScacchiera, NumTurni, LavPerTurno, NumLavoratori,
        RipTurno, MaxGiorniConsecutivi, NoLavDomenica, Anno, DataDa, DataA, workerNamesEdit,
        StringGrid1, checkPanel, Button2 };
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
    createOutputControls(uscite, campi);
    createHolidayControls(campi);
    createAbsenceControls(uscite);
    createBalanceControls(comandi, campi);

    // The first size the window's own, within the screen it opens on.
    QSize prima(px(937), px(725));
    if (const QScreen* schermo = screen())
        prima = prima.boundedTo(schermo->availableSize() * 0.95);
    resize(prima);
}

void TForm1::createOutputControls(QHBoxLayout* comandi, QGridLayout* campi)
{
    auto pulsante = [&](QPushButton*& membro, const char* nome, const char* testo,
                        const QKeySequence& tasto, const char* suggerimento) {
        membro = new QPushButton(QString::fromUtf8(testo), Panel1);
        membro->setObjectName(QLatin1String(nome));
        membro->setMinimumSize(px(75), px(25));
        membro->setAutoDefault(false);
        membro->setShortcut(tasto);
        membro->setToolTip(withKey(QString::fromUtf8(suggerimento), tasto));
        comandi->addWidget(membro);
    };
    pulsante(printButton, "printButton", "Stampa…", QKeySequence(Qt::CTRL | Qt::Key_P),
        "Anteprima e stampa dei turni: una pagina A4 orizzontale per mese");
    pulsante(exportPdfButton, "exportPdfButton", "Esporta PDF",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
        "Salva in un file PDF le pagine che la stampa produrrebbe, senza stampante");
    pulsante(exportCalendarsButton, "exportCalendarsButton", "Esporta calendari",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        "Un file .ics per lavoratore, con un evento per ogni giorno di turno, da importare "
        "nel calendario del telefono");
    connect(printButton, &QPushButton::clicked, this, &TForm1::printClick);
    connect(exportPdfButton, &QPushButton::clicked, this, &TForm1::exportPdfClick);
    connect(exportCalendarsButton, &QPushButton::clicked, this, &TForm1::exportCalendarsClick);

    // Settings of the outputs, under the conditions: label above, as every field there.
    QWidget* pagina = campi->parentWidget();
    shiftTimesEdit = new QLineEdit(pagina);
    shiftTimesEdit->setObjectName(QStringLiteral("shiftTimesEdit"));
    shiftTimesEdit->setFixedWidth(px(121) * 2 + campi->horizontalSpacing());
    shiftTimesEdit->setPlaceholderText(QStringLiteral("1=06:00-14:00; 2=14:00-22:00"));
    shiftTimesEdit->setToolTip(QStringLiteral(
        "Orari dei turni per i calendari e la legenda della stampa, per esempio "
        "«1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00». Un turno che finisce "
        "prima di iniziare termina il giorno dopo. Vuoto: eventi di giornata intera."));
    auto* etichetta = new QLabel(QStringLiteral("Orari turni (facoltativi)"), pagina);
    etichetta->setObjectName(QStringLiteral("shiftTimesLabel"));
    etichetta->setBuddy(shiftTimesEdit);
    auto* box = new QVBoxLayout;
    box->setSpacing(px(3));
    box->addWidget(etichetta);
    box->addWidget(shiftTimesEdit, 0, Qt::AlignLeft);
    campi->addLayout(box, 3, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    workerPagesCheckBox
        = new QCheckBox(QStringLiteral("Stampa anche una pagina per lavoratore"), pagina);
    workerPagesCheckBox->setObjectName(QStringLiteral("workerPagesCheckBox"));
    workerPagesCheckBox->setToolTip(
        QStringLiteral("Dopo i mesi, una pagina per ogni lavoratore con tutto l'anno (12 righe "
                       "per 31 giorni), da consegnare a ciascuno"));
    campi->addWidget(workerPagesCheckBox, 4, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(Button7, printButton);
    setTabOrder(printButton, exportPdfButton);
    setTabOrder(exportPdfButton, exportCalendarsButton);
    setTabOrder(DataA, shiftTimesEdit);
    setTabOrder(shiftTimesEdit, workerPagesCheckBox);
}

void TForm1::createHolidayControls(QGridLayout* campi)
{
    // Beside the working window, in the column the year's hint heads.
    QWidget* pagina = campi->parentWidget();
    localHolidaysEdit = new QLineEdit(pagina);
    localHolidaysEdit->setObjectName(QStringLiteral("localHolidaysEdit"));
    localHolidaysEdit->setFixedWidth(px(170));
    localHolidaysEdit->setMaxLength(int(kMaxLocalHolidaysText));
    localHolidaysEdit->setPlaceholderText(QStringLiteral("29/06"));
    localHolidaysEdit->setToolTip(QStringLiteral(
        "Festivi locali oltre a quelli nazionali, come giorno/mese separati da virgole "
        "(per esempio «29/06, 7/12»); il 29/02 vale solo negli anni bisestili"));
    auto* etichetta = new QLabel(QStringLiteral("Festivi locali (giorno/mese)"), pagina);
    etichetta->setObjectName(QStringLiteral("localHolidaysLabel"));
    etichetta->setBuddy(localHolidaysEdit);
    auto* box = new QVBoxLayout;
    box->setSpacing(px(3));
    box->addWidget(etichetta);
    box->addWidget(localHolidaysEdit, 0, Qt::AlignLeft);
    campi->addLayout(box, 1, 3, Qt::AlignLeft | Qt::AlignTop);

    holidaysAsSundaysCheck = new QCheckBox(QStringLiteral("Festivi come domenica"), pagina);
    holidaysAsSundaysCheck->setObjectName(QStringLiteral("holidaysAsSundaysCheck"));
    holidaysAsSundaysCheck->setToolTip(QStringLiteral(
        "I festivi contano come domeniche per ogni regola: riposo domenicale, domeniche "
        "lavorate e controllo dei turni"));
    holidaysAsSundaysCheck->setMinimumHeight(NumTurni->sizeHint().height());
    auto* boxCheck = new QVBoxLayout;
    boxCheck->addSpacing(fontMetrics().height() + px(3));
    boxCheck->addWidget(holidaysAsSundaysCheck, 0, Qt::AlignLeft);
    campi->addLayout(boxCheck, 2, 3, Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(DataA, localHolidaysEdit);
    setTabOrder(localHolidaysEdit, holidaysAsSundaysCheck);
    setTabOrder(holidaysAsSundaysCheck, shiftTimesEdit);
}

void TForm1::connectControls()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Anno, &QLineEdit::textChanged, this, &TForm1::AnnoChange);
    connect(recomputeButton, &QPushButton::clicked, this, &TForm1::recomputeClick);
    connect(stopButton, &QPushButton::clicked, this, [this] { m_runner->stop(); });
    connect(m_runner.get(), &WorkRunner::backgroundChanged, this, &TForm1::showBackgroundWork);

    QUndoStack* undo = m_document->undoStack();
    connect(undoButton, &QPushButton::clicked, this, [this] { undoOrRedo(false); });
    connect(redoButton, &QPushButton::clicked, this, [this] { undoOrRedo(true); });
    connect(undo, &QUndoStack::canUndoChanged, undoButton, &QWidget::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, redoButton, &QWidget::setEnabled);
    undoButton->setEnabled(undo->canUndo());
    redoButton->setEnabled(undo->canRedo());
    connect(m_document, &RotaDocument::modificationChanged, this, &TForm1::updateTitle);
    connect(m_document, &RotaDocument::namesChanged, this, &TForm1::showNames);
    // A grid brought back keeps its own year, as a loaded one does: the Sundays and the next
    // computation follow its dates, not the year a later load put in the field.
    connect(m_document, &RotaDocument::gridYearRestored, this, [this](int year) {
        if (year != fAnno)
            Anno->setText(QString::number(year));
    });
    // A model reset forgets the current cell; keep it where it was, as far as the new size
    // allows.
    auto* model = m_document->model();
    auto current = std::make_shared<QPoint>();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, current] {
        StringGrid1->commitOpenEditor();
        *current = StringGrid1->currentCell();
    });
    connect(model, &QAbstractItemModel::modelReset, this,
        [this, current] { StringGrid1->setCurrentCell(current->x(), current->y()); });

    // Ctrl+Z in a condition field undoes the typing there; everywhere else it undoes the
    // grid's last step. None of them may change the grid while work off the window's thread
    // reads it.
    auto shortcut = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, action] {
            if (!m_runner->isRunning())
                action();
        });
    };
    shortcut(QKeySequence::Undo, [this] { undoOrRedo(false); });
    // Each key once: a platform whose own redo key is Ctrl+Y would otherwise hold two
    // shortcuts for it, and Qt runs neither of two that clash.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) })
        if (!redoKeys.contains(keys))
            redoKeys << keys;
    for (const QKeySequence& keys : redoKeys)
        shortcut(keys, [this] { undoOrRedo(true); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveFile(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { Button6Click(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Button7Click(); });
    connect(StringGrid1, &GridView::copyRequested, this, &TForm1::Button5Click);
    connect(StringGrid1, &GridView::pasteRequested, this, &TForm1::pasteClipboard);
    connect(StringGrid1, &GridView::deleteRequested, this, &TForm1::clearSelection);
    connect(StringGrid1, &GridView::undoRequested, this, [this] { undoOrRedo(false); });
    connect(StringGrid1, &GridView::redoRequested, this, [this] { undoOrRedo(true); });
    connect(StringGrid1, &GridView::renameOrEditRequested, this, [this] {
        // F2 anywhere in a worker's row, label or cell, renames the worker: a name is what
        // a user looks for there. Elsewhere it edits the cell; typing always does.
        const QRect r = selectionRect();
        const bool wholeRow = r.top() == r.bottom()
            && r.left() == m_document->model()->gridColumn(0)
            && r.right() == m_document->store().colCount() - 1;
        const QModelIndex current = StringGrid1->currentIndex();
        const int row = current.isValid() ? m_document->model()->gridRow(current.row()) : -1;
        if (wholeRow || (row >= 0 && m_document->workerOfRow(row) > 0)) {
            renameFromRow(wholeRow ? r.top() : row);
            return;
        }
        StringGrid1->edit(current);
    });
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
        [this](int section) { renameFromRow(m_document->model()->gridRow(section)); });

    m_namesTimer = new QTimer(this);
    m_namesTimer->setSingleShot(true);
    m_namesTimer->setInterval(400);
    connect(m_namesTimer, &QTimer::timeout, this, &TForm1::applyNames);
    connect(workerNamesEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showingNames)
            m_namesTimer->start();
    });
    // The document keeps the conditions as typed, so that it knows when they differ from the
    // saved ones.
    auto mirror = [this] { m_document->setConditions(conditionFields()); };
    for (QLineEdit* field : { TipoScacchiera, NumTurni, LavPerTurno, NumLavoratori, RipTurno,
             MaxGiorniConsecutivi, Anno })
        connect(field, &QLineEdit::textChanged, this, mirror);
    connect(NoLavDomenica, &QCheckBox::toggled, this, mirror);
    connect(localHolidaysEdit, &QLineEdit::textChanged, this, mirror);
    connect(holidaysAsSundaysCheck, &QCheckBox::toggled, this, mirror);
    connect(balanceAfterComputeCheck, &QCheckBox::toggled, this, mirror);
    connect(checkPanel, &CheckPanel::toleranceChanged, this, mirror);
    connect(DataDa, &QDateEdit::dateChanged, this, mirror);
    connect(DataA, &QDateEdit::dateChanged, this, mirror);
    checkPanel->watchFields({ Anno, NumLavoratori, NumTurni, LavPerTurno, RipTurno, TipoScacchiera,
        MaxGiorniConsecutivi, NoLavDomenica, DataDa, DataA, localHolidaysEdit,
        holidaysAsSundaysCheck });
    connect(
        checkPanel, &CheckPanel::gridWanted, this, [this] { PageControl1->setCurrentIndex(1); });

    // Esc must press "Uscita" from every control but an open cell editor, where it cancels
    // the edit; popups and dialogs, which are windows of their own, keep it too.
    qApp->installEventFilter(this);
}

#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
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

#include "Calendario.h"
#include "Cp1252.h"
#include "Errori.h"
#include "FileDialog.h"
#include "GridExport.h"
#include "GridFile.h"
#include "GridModel.h"
#include "GridView.h"
#include "MessageBox.h"
#include "Numeri.h"
#include "TTurniUnit.h"

namespace {

const QString kTitoloErrore = QStringLiteral("Errore:");

const char* const kMesi[12] = { "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno",
    "Luglio", "Agosto", "Settemb.", "Ottobre", "Novembre", "Dicembre" };

QString etichetta(const char* parola, int64_t numero)
{
    return QLatin1String(parola) + QString::number(numero);
}

TDateTime serieDi(const QDate& data)
{
    return CodificaData(data.year(), data.month(), data.day());
}

// The layout needs the width of a year even where the planner's calendar stops (it covers
// years up to 65535); such a year then fails where a date is really needed.
int32_t giorniAnno(int32_t anno)
{
    if (anno >= 0 && anno <= 65535)
        return GiorniDellAnno(anno);
    const int64_t a = anno;
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0 ? 366 : 365;
}

// Short date text of day `giorno` of `anno` in the user's own date format.
QString testoData(int32_t anno, int32_t giorno, const QLocale& locale)
{
    static const qint64 kGiornoZero = QDate(1899, 12, 30).toJulianDay();
    const TDateTime serie = DataDelGiorno(anno, giorno);
    const QDate data = QDate::fromJulianDay(kGiornoZero + static_cast<qint64>(std::floor(serie)));
    return locale.toString(data, QLocale::ShortFormat);
}

// Grows the grid to the layout of L workers and S = T x P roster rows, one step at a time
// as the layout is defined, so that the count rule applies at each step. Answers the
// statistics header row as the grid's row count gives it.
int32_t dimensiona(GridStore& g, int32_t L, int32_t T, int32_t P, int32_t giorni, int32_t& S)
{
    g.setRowCount(SommaControllata(L, 1));
    g.setRowCount(SommaControllata(g.rowCount(), 1));
    S = ProdottoControllato(T, P);
    g.setRowCount(SommaControllata(SommaControllata(S, g.rowCount()), 1));
    const int32_t rigaAcDati = g.rowCount();
    g.setRowCount(SommaControllata(SommaControllata(L, g.rowCount()), 1));
    g.setColCount(SommaControllata(giorni, 1));
    return rigaAcDati;
}

// Roster rows come in blocks of P per shift, so each label repeats P times.
void scriviEtichetteTurni(GridStore& g, int32_t primaRigaTurni, int32_t S, int32_t P)
{
    for (int32_t e = 1; e <= S; ++e)
        g.setCell(0, primaRigaTurni + e, etichetta("Turno", (int64_t(e) + P - 1) / P));
}

void scriviIntestazioneStatistiche(GridStore& g, int32_t H, int32_t T)
{
    g.setCell(1, H, QStringLiteral("NoTurno"));
    g.setCell(2, H, QStringLiteral("TurnoPref"));
    g.setCell(3, H, QStringLiteral("GiorniLav"));
    g.setCell(4, H, QStringLiteral("Dom.Lavorate"));
    for (int m = 1; m <= 12; ++m)
        g.setCell(m + 5, H, QLatin1String(kMesi[m - 1]));
    const int32_t ultimaColonna = SommaControllata(T, 18);
    for (int32_t c = 19; c <= ultimaColonna; ++c)
        g.setCell(c, H, etichetta("Turno", c - 18));
}

// The largest grid the reset and compute commands may lay out: what a grid file and a
// worksheet hold. Beyond it the grid and the planner would take memory without limit, and a
// program killed for it would lose the user's unsaved work. Counts below 0 are taken as 0,
// as the layout does.
void controllaDimensioni(int32_t L, int32_t T, int32_t P, int32_t giorni)
{
    const int64_t l = std::max<int64_t>(L, 0);
    const int64_t t = std::max<int64_t>(T, 0);
    const int64_t p = std::max<int64_t>(P, 0);
    const int64_t righe = 2 * l + t * p + 4;
    const int64_t colonne = std::max<int64_t>(int64_t(giorni) + 1, 19 + t);
    QString massimo;
    // Rows and columns first: within both bounds their product cannot overflow.
    if (righe > kGridFileMaxRows)
        massimo = QStringLiteral("%1 righe").arg(kGridFileMaxRows);
    else if (colonne > kGridFileMaxCols)
        massimo = QStringLiteral("%1 colonne").arg(kGridFileMaxCols);
    else if (righe * colonne > kGridFileMaxCells)
        massimo = QStringLiteral("%1 celle (righe per colonne)").arg(kGridFileMaxCells);
    if (massimo.isEmpty())
        return;
    throw ERangeError(QStringLiteral("Le condizioni danno una griglia di %1 righe e %2 colonne: "
                                     "il massimo è %3. Ridurre il numero di lavoratori, di turni "
                                     "o di lavoratori per turno.")
                          .arg(righe)
                          .arg(colonne)
                          .arg(massimo)
                          .toStdString());
}

int32_t interoDelCampo(const QLineEdit* campo, const QString& nome)
{
    try {
        return StrToInt(toCp1252(campo->text()));
    } catch (const EConvertError&) {
        // Name the field: the bare message would not say which of ten fields is wrong. The
        // message is built here, in UTF-8 like every other error text, because the
        // planner's would carry the field's text in the cells' code page.
        const QString testo = campo->text().isEmpty()
            ? QStringLiteral("il campo è vuoto")
            : QStringLiteral("\"%1\" non è un numero intero valido").arg(campo->text());
        throw EConvertError((nome + QStringLiteral(": ") + testo + QLatin1Char('.')).toStdString());
    }
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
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
    StringGrid1->setDrawCellHook([this](QPainter* p, int col, int row, const QRect& rect) {
        StringGrid1DrawCell(p, col, row, rect);
    });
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

    if (const QScreen* schermo = screen())
        move(schermo->availableGeometry().center() - rect().center());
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

void TForm1::InizializzaTurniConCampiEdit()
{
    fAnno = interoDelCampo(Anno, QStringLiteral("Anno di elaborazione"));
    Turni->SetAnno(fAnno);
    Turni->SetLavoratori(
        interoDelCampo(NumLavoratori, QStringLiteral("Numero lavoratori presenti")));
    Turni->SetNumTurni(interoDelCampo(NumTurni, QStringLiteral("Numero turni")));
    Turni->SetRipTurni(interoDelCampo(RipTurno, QStringLiteral("Ripetizione turno preferibile")));
    Turni->SetLavPerTurno(interoDelCampo(LavPerTurno, QStringLiteral("Lavoratori per turno")));
    Turni->SetTipoScacchiera(
        interoDelCampo(TipoScacchiera, QStringLiteral("Tipo scacchiera turno")));
    Turni->SetMaxGGCons(
        interoDelCampo(MaxGiorniConsecutivi, QStringLiteral("Massimo giorni consecutivi")));
    Turni->SetNoLavDomenica(NoLavDomenica->isChecked());
    Turni->SetDataDa(serieDi(DataDa->date()));
    Turni->SetDataA(serieDi(DataA->date()));
}

void TForm1::leggiCondizioni()
{
    // On failure the planner keeps the conditions it had: the reset sizes the planner with
    // them before reading the fields, so refused conditions must not stay behind.
    struct Precedenti {
        int32_t anno, lavoratori, numTurni, ripTurni, lavPerTurno, tipoScacchiera, maxGGCons;
        bool noLavDomenica;
        TDateTime dataDa, dataA;
    };
    const TTurni& t = *Turni;
    const Precedenti prima { t.GetAnno(), t.GetLavoratori(), t.GetNumTurni(), t.GetRipTurni(),
        t.GetLavPerTurno(), t.GetTipoScacchiera(), t.GetMaxGGCons(), t.GetNoLavDomenica(),
        t.GetDataDa(), t.GetDataA() };
    const int32_t annoPrima = fAnno;
    try {
        InizializzaTurniConCampiEdit();
        controllaDimensioni(Turni->GetLavoratori(), Turni->GetNumTurni(), Turni->GetLavPerTurno(),
            giorniAnno(fAnno));
    } catch (...) {
        fAnno = annoPrima;
        Turni->SetAnno(prima.anno);
        Turni->SetLavoratori(prima.lavoratori);
        Turni->SetNumTurni(prima.numTurni);
        Turni->SetRipTurni(prima.ripTurni);
        Turni->SetLavPerTurno(prima.lavPerTurno);
        Turni->SetTipoScacchiera(prima.tipoScacchiera);
        Turni->SetMaxGGCons(prima.maxGGCons);
        Turni->SetNoLavDomenica(prima.noLavDomenica);
        Turni->SetDataDa(prima.dataDa);
        Turni->SetDataA(prima.dataA);
        throw;
    }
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
            StatusLine->setText(QStringLiteral("Cartella di lavoro scritta in: ") + percorso);
            StatusLine->setToolTip(percorso);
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
        leggiCondizioni();
        Turni->Inizializza();
        const int32_t L = Turni->GetLavoratori();
        const int32_t T = Turni->GetNumTurni();
        const int32_t P = Turni->GetLavPerTurno();
        const int32_t giorni = giorniAnno(fAnno);
        bool riuscito = true;

        replaceGrid([&](GridStore& g) {
            // What the user sees and typed in the worker rows is what the planner keeps.
            for (int32_t n = 1; n <= L; ++n)
                for (int32_t d = 1; d <= giorni; ++d)
                    Turni->SetRisultato(n, d, toCp1252(g.cell(d, n)));

            int32_t S = 0;
            const int32_t rigaAcDati = dimensiona(g, L, T, P, giorni, S);

            // An empty cell or any text that is no number is "none": shifts start at 1.
            int32_t valore = 0;
            for (int32_t n = 1; n <= L; ++n)
                Turni->SetNoTurno(
                    n, ProvaStrToInt(toCp1252(g.cell(1, rigaAcDati + n)), valore) ? valore : 0);
            for (int32_t n = 1; n <= L; ++n)
                Turni->SetTurnoPref(
                    n, ProvaStrToInt(toCp1252(g.cell(2, rigaAcDati + n)), valore) ? valore : 0);
            for (int32_t n = 1; n <= L; ++n)
                g.setCell(0, n, etichetta("Op", n));

            riuscito = Turni->Calcola();
            if (!riuscito)
                return;

            // Each day's roster is rebuilt from scratch and lists at most P workers per
            // shift in that shift's own rows: an extra worker, possible through typed
            // entries, would otherwise land in the next shift's rows or the statistics.
            const int32_t primaRigaTurni = SommaControllata(L, 1);
            for (int32_t d = 1; d <= giorni; ++d)
                for (int32_t e = 1; e <= S; ++e)
                    g.setCell(d, primaRigaTurni + e, QString());
            const bool elenca = T >= 1 && P >= 1;
            std::vector<int32_t> inTurno; // workers listed so far, by day and shift
            if (elenca)
                inTurno.assign(static_cast<size_t>(giorni) * static_cast<size_t>(T), 0);

            const QLocale locale;
            for (int32_t n = 1; n <= L; ++n) {
                const QString numero = QString::number(n);
                for (int32_t d = 1; d <= giorni; ++d) {
                    if (n == 1)
                        g.setCell(d, 0, testoData(fAnno, d, locale));
                    const std::string cella = Turni->GetRisultato(n, d);
                    g.setCell(d, n, fromCp1252(cella));
                    int32_t turno = 0;
                    if (!elenca || !ProvaStrToInt(cella, turno) || turno < 1 || turno > T)
                        continue;
                    int32_t& quanti = inTurno[static_cast<size_t>(d - 1) * static_cast<size_t>(T)
                        + (turno - 1)];
                    if (quanti < P) {
                        ++quanti;
                        g.setCell(d, primaRigaTurni + P * (turno - 1) + quanti, numero);
                    }
                }
            }

            scriviEtichetteTurni(g, primaRigaTurni, S, P);

            const int32_t H = SommaControllata(SommaControllata(L, S), 3);
            scriviIntestazioneStatistiche(g, H, T);
            for (int32_t n = 1; n <= L; ++n) {
                const int32_t riga = rigaAcDati + n;
                g.setCell(0, riga, etichetta("Op", n));
                g.setCell(3, riga, QString::number(Turni->GetGiorLavorate(n)));
                g.setCell(4, riga, QString::number(Turni->GetDomLavorate(n)));
                for (int32_t m = 1; m <= 12; ++m)
                    g.setCell(m + 5, riga, QString::number(Turni->GetGiorMeseLavorate(n, m)));
                for (int32_t k = 1; k <= T; ++k)
                    g.setCell(k + 18, riga, QString::number(Turni->GetTurniLavorati(n, k)));
            }
        });

        if (!riuscito) {
            // Shown once the grid is consistent again: a modal loop inside the model reset
            // would let the view paint a half-built model.
            MessageBox::show(this, QMessageBox::NoIcon, kTitoloErrore,
                QStringLiteral("La prima volta, ricordarsi di inizializzare la tabella!"),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        PageControl1->setCurrentIndex(1);
    });
}

void TForm1::Button4Click()
{
    eseguiComando([this] {
        // Sized with the conditions of the previous command, as the layout below does not
        // read the planner's rows.
        Turni->Inizializza();
        leggiCondizioni();
        const int32_t L = Turni->GetLavoratori();
        const int32_t T = Turni->GetNumTurni();
        const int32_t P = Turni->GetLavPerTurno();
        const int32_t giorni = giorniAnno(fAnno);

        replaceGrid([&](GridStore& g) {
            int32_t S = 0;
            dimensiona(g, L, T, P, giorni, S);

            for (int32_t n = 1; n <= L; ++n)
                g.setCell(0, n, etichetta("Op", n));
            const QLocale locale;
            for (int32_t n = 1; n <= L; ++n) {
                for (int32_t d = 1; d <= giorni; ++d) {
                    if (n == 1)
                        g.setCell(d, 0, testoData(fAnno, d, locale));
                    g.setCell(d, n, QString());
                }
            }
            const int32_t primaRigaTurni = SommaControllata(L, 1);
            scriviEtichetteTurni(g, primaRigaTurni, S, P);
            for (int32_t d = 1; d <= giorni; ++d)
                for (int32_t e = 1; e <= S; ++e)
                    g.setCell(d, primaRigaTurni + e, QString());

            const int32_t H = SommaControllata(SommaControllata(L, S), 3);
            scriviIntestazioneStatistiche(g, H, T);
            const QString zero = QStringLiteral("0");
            const int32_t ultimaColonnaTurni = SommaControllata(T, 18);
            for (int32_t n = 1; n <= L; ++n) {
                const int32_t riga = H + n;
                g.setCell(0, riga, etichetta("Op", n));
                g.setCell(3, riga, zero);
                g.setCell(4, riga, zero);
                for (int32_t c = 6; c <= 17; ++c)
                    g.setCell(c, riga, zero);
                for (int32_t c = 19; c <= ultimaColonnaTurni; ++c)
                    g.setCell(c, riga, zero);
            }
        });
        PageControl1->setCurrentIndex(1);
    });
}

void TForm1::Button5Click()
{
    eseguiComando([this] {
        const QRect r = selectionRect();
        QGuiApplication::clipboard()->setText(
            clipboardText(m_store, r.left(), r.top(), r.right(), r.bottom()));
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
            mostraErrore(errore);
            return;
        }
        markGridSaved();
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
            mostraErrore(errore);
            return;
        }
        replaceGrid([&](GridStore& g) { applyGridFile(file, g); });
        markGridSaved();
    });
}

void TForm1::AnnoChange()
{
    eseguiComando([this] {
        fAnno = interoDelCampo(Anno, QStringLiteral("Anno di elaborazione"));
        if (fAnno < 1900 || fAnno > 9999)
            return;
        // setDateRange moves both ends at once, so no order of years can meet a minimum
        // above the current maximum.
        const QDate primo(fAnno, 1, 1);
        const QDate ultimo(fAnno, 12, 31);
        DataDa->setDateRange(primo, ultimo);
        DataA->setDateRange(primo, ultimo);
        DataDa->setDate(primo);
        DataA->setDate(ultimo);
    });
}

bool TForm1::colonnaDomenica(int col)
{
    if (col < 0)
        return false;
    // Painting asks once per cell: the columns are worked out once per year and width.
    if (m_domeniche.anno != fAnno || static_cast<size_t>(col) >= m_domeniche.colonne.size()) {
        m_domeniche.anno = fAnno;
        m_domeniche.colonne = GiorniDomenica(fAnno, std::max(m_store.colCount(), col + 1));
    }
    return m_domeniche.colonne[static_cast<size_t>(col)];
}

void TForm1::StringGrid1DrawCell(QPainter* Canvas, int ACol, int ARow, const QRect& Rect)
{
    if (!colonnaDomenica(ACol))
        return;
    Canvas->fillRect(Rect, QColor(0, 128, 0));
    Canvas->drawText(Rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        m_store.cell(ACol, ARow));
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

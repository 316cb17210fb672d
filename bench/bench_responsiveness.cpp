// How the window answers while long work runs off its thread: the longest gap between two
// events it processed, from the click on "Calcola!" until the window is done with the new
// grid, and from the start of a load or a save of a large file until it is done with that.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <sys/resource.h>

#include "FileDialog.h"
#include "Unit1.h"
#include "WindowWait.h"

namespace {

void impostaSquadra(TForm1& form, int lavoratori, int turni, int perTurno)
{
    form.findChild<QLineEdit*>(QStringLiteral("NumLavoratori"))
        ->setText(QString::number(lavoratori));
    form.findChild<QLineEdit*>(QStringLiteral("NumTurni"))->setText(QString::number(turni));
    form.findChild<QLineEdit*>(QStringLiteral("LavPerTurno"))->setText(QString::number(perTurno));
}

// Beats every millisecond and records the longest gap between two beats, from the start of
// `lavoro` until the window has ended the work and handled its result: the grid put in place
// and what that leaves for the event loop, such as the check panel's update. Between beats the
// loop sleeps, so the measurement takes no core from the work it measures.
struct Battito {
    // A gap this long means the window was busy with something; once it has answered without
    // one for kQuiete after the work ended, it has nothing of the result left to do.
    static constexpr qint64 kOccupata = 10'000'000, kQuiete = 200'000'000; // ns
    QElapsedTimer orologio;
    qint64 ultimo = 0;
    qint64 finito = -1;
    qint64 libera = 0;
    double massimo = 0;
    const TForm1* form = nullptr;
    QEventLoop attesa;
    QTimer timer;

    Battito()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 ora = orologio.nsecsElapsed();
            massimo = std::max(massimo, double(ora - ultimo) / 1e6);
            if (ora - ultimo > kOccupata)
                libera = ora;
            ultimo = ora;
            // The check panel reads a replaced grid off the window's thread after the work.
            if (finito < 0 && !finestraOccupata(*form))
                finito = ora;
            if (finito >= 0 && ora - std::max(finito, libera) >= kQuiete)
                attesa.quit();
        });
    }

    // Answers the time in milliseconds until the window was done with the result.
    double misura(const TForm1& f, const std::function<void()>& lavoro)
    {
        form = &f;
        massimo = 0;
        finito = -1;
        libera = 0;
        orologio.start();
        ultimo = 0;
        timer.start();
        lavoro();
        attesa.exec();
        timer.stop();
        return double(std::max(finito, libera)) / 1e6;
    }
};

int giorniDellAnno(const TForm1& form)
{
    const int anno = form.findChild<QLineEdit*>(QStringLiteral("Anno"))->text().toInt();
    return QDate(anno, 1, 1).daysInYear();
}

void rispostaDuranteIlCalcolo(benchmark::State& state)
{
    const int lavoratori = int(state.range(0));
    for (auto _ : state) {
        TForm1 form;
        impostaSquadra(form, lavoratori, 12, lavoratori / 10);
        form.setComputationThreshold(0);
        Battito battito;
        state.counters["calcolo_ms"] = battito.misura(
            form, [&] { form.findChild<QPushButton*>(QStringLiteral("Button3"))->click(); });
        // The longest gap is putting the grid in place and checking it, on the window's
        // thread once the planner is done; while the planner works the window answers every
        // few milliseconds.
        state.counters["pausa_massima_ms"] = battito.massimo;
        grigliaDelLayout(state, form, lavoratori, 12, lavoratori / 10, giorniDellAnno(form));
    }
}

// The process's peak resident memory so far.
double piccoMB()
{
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024;
}

// A grid text file of `celle` distinct cells in 1,000 columns, about 12 bytes a cell.
QString fileGrande(const QTemporaryDir& dir, qint64 celle)
{
    const QString nome = dir.filePath(QStringLiteral("grande.txt"));
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    const qint64 colonne = 1000, righe = celle / colonne;
    QByteArray testo = QByteArray::number(colonne) + "\r\n" + QByteArray::number(righe) + "\r\n";
    for (qint64 i = 0; i < colonne * righe; ++i) {
        testo += "c";
        testo += QByteArray::number(i);
        testo += "\r\n";
        if (testo.size() > (1 << 20)) {
            f.write(testo);
            testo.clear();
        }
    }
    f.write(testo);
    return nome;
}

// Loads a large grid file, then saves it as text and as a plan, each with the window's own
// choice of where to run it.
void rispostaDuranteIFile(benchmark::State& state)
{
    const qint64 celle = state.range(0);
    QTemporaryDir dir;
    const QString grande = fileGrande(dir, celle);
    for (auto _ : state) {
        TForm1 form;
        Battito battito;
        state.counters["carica_ms"] = battito.misura(form, [&] { form.openFile(grande); });
        state.counters["carica_pausa_ms"] = battito.massimo;
        state.counters["carica_picco_MB"] = piccoMB();
        if (form.gridStore().colCount() != 1000 || form.gridStore().rowCount() != celle / 1000) {
            std::fprintf(stderr, "the file did not load\n");
            state.SkipWithError("the file did not load");
            grigliaSbagliata() = true;
            break;
        }
        for (const char* nome : { "testo.txt", "piano.orvanta" }) {
            const std::string chiave = QByteArray(nome).split('.')[1].toStdString();
            FileDialog::setNextFileName(dir.filePath(QLatin1String(nome)));
            state.counters["salva_" + chiave + "_ms"] = battito.misura(
                form, [&] { form.findChild<QPushButton*>(QStringLiteral("Button6"))->click(); });
            state.counters["salva_" + chiave + "_pausa_ms"] = battito.massimo;
            state.counters["salva_" + chiave + "_picco_MB"] = piccoMB();
        }
    }
    state.counters["file_MB"] = double(QFile(grande).size()) / 1e6;
}

// The outputs of the largest rota the window lays out: workbook, PDF and calendars.
void rispostaDuranteLeUscite(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        TForm1 form;
        impostaSquadra(form, 1000, 12, 20);
        form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        attendiLavoro(form);
        if (!grigliaDelLayout(state, form, 1000, 12, 20, giorniDellAnno(form)))
            break;
        form.setWorkbookOpener([](const QString&) { return true; });
        Battito battito;
        const struct {
            const char* pulsante;
            QString nome;
            std::string chiave;
        } uscite[] = { { "Button1", QString(), "cartella" },
            { "exportPdfButton", dir.filePath(QStringLiteral("turni.pdf")), "pdf" },
            { "exportCalendarsButton", dir.path(), "calendari" } };
        for (const auto& u : uscite) {
            if (!u.nome.isEmpty())
                FileDialog::setNextFileName(u.nome);
            state.counters[u.chiave + "_ms"] = battito.misura(
                form, [&] { form.findChild<QPushButton*>(QLatin1String(u.pulsante))->click(); });
            state.counters[u.chiave + "_pausa_ms"] = battito.massimo;
        }
    }
}

// "Azzera" of a layout of the given workers, 12 shifts of workers / 675: with 27,000
// workers, the largest layout the window admits (about 20 M cells).
void rispostaDuranteAzzera(benchmark::State& state)
{
    const int lavoratori = int(state.range(0));
    for (auto _ : state) {
        TForm1 form;
        impostaSquadra(form, lavoratori, 12, std::max(1, lavoratori / 675));
        Battito battito;
        state.counters["azzera_ms"] = battito.misura(
            form, [&] { form.findChild<QPushButton*>(QStringLiteral("Button4"))->click(); });
        state.counters["azzera_pausa_ms"] = battito.massimo;
        state.counters["celle"] = double(form.gridStore().colCount()) * form.gridStore().rowCount();
        grigliaDelLayout(
            state, form, lavoratori, 12, std::max(1, lavoratori / 675), giorniDellAnno(form));
    }
}

// Resident memory now and the peak since the last reset, in MB; the reset makes the peak of
// one command its own, not the load's before it.
double memoriaMB(const char* voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(voce))
            return riga.mid(int(qstrlen(voce))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void azzeraPicco()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Every whole-grid command on the largest layout the window admits: 27,000 workers, 12 shifts
// of 40 (about 20 M cells). Each is measured from its click until the window is done with it,
// check panel included, with the longest pause of the window meanwhile and the memory the
// command took above what the process held before it.
void rispostaGrandeGriglia(benchmark::State& state)
{
    const int lavoratori = int(state.range(0)), perTurno = std::max(1, lavoratori / 675);
    QTemporaryDir dir;
    for (auto _ : state) {
        TForm1 form;
        impostaSquadra(form, lavoratori, 12, perTurno);
        Battito battito;
        const auto misura = [&](const std::string& chiave, const std::function<void()>& lavoro) {
            const double prima = memoriaMB("VmRSS:");
            azzeraPicco();
            state.counters[chiave + "_ms"] = battito.misura(form, lavoro);
            state.counters[chiave + "_pausa_ms"] = battito.massimo;
            state.counters[chiave + "_extra_MB"] = memoriaMB("VmHWM:") - prima;
        };
        const auto clic = [&](const char* pulsante) {
            return [&form, pulsante] { form.findChild<QPushButton*>(QLatin1String(pulsante))->click(); };
        };
        misura("azzera", clic("Button4"));
        misura("calcola", clic("Button3"));
        if (!grigliaDelLayout(state, form, lavoratori, 12, perTurno, giorniDellAnno(form)))
            break;
        misura("annulla", clic("undoButton"));
        misura("ripeti", clic("redoButton"));
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("grande.orvanta")));
        misura("salva_piano", clic("Button6"));
        misura("carica_piano", [&] { form.openFile(dir.filePath(QStringLiteral("grande.orvanta"))); });
        state.counters["celle"]
            = double(form.gridStore().colCount()) * form.gridStore().rowCount();
        grigliaDelLayout(state, form, lavoratori, 12, perTurno, giorniDellAnno(form));
    }
}

} // namespace

BENCHMARK(rispostaGrandeGriglia)
    ->Arg(1000)
    ->Arg(27000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(rispostaDuranteAzzera)
    ->Arg(1000)
    ->Arg(27000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(rispostaDuranteLeUscite)->Iterations(1)->Unit(benchmark::kMillisecond);

// The last one is the largest grid a file may hold, in a file near the size bound.
BENCHMARK(rispostaDuranteIFile)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Places per day above the workers: the planner's slowest kind of year.
BENCHMARK(rispostaDuranteIlCalcolo)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return grigliaSbagliata() ? 1 : 0;
}

// The window's output commands: print preview, PDF file and personal calendars. Kept apart
// from Unit1.cpp so the rest of the window can change without touching them.

#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "CalendarExport.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "RotaPrint.h"
#include "ShiftTimes.h"

namespace {

// Per cell, against a workbook: measured on the largest layout, a PDF takes about ten times
// as long as the workbook, making and writing the calendars about three times.
constexpr int64_t kCostoPdf = 10;
constexpr int64_t kCostoCalendari = 3;

QString inVirgolette(const QString& percorso)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(percorso));
}

QString conTasto(const QString& suggerimento, const QKeySequence& tasto)
{
    return QStringLiteral("%1 (%2)").arg(suggerimento, tasto.toString(QKeySequence::NativeText));
}

} // namespace

void TForm1::creaControlliUscite(QHBoxLayout* comandi, QGridLayout* campi)
{
    auto pulsante = [&](QPushButton*& membro, const char* nome, const char* testo,
                        const QKeySequence& tasto, const char* suggerimento) {
        membro = new QPushButton(QString::fromUtf8(testo), Panel1);
        membro->setObjectName(QLatin1String(nome));
        membro->setMinimumSize(px(75), px(25));
        membro->setAutoDefault(false);
        membro->setShortcut(tasto);
        membro->setToolTip(conTasto(QString::fromUtf8(suggerimento), tasto));
        comandi->addWidget(membro);
    };
    pulsante(m_stampa, "m_stampa", "Stampa…", QKeySequence(Qt::CTRL | Qt::Key_P),
        "Anteprima e stampa dei turni: una pagina A4 orizzontale per mese");
    pulsante(m_esportaPdf, "m_esportaPdf", "Esporta PDF",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
        "Salva in un file PDF le pagine che la stampa produrrebbe, senza stampante");
    pulsante(m_esportaCalendari, "m_esportaCalendari", "Esporta calendari",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        "Un file .ics per lavoratore, con un evento per ogni giorno di turno, da importare "
        "nel calendario del telefono");
    connect(m_stampa, &QPushButton::clicked, this, &TForm1::stampaClick);
    connect(m_esportaPdf, &QPushButton::clicked, this, &TForm1::esportaPdfClick);
    connect(m_esportaCalendari, &QPushButton::clicked, this, &TForm1::esportaCalendariClick);

    // Settings of the outputs, under the conditions: label above, as every field there.
    QWidget* pagina = campi->parentWidget();
    m_orariTurni = new QLineEdit(pagina);
    m_orariTurni->setObjectName(QStringLiteral("m_orariTurni"));
    m_orariTurni->setFixedWidth(px(121) * 2 + campi->horizontalSpacing());
    m_orariTurni->setPlaceholderText(QStringLiteral("1=06:00-14:00; 2=14:00-22:00"));
    m_orariTurni->setToolTip(QStringLiteral(
        "Orari dei turni per i calendari e la legenda della stampa, per esempio "
        "«1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00». Un turno che finisce "
        "prima di iniziare termina il giorno dopo. Vuoto: eventi di giornata intera."));
    auto* etichetta = new QLabel(QStringLiteral("Orari turni (facoltativi)"), pagina);
    etichetta->setObjectName(QStringLiteral("m_orariTurniLabel"));
    etichetta->setBuddy(m_orariTurni);
    auto* box = new QVBoxLayout;
    box->setSpacing(px(3));
    box->addWidget(etichetta);
    box->addWidget(m_orariTurni, 0, Qt::AlignLeft);
    campi->addLayout(box, 3, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    m_paginePerLavoratore
        = new QCheckBox(QStringLiteral("Stampa anche una pagina per lavoratore"), pagina);
    m_paginePerLavoratore->setObjectName(QStringLiteral("m_paginePerLavoratore"));
    m_paginePerLavoratore->setToolTip(
        QStringLiteral("Dopo i mesi, una pagina per ogni lavoratore con tutto l'anno (12 righe "
                       "per 31 giorni), da consegnare a ciascuno"));
    campi->addWidget(m_paginePerLavoratore, 4, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(Button7, m_stampa);
    setTabOrder(m_stampa, m_esportaPdf);
    setTabOrder(m_esportaPdf, m_esportaCalendari);
    setTabOrder(DataA, m_orariTurni);
    setTabOrder(m_orariTurni, m_paginePerLavoratore);
}

bool TForm1::preparaUscita(RotaView& rota, RotaPrintOptions& opzioni)
{
    QString errore;
    if (!RotaView::read(m_store, fAnno, &rota, &errore)
        || !parseShiftTimes(m_orariTurni->text(), rota.shifts(), &opzioni.times, &errore)) {
        mostraStato(QStringLiteral("Nulla è stato prodotto."));
        mostraErrore(errore);
        return false;
    }
    opzioni.workerPages = m_paginePerLavoratore->isChecked();
    opzioni.isHandEntry = m_immissioniAMano
        ? m_immissioniAMano
        : HandEntryTest([this](int col, int row) { return m_model->isManual(col, row); });
    opzioni.printedOn = QDate::currentDate();
    return true;
}

void TForm1::stampaClick()
{
    eseguiComando([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!preparaUscita(rota, opzioni))
            return;
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setPageLayout(rotaPageLayout());
        stampante.setDocName(QStringLiteral("Turni %1").arg(rota.year()));
        QPrintPreviewDialog anteprima(&stampante, this);
        anteprima.setWindowTitle(QStringLiteral("Anteprima di stampa – turni %1").arg(rota.year()));
        // Qt's preview asks for its pages on the window's thread; for a large team that takes
        // seconds, which the pointer at least says.
        connect(&anteprima, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto ripristina = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            paintRota(*p, rota, opzioni);
        });
        if (anteprima.exec() == QDialog::Accepted)
            mostraStato(QStringLiteral("Turni %1 inviati alla stampante.").arg(rota.year()));
    });
}

void TForm1::esportaPdfClick()
{
    eseguiComando([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!preparaUscita(rota, opzioni))
            return;
        const QString nome = FileDialog::getSaveFileName(this, QStringLiteral("Esporta PDF"),
            QDir(QDir::currentPath()).filePath(QStringLiteral("Turni %1.pdf").arg(rota.year())),
            QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("pdf"));
        if (nome.isEmpty())
            return;
        struct Pdf {
            RotaView rota;
            RotaPrintOptions opzioni;
            int pagine = 0;
            bool scritto = false;
            QString errore;
        };
        auto pdf = std::make_shared<Pdf>();
        pdf->rota = std::move(rota);
        pdf->opzioni = std::move(opzioni);
        eseguiLavoro(
            grigliaGrande(kCostoPdf),
            QStringLiteral("Scrittura del PDF %1…").arg(inVirgolette(nome)),
            QStringLiteral("Interrompe la scrittura del PDF: un file con quel nome resta com'era "
                           "(Esc)"),
            [pdf, nome](const std::atomic<bool>&) {
                pdf->scritto
                    = writeRotaPdf(pdf->rota, pdf->opzioni, nome, &pdf->pagine, &pdf->errore);
            },
            [this, pdf, nome](bool interrotto) {
                if (interrotto) {
                    mostraStato(QStringLiteral("Esportazione annullata: %1 non è stato scritto.")
                                    .arg(inVirgolette(nome)),
                        nome);
                    return;
                }
                if (!pdf->scritto) {
                    mostraStato(QStringLiteral("PDF non scritto: ") + inVirgolette(nome), nome);
                    mostraErrore(pdf->errore);
                    return;
                }
                mostraStato(QStringLiteral("PDF scritto: %1, %2 pagine.")
                                .arg(inVirgolette(nome))
                                .arg(pdf->pagine),
                    nome);
            });
    });
}

void TForm1::esportaCalendariClick()
{
    eseguiComando([this] {
        RotaView rota;
        RotaPrintOptions opzioni;
        if (!preparaUscita(rota, opzioni))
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
        eseguiLavoro(
            grigliaGrande(kCostoCalendari), QStringLiteral("Preparazione dei calendari…"),
            QStringLiteral("Interrompe l'esportazione: nessun calendario viene scritto (Esc)"),
            [s, cartella](const std::atomic<bool>&) {
                s->calendari = workerCalendars(s->rota, s->orari, QDateTime::currentDateTimeUtc());
                for (const WorkerCalendar& c : s->calendari)
                    if (QFileInfo::exists(QDir(cartella).filePath(c.fileName)))
                        s->esistenti << c.fileName;
            },
            [this, s, cartella](bool interrotto) {
                if (interrotto) {
                    mostraStato(QStringLiteral("Esportazione dei calendari annullata."));
                    return;
                }
                const QStringList& esistenti = s->esistenti;
                if (!esistenti.isEmpty()
                    && MessageBox::show(this, QMessageBox::Question,
                           QStringLiteral("Esporta calendari"),
                           QStringLiteral("In %1 ci sono già %2 dei calendari (%3). Sostituirli?")
                               .arg(inVirgolette(cartella))
                               .arg(esistenti.size())
                               .arg(esistenti.mid(0, 3).join(QStringLiteral(", "))
                                   + (esistenti.size() > 3 ? QStringLiteral(", …") : QString())),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                        != QMessageBox::Yes) {
                    mostraStato(QStringLiteral("Esportazione dei calendari annullata."));
                    return;
                }
                eseguiLavoro(
                    grigliaGrande(kCostoCalendari),
                    QStringLiteral("Scrittura dei calendari in %1…").arg(inVirgolette(cartella)),
                    QStringLiteral(
                        "Interrompe la scrittura dei calendari: quelli già scritti restano "
                        "(Esc)"),
                    [s, cartella](const std::atomic<bool>&) {
                        s->riuscita
                            = writeWorkerCalendars(s->calendari, cartella, &s->errore, &s->scritti);
                    },
                    [this, s, cartella](bool interrotto) {
                        if (interrotto && !s->riuscita) {
                            mostraStato(
                                QStringLiteral(
                                    "Esportazione dei calendari interrotta: scritti %1 file "
                                    "su %2 in %3.")
                                    .arg(s->scritti)
                                    .arg(s->calendari.size())
                                    .arg(inVirgolette(cartella)),
                                cartella);
                            return;
                        }
                        if (!s->riuscita) {
                            mostraStato(
                                QStringLiteral("Calendari non scritti (o scritti in parte) in ")
                                    + inVirgolette(cartella),
                                cartella);
                            mostraErrore(s->errore);
                            return;
                        }
                        int eventi = 0;
                        for (const WorkerCalendar& c : s->calendari)
                            eventi += c.events;
                        mostraStato(
                            QStringLiteral("Calendari scritti in %1: %2 file, %3 giorni di turno.")
                                .arg(inVirgolette(cartella))
                                .arg(s->calendari.size())
                                .arg(eventi),
                            cartella);
                    });
            });
    });
}

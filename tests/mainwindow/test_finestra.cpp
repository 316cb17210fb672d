/*
 * Drives the main window through its real widgets and compares what they show with what is
 * expected. Apart from the translation check, each test builds its own TForm1, so no window state
 * passes from one test to the next. Widgets are looked up by object name, which makes those names
 * part of what is tested. Where a command may raise a message box or a file dialog, the answer is
 * set before the command runs, and the recorded boxes are taken afterwards, so that no test waits
 * for a user. Functions ending in _data supply the rows for the test of the same name.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "FormTest.h"
#include "QtTranslations.h"

namespace {

// One expected row per text field: object name, text of the label tied to it, starting text, and
// whether it drops everything but digits. Both the defaults test and the typing test walk this
// table, so a new field added here is covered by both.
struct Campo {
    const char* nome;
    const char* etichetta;
    const char* predefinito;
    bool soloCifre;
};

// The year field is left out: its default is the current year.
const Campo kCampi[] = {
    { "TipoScacchiera", "Tipo scacchiera turno:", "-1", false },
    { "NumTurni", "Numero turni", "3", true },
    { "LavPerTurno", "Lavoratori per turno", "1", true },
    { "NumLavoratori", "Numero lavoratori presenti", "4", true },
    { "RipTurno", "Ripetizione turno preferibile", "5", true },
    { "MaxGiorniConsecutivi", "Massimo giorni consecutivi", "6", true },
};

// Finds the label through its buddy link, not its position, so a label with the right words but no
// link to the field does not count. With no such label the result is a null string, which fails
// the comparison with the expected words.
QString etichettaDi(const TForm1& f, const QWidget* campo)
{
    for (const QLabel* l : f.findChildren<QLabel*>())
        if (l->buddy() == campo)
            return l->text();
    return {};
}

// Both pickers span the whole of `anno`, DataDa on its first day and DataA on its last.
bool datePerAnno(const TForm1& f, int anno)
{
    // Minimum, maximum and current date are all compared, since a picker can show the right day
    // and still allow days of another year. For 2024 DataDa must stand on 1 January 2024 and DataA
    // on 31 December 2024, both limited to those two days.
    const auto* da = trova<QDateEdit>(f, "DataDa");
    const auto* a = trova<QDateEdit>(f, "DataA");
    const QDate primo(anno, 1, 1), ultimo(anno, 12, 31);
    return da->minimumDate() == primo && da->maximumDate() == ultimo && da->date() == primo
        && a->minimumDate() == primo && a->maximumDate() == ultimo && a->date() == ultimo;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and treats a slot named like
// another plus _data as its table of rows. A new test must therefore be declared in this section
// to run at all.
class TestFinestra : public GuiTestBase {
    Q_OBJECT

private slots:
    // Every control says in a line what it is for.
    void everyControlHasATooltip()
    {
        TForm1 f;
        // Names are gathered and checked once after the loop, so a single failure lists every
        // control that lacks a tooltip.
        QStringList senza;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            // The casts match base classes, so derived controls count too: a QDateEdit is caught
            // as a QAbstractSpinBox and a QCheckBox as a QAbstractButton.
            const bool controllo = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w)
                || qobject_cast<QAbstractItemView*>(w);
            // Parts of other controls (a date picker's line, a header's corner, the tabs' scroll
            // arrows) are not the window's own.
            const bool parte = w->objectName().isEmpty() || w->objectName().startsWith("qt_")
                || qobject_cast<QTabBar*>(w->parentWidget());
            if (controllo && !parte && w->toolTip().isEmpty())
                senza << w->objectName();
        }
        QVERIFY2(senza.isEmpty(), qPrintable(senza.join(QStringLiteral(", "))));
    }

    // The date pickers' calendars speak the grid's language whatever the system's.
    void calendarPopupsAreItalian()
    {
        TForm1 f;
        for (const char* nome : { "DataDa", "DataA" }) {
            QCalendarWidget* calendario = trova<QDateEdit>(f, nome)->calendarWidget();
            // calendarWidget() gives null when the picker has no calendar popup, so this must come
            // before the locale is read.
            QVERIFY(calendario);
            QCOMPARE(calendario->locale().language(), QLocale::Italian);
            QCOMPARE(calendario->locale().standaloneMonthName(1), QStringLiteral("gennaio"));
        }
    }

    void defaults();
    void tabOrder();
    void digitsOnlyFields();
    void annoTypedDigitByDigit_data();
    void annoTypedDigitByDigit();
    void annoFollowedInAnyOrder();
    void annoNotANumber_data();
    void annoNotANumber();
    void escPressesUscita_data();
    void escPressesUscita();
    void fitsASmallScreen();
    void leavingAsksAboutUnsavedChanges_data();
    void leavingAsksAboutUnsavedChanges();
    void leavingSavesWhenAsked_data();
    void leavingSavesWhenAsked();
    void destroyedWhileShown();
    void qtTextsInItalian();
};

void TestFinestra::defaults()
{
    TForm1 f;
    const int oggi = QDate::currentDate().year();

    // The [*] placeholder shows the modified mark only while there are unsaved changes.
    QCOMPARE(f.windowTitle(), QStringLiteral("Calcola Orvanta [*]"));
    QVERIFY(!f.isWindowModified());
    const QList<QPair<const char*, const char*>> pulsanti { { "Button7", "Load" },
        { "Button4", "Azzera" }, { "Button3", "Calcola!" }, { "Button6", "To File" },
        { "Button5", "To Clipboard" }, { "Button1", "To Excel!" }, { "Button2", "Uscita" } };
    // A failed QCOMPARE returns from the test function, so the first wrong caption ends the test
    // and the later checks do not run.
    for (const auto& [nome, testo] : pulsanti)
        QCOMPARE(trova<QPushButton>(f, nome)->text(), QString::fromUtf8(testo));

    for (const Campo& c : kCampi) {
        const auto* campo = trova<QLineEdit>(f, c.nome);
        QCOMPARE(campo->text(), QString::fromUtf8(c.predefinito));
        QCOMPARE(etichettaDi(f, campo), QString::fromUtf8(c.etichetta));
    }
    const auto* anno = trova<QLineEdit>(f, "Anno");
    QCOMPARE(anno->text(), QString::number(oggi));
    QCOMPARE(etichettaDi(f, anno), QStringLiteral("Anno di elaborazione"));
    // The field's text and the year the window works with are checked apart, because an invalid
    // text can stand in the field while the window keeps an earlier year.
    QCOMPARE(f.year(), oggi);
    const auto* domenica = trova<QCheckBox>(f, "NoLavDomenica");
    QCOMPARE(domenica->text(), QStringLiteral("No lavoro alla domenica"));
    QVERIFY(!domenica->isChecked());
    QCOMPARE(trova<QLabel>(f, "Label1")->text(), QStringLiteral("Dal giorno:"));
    QCOMPARE(trova<QLabel>(f, "Label2")->text(), QStringLiteral("Al giorno:"));
    QCOMPARE(trova<QLabel>(f, "Label1")->buddy(), trova<QDateEdit>(f, "DataDa"));
    QCOMPARE(trova<QLabel>(f, "Label2")->buddy(), trova<QDateEdit>(f, "DataA"));

    QVERIFY(datePerAnno(f, oggi));
    for (const char* nome : { "DataDa", "DataA" }) {
        const auto* data = trova<QDateEdit>(f, nome);
        QVERIFY(data->calendarPopup());
        // A two-digit year would be ambiguous here, as the accepted years run from 1900 to 9999:
        // 26 could be 1926 or 2026.
        QVERIFY(data->displayFormat().contains(QStringLiteral("yyyy")));
    }

    const auto* pagine = trova<QTabWidget>(f, "PageControl1");
    QCOMPARE(pagine->count(), 3);
    QCOMPARE(pagine->tabText(0), QStringLiteral("    Condizioni    "));
    QCOMPARE(pagine->tabText(1), QStringLiteral("    Risultati    "));
    QCOMPARE(pagine->tabText(2), QStringLiteral("    Assenze    "));
    QCOMPARE(pagine->widget(0), trova<QWidget>(f, "Condizioni"));
    QCOMPARE(pagine->widget(1), trova<QWidget>(f, "TabSheet2"));
    QCOMPARE(pagine->currentIndex(), 0);
    for (const char* nome : { "Panel1", "Panel2", "StringGrid1" })
        QVERIFY(trova<QWidget>(f, nome));

    const GridStore& g = f.gridStore();
    QCOMPARE(g.colCount(), 5);
    QCOMPARE(g.rowCount(), 5);
    QCOMPARE(g.fixedCols(), 1);
    QCOMPARE(g.fixedRows(), 1);
    // With one fixed column and one fixed row, (1, 1) is the first cell that can be edited. A
    // QRect built from two equal points covers exactly that one cell.
    QCOMPARE(f.selectionRect(), QRect(QPoint(1, 1), QPoint(1, 1)));
    QVERIFY(!f.document().isModified());
}

void TestFinestra::tabOrder()
{
    TForm1 f;
    // The list starts with Button3 because the walk below starts there; the chain is a ring, so
    // another start would give the same order rotated.
    const QStringList attesi { "Button3", "Button1", "Button4", "Button5", "Button6", "Button7",
        "TipoScacchiera", "NumTurni", "LavPerTurno", "NumLavoratori", "RipTurno",
        "MaxGiorniConsecutivi", "NoLavDomenica", "Anno", "DataDa", "DataA", "StringGrid1",
        "Button2" };
    QStringList catena;
    QWidget* w = trova<QPushButton>(f, "Button3");
    // nextInFocusChain() also passes through widgets that are not listed, such as labels and inner
    // parts of controls, so only the expected names are kept. The test stands at the end of the
    // loop because the walk begins on the very widget that ends it.
    do {
        if (attesi.contains(w->objectName()) && !catena.contains(w->objectName()))
            catena << w->objectName();
        w = w->nextInFocusChain();
    } while (w != trova<QPushButton>(f, "Button3"));
    // Comparing whole lists catches a wrong order and a missing widget alike, since a widget
    // outside the chain leaves the list shorter.
    QCOMPARE(catena, attesi);
}

void TestFinestra::digitsOnlyFields()
{
    TForm1 f;
    for (const Campo& c : kCampi) {
        auto* campo = trova<QLineEdit>(f, c.nome);
        // The default text has to go first, or the typed characters would be added to it.
        campo->clear();
        // Typed key by key so that the field's own input filter acts on each character. A
        // digits-only field refuses "-", "a", the space and "b" and is left with "12";
        // TipoScacchiera, whose default is "-1", keeps all six characters.
        QTest::keyClicks(campo, QStringLiteral("-a1 b2"));
        QCOMPARE(campo->text(), c.soloCifre ? QStringLiteral("12") : QStringLiteral("-a1 b2"));
    }
    auto* anno = trova<QLineEdit>(f, "Anno");
    QTest::keyClicks(anno, QStringLiteral("x"));
    QCOMPARE(anno->text(), QString::number(QDate::currentDate().year()));
}

void TestFinestra::annoTypedDigitByDigit_data()
{
    // "inizio" is put into the field in one go, "cifre" is then typed one key at a time, and
    // "anni" must hold one entry for each of those keys.
    QTest::addColumn<QString>("inizio");
    QTest::addColumn<QString>("cifre");
    // The window's year after each digit, and the year of the pickers; 0 = today's, as at
    // start: a year being typed is taken only once it is one the program works with.
    QTest::addColumn<QList<int>>("anni");

    // The field reads 20, then 202, then 2026. The first two are below 1900, so today's year holds
    // until the last key.
    QTest::newRow("2, then 0 2 6") << "2"
                                   << "026" << QList<int> { 0, 0, 2026 };
    QTest::newRow("from 1900") << "1"
                               << "900" << QList<int> { 0, 0, 1900 };
    // The lower bound from outside: 18, 189 and 1899 are all too small, so today's year stays to
    // the end.
    QTest::newRow("1899 is not followed") << "1"
                                          << "899" << QList<int> { 0, 0, 0 };
    QTest::newRow("up to 9999") << "9"
                                << "999" << QList<int> { 0, 0, 9999 };
    // The first 9 makes 9999, which is taken. The second makes 99999, which the field accepts as
    // text but the window does not follow, so the year stays 9999 and does not fall back to
    // today's.
    QTest::newRow("past 9999 the last valid year stays") << "999"
                                                         << "99" << QList<int> { 9999, 9999 };
    QTest::newRow("2035") << "20"
                          << "35" << QList<int> { 0, 2035 };
}

void TestFinestra::annoTypedDigitByDigit()
{
    QFETCH(QString, inizio);
    QFETCH(QString, cifre);
    QFETCH(QList<int>, anni);
    TForm1 f;
    const int oggi = QDate::currentDate().year();
    auto* anno = trova<QLineEdit>(f, "Anno");
    auto* avviso = trova<QLabel>(f, "yearWarningLabel");
    // Each starting text is a number below 1900, so setting it must leave the window on today's
    // year.
    anno->setText(inizio);
    QCOMPARE(f.year(), oggi);

    for (qsizetype i = 0; i < cifre.size(); ++i) {
        QTest::keyClick(anno, cifre.at(i).toLatin1());
        const int atteso = anni.at(i) ? anni.at(i) : oggi;
        QCOMPARE(f.year(), atteso);
        QVERIFY2(datePerAnno(f, atteso), qPrintable(anno->text()));
        // The hint beside the field must be empty exactly when the number is from 1900 to 9999. At
        // 202 it has to show a text, at 2026 it has to be gone again.
        const int scritto = anno->text().toInt();
        QCOMPARE(avviso->text().isEmpty(), scritto >= 1900 && scritto <= 9999);
    }
    // Typing a year must not raise a box at any step, not even while the number is still out of
    // range.
    QCOMPARE(MessageBox::takeShown().size(), 0);
}

void TestFinestra::annoFollowedInAnyOrder()
{
    TForm1 f;
    // The years go forwards, backwards and to both limits because a picker's range is moved in
    // steps: QDateEdit shifts one limit when the other passes it and clamps its date to the range.
    // Setting limits and date in an order that suits only later years would show up on going from
    // 2029 back to 2019.
    for (int anno : { 2029, 2019, 2029, 9999, 1900, 2024, 2030, 1950, 9000 }) {
        scrivi(f, "Anno", QString::number(anno));
        QVERIFY2(datePerAnno(f, anno), qPrintable(QString::number(anno)));
    }
    QCOMPARE(MessageBox::takeShown().size(), 0);
}

void TestFinestra::annoNotANumber_data()
{
    QTest::addColumn<QString>("testo");
    // Neither text converts to an int: one is empty, and 99999999999 is above 2147483647.
    QTest::newRow("last digit deleted") << "";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

void TestFinestra::annoNotANumber()
{
    QFETCH(QString, testo);
    TForm1 f;
    // A valid year goes in first, so that there is a known year to hold on to when the next text
    // is refused.
    scrivi(f, "Anno", QStringLiteral("2026"));
    MessageBox::takeShown();

    scrivi(f, "Anno", testo);
    // Emptying the field to type another year is no error yet: no box, a hint beside it.
    QCOMPARE(MessageBox::takeShown().size(), 0);
    const QString avviso = trova<QLabel>(f, "yearWarningLabel")->text();
    QVERIFY2(avviso.startsWith(QStringLiteral("Anno di elaborazione: ")), qPrintable(avviso));
    QVERIFY2(avviso.contains(QStringLiteral("1900 a 9999")), qPrintable(avviso));
    QCOMPARE(f.year(), 2026);
    QVERIFY(datePerAnno(f, 2026));
}

void TestFinestra::escPressesUscita_data()
{
    // The modifiers travel through the table as an int and are cast back when the key is sent.
    QTest::addColumn<QString>("dove");
    QTest::addColumn<int>("modificatori");
    QTest::addColumn<bool>("chiude");

    for (const char* nome : { "TipoScacchiera", "Anno", "NoLavDomenica", "Button3", "Button2",
             "DataDa", "StringGrid1" })
        QTest::newRow(nome) << nome << int(Qt::NoModifier) << true;
    // There Esc cancels the edit, as in every spreadsheet.
    QTest::newRow("cell editor") << "cell editor" << int(Qt::NoModifier) << false;
    // The keypad flag only tells where a key sits, so Esc carrying it still counts as plain Esc,
    // unlike Esc with Shift, Ctrl or Alt.
    QTest::newRow("with the keypad flag") << "NumTurni" << int(Qt::KeypadModifier) << true;
    QTest::newRow("with Shift") << "NumTurni" << int(Qt::ShiftModifier) << false;
    QTest::newRow("with Ctrl") << "StringGrid1" << int(Qt::ControlModifier) << false;
    QTest::newRow("with Alt") << "Button3" << int(Qt::AltModifier) << false;
}

void TestFinestra::escPressesUscita()
{
    QFETCH(QString, dove);
    QFETCH(int, modificatori);
    QFETCH(bool, chiude);
    TForm1 f;
    f.show();
    // The outcome is read from isVisible(), so the window has to be really on screen before the
    // key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QWidget* bersaglio = nullptr;
    if (dove == QLatin1String("cell editor")) {
        auto* griglia = trova<GridView>(f, "StringGrid1");
        trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
        griglia->edit(griglia->currentIndex());
        bersaglio = griglia->indexWidget(griglia->currentIndex());
        // indexWidget() gives null if no editor was opened, and the key click below needs a real
        // widget.
        QVERIFY(bersaglio);
    } else {
        bersaglio = trova<QWidget>(f, qPrintable(dove));
    }
    QTest::keyClick(bersaglio, Qt::Key_Escape, Qt::KeyboardModifiers(modificatori));
    QCOMPARE(f.isVisible(), !chiude);
    // Nothing was changed in this window, so leaving it must not ask about saving.
    QCOMPARE(MessageBox::takeShown().size(), 0);
}

// A 1,366 x 768 laptop at scale 1 and a 2,560 x 1,600 one at scale 2 (run again with fonts
// at 192 dots per inch) both leave about 1,280 x 700 to the window: it opens there, and every
// control is on it or in a part that scrolls to it.
void TestFinestra::fitsASmallScreen()
{
    TForm1 f;
    // The larger of the layout's own minimum and any minimum set by hand, taken separately for
    // width and height, is the smallest size the window can have.
    const QSize least = f.minimumSizeHint().expandedTo(f.minimumSize());
    QVERIFY2(least.width() <= 1280 && least.height() <= 700,
        qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    f.resize(1280, 700);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Compared again after showing, since a layout that needs more room would have enlarged the
    // window.
    QCOMPARE(f.size(), QSize(1280, 700));
    const QRect window = f.rect();
    for (int page = 0; page < 2; ++page) {
        trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(page);
        // Lets the layout of the page just brought forward settle, because the positions are read
        // right after.
        QCoreApplication::processEvents();
        for (QWidget* w : f.findChildren<QWidget*>()) {
            // Skips widgets on the page not in front, which have no meaningful place, and separate
            // windows such as popups, which do not lie within this one.
            if (w->objectName().isEmpty() || !w->isVisibleTo(&f) || w->isWindow())
                continue;
            QScrollArea* area = nullptr;
            // Climbs through the parents and stops at the nearest scroll area, if there is one.
            for (QWidget* p = w->parentWidget(); p && !area; p = p->parentWidget())
                area = qobject_cast<QScrollArea*>(p);
            // Only widgets inside the scrolled content can be scrolled to. The area's own scroll
            // bars and viewport are its children but not part of that content, so they are
            // measured against the window.
            if (area && area->widget()->isAncestorOf(w)) {
                area->ensureWidgetVisible(w, 0, 0);
                QCoreApplication::processEvents();
                const QRect seen(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
                // An overlap is enough here, as a widget larger than the viewport could never lie
                // wholly within it.
                QVERIFY2(area->viewport()->rect().intersects(seen), qPrintable(w->objectName()));
            } else {
                const QRect seen(w->mapTo(&f, QPoint(0, 0)), w->size());
                QVERIFY2(window.contains(seen.center()), qPrintable(w->objectName()));
            }
        }
    }
}

void TestFinestra::leavingAsksAboutUnsavedChanges_data()
{
    // "modifica" names what is done to the window first, "come" the way of leaving, and "risposta"
    // the button given to the box. "chiede" says whether a box must appear and "chiude" whether
    // the window must be gone.
    QTest::addColumn<QString>("modifica");
    QTest::addColumn<QString>("come");
    QTest::addColumn<int>("risposta");
    QTest::addColumn<bool>("chiede");
    QTest::addColumn<bool>("chiude");

    // "Non salvare" leaves, "Annulla" stays.
    const int si = QMessageBox::Discard, no = QMessageBox::Cancel;
    // The answer is Cancel although no box is expected: if one did appear, the window would stay
    // open and the row would fail.
    QTest::newRow("nothing changed") << ""
                                     << "Uscita" << no << false << true;
    QTest::newRow("cell typed, answer No") << "cell"
                                           << "Uscita" << no << true << false;
    QTest::newRow("cell typed, answer Yes") << "cell"
                                            << "Uscita" << si << true << true;
    QTest::newRow("reset, Esc, answer No") << "Azzera"
                                           << "Esc" << no << true << false;
    QTest::newRow("compute, window closed, answer Yes") << "Calcola!"
                                                        << "close" << si << true << true;
    QTest::newRow("compute, window closed, answer No") << "Calcola!"
                                                       << "close" << no << true << false;
    QTest::newRow("compute, then saved") << "Calcola! saved"
                                         << "Uscita" << no << false << true;
    QTest::newRow("saved, then typed") << "saved cell"
                                       << "Esc" << no << true << false;
    // A failing command leaves the grid as it was, but the typed condition is the user's
    // work too: a plan file keeps the conditions.
    QTest::newRow("reset refused") << "bad Azzera"
                                   << "Uscita" << no << true << false;
    QTest::newRow("condition typed back") << "condition back"
                                          << "Uscita" << no << false << true;
}

void TestFinestra::leavingAsksAboutUnsavedChanges()
{
    QFETCH(QString, modifica);
    QFETCH(QString, come);
    QFETCH(int, risposta);
    QFETCH(bool, chiede);
    QFETCH(bool, chiude);
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    // The steps are picked by the start and end of the word, and their order matters. "saved cell"
    // marks the document saved and then types, leaving it modified; "Calcola! saved" computes
    // first and is marked saved by the later check, leaving it unmodified.
    if (modifica.startsWith(QLatin1String("saved")))
        f.document().markSaved(f.document().filePath());
    if (modifica.endsWith(QLatin1String("cell")))
        digitaCella(f, 2, 2, QStringLiteral("ferie"));
    if (modifica.startsWith(QLatin1String("Azzera")))
        premi(f, "Button4");
    if (modifica.startsWith(QLatin1String("Calcola!")))
        premi(f, "Button3");
    if (modifica.endsWith(QLatin1String("saved")))
        f.document().markSaved(f.document().filePath());
    if (modifica == QLatin1String("bad Azzera")) {
        // An empty number of shifts makes the reset that follows fail, while the emptied field
        // itself remains as a change.
        scrivi(f, "NumTurni", QString());
        premi(f, "Button4");
    }
    // Going from the default 3 to 5 must set the modified mark. Typing 3 again must clear it, so
    // the mark depends on the values and not on the field having been touched.
    if (modifica == QLatin1String("condition back")) {
        scrivi(f, "NumTurni", QStringLiteral("5"));
        QVERIFY(f.isWindowModified());
        scrivi(f, "NumTurni", QStringLiteral("3"));
    }
    // Drops the boxes raised by the preparation, such as the one for the refused reset, so that
    // the count below covers leaving only.
    MessageBox::takeShown();

    MessageBox::setNextAnswer(QMessageBox::StandardButton(risposta));
    // The button, Esc and closing the window directly must all lead to the same question.
    if (come == QLatin1String("Uscita"))
        premi(f, "Button2");
    else if (come == QLatin1String("Esc"))
        QTest::keyClick(trova<QWidget>(f, "NumTurni"), Qt::Key_Escape);
    else
        f.close();

    const QList<MessageBox::Shown> box = MessageBox::takeShown();
    QCOMPARE(box.size(), chiede ? 1 : 0);
    if (chiede) {
        QCOMPARE(box[0].text, QStringLiteral("Salvare le modifiche prima di uscire?"));
        QCOMPARE(box[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
    QCOMPARE(f.isVisible(), !chiude);
}

void TestFinestra::leavingSavesWhenAsked_data()
{
    QTest::addColumn<bool>("nomeDato");
    QTest::newRow("file named") << true;
    QTest::newRow("save dialog cancelled") << false;
}

void TestFinestra::leavingSavesWhenAsked()
{
    // "Salva" keeps the work first; the window leaves only once it is kept.
    QFETCH(bool, nomeDato);
    // Declared before the window, so it is destroyed after it and the folder object outlives
    // anything the window still does.
    CartellaCorrente cartella;
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    digitaCella(f, 2, 2, QStringLiteral("ferie"));
    const QString percorso = cartella.file(QStringLiteral("piano.orvanta"));
    MessageBox::takeShown();
    // Both answers are needed before the button is pressed: Save for the box, then a name for the
    // file dialog that follows. An empty name stands for a dialog the user cancelled.
    MessageBox::setNextAnswer(QMessageBox::Save);
    FileDialog::setNextFileName(nomeDato ? percorso : QString());
    premi(f, "Button2");
    // Saving can go on after premi() returns, so this keeps the event loop running for up to 60
    // seconds until the work is done. Only then can the window close and the file be checked.
    QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
    QTRY_COMPARE(f.isVisible(), !nomeDato);
    // With a name the file exists, the document is unmodified and the window is gone; with the
    // dialog cancelled all three are the other way round, so no work is lost.
    QCOMPARE(QFileInfo::exists(percorso), nomeDato);
    QCOMPARE(f.document().isModified(), !nomeDato);
    const QList<MessageBox::Shown> box = MessageBox::takeShown();
    QCOMPARE(box.size(), 1);
    QCOMPARE(box[0].text, QStringLiteral("Salvare le modifiche prima di uscire?"));
}

void TestFinestra::destroyedWhileShown()
{
    // Closing a shown window in its destructor lays the grid out once more, after the
    // window's own members are gone.
    auto f = std::make_unique<TForm1>();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    premi(*f, "Button4");
    premi(*f, "Button3");
    // There is nothing to compare afterwards: the test passes if the destructor returns without a
    // crash. The unique_ptr makes that happen here, with the window still shown and its grid
    // filled.
    f.reset();
}

void TestFinestra::qtTextsInItalian()
{
    QVERIFY(installQtTranslations(*qApp));
    // translate() returns the source text when no translator knows it, so "&Yes" coming back would
    // mean that the Italian texts were not loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sì"));
}

// Provides main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFinestra)
#include "test_finestra.moc"

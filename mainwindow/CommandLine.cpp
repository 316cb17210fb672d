/*
 * Parses the arguments and, for help or version, lets QCommandLineParser print the text and exit
 * the process itself, so the function returns to its caller only when neither option was given.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "QtTranslations.h"

void answerCommandLine(int argc, char* argv[])
{
    // Destroyed on return, which leaves room for the window's own application object: Qt allows
    // one at a time.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    installQtTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Orvanta: pianificazione dei turni di lavoro di un anno, con stampa, PDF, "
                       "calendari personali e cartella di lavoro."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Mostra questo aiuto ed esce."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
        QStringLiteral("Mostra la versione ed esce."));
    parser.addOption(help);
    parser.addOption(version);
    // Declared for the help text; its value is not read here.
    parser.addPositionalArgument(QStringLiteral("file"),
        QStringLiteral("Un piano (.orvanta) o una tabella di testo (.txt) da aprire."),
        QStringLiteral("[file]"));
    // Options of Qt's own (-style, -platform...) are not known here: they are not errors.
    parser.parse(QCoreApplication::arguments());
    // With both options given, the help wins, since showHelp does not return.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
}

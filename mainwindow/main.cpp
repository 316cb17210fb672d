#include <QApplication>

#include "CommandLine.h"
#include "QtTranslations.h"
#include "SafeFile.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    answerCommandLine(argc, argv);
    // Before anything can write a file: a size limit must fail a save, not end the program.
    ignoreFileSizeSignal();
    QApplication app(argc, argv);
    installQtTranslations(app);
    TForm1 Form1;
    Form1.show();
    // A plan opened from the desktop, or named on the command line.
    const QStringList argomenti = QCoreApplication::arguments();
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        if (!argomenti[i].startsWith(QLatin1Char('-'))) {
            Form1.openFile(argomenti[i]);
            break;
        }
    }
    return app.exec();
}

#include <QApplication>

#include "QtTranslations.h"
#include "SafeFile.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    // Before anything can write a file: a size limit must fail a save, not end the program.
    ignoreFileSizeSignal();
    QApplication app(argc, argv);
    installQtTranslations(app);
    TForm1 Form1;
    Form1.show();
    return app.exec();
}

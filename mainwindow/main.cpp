#include <QApplication>

#include "CommandLine.h"
#include "QtTranslations.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    answerCommandLine(argc, argv);
    QApplication app(argc, argv);
    installQtTranslations(app);
    TForm1 Form1;
    Form1.show();
    return app.exec();
}

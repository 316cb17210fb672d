#pragma once

class QCoreApplication;

// Qt's own texts (dialog buttons, the date picker's popup, the cell editor's menu) in
// Italian like the rest of the program. Answers whether the translations were found.
bool installQtTranslations(QCoreApplication& app);

#pragma once

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <vector>

#include "Festivi.h"
#include "RotaView.h"
#include "ShiftTimes.h"

class QPagedPaintDevice;

struct RotaPrintOptions {
    // After the months, one page per worker with the whole year: the sheet a worker takes
    // home.
    bool workerPages = false;
    // Typed cells get a mark in the corner.
    HandEntryTest isHandEntry;
    // Shown in the legend when the user gave them.
    ShiftTimes times;
    // The date every footer gives as the day of printing.
    QDate printedOn = QDate::currentDate();
    // Local holidays beside the national ones, which are always shaded and named.
    std::vector<TGiornoMese> localHolidays;
    // Holidays count as Sundays: a worker page's summary counts them with the Sundays.
    bool holidaysAsSundays = false;
};

// A4 landscape with 10 mm margins: the page the rota is laid out for. A printer set to
// another paper gets the same pages fitted to its size.
QPageLayout rotaPageLayout();

// Paints the rota onto `device`, whose first page is open: per month a table of the workers
// by the month's days and the roster under it (continued on further pages when the rows do
// not fit at a readable size), then, if asked, one page per worker with the whole year.
// Answers the number of pages painted, 0 when the device could not be painted on.
int paintRota(QPagedPaintDevice& device, const RotaView& rota, const RotaPrintOptions& options);

// Writes the pages of paintRota as a PDF file, whole or not at all. On failure answers false
// and sets *error to an Italian reason that names the file.
bool writeRotaPdf(const RotaView& rota, const RotaPrintOptions& options, const QString& path,
    int* pages, QString* error);

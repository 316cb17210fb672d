#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "ShiftTimes.h"

class RotaView;

// One worker's calendar, ready to be written.
struct WorkerCalendar {
    // A file name made from the worker's label, unique among the rota's calendars. Control
    // characters and bidi marks are left out of it as out of every text of the calendar.
    QString fileName;
    // iCalendar text: CR LF line ends, lines folded at 75 octets.
    QByteArray ics;
    int events = 0;
};

// One calendar per worker with an event for every day that holds a shift number: all day
// for a shift without clock times, from start to end otherwise (a night shift ends the next
// morning). Marks such as "ferie" are no events. Each event's UID is made of the worker's
// number and the day, so a calendar imported again after a new computation updates the
// events it had instead of doubling them. `stamp` is the time of the export.
std::vector<WorkerCalendar> workerCalendars(
    const RotaView& rota, const ShiftTimes& times, const QDateTime& stamp);

// Writes every calendar into `folder`, each one whole or not at all (a file of the same name
// is replaced). Stops at the first failure: answers false and sets *error to an Italian
// reason that names the file. *written counts the files written, also when the work is
// stopped between two of them.
bool writeWorkerCalendars(const std::vector<WorkerCalendar>& calendars, const QString& folder,
    QString* error, int* written = nullptr);

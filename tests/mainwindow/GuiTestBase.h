#pragma once

#include <QObject>

// The fixture of every window test. No message box or file dialog is ever shown, so one the
// test did not expect cannot block the run, and what one test queued or recorded does not
// leak into the next. Qt Test finds init() and cleanup() in this base class; a test class
// that needs its own must call these from it.
class GuiTestBase : public QObject {
    Q_OBJECT

protected slots:
    void init();
    // Fails the test for every message box it did not take: a box nobody looked at is an
    // error the user would have seen.
    void cleanup();
};

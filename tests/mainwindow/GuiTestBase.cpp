/*
 * Puts message boxes and file dialogs in testing mode before and after each test; cleanup()
 * collects the boxes left untaken, resets, and only then fails the test, naming each by title and
 * text.
 */
#include "GuiTestBase.h"

#include <QStringList>
#include <QTest>

#include "FileDialog.h"
#include "MessageBox.h"

namespace {

void startClean()
{
    MessageBox::setTesting(true);
    FileDialog::setTesting(true);
}

} // namespace

void GuiTestBase::init()
{
    startClean();
}

void GuiTestBase::cleanup()
{
    QStringList left;
    for (const MessageBox::Shown& box : MessageBox::takeShown())
        left << box.title + QLatin1Char(' ') + box.text;
    // Before the check, which returns on failure.
    startClean();
    QVERIFY2(left.isEmpty(),
        qPrintable(QStringLiteral("message boxes the test did not take: ") + left.join(" | ")));
}

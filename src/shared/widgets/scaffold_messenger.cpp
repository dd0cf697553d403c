/*
 * Turns requests for a snack bar into signals, so that a caller needs no knowledge of the window
 * that shows it. The free functions look the messenger up through one process-wide key at each
 * call, and the text is dropped when none is attached.
 */
#include "shared/widgets/scaffold_messenger.h"

void ScaffoldMessenger::showSnackBar(const QString &text)
{
    emit snackBarRequested(text);
}

void ScaffoldMessenger::showTimedSnackBar(const QString &text, int durationMs)
{
    emit timedSnackBarRequested(text, durationMs);
}

void ScaffoldMessenger::showColoredSnackBar(const QString &text, const QColor &background)
{
    emit coloredSnackBarRequested(text, background);
}

void ScaffoldMessenger::hideCurrentSnackBar()
{
    emit hideCurrentSnackBarRequested();
}

ScaffoldMessengerKey &appScaffoldMessengerKey()
{
    // Built at the first call, so callers do not depend on the order in which globals are
    // initialised.
    static ScaffoldMessengerKey key;
    return key;
}

void showAppSnackBar(const QString &text)
{
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->showSnackBar(text);
    }
}

void showAppSnackBar(const QString &text, int durationMs)
{
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->showTimedSnackBar(text, durationMs);
    }
}

#include "shared/widgets/scaffold_messenger.h"

void ScaffoldMessenger::showSnackBar(const QString &text)
{
    emit snackBarRequested(text);
}

void ScaffoldMessenger::hideCurrentSnackBar()
{
    emit hideCurrentSnackBarRequested();
}

ScaffoldMessengerKey &appScaffoldMessengerKey()
{
    static ScaffoldMessengerKey key;
    return key;
}

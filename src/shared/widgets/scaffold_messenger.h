// The snack-bar messenger of the routed application: the one route of every
// snack bar. View models and the uncaught-error hook ask it for a snack bar
// (showAppSnackBar); the snack-bar host of the window shows what it asks,
// on the window's overlay, above open dialogs.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ScaffoldMessenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application gives its messenger to the window.")

public:
    using QObject::QObject;

    Q_INVOKABLE void showSnackBar(const QString &text);
    // A snack bar that shows for durationMs instead of the host's duration.
    Q_INVOKABLE void showTimedSnackBar(const QString &text, int durationMs);
    // A snack bar on a background of its own (an orange warning).
    Q_INVOKABLE void showColoredSnackBar(const QString &text, const QColor &background);
    Q_INVOKABLE void hideCurrentSnackBar();

signals:
    void snackBarRequested(const QString &text);
    void timedSnackBarRequested(const QString &text, int durationMs);
    void coloredSnackBarRequested(const QString &text, const QColor &background);
    void hideCurrentSnackBarRequested();
};

// A process-wide handle on the messenger of the mounted application: none
// before the application is built and after its messenger is gone.
class ScaffoldMessengerKey {
public:
    ScaffoldMessenger *currentState() const { return m_messenger.data(); }
    void attach(ScaffoldMessenger *messenger) { m_messenger = messenger; }

private:
    QPointer<ScaffoldMessenger> m_messenger;
};

ScaffoldMessengerKey &appScaffoldMessengerKey();

// Shows the text in the messenger of the mounted application (nothing shows
// while there is none).
void showAppSnackBar(const QString &text);
// The same for durationMs instead of the host's duration.
void showAppSnackBar(const QString &text, int durationMs);

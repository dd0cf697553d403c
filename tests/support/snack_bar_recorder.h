// Stands in as the application's messenger while it lives and records the
// snack bars asked of it (plain and coloured), in order. The messenger is
// also what a test window's SnackBarHost shows. Snack bars asked with a
// time of their own are also recorded with it. The messenger attached
// before it is attached again when it goes.
#pragma once

#include "shared/widgets/scaffold_messenger.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class SnackBarRecorder {
public:
    SnackBarRecorder() : m_previous(appScaffoldMessengerKey().currentState())
    {
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { texts.append(text); });
        QObject::connect(&messenger, &ScaffoldMessenger::timedSnackBarRequested,
                         [this](const QString &text, int durationMs) {
                             texts.append(text);
                             timed.append({text, durationMs});
                         });
        QObject::connect(&messenger, &ScaffoldMessenger::coloredSnackBarRequested,
                         [this](const QString &text, const QColor &) { texts.append(text); });
    }
    ~SnackBarRecorder()
    {
        if (appScaffoldMessengerKey().currentState() == &messenger) {
            appScaffoldMessengerKey().attach(m_previous);
        }
    }
    SnackBarRecorder(const SnackBarRecorder &) = delete;
    SnackBarRecorder &operator=(const SnackBarRecorder &) = delete;

    ScaffoldMessenger messenger;
    QStringList texts;
    // The snack bars asked with a time of their own, and that time.
    QList<QPair<QString, int>> timed;

private:
    QPointer<ScaffoldMessenger> m_previous;
};

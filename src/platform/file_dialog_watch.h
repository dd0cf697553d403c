// Turns the accepted() and rejected() signals of a Qt Quick dialog (a QML
// object, whose signals C++ cannot name by type) into one closed(accepted)
// signal that a coroutine can wait for.
#pragma once

#include <QObject>

class FileDialogWatch : public QObject {
    Q_OBJECT

public:
    explicit FileDialogWatch(QObject *dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
    }

signals:
    void closed(bool accepted);

private slots:
    void onAccepted() { emit closed(true); }
    void onRejected() { emit closed(false); }
};

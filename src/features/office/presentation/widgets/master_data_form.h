// What the master-data forms share: the busy flag while a write runs,
// closing after a write that succeeded, and the delete confirmation they ask
// for.
//
// A write runs without waiting; the dialog stays open while it runs. A
// failure the form names (describeWriteFailure) shows its snack bar; any
// other keeps the dialog open and reaches the uncaught-error hook. A form
// whose dialog went meanwhile is left alone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class MasterDataForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    // The dialog has closed: the view model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }


signals:
    void busyChanged();
    void deleteConfirmationRequested(const QString &title, const QString &message);
    // The dialog is to close.
    void closeRequested();

protected:
    // A failed write as the user learns of it: the snack bar's text, and
    // whether the dialog closes all the same (what it was for was written).
    struct WriteFailure {
        QString message;
        bool close = false;
    };
    // None for a failure the form does not name (the default).
    virtual std::optional<WriteFailure> describeWriteFailure(std::exception_ptr failure) const;

    // Starts `write` (which runs on `service`, kept alive until it ends).
    void startWrite(std::shared_ptr<void> service, QCoro::Task<> write);

private:
    void setBusy(bool busy);

    bool m_busy = false;
};

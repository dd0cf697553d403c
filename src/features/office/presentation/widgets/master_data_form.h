// What the technician and vehicle forms share: the busy flag while a write
// runs, closing after a write that succeeded, the delete confirmation they
// ask for, and the snack bar of the mounted application.
//
// A write runs without waiting; the dialog stays open while it runs. A
// failure keeps the dialog open and reaches the uncaught-error hook. A form
// whose dialog went meanwhile is left alone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class MasterDataForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    // The dialog has closed: the view model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

    // Shows the text in the messenger of the mounted application (nothing
    // shows while there is none).
    static void showSnackBar(const QString &text);

signals:
    void busyChanged();
    void deleteConfirmationRequested(const QString &title, const QString &message);
    // The dialog is to close.
    void closeRequested();

protected:
    // Starts `write` (which runs on `service`, kept alive until it ends).
    void startWrite(std::shared_ptr<void> service, QCoro::Task<> write);

private:
    static QCoro::Task<> runWrite(QPointer<MasterDataForm> form, std::shared_ptr<void> service,
                                  QCoro::Task<> write);
    void setBusy(bool busy);

    bool m_busy = false;
};

// Makes the dialog from its QML type, shows it and waits for its end.
#include "shared/widgets/module_dialogs.h"

#include "core/cloud/async_completion.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// Finishes the wait once the dialog has closed.
class DialogEnd : public QObject {
    Q_OBJECT

public:
    explicit DialogEnd(std::shared_ptr<AsyncCompletion> ended, QObject *parent)
        : QObject(parent), m_ended(std::move(ended))
    {
    }
    ~DialogEnd() override { finish(); }

public slots:
    void finish()
    {
        // From the event loop: the waiter may delete the dialog, which is
        // still emitting.
        QTimer::singleShot(0, [ended = m_ended] { ended->finish(); });
    }

private:
    std::shared_ptr<AsyncCompletion> m_ended;
};

// Makes the dialog of the QML type over `context`'s window, the view model
// becoming the dialog's child; none (after logging why) when it cannot be
// made.
QObject *makeDialog(QQuickItem *context, const QString &module, const QString &type, QObject *viewModel,
                    Localizer &localizer, const QString &logTag)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine) {
        qWarning().noquote()
            << QStringLiteral("[%1] finestra %2: la vista chiamante non ha un motore QML").arg(logTag, type);
        return nullptr;
    }
    QQmlComponent component(engine);
    component.setData(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(), QUrl());
    // Qt's creation with initial properties does not survive a component
    // that failed to load: its errors end the dialog here.
    if (!component.isReady()) {
        qWarning().noquote()
            << QStringLiteral("[%1] finestra %2 non caricata: %3").arg(logTag, type, component.errorString());
        return nullptr;
    }
    QObject *dialog =
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
                                               {QStringLiteral("texts"), QVariant::fromValue(localizer.tr())},
                                               {QStringLiteral("parent"), QVariant::fromValue(context)}},
                                              qmlContext(context));
    if (!dialog) {
        qWarning().noquote()
            << QStringLiteral("[%1] finestra %2 non creata: %3").arg(logTag, type, component.errorString());
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // The view owns its dialog: a view that goes takes the dialog along.
    dialog->setParent(context);
    viewModel->setParent(dialog);
    return dialog;
}

} // namespace

QCoro::Task<> runModuleDialog(QPointer<QQuickItem> context, QString module, QString type, QObject *viewModel,
                              Localizer &localizer, QString logTag)
{
    QPointer<QObject> dialog = makeDialog(context, module, type, viewModel, localizer, logTag);
    if (!dialog) {
        delete viewModel;
        co_return;
    }
    const auto ended = std::make_shared<AsyncCompletion>();
    auto *end = new DialogEnd(ended, dialog);
    QObject::connect(dialog, SIGNAL(closed()), end, SLOT(finish()));
    QMetaObject::invokeMethod(dialog, "open");
    co_await ended->wait();
    if (dialog) {
        dialog->deleteLater();
    }
}

#include "module_dialogs.moc"

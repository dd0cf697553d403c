// The adapter seen from QML: a Qt Quick test (qml/tst_provider_property.qml)
// binds Material controls to a view model's ProviderProperty and drives the
// provider behind it through the view model.
#include "core/providers/provider_property.h"
#include "core/providers/providers.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>
#include <stdexcept>

namespace {

StreamController<QString> &greetings()
{
    static StreamController<QString> controller;
    return controller;
}

const StreamProvider<QString> greetingProvider([](Ref) { return greetings().stream(); },
                                               {.name = "greetingProvider", .autoDispose = true});

} // namespace

// A view model as screens have them: its state is a ProviderProperty; the
// invokables stand in for whatever makes the provider change.
class GreetingViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ProviderProperty *greeting READ greeting CONSTANT)

public:
    explicit GreetingViewModel(ProviderContainer &container, QObject *parent = nullptr)
        : QObject(parent), m_greeting(new ProviderProperty(container, greetingProvider, this))
    {
    }
    ProviderProperty *greeting() const { return m_greeting; }

    Q_INVOKABLE void deliver(const QString &text) { greetings().add(text); }
    Q_INVOKABLE void fail(const QString &text)
    {
        greetings().addError(std::make_exception_ptr(std::runtime_error(text.toStdString())));
    }

private:
    ProviderProperty *m_greeting;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_container = std::make_unique<ProviderContainer>();
        auto *viewModel = new GreetingViewModel(*m_container, engine);
        engine->rootContext()->setContextProperty(QStringLiteral("viewModel"), viewModel);
        engine->rootContext()->setContextProperty(QStringLiteral("styleName"), QQuickStyle::name());
    }

private:
    std::unique_ptr<ProviderContainer> m_container;
};

QUICK_TEST_MAIN_WITH_SETUP(provider_property, Setup)

#include "provider_property_quick_test.moc"

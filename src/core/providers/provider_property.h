// The one way QML reads a provider: a QObject that follows one provider in a
// container and republishes its value as properties with a change signal:
// `value` (the data, or the last data kept through a refresh or a failure),
// `loading`, `hasValue`, `hasError` and `error` (the failure as text). View
// models own one per provider a screen shows and hand it to QML as a
// constant property; see README.md in this folder.
//
// Future and stream providers publish their AsyncValue as it is; a Provider
// or StateProvider publishes its plain value, never loading. A Provider whose
// body fails shows the error when it is first followed; a later failing
// rebuild is not reported by the container (its listeners hear only values),
// so a screen that must show failures follows a future or stream provider.
//
// Not for C++ consumers: code that needs the typed value reads or listens to
// the provider itself.
#pragma once

// Hidden from moc, whose parser stops at the C++20 concepts these headers use;
// the class moc reads needs nothing from them.
#ifndef Q_MOC_RUN
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#endif

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace provider_property_detail {

template <typename T> struct AsyncInner {
    using Type = T;
    static constexpr bool isAsync = false;
};
template <typename T> struct AsyncInner<AsyncValue<T>> {
    using Type = T;
    static constexpr bool isAsync = true;
};

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

} // namespace provider_property_detail

// The conversion used when a view model gives none: QVariant::fromValue, with
// an empty std::optional as a null QVariant.
struct DefaultToVariant {
    template <typename T> QVariant operator()(const T &value) const
    {
        if constexpr (provider_property_detail::IsOptional<T>::value) {
            return value ? (*this)(*value) : QVariant();
        } else {
            return QVariant::fromValue(value);
        }
    }
};

class ProviderProperty : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    // The text a failure shows; the default is the exception's what().
    using ErrorText = std::function<QString(std::exception_ptr)>;

    // Follows `provider` in `container` from now until this object is
    // destroyed (which lets an auto-dispose provider go). `toVariant` turns
    // the provider's data (the T of an AsyncValue<T>) into what QML sees;
    // `errorText` turns a failure into the text of `error`. Both run on the UI
    // thread; a conversion that throws shows as an error.
    template <typename P, typename ToVariant = DefaultToVariant>
    ProviderProperty(ProviderContainer &container, const P &provider, QObject *parent,
                     ToVariant toVariant = {}, ErrorText errorText = {});

    QVariant value() const { return m_value; }
    bool loading() const { return m_loading; }
    bool hasValue() const { return m_hasValue; }
    bool hasError() const { return static_cast<bool>(m_error); }
    QString error() const { return m_errorText; }

    // what() of a std::exception, else a fixed text.
    static QString describeError(std::exception_ptr error);

signals:
    // Any of the properties changed; emitted once per change of the provider.
    void changed();

private:
    struct State {
        QVariant value;
        bool loading = false;
        bool hasValue = false;
        std::exception_ptr error;
    };

    template <typename V, typename ToVariant>
    static State stateOf(const V &value, const ToVariant &toVariant);
    // Sets the new state and emits changed() when it differs.
    void publish(const std::function<State()> &next);

    ErrorText m_describe;
    QVariant m_value;
    bool m_loading = false;
    bool m_hasValue = false;
    std::exception_ptr m_error;
    QString m_errorText;
    Subscription m_subscription;
};

// The rows a property following a list provider holds; none while it loads
// or after a failure.
template <typename Row> std::optional<QList<Row>> rowsOf(const ProviderProperty *list)
{
    if (list->hasError() || !list->hasValue()) {
        return std::nullopt;
    }
    return list->value().value<QList<Row>>();
}

// ---- template definitions ----

template <typename V, typename ToVariant>
ProviderProperty::State ProviderProperty::stateOf(const V &value, const ToVariant &toVariant)
{
    State state;
    if constexpr (provider_property_detail::AsyncInner<V>::isAsync) {
        state.loading = value.isLoading();
        state.hasValue = value.hasValue();
        if (value.hasValue()) {
            state.value = toVariant(*value.valueOrNull());
        }
        state.error = value.error();
    } else {
        state.hasValue = true;
        state.value = toVariant(value);
    }
    return state;
}

template <typename P, typename ToVariant>
ProviderProperty::ProviderProperty(ProviderContainer &container, const P &provider, QObject *parent,
                                   ToVariant toVariant, ErrorText errorText)
    : QObject(parent),
      m_describe(errorText ? std::move(errorText) : ErrorText(&ProviderProperty::describeError))
{
    using Value = typename P::Value;
    static_assert(std::is_invocable_r_v<QVariant, const ToVariant &,
                                        const typename provider_property_detail::AsyncInner<Value>::Type &>,
                  "toVariant must turn the provider's data into a QVariant");
    // Listening first keeps an auto-dispose provider alive for the read
    // that gives the current value (listeners hear only later changes).
    publish([&] {
        m_subscription = container.listen(provider, [this, toVariant](const Value &next) {
            publish([&] { return stateOf(next, toVariant); });
        });
        return stateOf(container.read(provider), toVariant);
    });
}

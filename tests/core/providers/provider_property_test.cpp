// ProviderProperty: the value, loading and error a view model shows, their
// change signal, conversions, and the end of the subscription with its owner.
#include "core/providers/provider_property.h"
#include "core/providers/providers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace {

using Text = AsyncValue<QString>;

// Wraps the text in a runtime_error, whose what() is the text a property shows when no error
// conversion is given.
std::exception_ptr failure(const char *what)
{
    return std::make_exception_ptr(std::runtime_error(what));
}

// What a property shows, in one comparable line.
QString shown(const ProviderProperty &p)
{
    // Flags print as 1 or 0. A null value prints as "null", so that it differs from an empty text.
    return QStringLiteral("loading=%1 hasValue=%2 value=%3 hasError=%4 error=%5")
        .arg(p.loading())
        .arg(p.hasValue())
        .arg(p.value().isNull() ? QStringLiteral("null") : p.value().toString())
        .arg(p.hasError())
        .arg(p.error());
}

TEST(ProviderPropertyTest, FollowsAnAsyncValueThroughLoadingDataAndError)
{
    // A state provider holding an AsyncValue drives every transition a future
    // or stream provider goes through, one step at a time.
    const StateProvider<Text> source([](Ref) { return Text::loading(); });
    ProviderContainer container;
    // A stack object needs no owner, hence nullptr. It is declared after the container and so is
    // destroyed before it.
    ProviderProperty property(container, source, nullptr);
    QSignalSpy changed(&property, &ProviderProperty::changed);

    EXPECT_EQ(shown(property), "loading=1 hasValue=0 value=null hasError=0 error=");
    // The order of the rows matters, because each starts from the state the row before left
    // behind. The last number is how many change signals that one step may emit.
    const struct {
        const char *step;
        Text next;
        const char *shows;
        int emitted;
    } steps[] = {
        {"data arrives", Text::data("uno"), "loading=0 hasValue=1 value=uno hasError=0 error=", 1},
        {"the same data again", Text::data("uno"), "loading=0 hasValue=1 value=uno hasError=0 error=", 0},
        {"refresh keeps the value", Text::loading().withPrevious(Text::data("uno")),
         "loading=1 hasValue=1 value=uno hasError=0 error=", 1},
        {"failure keeps the value", Text::error(failure("offline")).withPrevious(Text::data("uno")),
         "loading=0 hasValue=1 value=uno hasError=1 error=offline", 1},
        {"new data clears the error", Text::data("due"),
         "loading=0 hasValue=1 value=due hasError=0 error=", 1},
        {"failure without a value", Text::error(failure("rotto")),
         "loading=0 hasValue=0 value=null hasError=1 error=rotto", 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        // Clears the signals of earlier steps, so the count belongs to this step alone.
        changed.clear();
        container.notifier(source).setState(step.next);
        EXPECT_EQ(shown(property), QString::fromLatin1(step.shows));
        // A step emits one signal however many fields it changes: the last one alters hasValue,
        // value and error together. Setting equal data emits none.
        EXPECT_EQ(changed.count(), step.emitted);
    }
}

TEST(ProviderPropertyTest, FollowsStreamAndPlainProviders)
{
    StreamController<QString> names;
    const StreamProvider<QString> nameProvider([&](Ref) { return names.stream(); });
    const StateProvider<int> counter([](Ref) { return 1; });
    const Provider<QString> label([&](Ref ref) { return QStringLiteral("n%1").arg(ref.watch(counter)); });
    ProviderContainer container;

    // The three kinds start differently: the stream has no event yet and is loading, while the
    // state and plain providers have a value at once.
    ProviderProperty name(container, nameProvider, nullptr);
    ProviderProperty count(container, counter, nullptr);
    ProviderProperty labelled(container, label, nullptr);
    EXPECT_EQ(shown(name), "loading=1 hasValue=0 value=null hasError=0 error=");
    EXPECT_EQ(shown(count), "loading=0 hasValue=1 value=1 hasError=0 error=");
    EXPECT_EQ(shown(labelled), "loading=0 hasValue=1 value=n1 hasError=0 error=");

    names.add(QStringLiteral("Anna"));
    // Reaches two properties: count shows the new state itself, and labelled shows the label
    // rebuilt from it, "n2".
    container.notifier(counter).setState(2);
    EXPECT_EQ(shown(name), "loading=0 hasValue=1 value=Anna hasError=0 error=");
    EXPECT_EQ(shown(count), "loading=0 hasValue=1 value=2 hasError=0 error=");
    EXPECT_EQ(shown(labelled), "loading=0 hasValue=1 value=n2 hasError=0 error=");

    names.addError(failure("query failed"));
    EXPECT_EQ(shown(name), "loading=0 hasValue=1 value=Anna hasError=1 error=query failed");
}

TEST(ProviderPropertyTest, ProviderWhoseBodyFailsShowsTheError)
{
    const Provider<int> broken([](Ref) -> int { throw std::runtime_error("no service"); });
    ProviderContainer container;
    // The constructor takes in the exception from the provider's body and shows it as an error,
    // where a plain read() would rethrow it.
    ProviderProperty property(container, broken, nullptr);
    EXPECT_EQ(shown(property), "loading=0 hasValue=0 value=null hasError=1 error=no service");
}

TEST(ProviderPropertyTest, ViewModelConvertsValuesAndNamesErrors)
{
    struct Client {
        QString name;
        int stations = 0;
        bool operator==(const Client &) const = default;
    };
    using Clients = AsyncValue<std::optional<Client>>;
    // The client is optional inside the AsyncValue, so "loaded, but there is no client" is data
    // and not an error.
    const StateProvider<Clients> client([](Ref) { return Clients::data(Client{"Rossi", 3}); });
    const StateProvider<std::optional<QString>> maybeName([](Ref) { return std::optional<QString>(); });
    ProviderContainer container;

    // Has three outcomes: a map for a client, a null QVariant for none, and an exception for a
    // negative count, which serves to test a failing conversion.
    const auto toMap = [](const std::optional<Client> &c) {
        if (c && c->stations < 0) {
            throw std::invalid_argument("negative stations");
        }
        return c ? QVariant(QVariantMap{{"name", c->name}, {"stations", c->stations}}) : QVariant();
    };
    // The last argument turns any exception into one fixed message, so the technical text never
    // reaches the property's error.
    ProviderProperty property(container, client, nullptr, toMap, [](std::exception_ptr) {
        return QStringLiteral("Impossibile caricare il cliente");
    });
    // With no conversion given, the default one unwraps the optional: empty gives null, otherwise
    // the text itself.
    ProviderProperty optional(container, maybeName, nullptr);

    EXPECT_EQ(property.value().toMap(), (QVariantMap{{"name", "Rossi"}, {"stations", 3}}));
    container.notifier(client).setState(Clients::data(std::nullopt));
    // hasValue is true although the value is null, which lets a view tell a missing client from
    // one not loaded yet.
    EXPECT_TRUE(property.hasValue());
    EXPECT_TRUE(property.value().isNull());
    container.notifier(client).setState(Clients::error(failure("disk I/O error")));
    EXPECT_EQ(property.error(), "Impossibile caricare il cliente");
    // A conversion that throws shows as an error, never escapes into the caller.
    container.notifier(client).setState(Clients::data(Client{"Bianchi", -1}));
    // The state itself is data, but its conversion threw, so the property has no value and the
    // message comes from the error conversion, not from "negative stations".
    EXPECT_EQ(shown(property),
              "loading=0 hasValue=0 value=null hasError=1 error=Impossibile caricare il cliente");

    EXPECT_TRUE(optional.value().isNull()); // an empty optional is null in QML
    container.notifier(maybeName).setState(QStringLiteral("Verdi"));
    EXPECT_EQ(optional.value(), QVariant(QStringLiteral("Verdi")));
}

TEST(ProviderPropertyTest, OwnerGoingEndsTheSubscription)
{
    int builds = 0, disposals = 0;
    StreamController<QString> names;
    const StreamProvider<QString> screenOnly(
        [&](Ref ref) {
            ++builds;
            ref.onDispose([&] { ++disposals; });
            return names.stream();
        },
        {.name = "screenOnly", .autoDispose = true});
    ProviderContainer container;

    auto viewModel = std::make_unique<QObject>();
    // The view model is the QObject parent and deletes the property with itself, so this raw
    // pointer must not be used after the reset() below.
    auto *property = new ProviderProperty(container, screenOnly, viewModel.get());
    EXPECT_TRUE(container.exists(screenOnly));
    EXPECT_TRUE(names.hasListeners());
    EXPECT_EQ(builds, 1); // listening and reading the current value build once
    names.add(QStringLiteral("Anna"));
    EXPECT_EQ(property->value(), QVariant(QStringLiteral("Anna")));

    // Deleting the parent deletes the property, which ends its subscription. That was the
    // provider's sole listener, so the provider is disposed and leaves the stream, all before
    // reset() returns.
    viewModel.reset();
    EXPECT_FALSE(container.exists(screenOnly));
    EXPECT_FALSE(names.hasListeners());
    EXPECT_EQ(disposals, 1);
}

TEST(ProviderPropertyTest, PropertyMayOutliveItsContainer)
{
    const StateProvider<int> counter([](Ref) { return 1; });
    auto container = std::make_unique<ProviderContainer>();
    ProviderProperty property(*container, counter, nullptr);
    // The container goes first here, so the property must keep its own copy of the last value, and
    // its destructor later runs with no container left.
    container.reset();
    EXPECT_EQ(property.value(), QVariant(1)); // the last value stays; nothing else happens

    ProviderContainer disposed;
    disposed.dispose();
    // Reading from a disposed container throws; the property turns that into its error state, so
    // constructing it late does not throw.
    ProviderProperty late(disposed, counter, nullptr);
    EXPECT_TRUE(late.hasError());
}

} // namespace

// The UI thread's time for a sync pull that changes one row of a long list
// on screen: the clients screen with --clients clients and the articles
// screen with --articles articles, each scrolled to the middle, and a raw
// UPDATE of the row in the middle (as a pull writes it) whose watch
// re-emits the whole table. Measured as the UI thread's CPU time from the
// write until the window has settled (the view model, the list's rows, the
// delegates, layout and the frame), idle waiting excluded.
//
// Two ways through, in one run and over the same view model: the screen
// itself, whose list model changes that one row; and the floor of a
// whole-list property as the screens had it, the same rows republished as
// one QVariantList to a virtualised view of the same cards, which
// recreates every delegate it shows. Printed per screen: the median time of each over --pulls pulls,
// their ratio (whole list over keyed), and whether the scroll position and
// the delegates of the other rows were kept.
//
//   list_update_benchmark [--clients 5000] [--articles 2000] [--pulls 10]
//
// Not a test: it asserts nothing and is not run by ctest. It runs on the
// offscreen platform with the software scene graph on the UI thread, at a
// phone's size. Both screens make their cards as they scroll into view, so
// the default counts fit in a process's memory.
#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/screens/articles_view_model.h"
#include "features/office/presentation/screens/clients_view_model.h"
#include "shared/models/keyed_list_model.h"
#include "support/fake_credential_store.h"
#include "support/task_driver.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)

namespace {

const QString kCompany = QStringLiteral("ACME");

struct Options {
    int clients = 5000;
    int articles = 2000;
    int pulls = 10;
};

Options parse(const QStringList &args)
{
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = args.at(i + 1).toInt();
        if (value <= 0) {
            continue;
        }
        if (args.at(i) == QLatin1String("--clients")) {
            options.clients = value;
        } else if (args.at(i) == QLatin1String("--articles")) {
            options.articles = value;
        } else if (args.at(i) == QLatin1String("--pulls")) {
            options.pulls = value;
        }
    }
    return options;
}

template <typename T> T wait(QCoro::Task<T> task)
{
    return task_driver::runToEnd(std::move(task));
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop for `ms` milliseconds, sleeping while nothing is due.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    for (int waited = 0; !done() && waited < timeoutMs; waited += 5) {
        runFor(5);
    }
    return done();
}

// A pull's write: a raw UPDATE of one column of one row.
QCoro::Task<> write(std::shared_ptr<AppDatabase> database, QString sql, QList<SqlValue> args)
{
    co_await database->customStatement(sql, args);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(values.size() / 2);
}

// A window over a view model (`%1`, the name of the property that holds
// it, of type `%2`) around `%3`, its content; `cards` holds the rows of a
// whole-list property.
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property %2 %1
    property var cards: []
    visible: true
    color: AppTheme.pageBackground
%3
}
)";

const char *const kClientsScreen = R"(
    ClientsScreen { anchors.fill: parent; viewModel: window.clients }
)";

// The list of the clients screen over a whole-list property: the same
// virtualised view, whose model is replaced on every change.
const char *const kClientsWholeList = R"(
    MaxWidthContent {
        anchors.fill: parent
        ListView {
            id: list
            objectName: "clientsList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            topMargin: 16
            bottomMargin: 16 + 88
            spacing: 12
            model: window.cards
            delegate: ClientCard {
                required property var modelData
                objectName: "clientCard:" + modelData.id
                x: 16
                width: ListView.view.width - 32
                card: modelData
                texts: window.clients.tr
                menuEntries: window.clients.menuEntries
            }
        }
    }
)";

const char *const kArticlesScreen = R"(
    ArticlesScreen { anchors.fill: parent; viewModel: window.articles }
)";

// The cards of the articles screen in one virtualised grid over a
// whole-list property, whose model is replaced on every change.
const char *const kArticlesWholeList = R"(
    MaxWidthContent {
        anchors.fill: parent
        GridView {
            id: grid
            objectName: "articlesList"
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            readonly property int columns: width > 900 ? 3 : width > 560 ? 2 : 1
            cellWidth: (width + 12) / columns
            cellHeight: 176 + 12
            model: window.cards
            delegate: ArticleCard {
                required property var modelData
                objectName: "articleCard:" + modelData.id
                width: grid.cellWidth - 12
                height: 176
                card: modelData
                texts: window.articles.tr
            }
        }
    }
)";

// One screen in its window over a view model that outlives it.
struct Window {
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;

    Window(const char *content, const QString &name, const char *type, QObject *viewModel)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({{name, QVariant::fromValue(viewModel)},
                                      {QStringLiteral("width"), 390},
                                      {QStringLiteral("height"), 844}});
        engine->loadData(
            QString::fromLatin1(kWindow).arg(name, QLatin1String(type), QLatin1String(content)).toUtf8());
        window = engine->rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    }
    // The items under the window's content, depth first.
    QList<QQuickItem *> items() const
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending = {window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            found.append(item);
            pending.append(item->childItems());
        }
        return found;
    }
    QQuickItem *find(const QString &name) const
    {
        for (QQuickItem *item : items()) {
            if (item->objectName() == name) {
                return item;
            }
        }
        return nullptr;
    }
    QList<QQuickItem *> delegates(const QString &prefix) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : items()) {
            if (item->objectName().startsWith(prefix)) {
                found.append(item);
            }
        }
        return found;
    }
};

struct Outcome {
    double ms = 0;
    bool scrollKept = true;
    bool delegatesKept = true;
};

// Scrolls the list to the middle, then makes `pulls` pulls, each changing
// the row of `rowId`; `shows(i)` tells when the rows hold the i-th value.
Outcome measure(Window &view, const QString &listName, const QString &cardPrefix, int pulls,
                const std::function<void(int)> &pull, const std::function<bool(int)> &shows)
{
    Outcome outcome;
    QQuickItem *list = view.find(listName);
    if (!list) {
        std::fprintf(stderr, "no list %s\n", qPrintable(listName));
        return outcome;
    }
    runUntil([&] { return list->property("contentHeight").toDouble() > 10 * list->height(); });
    runFor(300);
    const double middle = (list->property("contentHeight").toDouble() - list->height()) / 2;
    list->setProperty("contentY", middle);
    runFor(300);
    const QList<QQuickItem *> before = view.delegates(cardPrefix);
    std::vector<QPointer<QQuickItem>> kept(before.cbegin(), before.cend());
    std::vector<double> times;
    // The first pull warms the caches and is not counted.
    for (int i = 0; i <= pulls; ++i) {
        const double start = threadCpuMs();
        pull(i);
        runUntil([&] { return shows(i); });
        runFor(150);
        // The delegates a view let go are deleted and their script objects
        // collected within the pull's time, as the program's own event loop
        // would do shortly after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.engine->collectGarbage();
        if (i > 0) {
            times.push_back(threadCpuMs() - start);
        }
        outcome.scrollKept =
            outcome.scrollKept && qFuzzyCompare(list->property("contentY").toDouble(), middle);
    }
    outcome.ms = median(times);
    // The changed row's delegate may be made anew; the others' must not.
    const int lost = int(std::count_if(kept.cbegin(), kept.cend(),
                                       [](const QPointer<QQuickItem> &item) { return item.isNull(); }));
    outcome.delegatesKept = lost <= 1;
    return outcome;
}

void print(const char *screen, int rows, const Outcome &keyed, const Outcome &whole)
{
    std::printf("%-9s %6d %12.2f %14.2f %8.1f   %s / %s   %s / %s\n", screen, rows, keyed.ms, whole.ms,
                keyed.ms > 0 ? whole.ms / keyed.ms : 0.0, keyed.scrollKept ? "yes" : "no",
                whole.scrollKept ? "yes" : "no", keyed.delegatesKept ? "yes" : "no",
                whole.delegatesKept ? "yes" : "no");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QSG_RENDER_LOOP", "basic");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    const Options options = parse(app.arguments());
    QTemporaryDir temporary;
    qputenv("XDG_DATA_HOME", temporary.path().toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("vantoro_list_update_benchmark"));
    QFile::remove(AppDatabase::defaultPath());

    FakeCredentialStore credentials;
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    ProviderContainer container;
    // Nothing answers there; pushes wait in the local queue.
    wait(initializeBackendClient(container, QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("key"),
                                 credentials));
    AppSession office;
    office.role = AppRole::office;
    office.companyCode = kCompany;
    container.notifier(sessionProvider).setState(office);
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    wait(database->batch([&](Batch &batch) {
        for (int i = 0; i < options.clients; ++i) {
            batch.insert(
                ClientsCompanion::insert(QStringLiteral("Cliente %1").arg(i, 5, 10, QLatin1Char('0')),
                                         {.companyCode = kCompany,
                                          .address = QStringLiteral("Via Roma %1").arg(i),
                                          .city = QStringLiteral("Milano"),
                                          .province = QStringLiteral("MI"),
                                          .phone = QStringLiteral("02 %1").arg(i)}));
        }
        const QStringList categories = {QStringLiteral("Esche"), QStringLiteral("Insetticidi"),
                                        QStringLiteral("Trappole"), QStringLiteral("Altro")};
        for (int i = 0; i < options.articles; ++i) {
            batch.insert(ArticleCatalogItemsCompanion::insert(
                QStringLiteral("ART-%1").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("Articolo %1").arg(i, 5, 10, QLatin1Char('0')),
                {.companyCode = kCompany,
                 .category = categories.at(i * categories.size() / options.articles),
                 .activeIngredient = QStringLiteral("Brodifacoum"),
                 .standardDose = 10,
                 .unit = QStringLiteral("g")}));
        }
    }));
    const auto pullSetting = [&](const QString &sql, qint64 id, const QString &value) {
        UncaughtErrors::runDetached(write(database, sql, {SqlValue(value), SqlValue(id)}));
    };

    std::printf("%-9s %6s %12s %14s %8s   %-9s   %s\n", "screen", "rows", "keyed ms", "whole-list ms",
                "ratio", "scroll", "delegates kept");

    {
        ClientsViewModel clients(container, localizer);
        runUntil([&] { return clients.cards()->count() == options.clients; });
        const qint64 id =
            clients.cards()->rows().at(options.clients / 2).value(QStringLiteral("id")).toLongLong();
        const auto phone = [](int phase, int i) { return QStringLiteral("02 %1-%2").arg(phase).arg(i); };
        const auto footerHas = [&](const QString &text) {
            for (const QVariantMap &row : clients.cards()->rows()) {
                if (row.value(QStringLiteral("id")).toLongLong() == id) {
                    return row.value(QStringLiteral("footerLine")).toString().endsWith(text);
                }
            }
            return false;
        };
        const QString sql = QStringLiteral("UPDATE clients SET phone = ? WHERE id = ?");
        Outcome keyed;
        {
            Window view(kClientsScreen, QStringLiteral("clients"), "ClientsViewModel", &clients);
            keyed = measure(
                view, QStringLiteral("clientsList"), QStringLiteral("clientCard:"), options.pulls,
                [&](int i) { pullSetting(sql, id, phone(1, i)); },
                [&](int i) { return footerHas(phone(1, i)); });
        }
        Outcome whole;
        {
            Window view(kClientsWholeList, QStringLiteral("clients"), "ClientsViewModel", &clients);
            // The rows republished whole on every change, as the property did.
            const auto republish = [&] { view.window->setProperty("cards", clients.cards()->list()); };
            republish();
            const QMetaObject::Connection changed =
                QObject::connect(clients.cards(), &QAbstractItemModel::dataChanged, republish);
            whole = measure(
                view, QStringLiteral("clientsList"), QStringLiteral("clientCard:"), options.pulls,
                [&](int i) { pullSetting(sql, id, phone(2, i)); },
                [&](int i) { return footerHas(phone(2, i)); });
            QObject::disconnect(changed);
        }
        print("clients", options.clients, keyed, whole);
    }

    {
        ArticlesViewModel articles(container, localizer);
        const auto cards = [&] {
            QList<ArticleCardTile *> found;
            for (QObject *section : articles.sections()->tiles()) {
                for (QObject *card : static_cast<ArticleSectionTile *>(section)->cards()->tiles()) {
                    found.append(static_cast<ArticleCardTile *>(card));
                }
            }
            return found;
        };
        runUntil([&] { return cards().size() == options.articles; });
        ArticleCardTile *middle = cards().at(options.articles / 2);
        const qint64 id = middle->card().value(QStringLiteral("id")).toLongLong();
        const auto ingredient = [](int phase, int i) {
            return QStringLiteral("Difenacoum %1-%2").arg(phase).arg(i);
        };
        const auto shows = [&](const QString &text) {
            return middle->card().value(QStringLiteral("ingredient")).toString() == text;
        };
        const QString sql =
            QStringLiteral("UPDATE article_catalog_items SET active_ingredient = ? WHERE id = ?");
        Outcome keyed;
        {
            Window view(kArticlesScreen, QStringLiteral("articles"), "ArticlesViewModel", &articles);
            keyed = measure(
                view, QStringLiteral("articlesList"), QStringLiteral("articleCard:"), options.pulls,
                [&](int i) { pullSetting(sql, id, ingredient(1, i)); },
                [&](int i) { return shows(ingredient(1, i)); });
        }
        Outcome whole;
        {
            Window view(kArticlesWholeList, QStringLiteral("articles"), "ArticlesViewModel", &articles);
            const auto republish = [&] {
                QVariantList list;
                for (const ArticleCardTile *card : cards()) {
                    list.append(card->card());
                }
                view.window->setProperty("cards", list);
            };
            republish();
            QList<QMetaObject::Connection> changed;
            for (ArticleCardTile *card : cards()) {
                changed.append(QObject::connect(card, &ArticleCardTile::cardChanged, republish));
            }
            whole = measure(
                view, QStringLiteral("articlesList"), QStringLiteral("articleCard:"), options.pulls,
                [&](int i) { pullSetting(sql, id, ingredient(2, i)); },
                [&](int i) { return shows(ingredient(2, i)); });
            for (const QMetaObject::Connection &connection : changed) {
                QObject::disconnect(connection);
            }
        }
        print("articles", options.articles, keyed, whole);
    }
    return 0;
}

// The contract stations dialog's article choice, series and station rows.
#include "features/office/presentation/widgets/contract_stations_view_model.h"

#include "core/database/sql/unique_violation.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Joins the parts of a station's subtitle and the detail of an article offer, so both read alike.
const QString kSeparator = QStringLiteral(" · ");

// An article without a target activity compares unequal to both values and is left out.
// articleOptions relies on this when it dereferences targetActivityType.
bool isEligible(const ArticleCatalogItem &article)
{
    return article.targetActivityType == TechnicianActivityType::derattizzazione ||
           article.targetActivityType == TechnicianActivityType::monitoraggio;
}

// Reads back the id that stationRows wrote as text. Text that is not a whole 64-bit number gives
// none, and the callers then do nothing.
std::optional<qint64> stationIdOf(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

} // namespace

std::optional<int> parseStationNumber(const QString &text)
{
    // Compiled once and reused by later calls. It refuses empty text, "1.5" and "12a" before any
    // conversion is tried.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    if (trimmed.startsWith(QLatin1Char('+'))) {
        trimmed.remove(0, 1);
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    // ok is false when the digits exceed even 64 bits; the two comparisons catch what fits there
    // but not in an int. So "2147483648" gives none, while "+007" loses its sign, converts in base
    // 10 and gives 7.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(number);
}

// Sets up the two provider properties that the rest of the class reads from, and turns their
// changes and a change of language into this object's own signals. The lists are not cached:
// options and rows are built anew at each read, so a missing signal here would leave the dialog
// showing old text.
ContractStationsViewModel::ContractStationsViewModel(ProviderContainer &container, Localizer &localizer,
                                                     Client client, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_client(std::move(client))
{
    const ProviderProperty::ErrorText errorText = localizedErrorText(localizer);
    // Packs the whole list into one QVariant. allArticles and currentStations must unpack exactly
    // the same list type, otherwise value() returns an empty list.
    const auto asVariant = [](const auto &rows) { return QVariant::fromValue(rows); };
    m_articles = new ProviderProperty(container, articlesProvider, this, asVariant, errorText);
    // The id comes from m_client because the parameter has already been moved from.
    m_stations = new ProviderProperty(container, clientContractStationsProvider(m_client.id), this, asVariant,
                                      errorText);
    // Station rows depend on the articles too: stationSubtitle looks up the article's name there,
    // so rows built before the articles arrived lack it.
    connect(m_articles, &ProviderProperty::changed, this, [this] {
        emit articlesChanged();
        emit articleOptionsChanged();
        emit stationRowsChanged();
    });
    connect(m_stations, &ProviderProperty::changed, this, &ContractStationsViewModel::stationRowsChanged);
    // Option details and row subtitles contain translated activity names, so they have to be read
    // again along with the plain texts.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit articleOptionsChanged();
        emit stationRowsChanged();
    });
}

QString ContractStationsViewModel::titleText() const
{
    return m_localizer.catalogue().stationsTitle(m_client.name);
}

// The sort is stable, so articles with equal names keep the catalogue's order. The given list
// stays unchanged.
QList<ArticleCatalogItem>
ContractStationsViewModel::_eligibleArticles(const QList<ArticleCatalogItem> &articles)
{
    QList<ArticleCatalogItem> eligible;
    std::copy_if(articles.begin(), articles.end(), std::back_inserter(eligible), isEligible);
    // QString's operator< compares UTF-16 code units: upper case before lower case.
    std::stable_sort(
        eligible.begin(), eligible.end(),
        [](const ArticleCatalogItem &a, const ArticleCatalogItem &b) { return a.name < b.name; });
    return eligible;
}

// Query, names and codes are all lower-cased before comparing, so " AB " finds the code "xab-1".
// Matches keep the order of the eligible list.
QList<ArticleCatalogItem>
ContractStationsViewModel::matchingArticles(const QList<ArticleCatalogItem> &eligible, const QString &text)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty()) {
        return eligible;
    }
    QList<ArticleCatalogItem> matching;
    for (const ArticleCatalogItem &article : eligible) {
        if (article.name.toLower().contains(query) || article.code.toLower().contains(query)) {
            matching.append(article);
        }
    }
    return matching;
}

// A missing value and an empty one both count as not registered.
bool ContractStationsViewModel::qrRegistered(const ClientContractStation &station)
{
    return station.qrCodeValue && !station.qrCodeValue->isEmpty();
}

// Expects the full article list rather than the eligible one, so that a station keeps its
// article's name even when that article can no longer be chosen.
QString ContractStationsViewModel::stationSubtitle(const AppLocalizations &texts,
                                                   const ClientContractStation &station,
                                                   const QList<ArticleCatalogItem> &articles)
{
    QStringList parts{activityTypeLabel(texts, station.activityType)};
    if (station.articleCode) {
        const auto article = std::find_if(articles.begin(), articles.end(), [&](const ArticleCatalogItem &a) {
            return a.code == *station.articleCode;
        });
        // A code that is not in the list, as while the articles load, drops the name: the subtitle
        // then has three parts instead of four.
        if (article != articles.end()) {
            parts.append(article->name);
        }
    }
    parts.append(station.stationCode);
    parts.append(qrRegistered(station) ? texts.stationsQrRegistered() : texts.stationsQrNotRegistered());
    return parts.join(kSeparator);
}

// Without a value yet the list is empty, which also makes hasEligibleArticles false and leaves no
// offers.
QList<ArticleCatalogItem> ContractStationsViewModel::allArticles() const
{
    return m_articles->hasValue() ? m_articles->value().value<QList<ArticleCatalogItem>>()
                                  : QList<ArticleCatalogItem>();
}

// Empty until the provider has a value; rows and the QR confirmation then find no station.
QList<ClientContractStation> ContractStationsViewModel::currentStations() const
{
    return m_stations->hasValue() ? m_stations->value().value<QList<ClientContractStation>>()
                                  : QList<ClientContractStation>();
}

void ContractStationsViewModel::setArticleQuery(const QString &text)
{
    // The text is stored before the signals go out, since listeners read it back at once. Equal
    // text emits nothing, which ends a two-way binding instead of letting it loop.
    if (text != m_articleQuery) {
        m_articleQuery = text;
        emit articleQueryChanged();
        emit articleOptionsChanged();
    }
}

QVariantList ContractStationsViewModel::articleOptions() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    QVariantList options;
    // The eligible articles are filtered again at each read, and only these reach the loop, so
    // targetActivityType holds a value below.
    for (const ArticleCatalogItem &article : matchingArticles(eligible(), m_articleQuery)) {
        options.append(QVariantMap{
            {QStringLiteral("code"), article.code},
            {QStringLiteral("name"), article.name},
            {QStringLiteral("detail"),
             article.code + kSeparator + activityTypeLabel(texts, *article.targetActivityType)},
        });
    }
    return options;
}

// Searches all eligible articles, not just those matching the current query. An unknown code keeps
// the earlier choice. The article is copied, so the choice survives a later reload of the
// catalogue unchanged.
void ContractStationsViewModel::chooseArticle(const QString &code)
{
    const QList<ArticleCatalogItem> articles = eligible();
    const auto article = std::find_if(articles.begin(), articles.end(),
                                      [&](const ArticleCatalogItem &a) { return a.code == code; });
    if (article == articles.end()) {
        return;
    }
    m_selectedArticle = *article;
    emit selectedArticleChanged();
}

// Like the two number setters, stores the text as typed; trimming and checking wait until
// _generate. The three fields share one signal.
void ContractStationsViewModel::setPrefix(const QString &text)
{
    if (text != m_prefix) {
        m_prefix = text;
        emit fieldsChanged();
    }
}

void ContractStationsViewModel::setFirstNumber(const QString &text)
{
    if (text != m_firstNumber) {
        m_firstNumber = text;
        emit fieldsChanged();
    }
}

void ContractStationsViewModel::setLastNumber(const QString &text)
{
    if (text != m_lastNumber) {
        m_lastNumber = text;
        emit fieldsChanged();
    }
}

QVariantList ContractStationsViewModel::stationRows() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    // Fetched once before the loop rather than unpacked again for each station.
    const QList<ArticleCatalogItem> articles = allArticles();
    QVariantList rows;
    for (const ClientContractStation &station : currentStations()) {
        // The id goes out as text because a JavaScript number is exact only up to 2^53; the
        // methods taking a stationId parse it back.
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::number(station.id)},
            {QStringLiteral("label"), station.label},
            {QStringLiteral("subtitle"), stationSubtitle(texts, station, articles)},
            {QStringLiteral("registered"), qrRegistered(station)},
        });
    }
    return rows;
}

namespace {

// A generation that meets a code recorded meanwhile (a second press while
// the first still runs, a sync pull) stops there, its earlier stations
// written: said with stationsSeriesClash. Any other failure goes on.
QCoro::Task<> generateSeries(QCoro::Task<void> generating, std::shared_ptr<const AppLocalizations> texts)
{
    // The task and the texts are parameters held by value in the coroutine's frame, so nothing
    // here touches the view model, which may be gone when the series ends.
    try {
        co_await std::move(generating);
    } catch (const SqliteException &error) {
        // Only a unique violation becomes a message. The bare throw passes the original exception
        // on to the detached runner.
        if (!isUniqueViolation(error)) {
            throw;
        }
        showAppSnackBar(texts->stationsSeriesClash());
    }
}

} // namespace

// Checks the article before the range, so with both wrong only the article message shows. Both
// number fields are parsed anew at each call.
void ContractStationsViewModel::_generate()
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const std::optional<int> first = parseStationNumber(m_firstNumber);
    const std::optional<int> last = parseStationNumber(m_lastNumber);
    const QString prefix = m_prefix.trimmed();
    if (!m_selectedArticle) {
        showAppSnackBar(texts.stationsChooseArticleFirst());
        return;
    }
    // The repository refuses a longer series with an error; the office
    // sees the message of a wrong range instead.
    if (prefix.isEmpty() || !first || !last || *last < *first ||
        qint64(*last) - qint64(*first) + 1 > ClientContractStationRepository::kMaxRangeSize) {
        // Both ends count, so 1 to 15 is 15 numbers. The size is computed in 64 bits because the
        // distance between two ints can overflow an int.
        showAppSnackBar(texts.stationsCheckRange());
        return;
    }
    // The labels are made in the language shown now, also if it changes
    // while the series is written.
    const std::shared_ptr<const AppLocalizations> catalogue =
        lookupAppLocalizations(m_localizer.localeName());
    // The lambda holds its own share of the catalogue, which keeps it alive for as long as the
    // label function exists.
    ClientContractStationRepository::StationLabel label = [catalogue](const QString &code) {
        return catalogue->stationDefaultLabel(code);
    };
    // The company code, article and range are read now, so later edits in the dialog do not affect
    // a running series.
    UncaughtErrors::runDetached(generateSeries(
        m_container.read(clientContractStationRepositoryProvider)
            ->generateRange(m_container.read(currentCompanyCodeProvider), m_client.id, m_selectedArticle->code,
                            prefix, *first, *last, std::move(label)),
        catalogue));
}

void ContractStationsViewModel::_confirmAndResetQrCode(const QString &stationId)
{
    const std::optional<qint64> id = stationIdOf(stationId);
    const QList<ClientContractStation> stations = currentStations();
    // The test of id comes first, so a malformed id matches no station and is never dereferenced.
    const auto station = std::find_if(stations.begin(), stations.end(),
                                      [&](const ClientContractStation &s) { return id && s.id == *id; });
    if (station == stations.end()) {
        return;
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    // Nothing is reset here. The signal carries the id as received, ready to be handed to
    // resetQrCode after a yes.
    emit resetQrConfirmationRequested(stationId, texts.stationsResetQrTitle(),
                                      texts.stationsResetQrBody(station->label), texts.stationsReset());
}

// Neither asks again nor looks the station up in the current list; the caller must have obtained
// the confirmation first.
void ContractStationsViewModel::resetQrCode(const QString &stationId)
{
    if (const std::optional<qint64> id = stationIdOf(stationId)) {
        UncaughtErrors::runDetached(
            m_container.read(clientContractStationRepositoryProvider)->resetQrCode(*id));
    }
}

void ContractStationsViewModel::deleteStation(const QString &stationId)
{
    // As in resetQrCode, only the form of the id is checked before the repository is called.
    if (const std::optional<qint64> id = stationIdOf(stationId)) {
        UncaughtErrors::runDetached(m_container.read(clientContractStationRepositoryProvider)->remove(*id));
    }
}

// The office dashboard: the four figures, the date and the critical list.
#include "features/office/presentation/screens/office_dashboard_view_model.h"

#include "core/router/shell_navigation.h"
#include "core/theme/app_colors.h"
#include "core/tickets/ticket_providers.h"
#include "features/office/presentation/providers/critical_stock_provider.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/screens/office_sections.h"
#include "features/office/presentation/widgets/article_numbers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"

#include <QDebug>

namespace {

constexpr QRgb kApprovedGreen = 0xFF2FBF71;
constexpr QRgb kCriticalRed = 0xFFE53935;
// The critical card while its list is unknown: neither fine nor low.
constexpr QRgb kUnknownGrey = 0xFF90A4AE;
// Stands for a count that is not known, while loading as well as after a failure, so that it
// cannot be mistaken for a real zero.
const QString kUnknownFigure = QStringLiteral("\u2014");

QString figure(const std::optional<qsizetype> &count)
{
    return count ? QString::number(*count) : kUnknownFigure;
}

QVariantMap card(const QString &key, const QString &icon, QRgb accent, const QString &value,
                 const QString &label, const QString &caption, OfficeScreenId target)
{
    // The accent is read with its alpha byte, which is why the colours above start with FF:
    // without it the card's accent would be transparent. The target travels as an int, the form in
    // which goToTab() takes it back.
    return QVariantMap{
        {QStringLiteral("key"), key},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("accent"), QColor::fromRgba(accent)},
        {QStringLiteral("value"), value},
        {QStringLiteral("label"), label},
        {QStringLiteral("caption"), caption},
        {QStringLiteral("target"), static_cast<int>(target)},
    };
}

} // namespace

OfficeDashboardViewModel::OfficeDashboardViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_tickets(new ProviderProperty(container, allTicketsProvider, this)),
      m_pending(new ProviderProperty(container, pendingApprovalsProvider, this)),
      m_approvedToday(new ProviderProperty(container, approvedTodayProvider, this)),
      m_criticalStock(new ProviderProperty(container, criticalStockItemsProvider, this))
{
    // Each list has its own handler, so that the log names the one that failed. All of them end in
    // the same refresh(), which recomputes the whole dashboard and signals only what differs.
    connect(m_tickets, &ProviderProperty::changed, this, [this] {
        logFailure(m_tickets, "allTicketsProvider");
        refresh();
    });
    connect(m_pending, &ProviderProperty::changed, this, [this] {
        logFailure(m_pending, "pendingApprovalsProvider");
        refresh();
    });
    connect(m_approvedToday, &ProviderProperty::changed, this, [this] {
        logFailure(m_approvedToday, "approvedTodayProvider");
        refresh();
    });
    connect(m_criticalStock, &ProviderProperty::changed, this, [this] {
        logFailure(m_criticalStock, "criticalStockItemsProvider");
        refresh();
    });
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // The callback arms the timer again after each run, so the date keeps moving on for as long as
    // the view model lives.
    m_midnight = Clock::instance().createTimer([this] {
        refresh();
        scheduleMidnight();
    });
    // The timer has to exist before it is armed, and the first refresh() fills the cards at once,
    // with unknown figures where a list has not arrived.
    scheduleMidnight();
    refresh();
}

// Defined here and not in the header, where ClockTimer is only declared: the unique_ptr needs the
// complete type to delete the timer.
OfficeDashboardViewModel::~OfficeDashboardViewModel() = default;

int OfficeDashboardViewModel::countOpenTickets(const QList<Ticket> &tickets)
{
    int open = 0;
    for (const Ticket &ticket : tickets) {
        open += ticket.status == TicketStatus::open ? 1 : 0;
    }
    return open;
}

QString OfficeDashboardViewModel::cardsAnchor() const
{
    return officeDashboardCardsAnchorId();
}

void OfficeDashboardViewModel::goToTab(int sectionId)
{
    // The int is a section's id and not its position. The shell's tab index counts the listed
    // sections, so the id has to be looked up first, and one that is not listed leaves the tab
    // alone.
    const std::optional<int> index = officeScreenIndexOf(static_cast<OfficeScreenId>(sectionId));
    if (index) {
        m_container.notifier(officeShellTabIndexProvider).setState(*index);
    }
}

void OfficeDashboardViewModel::scheduleMidnight()
{
    // The clock is read once, so the day and the remaining time come from the same moment.
    const QDateTime now = Clock::instance().now();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    // A second past midnight, so the new day has surely begun.
    m_midnight->start(std::max<qint64>(now.msecsTo(next), 0) + 1000);
}

void OfficeDashboardViewModel::logFailure(const ProviderProperty *list, const char *name)
{
    // The handlers call this on every change of a list, so the check keeps ordinary updates out of
    // the log.
    if (list->hasError()) {
        qWarning().noquote() << QStringLiteral("[Ufficio] cruscotto: %1 non disponibile: %2")
                                    .arg(QLatin1String(name), list->error());
    }
}

void OfficeDashboardViewModel::refresh()
{
    // A failed list no longer counts as waiting. Loading therefore ends once each of the four has
    // either a value or an error, and one failure cannot keep it on.
    const auto waiting = [](const ProviderProperty *list) { return !list->hasValue() && !list->hasError(); };
    const bool loading =
        waiting(m_tickets) || waiting(m_pending) || waiting(m_approvedToday) || waiting(m_criticalStock);

    const AppLocalizations &texts = m_localizer.catalogue();
    const QString today = viewDates(m_localizer).fullDate(Clock::instance().now());

    // Each count stays empty unless its list yields rows, and figure() then writes the dash. A
    // list that arrived with no rows gives 0.
    std::optional<qsizetype> openTickets;
    if (const auto tickets = rowsOf<Ticket>(m_tickets)) {
        openTickets = countOpenTickets(*tickets);
    }
    std::optional<qsizetype> pending;
    if (const auto rows = rowsOf<Intervention>(m_pending)) {
        pending = rows->size();
    }
    std::optional<qsizetype> approvedToday;
    if (const auto rows = rowsOf<Intervention>(m_approvedToday)) {
        approvedToday = rows->size();
    }
    const std::optional<QList<WarehouseStockItem>> critical = rowsOf<WarehouseStockItem>(m_criticalStock);

    // The critical card has three looks: grey without a caption while the list is unknown, teal
    // with the "ok" text when it is empty, and red with the "low" text when it holds at least one
    // article.
    QRgb stockAccent = kUnknownGrey;
    QString stockCaption;
    if (critical) {
        stockAccent = critical->isEmpty() ? AppColors::teal : kCriticalRed;
        stockCaption = critical->isEmpty() ? texts.dashboardStockOk() : texts.dashboardStockLow();
    }
    // The list is built in full on each refresh, in the order in which the cards appear, and
    // compared with the stored one below.
    const QVariantList cards{
        card(QStringLiteral("openTickets"), QStringLiteral("support_agent"), AppColors::accentOrange,
             figure(openTickets), texts.dashboardOpenTickets(), texts.dashboardOpenTicketsCaption(),
             OfficeScreenId::ticket),
        card(QStringLiteral("pending"), QStringLiteral("pending_actions"), AppColors::gold, figure(pending),
             texts.dashboardPending(), texts.dashboardPendingCaption(), OfficeScreenId::approvazioni),
        card(QStringLiteral("approvedToday"), QStringLiteral("task_alt"), kApprovedGreen,
             figure(approvedToday), texts.dashboardApprovedToday(), texts.dashboardApprovedTodayCaption(),
             OfficeScreenId::rapportiIntervento),
        card(QStringLiteral("criticalStock"), QStringLiteral("inventory_2"), stockAccent,
             figure(critical ? std::optional<qsizetype>(critical->size()) : std::nullopt),
             texts.dashboardCriticalStock(), stockCaption, OfficeScreenId::articoli),
    };
    QVariantList items;
    // An unknown list is treated as an empty one here. Only the grey card and its dash tell the
    // two apart.
    for (const WarehouseStockItem &item : critical.value_or(QList<WarehouseStockItem>())) {
        items.append(QVariantMap{
            {QStringLiteral("name"), item.articleName},
            {QStringLiteral("code"), item.articleCode},
            {QStringLiteral("quantityText"),
             quantityText(item.quantityOnHand, texts.localeName()) + QLatin1Char(' ') + item.unit},
        });
    }
    // Each value is compared, stored and only then signalled, so a listener that reads the getter
    // sees the new one. An unchanged value sends nothing, which keeps the views from rebuilding
    // their lists.
    if (today != m_today) {
        m_today = today;
        emit todayTextChanged();
    }
    if (cards != m_cards) {
        m_cards = cards;
        emit cardsChanged();
    }
    if (items != m_critical) {
        m_critical = items;
        emit criticalItemsChanged();
    }
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

#include "member_settings_view_model.h"

#include "core/company_lists/company_list_providers.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/cards/account/app_version_card_view_model.h"
#include "features/settings/presentation/cards/account/change_password_card_view_model.h"
#include "features/settings/presentation/cards/account/language_card_view_model.h"
#include "features/settings/presentation/cards/releases/app_releases_download_section_view_model.h"
#include "l10n/generated/app_localizations.h"

namespace {

const QString kAccountCards = QStringLiteral("qrc:/Vantoro/Settings/cards/account/");
const QString kReleaseCards = QStringLiteral("qrc:/Vantoro/Settings/cards/releases/");

QString storedHashOf(const std::optional<QString> &loginPassword)
{
    return loginPassword.value_or(QString());
}

} // namespace

MemberSettingsViewModel *MemberSettingsViewModel::forTechnician(ProviderContainer &container,
                                                                Localizer &localizer,
                                                                const ForeignCards &cards, QObject *parent)
{
    return new MemberSettingsViewModel(container, localizer, Member::technician, cards, parent);
}

MemberSettingsViewModel *MemberSettingsViewModel::forClient(ProviderContainer &container,
                                                            Localizer &localizer, const ForeignCards &cards,
                                                            QObject *parent)
{
    return new MemberSettingsViewModel(container, localizer, Member::client, cards, parent);
}

MemberSettingsViewModel::MemberSettingsViewModel(ProviderContainer &container, Localizer &localizer,
                                                 Member member, const ForeignCards &cards, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_member(member)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &MemberSettingsViewModel::textsChanged);

    addCard(cards.tourRestart);
    m_password = addCard(kPasswordCard, kAccountCards + QStringLiteral("ChangePasswordCard.qml"), nullptr);
    addCard(QStringLiteral("language"), kAccountCards + QStringLiteral("LanguageCard.qml"),
            new LanguageCardViewModel(container, localizer));
    if (cards.support) {
        addCard(*cards.support);
    }
    addCard(cards.reportBug);
    addCard(QStringLiteral("version"), kAccountCards + QStringLiteral("AppVersionCard.qml"),
            new AppVersionCardViewModel(container, localizer));
    addCard(QStringLiteral("releases"), kReleaseCards + QStringLiteral("AppReleasesDownloadSection.qml"),
            new AppReleasesDownloadSectionViewModel(container, localizer));

    m_session = m_container.listen(sessionProvider,
                                   [this](const std::optional<AppSession> &) { followSessionRow(); });
    followSessionRow();
}

MemberSettingsViewModel::~MemberSettingsViewModel() = default;

SettingsPageCard *MemberSettingsViewModel::addCard(const QString &name, const QString &page,
                                                   QObject *viewModel)
{
    auto *card = new SettingsPageCard(name, QUrl(page), this);
    card->setViewModel(viewModel);
    m_cards.append(card);
    return card;
}

SettingsPageCard *MemberSettingsViewModel::addCard(const SettingsCardMount &mount)
{
    return addCard(mount.name, mount.page, mount.viewModel(m_container, m_localizer, nullptr));
}

QString MemberSettingsViewModel::titleText() const
{
    return m_localizer.catalogue().sectionSettings();
}

QList<QObject *> MemberSettingsViewModel::cards() const
{
    QList<QObject *> cards;
    for (SettingsPageCard *card : m_cards) {
        cards.append(card);
    }
    return cards;
}

QStringList MemberSettingsViewModel::shownCardNames() const
{
    QStringList names;
    for (const SettingsPageCard *card : m_cards) {
        if (card->shown()) {
            names.append(card->name());
        }
    }
    return names;
}

SettingsPageCard *MemberSettingsViewModel::card(const QString &name) const
{
    for (SettingsPageCard *card : m_cards) {
        if (card->name() == name) {
            return card;
        }
    }
    return nullptr;
}

void MemberSettingsViewModel::followSessionRow()
{
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    const std::optional<qint64> id =
        !session ? std::nullopt
                 : (m_member == Member::technician ? session->technicianId : session->clientId);
    m_row = Subscription();
    if (!id) {
        showRow<Technician>(0, std::nullopt);
        return;
    }
    const qint64 rowId = *id;
    // Loading, a failure without a row read before, and no row all count as
    // no row.
    if (m_member == Member::technician) {
        const auto &provider = technicianByIdProvider(rowId);
        m_row =
            m_container.listen(provider, [this, rowId](const AsyncValue<std::optional<Technician>> &next) {
                showRow(rowId, next.hasValue() ? next.value() : std::nullopt);
            });
        const AsyncValue<std::optional<Technician>> now = m_container.read(provider);
        showRow(rowId, now.hasValue() ? now.value() : std::nullopt);
    } else {
        const auto &provider = clientByIdProvider(rowId);
        m_row = m_container.listen(provider, [this, rowId](const AsyncValue<std::optional<Client>> &next) {
            showRow(rowId, next.hasValue() ? next.value() : std::nullopt);
        });
        const AsyncValue<std::optional<Client>> now = m_container.read(provider);
        showRow(rowId, now.hasValue() ? now.value() : std::nullopt);
    }
}

template <typename Row> void MemberSettingsViewModel::showRow(qint64 id, const std::optional<Row> &row)
{
    if (!row) {
        m_passwordRowId.reset();
        m_password->setViewModel(nullptr);
        return;
    }
    auto *current = qobject_cast<ChangePasswordCardViewModel *>(m_password->viewModel());
    if (current && m_passwordRowId == id) {
        current->setStoredHash(storedHashOf(row->loginPassword));
        return;
    }
    m_passwordRowId = id;
    if constexpr (std::is_same_v<Row, Technician>) {
        m_password->setViewModel(ChangePasswordCardViewModel::forTechnician(m_container, m_localizer, *row));
    } else {
        m_password->setViewModel(ChangePasswordCardViewModel::forClient(m_container, m_localizer, *row));
    }
}

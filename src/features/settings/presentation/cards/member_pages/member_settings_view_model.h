// Backs the technician's and the client's settings pages
// (TechnicianSettingsScreen.qml, ClientSettingsScreen.qml): the page's title
// and its cards in their fixed order, each with its view model. Every card
// shows always, except the password card, which shows while the session's
// own row (technicianByIdProvider or clientByIdProvider of the session's id)
// is known: it comes when the row arrives, follows the row's stored hash
// when it changes and goes when the row goes (the office deleted the
// technician and the pull brought the deletion). No other card is built
// again on any of these changes, so what is typed in them stays.
//
// The cards of other features (the tour's restart card, the support card,
// the problem-report card) are given by the program that mounts the page.
#pragma once

#include "core/providers/provider_container.h"
#include "features/settings/presentation/cards/member_pages/settings_page_card.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MemberSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the settings section")
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    // SettingsPageCard objects, in the page's order; the list never changes.
    Q_PROPERTY(QList<QObject *> cards READ cards CONSTANT)

public:
    // What the program mounts of other features on these pages.
    struct ForeignCards {
        SettingsCardMount tourRestart;
        // The technician's page only.
        std::optional<SettingsCardMount> support;
        SettingsCardMount reportBug;
    };

    // The container and the localizer must outlive the view model.
    static MemberSettingsViewModel *forTechnician(ProviderContainer &container, Localizer &localizer,
                                                  const ForeignCards &cards, QObject *parent = nullptr);
    static MemberSettingsViewModel *forClient(ProviderContainer &container, Localizer &localizer,
                                              const ForeignCards &cards, QObject *parent = nullptr);
    ~MemberSettingsViewModel() override;

    QString titleText() const;
    QList<QObject *> cards() const;

    // The names of the cards shown now, in order.
    QStringList shownCardNames() const;
    // The card of that name, or null.
    SettingsPageCard *card(const QString &name) const;

    static inline const QString kPasswordCard = QStringLiteral("password");

signals:
    void textsChanged();

private:
    enum class Member { technician, client };

    MemberSettingsViewModel(ProviderContainer &container, Localizer &localizer, Member member,
                            const ForeignCards &cards, QObject *parent);
    SettingsPageCard *addCard(const QString &name, const QString &page, QObject *viewModel);
    SettingsPageCard *addCard(const SettingsCardMount &mount);
    // Follows the row of the session's id, again whenever the session changes.
    void followSessionRow();
    template <typename Row> void showRow(qint64 id, const std::optional<Row> &row);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    const Member m_member;
    QList<SettingsPageCard *> m_cards;
    SettingsPageCard *m_password = nullptr;
    // The id the password card's view model was made for.
    std::optional<qint64> m_passwordRowId;
    Subscription m_session;
    Subscription m_row;
};

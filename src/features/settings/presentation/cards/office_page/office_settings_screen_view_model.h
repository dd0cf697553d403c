// Backs OfficeSettingsScreen, the page of the office's settings section: the
// cards in their fixed order as a list model, and the view model of each
// card, made when its delegate is. The administrator's password card and the
// company deletion card are listed only while the session's company has a
// registry row on this device; they join and leave in place, so the other
// cards (and what is typed in them) stay. Each row's key carries the
// company code: a session of another company gets every card anew, each
// over that company's rows.
//
// The settings feature makes its own cards; the cards of other features
// (billing profile, tour restart, support, problem report) and the
// administrator's password change come from the program, which mounts them.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ChangePasswordCardViewModel;

// The cards of the page, in the page's order.
enum class OfficeSettingsCardId {
    demoData,
    billingProfile,
    technicianDevices,
    tourRestart,
    adminPassword,
    customActivities,
    branding,
    attendanceGps,
    payrollPremiums,
    holidayCalendar,
    certifications,
    language,
    support,
    reportBug,
    appVersion,
    appReleasesDownload,
    companyDeletion,
};

// A card as the program mounts it.
struct OfficeSettingsCardMount {
    OfficeSettingsCardId id;
    // The "qrc:/Vantoro/..." address of its QML, which takes a required
    // property `viewModel`.
    QString page;
    // Its view model, owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> viewModel;
    // The QML takes the texts of the catalogue as `texts` too.
    bool takesTexts = false;
};

struct OfficeSettingsMounts {
    // The cards of other features.
    QList<OfficeSettingsCardMount> cards;
    // Changes the office administrator's password of the company to the
    // new one; fails with the reason the card shows.
    std::function<QCoro::Task<void>(ProviderContainer &, QString companyCode, QString newPassword)>
        changeAdminPassword;
};

class OfficeSettingsScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell for its settings section")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // Rows {key, page, takesTexts}, in the page's order.
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    OfficeSettingsScreenViewModel(ProviderContainer &container, Localizer &localizer,
                                  OfficeSettingsMounts mounts, QObject *parent = nullptr);
    ~OfficeSettingsScreenViewModel() override;

    QString title() const;
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    KeyedListModel *cards() const { return m_cards; }
    // The cards listed now, in order.
    QList<OfficeSettingsCardId> shownCards() const;

    // The view model of the card of that row key, owned by `parent`; null
    // for a key that is not listed or a card without a mount.
    Q_INVOKABLE QObject *createCardViewModel(const QString &key, QObject *parent);
    // Gives the card's view model to the card made with it, so that the two
    // go together; without a card the view model goes at once.
    Q_INVOKABLE void handOverCardViewModel(QObject *viewModel, QObject *card);

    static QString nameOf(OfficeSettingsCardId id);

signals:
    void textsChanged();

private:
    void followCompany();
    void updateCards();
    std::optional<CompanyLicense> companyRow() const;
    const OfficeSettingsCardMount *mountOf(OfficeSettingsCardId id) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    OfficeSettingsMounts m_mounts;
    KeyedListModel *m_cards;
    ProviderProperty *m_companyCode;
    ProviderProperty *m_row = nullptr;
    QString m_followedCode;
    // The password card on screen, told of a new stored hash in place.
    QPointer<ChangePasswordCardViewModel> m_passwordCard;
};

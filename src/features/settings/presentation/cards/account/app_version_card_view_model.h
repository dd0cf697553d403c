// Backs AppVersionCard and its licence page: the program's version label
// with its copy to the clipboard, the self-updater's offer with its install
// button (appUpdateProvider), and what the licence page shows: the product
// name, the version label, the legal text (the rights notice and the
// proprietary notice, each only when its text is not empty) and the licence
// notices of the components, read on a worker thread when the page opens.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLocalizations;
struct AppUpdateState;

class AppVersionCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    // An update is offered: its line and the install button show.
    Q_PROPERTY(bool updateOffered READ updateOffered NOTIFY changed)
    // "<updateAvailableTitle>: <versionLabel of the offer>", or updateUpToDate.
    Q_PROPERTY(QString updateText READ updateText NOTIFY changed)
    // Off while the offered update downloads or installs.
    Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY changed)
    // The licence page: the legal text ("" when there is none) and the
    // notices, each {packageLabel, text}, once read.
    Q_PROPERTY(QString legalText READ legalText NOTIFY changed)
    Q_PROPERTY(QVariantList notices READ notices NOTIFY noticesChanged)
    Q_PROPERTY(bool noticesLoading READ noticesLoading NOTIFY noticesChanged)

public:
    // The container and the localizer must outlive the view model.
    AppVersionCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~AppVersionCardViewModel() override;

    // The rights notice, an empty line and the proprietary notice, leaving
    // out those whose text is empty; "" when both are.
    static QString legalTextOf(const AppLocalizations &texts, int year, const QString &holder);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString productName() const { return QStringLiteral("Vantoro"); }
    QString versionText() const;
    bool updateOffered() const;
    QString updateText() const;
    bool installEnabled() const;
    QString legalText() const;
    QVariantList notices() const { return m_notices; }
    bool noticesLoading() const { return m_noticesLoading; }

    // Copies the version label and confirms in the snack bar.
    Q_INVOKABLE void copyVersion();
    // Starts the offered update's download and installation.
    Q_INVOKABLE void install();
    // Reads the licence notices (once; again after a failure).
    Q_INVOKABLE void loadNotices();

signals:
    void changed();
    void noticesChanged();

private:
    AppUpdateState state() const;
    QCoro::Task<> readNotices();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_update;
    QVariantList m_notices;
    bool m_noticesLoading = false;
    bool m_noticesRead = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

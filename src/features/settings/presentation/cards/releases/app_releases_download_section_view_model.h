// Backs AppReleasesDownloadSection: the releases whose file is in the cloud,
// in the list's order (the newest first), each with its platform, title and
// subtitle (the note, else the file name), and the download of one through a
// signed address opened in the system's browser.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppReleasesDownloadSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // commonErrorWithDetail of the list's failure; "" without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // Rows: id, icon, title, subtitle, remotePath.
    Q_PROPERTY(KeyedListModel *releases READ releases CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    AppReleasesDownloadSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                        QObject *parent = nullptr);
    ~AppReleasesDownloadSectionViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool loading() const;
    QString errorText() const;
    KeyedListModel *releases() const { return m_rows; }

    // Opens the download of the release at that remote path; a failure
    // shows in the snack bar.
    Q_INVOKABLE void download(const QString &remotePath);

signals:
    void textsChanged();
    void stateChanged();

private:
    void refresh();
    QCoro::Task<> runDownload(QString remotePath);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_list;
    KeyedListModel *m_rows;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

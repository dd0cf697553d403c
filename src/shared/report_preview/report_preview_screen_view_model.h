// Backs the report preview page (ReportPreviewScreen): the report of one
// intervention rebuilt on this device from its synced rows, shown page by
// page, printed and saved to share.
//
// The opener's inputs (intervention, activities read once, client, company
// name) are fixed; the branding row, the certification badges, the stations,
// the warehouse movements, the company's catalogue and the custom activities
// are watched, and so are the effective language and the device's locales.
// Nothing is built until each watched row value has delivered its first
// value or failed (a failed value counts as its fallback: none, or empty);
// after that every change builds the document again. Changes that follow
// each other within kCoalesceMs build once (a pull's burst of emissions),
// and a build that ends after a newer one began is dropped, so the page
// never goes back to older content. Print and share take the document
// shown, and are offered only while one is.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/app_language.h"
#include "core/pdf/intervention_report_input.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ReportPreviewScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showReportPreviewScreen")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // reportPreviewTitle(<client name>).
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // "report_intervento_<intervention id>.pdf".
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    // "loading" (no document yet), "error" (the last build failed: errorText
    // shows in place of the pages) or "ready".
    Q_PROPERTY(QString state READ state NOTIFY documentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY documentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    // Counts the documents shown, so that page views read their image anew.
    Q_PROPERTY(int revision READ revision NOTIFY documentChanged)
    // A newer document is being built while one is shown.
    Q_PROPERTY(bool rebuilding READ rebuilding NOTIFY rebuildingChanged)
    // Print and share: a document is shown and neither runs.
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY actionsChanged)

public:
    // How long the page waits after a change for further changes before it
    // builds.
    static constexpr qint64 kCoalesceMs = 150;
    // The width, in pixels, at which the pages are rendered for the screen.
    static constexpr int kPageImageWidth = 1100;

    // The container and the localizer must outlive the view model. Without
    // `builder`, the documents are built by interventionReportBuilderProvider's
    // builder (the report PDF).
    ReportPreviewScreenViewModel(ProviderContainer &container, Localizer &localizer,
                                 Intervention intervention, QList<InterventionActivity> activities,
                                 Client client, QString companyName, QObject *parent = nullptr,
                                 InterventionReportBuilder builder = {});
    ~ReportPreviewScreenViewModel() override;

    // "report_intervento_<id>.pdf".
    static QString reportFileName(qint64 interventionId);
    // The client's language when it names one of the nine, else `effective`.
    static AppLanguage reportLanguage(const std::optional<QString> &clientLanguage, AppLanguage effective);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString title() const;
    QString fileName() const { return reportFileName(m_intervention.id); }
    QString state() const;
    QString errorText() const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    int revision() const { return m_revision; }
    bool rebuilding() const { return m_building && !m_bytes.isEmpty(); }
    bool actionsEnabled() const { return !m_bytes.isEmpty() && !m_acting; }

    // What the next build takes: the opener's rows and the watched values
    // (their fallbacks while loading or failed).
    InterventionReportInput currentInput() const;
    // Whether every watched row value has delivered or failed.
    bool inputsSettled() const;
    // The PDF of the document shown; empty while none is.
    QByteArray documentBytes() const { return m_bytes; }
    // Builds started so far.
    int buildsStarted() const { return m_generation; }

    // The page's image (null outside the document).
    Q_INVOKABLE QImage pageImage(int index) const;
    // The page's height over its width (an A4 sheet's outside the document).
    Q_INVOKABLE qreal pageAspect(int index) const;
    // The system's print dialog for the document shown.
    Q_INVOKABLE void print();
    // The save dialog for the document shown, proposing fileName.
    Q_INVOKABLE void share();

    // The end of a build (called by the build's task).
    void finishBuild(int generation, QByteArray bytes, QList<QImage> pages, QString error);
    // How a print or share ended: done (also cancelled), a failed print,
    // saved at `detail`, or a failed save.
    struct ActionEnd {
        enum class Kind { done, printFailed, saved, saveFailed };
        Kind kind = Kind::done;
        QString detail;
    };
    // The end of a print or share: the snack bar it asks for, if any.
    void finishAction(const ActionEnd &end);

signals:
    void textsChanged();
    // Also when the language of the screen changes (the error text).
    void documentChanged();
    void rebuildingChanged();
    void actionsChanged();

private:
    void inputChanged();
    void startBuild();
    void setBuilding(bool building);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    const Intervention m_intervention;
    const QList<InterventionActivity> m_activities;
    const Client m_client;
    const QString m_companyName;
    const InterventionReportBuilder m_builder;
    ProviderProperty *m_branding;
    ProviderProperty *m_certifications;
    ProviderProperty *m_stations;
    ProviderProperty *m_movements;
    ProviderProperty *m_catalogue;
    ProviderProperty *m_customActivities;
    ProviderProperty *m_language;
    ProviderProperty *m_locales;
    std::unique_ptr<ClockTimer> m_coalesce;
    int m_generation = 0;
    bool m_building = false;
    bool m_acting = false;
    int m_revision = 0;
    QByteArray m_bytes;
    QList<QImage> m_pages;
    // Why the last build failed; empty after a success.
    QString m_failure;
};

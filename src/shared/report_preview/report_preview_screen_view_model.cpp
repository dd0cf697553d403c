// The report preview: watched inputs, coalesced builds, the pages' images,
// print and share.
#include "shared/report_preview/report_preview_screen_view_model.h"

#include "core/client_interventions/client_intervention_providers.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/language_providers.h"
#include "core/interventions/intervention_providers.h"
#include "core/pdf/intervention_report_builder_provider.h"
#include "core/pdf/pdf_page_images.h"
#include "l10n/generated/app_localizations.h"
#include "platform/document_printer.h"
#include "platform/file_picker.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDebug>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Takes everything by value into the coroutine frame, so the build can outlast the page and the
// builder lives as long as the task it returned. Success and failure both end in finishBuild, with
// either a document and its pages or an error text. The generation travels along so that
// finishBuild can tell whether this is still the latest build.
QCoro::Task<> buildDocument(QPointer<ReportPreviewScreenViewModel> viewModel, int generation,
                            InterventionReportBuilder builder, InterventionReportInput input)
{
    QByteArray bytes;
    QList<QImage> pages;
    QString error;
    try {
        QCoro::Task<QByteArray> building = builder(std::move(input));
        bytes = co_await std::move(building);
        // Rendering runs on a pool thread, since drawing the pages on the calling thread would
        // block the window. The lambda's copy of bytes only shares the data and leaves the
        // coroutine's own bytes intact for finishBuild.
        QFuture<std::optional<QList<QImage>>> rendering = QtConcurrent::run(
            [bytes] { return renderPdfPages(bytes, ReportPreviewScreenViewModel::kPageImageWidth); });
        std::optional<QList<QImage>> drawn = co_await rendering;
        if (!drawn) {
            throw std::runtime_error("the report document cannot be shown");
        }
        pages = std::move(*drawn);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qWarning().noquote() << QStringLiteral("[Rapporto] anteprima non generata: ") +
                                    UncaughtErrors::describe(failure);
        error = UncaughtErrors::describe(failure);
        // The bytes are already filled when it is the rendering that fails. Left in place, they
        // would enable print and share beside the error.
        bytes.clear();
        pages.clear();
    }
    // The page may have closed during either await; the pointer is then null and the result is
    // dropped.
    if (viewModel) {
        viewModel->finishBuild(generation, std::move(bytes), std::move(pages), std::move(error));
    }
}

using ActionEnd = ReportPreviewScreenViewModel::ActionEnd;

// Holds its own bytes, so a rebuild while the dialog is open does not change what is printed. The
// bool from printPdf is ignored: either answer ends as done, without a snack bar, and only an
// exception gives printFailed.
QCoro::Task<> printDocument(QPointer<ReportPreviewScreenViewModel> viewModel, QByteArray bytes, QString name)
{
    ActionEnd end{ActionEnd::Kind::done, {}};
    try {
        QCoro::Task<bool> printing = DocumentPrinter::instance().printPdf(std::move(bytes), std::move(name));
        co_await std::move(printing);
    } catch (...) {
        end = {ActionEnd::Kind::printFailed, UncaughtErrors::describe(std::current_exception())};
    }
    if (viewModel) {
        viewModel->finishAction(end);
    }
}

QCoro::Task<> shareDocument(QPointer<ReportPreviewScreenViewModel> viewModel, FileSaveRequest request)
{
    ActionEnd end{ActionEnd::Kind::done, {}};
    try {
        QCoro::Task<std::optional<QString>> saving = FilePicker::instance().saveFile(std::move(request));
        const std::optional<QString> path = co_await std::move(saving);
        if (path) {
            end = {ActionEnd::Kind::saved, *path};
        }
    } catch (...) {
        end = {ActionEnd::Kind::saveFailed, UncaughtErrors::describe(std::current_exception())};
    }
    if (viewModel) {
        viewModel->finishAction(end);
    }
}

} // namespace

// Members are initialised in the order the header declares them, so m_intervention is filled
// before the providers below read its id and companyCode. The parameter it was moved from must not
// be read for that. m_builder is chosen once here and copied into each build.
ReportPreviewScreenViewModel::ReportPreviewScreenViewModel(ProviderContainer &container, Localizer &localizer,
                                                           Intervention intervention,
                                                           QList<InterventionActivity> activities,
                                                           Client client, QString companyName,
                                                           QObject *parent, InterventionReportBuilder builder)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_intervention(std::move(intervention)), m_activities(std::move(activities)),
      m_client(std::move(client)), m_companyName(std::move(companyName)),
      m_builder(builder ? std::move(builder) : container.read(interventionReportBuilderProvider)),
      m_branding(new ProviderProperty(container, companyBrandingProvider, this,
                                      [](const std::optional<CompanyBrandingSetting> &row) {
                                          // The optional row becomes a list of none or one, so
                                          // currentInput can read it through rowsOf like the other
                                          // row inputs.
                                          return QVariant::fromValue(row ? QList<CompanyBrandingSetting>{*row}
                                                                         : QList<CompanyBrandingSetting>{});
                                      })),
      m_certifications(new ProviderProperty(container, companyCertificationsProvider, this)),
      m_stations(
          new ProviderProperty(container, clientInterventionStationsProvider(m_intervention.id), this)),
      m_movements(
          new ProviderProperty(container, clientInterventionMovementsProvider(m_intervention.id), this)),
      m_catalogue(
          new ProviderProperty(container, clientArticleCatalogProvider(m_intervention.companyCode), this)),
      m_customActivities(
          new ProviderProperty(container, interventionCustomActivitiesProvider(m_intervention.id), this)),
      m_language(new ProviderProperty(container, effectiveLanguageProvider, this,
                                      [](const AppLanguage &language) { return QVariant(language.code()); })),
      m_locales(new ProviderProperty(container, devicePreferredLocalesProvider, this)),
      m_coalesce(Clock::instance().createTimer([this] { startBuild(); }))
{
    for (ProviderProperty *input : {m_branding, m_certifications, m_stations, m_movements, m_catalogue,
                                    m_customActivities, m_language, m_locales}) {
        connect(input, &ProviderProperty::changed, this, &ReportPreviewScreenViewModel::inputChanged);
    }
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit documentChanged();
    });
    // Inputs that already hold a value may send no further change, so the first build is also
    // asked for here.
    inputChanged();
}

ReportPreviewScreenViewModel::~ReportPreviewScreenViewModel() = default;

QString ReportPreviewScreenViewModel::reportFileName(qint64 interventionId)
{
    return QStringLiteral("report_intervento_%1.pdf").arg(interventionId);
}

AppLanguage ReportPreviewScreenViewModel::reportLanguage(const std::optional<QString> &clientLanguage,
                                                         AppLanguage effective)
{
    return AppLanguage::byCode(clientLanguage.value_or(QString())).value_or(effective);
}

QString ReportPreviewScreenViewModel::title() const
{
    return m_localizer.catalogue().reportPreviewTitle(m_client.name);
}

// The failure is tested first and stays until the latest build finishes, so a rebuild after an
// error keeps showing the error, not loading. A document already shown stays ready while a newer
// one is built.
QString ReportPreviewScreenViewModel::state() const
{
    if (!m_failure.isEmpty()) {
        return QStringLiteral("error");
    }
    return m_bytes.isEmpty() ? QStringLiteral("loading") : QStringLiteral("ready");
}

// Leaves out the language and the locales, although their changes also start builds: currentInput
// has fallbacks for both, so neither holds up the first build.
bool ReportPreviewScreenViewModel::inputsSettled() const
{
    for (const ProviderProperty *input :
         {m_branding, m_certifications, m_stations, m_movements, m_catalogue, m_customActivities}) {
        if (!input->hasValue() && !input->hasError()) {
            return false;
        }
    }
    return true;
}

// Called when the timer fires, not when an input changes, so the build sees the last values of a
// burst. An input that has no rows to give counts as an empty list.
InterventionReportInput ReportPreviewScreenViewModel::currentInput() const
{
    InterventionReportInput input;
    input.activities = m_activities;
    // A later article with the same code replaces an earlier one.
    for (const ArticleCatalogItem &article :
         rowsOf<ArticleCatalogItem>(m_catalogue).value_or(QList<ArticleCatalogItem>())) {
        input.articlesByCode.insert(article.code, article);
    }
    const QList<CompanyBrandingSetting> branding =
        rowsOf<CompanyBrandingSetting>(m_branding).value_or(QList<CompanyBrandingSetting>());
    if (!branding.isEmpty()) {
        input.branding = branding.first();
    }
    input.certifications =
        rowsOf<CompanyCertification>(m_certifications).value_or(QList<CompanyCertification>());
    input.client = m_client;
    input.companyName = m_companyName;
    input.countryCode = localeCountryCode(deviceLocale(m_locales->value().toStringList()));
    input.customActivities =
        rowsOf<InterventionCustomActivity>(m_customActivities).value_or(QList<InterventionCustomActivity>());
    input.intervention = m_intervention;
    // The property holds a language code, not an AppLanguage, so it is looked up again, with
    // Italian when the lookup finds nothing.
    const AppLanguage effective =
        AppLanguage::byCode(m_language->value().toString()).value_or(AppLanguage::italian);
    input.language = reportLanguage(m_client.language, effective);
    input.movements = rowsOf<WarehouseMovement>(m_movements).value_or(QList<WarehouseMovement>());
    input.stations = rowsOf<InterventionStation>(m_stations).value_or(QList<InterventionStation>());
    return input;
}

// Changes at 0, 100 and 200 ms lead to one build at about 350 ms. Until the six row inputs have
// settled no timer starts; the change that settles the last of them starts it.
void ReportPreviewScreenViewModel::inputChanged()
{
    if (!inputsSettled()) {
        return;
    }
    // Restarted by every change: a burst builds once, after its last change.
    m_coalesce->start(kCoalesceMs);
}

// Builds still running are not cancelled. Raising the generation is what makes their results
// stale, so it has to happen before the new task takes its number.
void ReportPreviewScreenViewModel::startBuild()
{
    const int generation = ++m_generation;
    setBuilding(true);
    UncaughtErrors::runDetached(
        buildDocument(QPointer<ReportPreviewScreenViewModel>(this), generation, m_builder, currentInput()));
}

// If build 2 ends while build 3 runs, 2 differs from m_generation and nothing changes, not even
// m_building, which still stands for build 3. When the latest build fails, its empty bytes and
// pages replace the older document.
void ReportPreviewScreenViewModel::finishBuild(int generation, QByteArray bytes, QList<QImage> pages,
                                               QString error)
{
    if (generation != m_generation) {
        // A newer build began after this one: its document is the one to show.
        return;
    }
    setBuilding(false);
    m_bytes = std::move(bytes);
    m_pages = std::move(pages);
    m_failure = std::move(error);
    ++m_revision;
    emit documentChanged();
    emit actionsChanged();
}

void ReportPreviewScreenViewModel::setBuilding(bool building)
{
    if (m_building != building) {
        m_building = building;
        emit rebuildingChanged();
    }
}

QImage ReportPreviewScreenViewModel::pageImage(int index) const
{
    return pdfPageImage(m_pages, index);
}

qreal ReportPreviewScreenViewModel::pageAspect(int index) const
{
    return pdfPageAspect(m_pages, index);
}

void ReportPreviewScreenViewModel::print()
{
    if (!actionsEnabled()) {
        return;
    }
    // Set before the task starts: the task runs at once up to its first suspension and may already
    // reach finishAction, whose reset of m_acting would otherwise be overwritten.
    m_acting = true;
    emit actionsChanged();
    UncaughtErrors::runDetached(
        printDocument(QPointer<ReportPreviewScreenViewModel>(this), m_bytes, fileName()));
}

void ReportPreviewScreenViewModel::share()
{
    if (!actionsEnabled()) {
        return;
    }
    m_acting = true;
    emit actionsChanged();
    FileSaveRequest request{.title = m_localizer.catalogue().reportPreviewShare(),
                            .fileName = fileName(),
                            .filterName = QStringLiteral("PDF"),
                            .extensions = {QStringLiteral("pdf")},
                            .bytes = m_bytes};
    UncaughtErrors::runDetached(
        shareDocument(QPointer<ReportPreviewScreenViewModel>(this), std::move(request)));
}

// Printing and sharing both end here, also after a cancel or a failure, because m_acting is
// cleared nowhere else and the actions would stay disabled.
void ReportPreviewScreenViewModel::finishAction(const ActionEnd &end)
{
    m_acting = false;
    emit actionsChanged();
    const AppLocalizations &texts = m_localizer.catalogue();
    switch (end.kind) {
    case ActionEnd::Kind::done:
        break;
    case ActionEnd::Kind::printFailed:
        showAppSnackBar(texts.commonErrorWithDetail(end.detail));
        break;
    case ActionEnd::Kind::saved:
        showAppSnackBar(texts.reportPreviewSaved(end.detail));
        break;
    case ActionEnd::Kind::saveFailed:
        showAppSnackBar(texts.commonSaveFailed(end.detail));
        break;
    }
}

// m_failure holds the bare description. The localized sentence is put around it at each read, so a
// language change needs no new build.
QString ReportPreviewScreenViewModel::errorText() const
{
    return m_failure.isEmpty() ? QString() : m_localizer.catalogue().commonErrorWithDetail(m_failure);
}

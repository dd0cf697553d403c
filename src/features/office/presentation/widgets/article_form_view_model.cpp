// The article form: opening values, drop-downs, photo, save.
#include "features/office/presentation/widgets/article_form_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/database/sql/enum_traits.h"
#include "core/database/sql/unique_violation.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/session/session_providers.h"
#include "core/utils/image_limits.h"
#include "features/office/domain/repositories/article_repository.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/article_numbers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_picker.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Serves twice: as the opening unit of a new article and, in save(), as the fallback for a unit
// field left blank, so clearing the field never stores an empty unit.
const QString kDefaultUnit = QStringLiteral("pz");
constexpr double kDefaultThreshold = 500.0;

// A provider that holds no value at this moment gives an empty list, which the form then treats
// just like a company without categories.
QList<ArticleCategoryRow> currentCategories(ProviderContainer &container)
{
    const AsyncValue<QList<ArticleCategoryRow>> categories = container.read(articleCategoriesProvider);
    return categories.hasValue() ? categories.value() : QList<ArticleCategoryRow>();
}

} // namespace

// "IMG.JPG" gives "jpg" and "a.tar.gz" gives "gz". A name ending in a point, such as "photo.",
// gives an empty text and not "jpg", because the fallback needs the point itself to be absent.
QString pickedPhotoExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return QStringLiteral("jpg");
    }
    return fileName.mid(dot + 1).toLower();
}

// The set starts with the current category, so that name is not listed again and repeated names in
// the list collapse: current "B" with A, B, A gives B, A. A current category that the list lacks
// still stays selectable. Names are compared exactly, case included.
QStringList articleCategoryChoices(const QString &current, const QList<ArticleCategoryRow> &categories)
{
    QStringList choices{current};
    QSet<QString> shown{current};
    for (const ArticleCategoryRow &category : categories) {
        if (!shown.contains(category.name)) {
            shown.insert(category.name);
            choices.append(category.name);
        }
    }
    return choices;
}

ArticleFormViewModel::ArticleFormViewModel(ProviderContainer &container, Localizer &localizer,
                                           std::optional<ArticleCatalogItem> existing, QObject *parent)
    : MasterDataForm(parent), m_container(container), m_localizer(localizer), m_existing(std::move(existing)),
      m_categories(currentCategories(container)), m_scheme(container.read(productAuthorizationSchemeProvider))
{
    // Read from m_existing and not from the parameter, whose content was moved away in the
    // initialiser list. The fields are assigned directly, without signals, since nothing can be
    // connected to the object yet.
    if (m_existing) {
        m_code = m_existing->code;
        m_name = m_existing->name;
        m_registrationNumber = m_existing->registrationNumber;
        m_activeIngredient = m_existing->activeIngredient;
        m_dose = numberFieldText(m_existing->standardDose);
        m_unit = m_existing->unit;
        m_threshold = numberFieldText(m_existing->criticalStockThreshold);
        m_category = m_existing->category;
        m_activity = m_existing->targetActivityType;
    } else {
        m_unit = kDefaultUnit;
        m_threshold = numberFieldText(kDefaultThreshold);
        m_category = m_categories.isEmpty() ? m_localizer.catalogue().articleFormOtherCategory()
                                            : m_categories.first().name;
    }
    // The file-selected text is translated too but notifies through photoChanged, so a language
    // change has to emit both signals. Passing this as the context ends the connection with the
    // view model.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit photoChanged();
    });
}

QString ArticleFormViewModel::titleText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return editing() ? texts.articleFormEditTitle() : texts.articlesNewArticle();
}

// Shared by the text setters. Comparing first keeps a field that writes its own text back from
// raising another change signal. The one signal covers all the text properties, so each change
// makes their bindings read again.
void ArticleFormViewModel::setField(QString &field, const QString &text)
{
    if (text != field) {
        field = text;
        emit fieldsChanged();
    }
}

void ArticleFormViewModel::setName(const QString &text)
{
    setField(m_name, text);
}

void ArticleFormViewModel::setRegistrationNumber(const QString &text)
{
    setField(m_registrationNumber, text);
}

void ArticleFormViewModel::setActiveIngredient(const QString &text)
{
    setField(m_activeIngredient, text);
}

void ArticleFormViewModel::setDose(const QString &text)
{
    setField(m_dose, text);
}

void ArticleFormViewModel::setUnit(const QString &text)
{
    setField(m_unit, text);
}

void ArticleFormViewModel::setThreshold(const QString &text)
{
    setField(m_threshold, text);
}

void ArticleFormViewModel::setCode(const QString &text)
{
    // The code of a stored article never changes.
    if (!editing()) {
        setField(m_code, text);
    }
}

QString ArticleFormViewModel::registrationLabel() const
{
    // The scheme stays the one read at construction; only the language of the label can change
    // while the form is open.
    return productAuthorizationLabel(m_localizer.catalogue(), m_scheme);
}

// Entry 0 stands for no activity and entry i + 1 for the i-th enum value. activityIndex() and
// chooseActivity() rely on the same shift, so the three must change together.
QStringList ArticleFormViewModel::activityEntries() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    QStringList entries{texts.articleFormNoActivity()};
    for (const TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
        entries.append(activityTypeLabel(texts, type));
    }
    return entries;
}

int ArticleFormViewModel::activityIndex() const
{
    // Counts on the enumerators being numbered from 0 without gaps, in the order of enumValues():
    // the one with value 2 is entry 3.
    return m_activity ? static_cast<int>(*m_activity) + 1 : 0;
}

void ArticleFormViewModel::chooseCategory(int index)
{
    // The index refers to the entries as they stand before the choice, so they are copied before
    // m_category changes. Choosing moves the entry to the front: with categories A, B, C and B
    // current, the entries are B, A, C; index 2 picks C and they become C, A, B.
    const QStringList choices = categoryEntries();
    if (index < 0 || index >= choices.size() || choices.at(index) == m_category) {
        return;
    }
    m_category = choices.at(index);
    emit categoryChanged();
}

void ArticleFormViewModel::chooseActivity(int index)
{
    const auto values = enumValues<TechnicianActivityType>();
    // An index equal to the number of values is valid, because the entry for no activity shifts
    // the others by one; the last value is then read at index - 1.
    if (index < 0 || index > values.size()) {
        return;
    }
    const std::optional<TechnicianActivityType> chosen =
        index == 0 ? std::nullopt : std::optional(values.at(index - 1));
    if (chosen != m_activity) {
        m_activity = chosen;
        emit activityChanged();
    }
}

QUrl ArticleFormViewModel::photoUrl() const
{
    return m_photo && !m_photo->path.isEmpty() ? QUrl::fromLocalFile(m_photo->path) : QUrl();
}

QString ArticleFormViewModel::fileSelectedText() const
{
    return m_photo ? m_localizer.catalogue().articleFormFileSelected(m_photo->fileName) : QString();
}

void ArticleFormViewModel::pickPhoto()
{
    if (m_picking) {
        return;
    }
    // Set before the coroutine starts, because the coroutine runs at once up to its first
    // suspension and clears the flag itself; the other order could leave it set for good.
    setPicking(true);
    UncaughtErrors::runDetached(_pickArticleImage(this));
}

// Static, with a guarded pointer, because the dialog may be destroyed while the picker is open;
// the form must be checked again after the wait.
QCoro::Task<> ArticleFormViewModel::_pickArticleImage(QPointer<ArticleFormViewModel> form)
{
    // The failure is kept aside so that the picking flag is cleared before the error goes on.
    std::exception_ptr failure;
    std::optional<PickedFile> picked;
    try {
        // A file above the image limit is refused before it is read.
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(
            {.title = {}, .filterName = {}, .extensions = kImageFileExtensions, .maxBytes = kMaxImageBytes});
        picked = co_await std::move(picking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (form) {
        form->setPicking(false);
        // Empty after a cancel or a failure, so the earlier photo stays.
        if (picked) {
            const QString fileName = QFileInfo(picked->path).fileName();
            form->m_photo = PickedArticlePhoto{picked->bytes, pickedPhotoExtension(fileName), fileName, picked->path};
            emit form->photoChanged();
        }
    }
    // Outside the form check, so the error is passed on even when the dialog is gone.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ArticleFormViewModel::setPicking(bool picking)
{
    if (picking != m_picking) {
        m_picking = picking;
        emit pickingChanged();
    }
}

void ArticleFormViewModel::save()
{
    if (busy()) {
        return;
    }
    // Text that does not parse falls back silently: "2,5" gives 2.5, while "" or "abc" gives 0 for
    // the dose and 500 for the threshold.
    const double dose = parseFiniteDecimal(m_dose).value_or(0.0);
    const double threshold = parseFiniteDecimal(m_threshold).value_or(kDefaultThreshold);
    const QString trimmedUnit = m_unit.trimmed();
    const QString unit = trimmedUnit.isEmpty() ? kDefaultUnit : trimmedUnit;
    std::optional<QByteArray> photoBytes;
    if (m_photo) {
        photoBytes = m_photo->bytes;
    }
    const std::shared_ptr<ArticleRepository> repository = m_container.read(articleRepositoryProvider);
    // The two calls list their fields in different orders because designated initialisers must
    // follow the declaration order of each struct. The company code is read at the moment of
    // saving, not when the form opens.
    if (m_existing) {
        startWrite(repository, repository->update({.id = m_existing->id,
                                                   .name = m_name.trimmed(),
                                                   .category = m_category,
                                                   .unit = unit,
                                                   .registrationNumber = m_registrationNumber.trimmed(),
                                                   .activeIngredient = m_activeIngredient.trimmed(),
                                                   .standardDose = dose,
                                                   .criticalStockThreshold = threshold,
                                                   .targetActivityType = m_activity,
                                                   .photoBytes = photoBytes}));
    } else {
        startWrite(repository, repository->create({.companyCode = m_container.read(currentCompanyCodeProvider),
                                                   .code = m_code.trimmed(),
                                                   .name = m_name.trimmed(),
                                                   .category = m_category,
                                                   .unit = unit,
                                                   .standardDose = dose,
                                                   .criticalStockThreshold = threshold,
                                                   .targetActivityType = m_activity,
                                                   .registrationNumber = m_registrationNumber.trimmed(),
                                                   .activeIngredient = m_activeIngredient.trimmed(),
                                                   .photoBytes = photoBytes}));
    }
}

// Rethrows the stored exception to sort it by type. The flag in the result tells whether the
// dialog closes: true once the article is written, false when the user can still correct the code.
std::optional<MasterDataForm::WriteFailure> ArticleFormViewModel::describeWriteFailure(std::exception_ptr failure) const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    try {
        std::rethrow_exception(failure);
    } catch (const ArticlePhotoNotSavedException &error) {
        // The article stands: editing it again retries the photo.
        return WriteFailure{texts.articleFormPhotoNotSaved(QString::fromUtf8(error.what())), true};
    } catch (const SqliteException &error) {
        // Only a new article can be reported this way, since an update does not send a code; other
        // database errors fall through to the empty result.
        if (!m_existing && isUniqueViolation(error)) {
            return WriteFailure{texts.articleFormCodeInUse(m_code.trimmed()), false};
        }
    } catch (...) {
    }
    return std::nullopt;
}

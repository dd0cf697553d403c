// One custom activity tile: its done box, product and note.
#include "features/technician/presentation/widgets/custom_activity_tile_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "features/technician/presentation/widgets/followed_note.h"

// The initial note text reads the entry through storedNote(), so m_entry must stay declared before
// m_noteText.
CustomActivityTileViewModel::CustomActivityTileViewModel(ProviderContainer &container, Localizer &localizer,
                                                         qint64 interventionId, int number,
                                                         CustomActivityEntry entry, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_interventionId(interventionId),
      m_number(number), m_entry(std::move(entry)), m_noteText(storedNote().value_or(QString())),
      m_product(new ActivityProduct(container, localizer, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &CustomActivityTileViewModel::languageChanged);
    updateProduct();
}

void CustomActivityTileViewModel::setEntry(int number, const CustomActivityEntry &entry)
{
    if (number == m_number && entry == m_entry) {
        return;
    }
    // Read before m_entry is replaced, since storedNote() looks at the current entry. With "a"
    // stored and "ab" typed, a new row still holding "a" keeps "ab", while one holding "c"
    // replaces it.
    const std::optional<QString> previousNote = storedNote();
    m_number = number;
    m_entry = entry;
    setNoteText(followStoredNote(m_noteText, previousNote, storedNote()));
    updateProduct();
    emit entryChanged();
}

void CustomActivityTileViewModel::updateProduct()
{
    // The article chosen on the row wins over the activity's default; without a row or a choice
    // the default is shown.
    const std::optional<QString> chosen = m_entry.row ? m_entry.row->selectedArticleCode : std::nullopt;
    m_product->setArticleCode(chosen ? chosen : m_entry.defaultArticleCode);
}

void CustomActivityTileViewModel::setNoteText(const QString &text)
{
    if (text != m_noteText) {
        m_noteText = text;
        emit noteTextChanged();
    }
}

void CustomActivityTileViewModel::setCompleted(bool completed)
{
    // The done box leaves the note alone: a note saved as the box is pressed
    // (the field losing the focus) must not be overwritten by the stored one.
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->toggleCustomActivity(m_interventionId, m_entry.id, name(),
                                                           m_entry.defaultArticleCode, completed, std::nullopt));
}

void CustomActivityTileViewModel::saveNote(const QString &text)
{
    // Passes the present done state along with the text, so saving a note does not tick or untick
    // the box.
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->toggleCustomActivity(m_interventionId, m_entry.id, name(),
                                                           m_entry.defaultArticleCode, completed(), text));
}

void CustomActivityTileViewModel::submitNote(const QString &text)
{
    // The field takes the text first, so a later loss of focus compares the submitted text, not an
    // older one, with the stored note.
    setNoteText(text);
    saveNote(text);
}

void CustomActivityTileViewModel::noteFocusLost()
{
    // A missing note counts as empty, so leaving an untouched field writes nothing and does not
    // create a row.
    if (m_noteText != storedNote().value_or(QString())) {
        saveNote(m_noteText);
    }
}

void CustomActivityTileViewModel::chooseProduct(const QString &articleCode)
{
    if (articleCode.isEmpty()) {
        return;
    }
    // The tile's own product is not touched here; it changes once setEntry() brings a row with the
    // new article.
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->setCustomActivityArticle(m_interventionId, m_entry.id, name(), articleCode));
}

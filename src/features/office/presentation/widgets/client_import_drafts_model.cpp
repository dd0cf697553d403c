// The review step's rows.
#include "features/office/presentation/widgets/client_import_drafts_model.h"

#include "l10n/generated/app_localizations.h"

namespace {

// Presents imported client drafts as a flat list and keeps two states per row: whether it is
// selected and whether it has been created. m_drafts and m_imported run in parallel by row and are
// replaced together in setDrafts(). Changes go through setSelected() and markImported(), which
// signal the row for its line and countsChanged() for totals; the totals are counted afresh at
// each call.
const QString kSeparator = QStringLiteral(" · ");

} // namespace

ClientImportDraftsModel::ClientImportDraftsModel(Localizer &localizer, QObject *parent)
    : QAbstractListModel(parent), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        // Only the two text roles depend on the language. Without the test, an empty list would
        // ask for a row at -1.
        if (!m_drafts.isEmpty()) {
            emit dataChanged(index(0), index(int(m_drafts.size() - 1)), {TitleRole, SubtitleRole});
        }
    });
}

int ClientImportDraftsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children under its rows, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_drafts.size());
}

QVariant ClientImportDraftsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_drafts.size()) {
        return {};
    }
    const ImportedClientDraft &draft = m_drafts[index.row()];
    switch (role) {
    case TitleRole:
        // Reading the name relies on missingName being false only when the draft has one.
        return draft.missingName ? m_localizer.catalogue().importRowMissingName(draft.rowNumber)
                                 : *draft.name;
    case SubtitleRole:
        return subtitle(draft);
    case SubtitleToneRole:
        return draft.missingName ? QStringLiteral("error")
                                 : (draft.duplicate ? QStringLiteral("warning") : QStringLiteral("muted"));
    case HasNameRole:
        return !draft.missingName;
    case SelectedRole:
        // A nameless row shows as unselected whatever its own flag says, in line with
        // selectedCount().
        return !draft.missingName && draft.selected;
    case ImportedRole:
        return isImported(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ClientImportDraftsModel::roleNames() const
{
    return {{TitleRole, "title"},     {SubtitleRole, "subtitle"}, {SubtitleToneRole, "subtitleTone"},
            {HasNameRole, "hasName"}, {SelectedRole, "selected"}, {ImportedRole, "imported"}};
}

void ClientImportDraftsModel::setDrafts(QList<ImportedClientDraft> drafts)
{
    beginResetModel();
    m_drafts = std::move(drafts);
    // Sized after the move, from the new list. All marks start false, so what was created from an
    // earlier set of drafts is forgotten.
    m_imported = QList<bool>(m_drafts.size(), false);
    endResetModel();
    emit countsChanged();
}

// The result tells whether the row may be chosen, not whether something changed: selecting a
// selected row returns true without a signal.
bool ClientImportDraftsModel::setSelected(qsizetype row, bool selected)
{
    if (row < 0 || row >= m_drafts.size() || m_drafts[row].missingName || isImported(row)) {
        return false;
    }
    if (m_drafts[row].selected != selected) {
        m_drafts[row].selected = selected;
        emit dataChanged(index(int(row)), index(int(row)), {SelectedRole});
        emit countsChanged();
    }
    return true;
}

void ClientImportDraftsModel::markImported(qsizetype row)
{
    if (row < 0 || row >= m_drafts.size() || isImported(row)) {
        return;
    }
    // The draft's own selected flag stays set, so code that looks for rows still to create must
    // test isImported() too.
    m_imported[row] = true;
    emit dataChanged(index(int(row)), index(int(row)), {ImportedRole});
    emit countsChanged();
}

int ClientImportDraftsModel::selectedCount() const
{
    int count = 0;
    for (qsizetype i = 0; i < m_drafts.size(); ++i) {
        // Adds 1 for a row that passes all three tests. Of five selected, named rows with two
        // created, 3 remain.
        count += !m_drafts[i].missingName && m_drafts[i].selected && !isImported(i);
    }
    return count;
}

int ClientImportDraftsModel::missingNameCount() const
{
    return int(std::count_if(m_drafts.cbegin(), m_drafts.cend(),
                             [](const ImportedClientDraft &draft) { return draft.missingName; }));
}

// Counts selected and unselected duplicates alike, so the number stays put while the user ticks
// rows.
int ClientImportDraftsModel::duplicateCount() const
{
    return int(std::count_if(m_drafts.cbegin(), m_drafts.cend(),
                             [](const ImportedClientDraft &draft) { return draft.duplicate; }));
}

int ClientImportDraftsModel::importedCount() const
{
    return int(m_imported.count(true));
}

QString ClientImportDraftsModel::subtitle(const ImportedClientDraft &draft) const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    if (draft.missingName) {
        return texts.importMissingName();
    }
    QStringList details;
    // Absent and empty parts are both left out, so no separator stands alone: "Via Roma 1", no
    // city and "MI" give "Via Roma 1 · MI".
    for (const std::optional<QString> &part : {draft.address, draft.city, draft.province}) {
        if (part && !part->isEmpty()) {
            details.append(*part);
        }
    }
    const QString joined = details.join(kSeparator);
    if (draft.duplicate) {
        return joined.isEmpty() ? texts.importPossibleDuplicate()
                                : texts.importPossibleDuplicate() + kSeparator + joined;
    }
    return joined.isEmpty() ? QStringLiteral("—") : joined;
}

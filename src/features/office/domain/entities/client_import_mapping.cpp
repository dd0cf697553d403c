// Header matching and the drafts of the client import.
#include "features/office/domain/entities/client_import_mapping.h"

#include "features/office/domain/entities/coordinate_text.h"

#include <array>
#include <string_view>

namespace {

using F = ClientImportField;

// A phrase has to be written as normalizeHeader leaves a header: lower case, no accents, single
// blanks. "città" in the table would match nothing, because the header's word arrives as "citta".
struct HeaderPhrase {
    std::string_view phrase;
    ClientImportField field;
};

// Tried in this order: contact-person phrases before the bare name and phone
// words, combined coordinates before single latitude or longitude words, and
// every phrase of two words before the single words it contains.
constexpr std::array<HeaderPhrase, 59> kHeaderPhrases{{
    {"telefono referente", F::contactPhone},
    {"tel referente", F::contactPhone},
    {"cellulare referente", F::contactPhone},
    {"nome referente", F::contactName},
    {"referente", F::contactName},
    {"contact phone", F::contactPhone},
    {"contact mobile", F::contactPhone},
    {"contact name", F::contactName},
    {"contact", F::contactName},
    {"coordinate", F::coordinates},
    {"coordinata", F::coordinates},
    {"gps", F::coordinates},
    {"lat lng", F::coordinates},
    {"lat long", F::coordinates},
    {"latitudine longitudine", F::coordinates},
    {"coordinates", F::coordinates},
    {"latitudine", F::latitude},
    {"longitudine", F::longitude},
    {"latitude", F::latitude},
    {"longitude", F::longitude},
    {"lat", F::latitude},
    {"lng", F::longitude},
    {"lon", F::longitude},
    {"ragione sociale", F::name},
    {"denominazione", F::name},
    {"nome cliente", F::name},
    {"nominativo", F::name},
    {"azienda", F::name},
    {"cliente", F::name},
    {"nome", F::name},
    {"company name", F::name},
    {"customer", F::name},
    {"company", F::name},
    {"client", F::name},
    {"name", F::name},
    {"indirizzo", F::address},
    {"via", F::address},
    {"address", F::address},
    {"citta", F::city},
    {"comune", F::city},
    {"localita", F::city},
    {"city", F::city},
    {"town", F::city},
    {"provincia", F::province},
    {"prov", F::province},
    {"province", F::province},
    {"county", F::province},
    {"state", F::province},
    {"cellulare", F::phone},
    {"telefono", F::phone},
    {"tel", F::phone},
    {"phone", F::phone},
    {"mobile", F::phone},
    {"note", F::notes},
    {"annotazioni", F::notes},
    {"osservazioni", F::notes},
    {"promemoria", F::notes},
    {"notes", F::notes},
    {"remarks", F::notes},
}};

// Knows lower-case letters only, so the text must be lowered first, as normalizeHeader does. Other
// characters come back unchanged, and the caller then decides whether they are kept.
QChar plainLetter(QChar c)
{
    switch (c.unicode()) {
    case u'à':
    case u'á':
    case u'â':
    case u'ä':
        return QLatin1Char('a');
    case u'è':
    case u'é':
    case u'ê':
    case u'ë':
        return QLatin1Char('e');
    case u'ì':
    case u'í':
    case u'î':
    case u'ï':
        return QLatin1Char('i');
    case u'ò':
    case u'ó':
    case u'ô':
    case u'ö':
        return QLatin1Char('o');
    case u'ù':
    case u'ú':
    case u'û':
    case u'ü':
        return QLatin1Char('u');
    case u'ç':
        return QLatin1Char('c');
    case u'ñ':
        return QLatin1Char('n');
    default:
        return c;
    }
}

bool containsRun(const QStringList &words, const QStringList &run)
{
    // Tries the run at each position where it still fits; a run longer than the header gives no
    // pass at all. For "numero telefono referente", the run "telefono referente" matches from
    // position 1. Whole words are compared, so "via" does not match "viale".
    for (qsizetype start = 0; start + run.size() <= words.size(); ++start) {
        bool all = true;
        for (qsizetype i = 0; i < run.size() && all; ++i) {
            all = words[start + i] == run[i];
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// The phrase table split into words once.
const QList<std::pair<QStringList, ClientImportField>> &phraseWords()
{
    // Built on the first call and reused after that. The order of kHeaderPhrases is kept, and
    // guessFieldForHeader relies on it.
    static const QList<std::pair<QStringList, ClientImportField>> table = [] {
        QList<std::pair<QStringList, ClientImportField>> words;
        for (const HeaderPhrase &entry : kHeaderPhrases) {
            words.append({QString::fromLatin1(entry.phrase.data(), qsizetype(entry.phrase.size()))
                              .split(QLatin1Char(' ')),
                          entry.field});
        }
        return words;
    }();
    return table;
}

// Returns a reference into the draft so that the caller can assign through it. Name is the
// default, so a field without a text member here, such as notes or latitude, must not be passed:
// its text would overwrite the name.
std::optional<QString> &textField(ImportedClientDraft &draft, ClientImportField field)
{
    switch (field) {
    case F::address:
        return draft.address;
    case F::city:
        return draft.city;
    case F::province:
        return draft.province;
    case F::phone:
        return draft.phone;
    case F::contactName:
        return draft.contactName;
    case F::contactPhone:
        return draft.contactPhone;
    default:
        return draft.name;
    }
}

} // namespace

QString normalizeHeader(const QString &text)
{
    const QString lowered = text.toLower().trimmed();
    QString normalized;
    normalized.reserve(lowered.size());
    // A gap is only remembered, and its blank is written when the next kept character comes. So
    // runs collapse and no blank stands at either end: " Tel. / Referente" becomes "tel
    // referente".
    bool inGap = false;
    for (const QChar original : lowered) {
        const QChar c = plainLetter(original);
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            if (inGap && !normalized.isEmpty()) {
                normalized.append(QLatin1Char(' '));
            }
            inGap = false;
            normalized.append(c);
        } else {
            inGap = true;
        }
    }
    return normalized;
}

ClientImportField guessFieldForHeader(const QString &header)
{
    const QString normalized = normalizeHeader(header);
    if (normalized.isEmpty()) {
        return F::ignore;
    }
    const QStringList words = normalized.split(QLatin1Char(' '));
    // The first phrase in table order wins, not the first word of the header: "Via cliente" gives
    // name, because "cliente" stands before "via" in the table.
    for (const auto &[phrase, field] : phraseWords()) {
        if (containsRun(words, phrase)) {
            return field;
        }
    }
    return F::ignore;
}

ClientImportMapping guessMapping(const QStringList &headers)
{
    ClientImportMapping mapping;
    for (qsizetype index = 0; index < headers.size(); ++index) {
        // Columns are judged independently, so two of them can get the same field; buildDraft
        // settles what happens then.
        mapping[int(index)] = guessFieldForHeader(headers[index]);
    }
    return mapping;
}

std::pair<std::optional<double>, std::optional<double>> parseCoordinatesCell(const QString &text)
{
    const QString trimmed = text.trimmed();
    QChar separator;
    // The semicolon is looked for first so that decimal commas survive: "45,46; 9,19" splits into
    // "45,46" and "9,19", while "45.46, 9.19" falls through to the comma.
    if (trimmed.contains(QLatin1Char(';'))) {
        separator = QLatin1Char(';');
    } else if (trimmed.contains(QLatin1Char(','))) {
        separator = QLatin1Char(',');
    } else {
        return {};
    }
    QStringList parts;
    for (const QString &part : trimmed.split(separator)) {
        // Blank parts are dropped before counting, so a trailing separator does no harm.
        // "45,46,9,19" gives four parts and therefore no coordinates.
        if (!part.trimmed().isEmpty()) {
            parts.append(part.trimmed());
        }
    }
    if (parts.size() != 2) {
        return {};
    }
    return {parseLatitude(parts[0]), parseLongitude(parts[1])};
}

ImportedClientDraft buildDraft(const QSet<QString> &existingNames, const ClientImportMapping &mapping,
                               const ClientImportRow &row, int rowNumber)
{
    ImportedClientDraft draft;
    draft.rowNumber = rowNumber;
    QStringList notes;
    // The map runs in ascending column order, so when several columns share a field other than
    // notes, the last one with text decides.
    for (const auto &[column, field] : mapping) {
        if (column < 0 || column >= row.size() || !row[column]) {
            continue;
        }
        const QString text = row[column]->trimmed();
        // Skipping blank text here keeps an empty later column from wiping a value that an earlier
        // one gave.
        if (text.isEmpty()) {
            continue;
        }
        switch (field) {
        case F::name:
        case F::address:
        case F::city:
        case F::province:
        case F::phone:
        case F::contactName:
        case F::contactPhone:
            textField(draft, field) = text;
            break;
        case F::latitude:
            draft.latitude = parseLatitude(text);
            break;
        case F::longitude:
            draft.longitude = parseLongitude(text);
            break;
        case F::coordinates:
            // Sets both values at once, replacing what earlier columns gave, even when the cell
            // yields none.
            std::tie(draft.latitude, draft.longitude) = parseCoordinatesCell(text);
            break;
        case F::notes:
            notes.append(text);
            break;
        case F::ignore:
            break;
        }
    }
    if (!notes.isEmpty()) {
        draft.notes = notes.join(QLatin1Char('\n'));
    }
    // This must come first: the next line dereferences the name only when it is not missing.
    draft.missingName = !draft.name || draft.name->isEmpty();
    // Only case is ignored: "Rossi SRL" repeats a known "rossi srl", but a different accent or an
    // extra inner blank makes another name.
    draft.duplicate = !draft.missingName && existingNames.contains(draft.name->toLower());
    // Rows without a name and repeated ones start unselected.
    draft.selected = !draft.missingName && !draft.duplicate;
    return draft;
}

QList<ImportedClientDraft> buildDrafts(QSet<QString> existingNames, const ClientImportMapping &mapping,
                                       const QList<ClientImportRow> &rows)
{
    QList<ImportedClientDraft> drafts;
    drafts.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        drafts.append(buildDraft(existingNames, mapping, rows[i], int(i + 2)));
        if (!drafts.last().missingName) {
            // The set is this function's own copy, so the caller's known names stay as they were.
            existingNames.insert(drafts.last().name->toLower());
        }
    }
    return drafts;
}

// What the columns of a client import file mean and what its rows become:
// the proposal of a client field for each header text (a fixed table of
// Italian and English phrases, whole words only), and the draft of a client
// made from one data row under a column mapping, with the row's number,
// whether its name is missing and whether it repeats a name already known.
// Reading the file is client_import_file.h's; creating the clients is the
// wizard's.
#pragma once

#include "core/i18n/label_enums.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

// Column index (from 0) to the field its cells fill, in ascending column
// order. A column without an entry counts as ignore.
using ClientImportMapping = std::map<int, ClientImportField>;

// One cell of a data row; none where the file has no cell.
using ClientImportCell = std::optional<QString>;
using ClientImportRow = QList<ClientImportCell>;

// One data row ready for import. `selected` is the only value that changes
// after the draft is built.
struct ImportedClientDraft {
    // The row's line in the file, the header being line 1.
    int rowNumber = 0;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> province;
    std::optional<QString> phone;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;
    // The texts of every notes column, in column order, one per line.
    std::optional<QString> notes;
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool missingName = false;
    bool duplicate = false;
    bool selected = false;

    bool operator==(const ImportedClientDraft &) const = default;
};

// Lower case, trimmed, the accented vowels (grave, acute, circumflex,
// diaeresis), ç and ñ replaced by their plain letter, and every run of
// characters other than a-z and 0-9 turned into one blank.
QString normalizeHeader(const QString &text);

// The field of the first phrase of the table whose words occur as a
// contiguous run of whole words in the normalised header; ignore when none
// does or the header is blank.
ClientImportField guessFieldForHeader(const QString &header);

// A field for every header column, from column 0.
ClientImportMapping guessMapping(const QStringList &headers);

// (latitude, longitude) from one cell: two numbers separated by ";" or,
// without one, by ","; each read strictly (a decimal comma is accepted,
// latitude within ±90, longitude within ±180). Any other shape gives none
// for both; an unreadable or out-of-range part gives none for that part.
std::pair<std::optional<double>, std::optional<double>> parseCoordinatesCell(const QString &text);

// The draft of one data row. `existingNames` holds lower-cased names;
// cells beyond the row's end, missing cells and blank cells are skipped.
ImportedClientDraft buildDraft(const QSet<QString> &existingNames, const ClientImportMapping &mapping,
                               const ClientImportRow &row, int rowNumber);

// The drafts of every data row in file order, numbered from 2. Each draft
// that has a name adds it, lower-cased, to the known names, so a later row
// with the same name is a duplicate of the earlier one.
QList<ImportedClientDraft> buildDrafts(QSet<QString> existingNames, const ClientImportMapping &mapping,
                                       const QList<ClientImportRow> &rows);

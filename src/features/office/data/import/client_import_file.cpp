// Choosing the reader by extension and shaping its rows into headers and
// data rows.
#include "features/office/data/import/client_import_file.h"

#include "features/office/data/import/client_import_csv.h"
#include "features/office/data/import/client_import_xlsx.h"

// The base class is built first, so the message still reads the detail before it is moved into the
// member.
ClientImportParseException::ClientImportParseException(ClientImportParseFailure failure, QString detail)
    : std::runtime_error(
          QStringLiteral("ClientImportParseException(%1: %2)").arg(toName(failure), detail).toStdString()),
      m_failure(failure), m_detail(std::move(detail))
{
}

QString importFileExtension(const QString &fileName)
{
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    // "Clients.CSV" gives "csv", "list." gives an empty text, and a file named just "csv" counts
    // as its own extension.
    return (point < 0 ? fileName : fileName.mid(point + 1)).toLower();
}

namespace {

ClientImportTable tableOf(QList<ClientImportRow> rows)
{
    ClientImportTable table;
    if (rows.isEmpty()) {
        return table;
    }
    for (const ClientImportCell &cell : std::as_const(rows.first())) {
        // A header is kept for each cell, even a missing one, so that header positions still match
        // the cells of the rows below.
        table.headers.append(cell ? cell->trimmed() : QString());
    }
    rows.removeFirst();
    table.rows = std::move(rows);
    return table;
}

QList<ClientImportRow> csvRows(const QByteArray &bytes)
{
    QList<ClientImportRow> rows;
    for (const QStringList &fields : parseCsvBytes(bytes)) {
        ClientImportRow row;
        row.reserve(fields.size());
        for (const QString &field : fields) {
            // Each field becomes a present cell, even when empty; the CSV side yields no missing
            // cells.
            row.append(field);
        }
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

ClientImportTable readImportFile(const QByteArray &bytes, const QString &fileName)
{
    const QString extension = importFileExtension(fileName);
    const bool csv = extension == QLatin1StringView("csv");
    // The extension is judged before the size, so an oversized file of another kind is reported as
    // unsupported.
    if (!csv && extension != QLatin1StringView("xlsx")) {
        throw ClientImportParseException(ClientImportParseFailure::unsupportedFormat, extension);
    }
    // Checked before any parsing. Exactly 20,971,520 bytes still pass, and the message divides
    // back to 20 MB.
    if (bytes.size() > kMaxImportFileBytes) {
        throw ClientImportReadError(QStringLiteral("the file is larger than %1 MB")
                                        .arg(kMaxImportFileBytes / (1024 * 1024))
                                        .toStdString());
    }
    // Both readers deliver the same row type, so headers are split off in one place.
    return tableOf(csv ? csvRows(bytes) : parseXlsxBytes(bytes));
}

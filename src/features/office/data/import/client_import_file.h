// Reading a client import file (CSV or XLSX, chosen by the file name's
// extension, never by sniffing the content) into a header row and data rows
// of texts. What the columns mean is decided later (client_import_mapping.h).
//
// The file comes from a person and is untrusted: it is refused above
// kMaxImportFileBytes, the workbook's entries are inflated under a cap each
// and in total, its XML is read without DTDs or entities, cell references
// beyond the largest sheet are ignored, and the cells kept in memory are
// capped (ClientImportLimitError).
#pragma once

#include "features/office/domain/entities/client_import_mapping.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <stdexcept>
#include <string_view>

#include "core/database/sql/enum_traits.h"

// The largest file read at all.
inline constexpr qint64 kMaxImportFileBytes = 20LL * 1024 * 1024;
// The most cells (a row's length counts, gaps included) a file may yield.
inline constexpr qint64 kMaxImportCells = 4'000'000;

enum class ClientImportParseFailure { unsupportedFormat, corruptXlsx, noSheet };
template <> struct EnumTraits<ClientImportParseFailure> {
    static constexpr std::string_view typeName = "ClientImportParseFailure";
    static constexpr std::array<std::string_view, 3> names{"unsupportedFormat", "corruptXlsx", "noSheet"};
};

// The file is not one the import reads: another extension (detail: the
// extension), an unreadable archive (detail: the archive reader's text) or a
// workbook without worksheet (no detail). what() is
// "ClientImportParseException(<failure>: <detail>)".
class ClientImportParseException : public std::runtime_error {
public:
    ClientImportParseException(ClientImportParseFailure failure, QString detail);

    ClientImportParseFailure failure() const { return m_failure; }
    const QString &detail() const { return m_detail; }

private:
    ClientImportParseFailure m_failure;
    QString m_detail;
};

// Any other reading failure: a file too large, text that is not UTF-8 or
// not well-formed XML, a document type declaration, too many cells.
class ClientImportReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The content of the file: the first non-blank row, each cell trimmed (a
// missing cell as ""), and the following rows as they are (rows may differ
// in length). Both empty for a file without a non-blank row.
struct ClientImportTable {
    QStringList headers;
    QList<ClientImportRow> rows;

    bool operator==(const ClientImportTable &) const = default;
};

// The extension as the import sees it: the text after the last "." (the
// whole name without one), lower-cased.
QString importFileExtension(const QString &fileName);

// Reads the file at once on the calling thread. Throws
// ClientImportParseException or ClientImportReadError.
ClientImportTable readImportFile(const QByteArray &bytes, const QString &fileName);

// readImportFile on a worker thread; resumes on the caller's thread.
QCoro::Task<ClientImportTable> parseImportFile(QByteArray bytes, QString fileName);

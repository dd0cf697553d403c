// The workbook reader of the client import.
#include "features/office/data/import/client_import_xlsx.h"

#include "core/utils/utf8_text.h"
#include "features/office/data/import/client_import_file.h"

#include <QMap>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cstring>
#include <memory>

namespace {

// Entry paths inside the workbook's ZIP. They are compared exactly, case included, so a worksheet
// counts only when its name starts with the prefix and ends with the suffix.
const QString kSharedStringsEntry = QStringLiteral("xl/sharedStrings.xml");
const QString kWorksheetPrefix = QStringLiteral("xl/worksheets/");
const QString kXmlSuffix = QStringLiteral(".xml");

// Raised for trouble with the archive itself: not a ZIP, a damaged, missing or encrypted entry, or
// one too large. Trouble with the text inside an entry goes through readFailed instead, which
// throws a different type.
[[noreturn]] void corrupt(const QString &text)
{
    throw ClientImportParseException(ClientImportParseFailure::corruptXlsx, text);
}

[[noreturn]] void readFailed(const QString &text)
{
    throw ClientImportReadError(text.toStdString());
}

// The archive's bytes as minizip's file: reading and seeking in memory.
struct MemoryFile {
    // Not owned: the byte array must outlive the XlsxArchive that holds this struct.
    const QByteArray *bytes = nullptr;
    qint64 position = 0;
};

// The opaque pointer is the archive's m_file. It is returned as the stream, which is why the
// callbacks below can cast their stream argument back to MemoryFile. Any mode other than reading
// gets null, which tells minizip that the open failed.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void *, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    auto *file = static_cast<MemoryFile *>(opaque);
    file->position = 0;
    return file;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *file = static_cast<MemoryFile *>(stream);
    // Copies no more than what is left, so a read across the end comes back short. With 10 bytes
    // in memory, position 8 and size 4, it copies 2 and returns 2; at the end it returns 0.
    const qint64 available = qMax<qint64>(0, file->bytes->size() - file->position);
    const qint64 count = qMin<qint64>(available, qint64(size));
    if (count > 0) {
        std::memcpy(buffer, file->bytes->constData() + file->position, size_t(count));
        file->position += count;
    }
    return uLong(count);
}

// Zero bytes written is how a write reports failure; the archive is only ever read.
uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryFile *>(stream)->position);
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<MemoryFile *>(stream);
    const qint64 size = file->bytes->size();
    // Checked while the offset is still unsigned, so the casts to qint64 below cannot turn a huge
    // value negative and the sums cannot overflow.
    if (offset > ZPOS64_T(size)) {
        return -1;
    }
    qint64 target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = file->position + qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target = size + qint64(offset);
        break;
    default:
        return -1;
    }
    // Position equal to size is allowed: it is the end of the file, where a read gives 0 bytes. A
    // refused seek leaves the position as it was.
    if (target < 0 || target > size) {
        return -1;
    }
    file->position = target;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

// The archive's entries by name, inflated on request within the caps.
class XlsxArchive {
public:
    // Wires the callbacks to m_file, opens the archive and indexes its entries, so a constructed
    // object can be asked for names at once. The byte array is kept by pointer and must stay alive
    // as long as the archive.
    explicit XlsxArchive(const QByteArray &bytes) : m_file{&bytes, 0}
    {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = memoryOpen;
        functions.zread_file = memoryRead;
        functions.zwrite_file = memoryWrite;
        functions.ztell64_file = memoryTell;
        functions.zseek64_file = memorySeek;
        functions.zclose_file = memoryClose;
        functions.zerror_file = memoryError;
        functions.opaque = &m_file;
        // The name is only a label: memoryOpen ignores it and uses the opaque pointer.
        m_handle.reset(unzOpen2_64("workbook", &functions));
        m_zip = m_handle.get();
        if (!m_zip) {
            corrupt(QStringLiteral("not a ZIP archive"));
        }
        listEntries();
    }
    // minizip holds the address of m_file, so a copy would go on reading through the original
    // object. Declaring these also rules out moving.
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    // Entry names in archive order.
    const QStringList &names() const { return m_names; }
    bool contains(const QString &name) const { return m_positions.contains(name); }

    // Returns the whole content of one entry, or throws through corrupt. It moves minizip's single
    // current-entry cursor, so entries are inflated one after another. Each successful call adds
    // to m_inflated, so inflating the same entry twice counts twice.
    QByteArray inflate(const QString &name)
    {
        const auto found = m_positions.constFind(name);
        if (found == m_positions.cend()) {
            corrupt(QStringLiteral("missing entry %1").arg(name));
        }
        unz64_file_pos position = *found;
        if (unzGoToFilePos64(m_zip, &position) != UNZ_OK) {
            corrupt(QStringLiteral("damaged directory entry %1").arg(name));
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            corrupt(QStringLiteral("damaged directory entry %1").arg(name));
        }
        // Bit 0 of a ZIP entry's general-purpose flags marks encryption.
        if (info.flag & 1U) {
            corrupt(QStringLiteral("encrypted entry %1").arg(name));
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            corrupt(QStringLiteral("unreadable entry %1").arg(name));
        }
        QByteArray content;
        char buffer[64 * 1024];
        int read = 0;
        while ((read = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            // Checked before each block is appended, against the bytes really produced rather than
            // the size the entry declares, so an entry stops growing as soon as it would pass a
            // limit. Exactly 32 MiB passes and one byte more throws. Three entries of 32 MiB use
            // up the 96 MiB total, and any byte from a fourth throws.
            if (content.size() + read > kMaxXlsxEntryBytes ||
                m_inflated + content.size() + read > kMaxXlsxInflatedBytes) {
                unzCloseCurrentFile(m_zip);
                corrupt(QStringLiteral("entry %1 inflates beyond the allowed size").arg(name));
            }
            content.append(buffer, read);
        }
        // Closing is where minizip reports a checksum mismatch, so its status matters even after
        // every read succeeded. A read error is reported first because it is the more direct
        // cause.
        const int closed = unzCloseCurrentFile(m_zip);
        if (read < 0) {
            corrupt(QStringLiteral("damaged entry %1 (error %2)").arg(name).arg(read));
        }
        if (closed != UNZ_OK) {
            corrupt(QStringLiteral("damaged entry %1 (error %2)").arg(name).arg(closed));
        }
        // A stream that ends early skips the checksum; its size tells.
        if (quint64(content.size()) != info.uncompressed_size) {
            corrupt(QStringLiteral("damaged entry %1 (size)").arg(name));
        }
        m_inflated += content.size();
        return content;
    }

private:
    // Walks the central directory once and stores each entry's position, so inflate can jump
    // straight to it. When a name occurs twice the first entry wins, and m_names and m_positions
    // hold the same set of names.
    void listEntries()
    {
        int status = unzGoToFirstFile(m_zip);
        while (status == UNZ_OK) {
            char name[1024];
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
                corrupt(QStringLiteral("damaged central directory"));
            }
            // A name cut short by the buffer is none the reader looks for.
            if (info.size_filename < sizeof name) {
                const QString entry = QString::fromUtf8(name, qsizetype(info.size_filename));
                unz64_file_pos position{};
                if (!m_positions.contains(entry) && unzGetFilePos64(m_zip, &position) == UNZ_OK) {
                    m_names.append(entry);
                    m_positions.insert(entry, position);
                }
            }
            status = unzGoToNextFile(m_zip);
        }
        // Reaching the end of the list is the one normal way out of the loop; any other status
        // means that the directory could not be followed to its end.
        if (status != UNZ_END_OF_LIST_OF_FILE) {
            corrupt(QStringLiteral("damaged central directory (error %1)").arg(status));
        }
    }

    // Closes the archive also when the constructor throws.
    struct Closer {
        void operator()(void *zip) const { unzClose(zip); }
    };

    // Declared before m_handle on purpose: members are destroyed in reverse order, so the archive
    // is closed while the memory file its callbacks use still exists.
    MemoryFile m_file;
    std::unique_ptr<void, Closer> m_handle;
    // The same handle as m_handle, typed for the minizip calls; m_handle owns it.
    unzFile m_zip = nullptr;
    QStringList m_names;
    QHash<QString, unz64_file_pos> m_positions;
    // Bytes inflated so far over all entries, counted against kMaxXlsxInflatedBytes.
    qint64 m_inflated = 0;
};

// The entry's text as XML input: strict UTF-8, without a byte-order mark.
QString xmlText(const QString &entry, const QByteArray &bytes)
{
    std::optional<QString> text = decodeUtf8Strictly(bytes);
    if (!text) {
        readFailed(QStringLiteral("%1: not valid UTF-8").arg(entry));
    }
    if (text->startsWith(QChar(0xFEFF))) {
        text->remove(0, 1);
    }
    return std::move(*text);
}

// Reads XML tokens, refusing a document type declaration and unresolved
// entities before anything of them is used.
class XmlReader {
public:
    XmlReader(QString entry, const QString &text) : m_entry(std::move(entry)), m_xml(text) {}

    // The next token, or false at the end of the document.
    bool next()
    {
        // Every token passes through here, including those read by elementText and joinedRuns, so
        // the refusals hold at any depth of the document. Since readFailed and fail throw, a
        // caller never sees a refused token.
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            readFailed(QStringLiteral("%1: document type declarations are not accepted").arg(m_entry));
        }
        if (token == QXmlStreamReader::EntityReference) {
            readFailed(QStringLiteral("%1: entity references are not accepted").arg(m_entry));
        }
        if (token == QXmlStreamReader::Invalid) {
            fail();
        }
        return token != QXmlStreamReader::EndDocument;
    }
    // Compares the local name, so a namespace prefix on the element makes no difference.
    bool isStart(QLatin1StringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QLatin1StringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    // Empty both for a missing attribute and for an empty one; hasAttribute tells the two apart.
    QString attribute(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }
    bool hasAttribute(QLatin1StringView name) const { return m_xml.attributes().hasAttribute(name); }

    // At a start element: the text of every character token up to its end,
    // child elements included.
    QString elementText()
    {
        // Starts at depth 1 for the element already entered and stops when its own end tag brings
        // the depth to 0. For <t>a<b>c</b></t> the depth goes 1, 2, 1, 0 and the result is "ac".
        // The reader is left on the end tag.
        QString text;
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement()) {
                ++depth;
            } else if (m_xml.isEndElement()) {
                --depth;
            } else if (m_xml.isCharacters()) {
                text += m_xml.text();
            }
        }
        return text;
    }
    // At a start element: the joined texts of the `t` elements inside it.
    QString joinedRuns(QLatin1StringView element)
    {
        QString text;
        // Text outside `t` elements is dropped. Two runs holding "Ro" and "ssi" give "Rossi".
        // Since elementText consumes each `t` up to its end tag, this loop goes on with what
        // follows it.
        while (next() && !isEnd(element)) {
            if (isStart(QLatin1StringView("t"))) {
                text += elementText();
            }
        }
        return text;
    }

private:
    [[noreturn]] void fail()
    {
        readFailed(QStringLiteral("%1: %2 (line %3, column %4)")
                       .arg(m_entry, m_xml.errorString())
                       .arg(m_xml.lineNumber())
                       .arg(m_xml.columnNumber()));
    }

    QString m_entry;
    QXmlStreamReader m_xml;
};

// Builds the table that cells of type "s" point into by position. Each `si` adds one string, even
// an empty one, because skipping any would shift all later indexes: the third `si` must stay at
// index 2.
QStringList readSharedStrings(XlsxArchive &archive)
{
    QStringList strings;
    // A workbook without this entry is accepted; a cell that refers to a shared string then has no
    // value.
    if (!archive.contains(kSharedStringsEntry)) {
        return strings;
    }
    XmlReader xml(kSharedStringsEntry, xmlText(kSharedStringsEntry, archive.inflate(kSharedStringsEntry)));
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("si"))) {
            if (strings.size() >= kMaxImportCells) {
                readFailed(
                    QStringLiteral("%1: more than %2 strings").arg(kSharedStringsEntry).arg(kMaxImportCells));
            }
            strings.append(xml.joinedRuns(QLatin1StringView("si")));
        }
    }
    return strings;
}

// The name and content of the worksheet with the most "<row", the first in
// archive order on a tie.
std::pair<QString, QByteArray> pickMostPopulatedSheet(XlsxArchive &archive)
{
    QStringList sheets;
    for (const QString &name : archive.names()) {
        if (name.startsWith(kWorksheetPrefix) && name.endsWith(kXmlSuffix)) {
            sheets.append(name);
        }
    }
    if (sheets.isEmpty()) {
        throw ClientImportParseException(ClientImportParseFailure::noSheet, QString());
    }
    // With a single candidate there is nothing to compare. Its text is decoded and checked later,
    // in parseXlsxBytes.
    if (sheets.size() == 1) {
        return {sheets.first(), archive.inflate(sheets.first())};
    }
    std::pair<QString, QByteArray> best;
    // Below any real count, so a sheet without rows can still be chosen when no other has more.
    qsizetype bestCount = -1;
    for (const QString &name : sheets) {
        QByteArray content = archive.inflate(name);
        // Called for its check alone: bad UTF-8 in any candidate sheet fails the import, even if
        // that sheet would not be chosen.
        xmlText(name, content);
        // "<row" cannot overlap itself, so this counts non-overlapping runs.
        const qsizetype rows = content.count("<row");
        // Strictly greater, so on equal counts the earlier sheet stays.
        if (rows > bestCount) {
            bestCount = rows;
            best = {name, std::move(content)};
        }
    }
    return best;
}

// One row's cells by column, later cells replacing earlier ones.
using SparseRow = QMap<int, ClientImportCell>;

// Called at a `c` start element; reads through to its end tag. The value's meaning depends on the
// `t` attribute: "s" is an index into the shared strings, "inlineStr" takes the text inside `is`,
// and any other type gives the raw text of `v`. A cell without the expected child has no value.
ClientImportCell readCellValue(XmlReader &xml, const QStringList &sharedStrings)
{
    const QString type = xml.attribute(QLatin1StringView("t"));
    std::optional<QString> value;
    std::optional<QString> inlineText;
    while (xml.next() && !xml.isEnd(QLatin1StringView("c"))) {
        if (xml.isStart(QLatin1StringView("v"))) {
            value = xml.elementText();
        } else if (xml.isStart(QLatin1StringView("is"))) {
            inlineText = xml.joinedRuns(QLatin1StringView("is"));
        }
    }
    if (type == QLatin1StringView("s")) {
        if (!value) {
            return std::nullopt;
        }
        bool ok = false;
        const qlonglong index = value->trimmed().toLongLong(&ok);
        // An index that is not a number or lies outside the table makes the cell empty instead of
        // failing the import. With 3 strings, 0 to 2 are valid.
        if (!ok || index < 0 || index >= sharedStrings.size()) {
            return std::nullopt;
        }
        return sharedStrings[qsizetype(index)];
    }
    if (type == QLatin1StringView("inlineStr")) {
        return inlineText;
    }
    return value;
}

SparseRow readRow(XmlReader &xml, const QStringList &sharedStrings)
{
    SparseRow cells;
    // The column for a cell without a reference: one past the last cell placed. After B2 (column
    // 1) a cell without `r` goes to column 2, which is C.
    int nextColumn = 0;
    int depth = 0;
    while (xml.next() && !(depth == 0 && xml.isEnd(QLatin1StringView("row")))) {
        if (depth == 0 && xml.isStart(QLatin1StringView("c"))) {
            std::optional<int> column = nextColumn;
            if (xml.hasAttribute(QLatin1StringView("r"))) {
                column = xlsxColumnOfReference(xml.attribute(QLatin1StringView("r")));
            }
            // Read even when the reference turns out unusable, so that the cell's tokens are
            // consumed; only then is the column checked.
            ClientImportCell value = readCellValue(xml, sharedStrings);
            // A cell that is not placed leaves nextColumn unchanged. The range check also covers a
            // cell without a reference that follows XFD, where nextColumn is 16384.
            if (column && *column < kMaxXlsxColumns) {
                cells.insert(*column, std::move(value));
                nextColumn = *column + 1;
            }
        } else if (xml.isStart(QLatin1StringView("row"))) {
            // A row inside a row is not a cell container of this one.
            ++depth;
        } else if (xml.isEnd(QLatin1StringView("row"))) {
            --depth;
        }
    }
    return cells;
}

bool hasText(const SparseRow &row)
{
    for (const ClientImportCell &cell : row) {
        if (cell && !cell->trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<int> xlsxColumnOfReference(const QString &reference)
{
    qsizetype i = 0;
    qint64 column = 0;
    while (i < reference.size() && reference[i] >= QLatin1Char('A') && reference[i] <= QLatin1Char('Z')) {
        // No letter stands for zero, hence the + 1. For XFD: 24, then 24 * 26 + 6 = 630, then 630
        // * 26 + 4 = 16384, returned as 16383. AA gives 27, returned as 26.
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
        // Checked after each letter, so a long run of letters stops here before the number can
        // overflow. XFE reaches 16385 and gives none.
        if (column > kMaxXlsxColumns) {
            return std::nullopt;
        }
        ++i;
    }
    if (i == 0) {
        return std::nullopt;
    }
    qint64 row = 0;
    for (; i < reference.size() && reference[i].isDigit(); ++i) {
        row = row * 10 + reference[i].digitValue();
        // The row number is used only for this limit; it does not place the cell.
        if (row > kMaxXlsxRowNumber) {
            return std::nullopt;
        }
    }
    return int(column - 1);
}

// Shared strings are read before the sheet, because cells are resolved against them while rows are
// read. Both draw on the same archive's inflation total. Any exception abandons the whole import;
// no partial list is returned.
QList<ClientImportRow> parseXlsxBytes(const QByteArray &bytes)
{
    XlsxArchive archive(bytes);
    const QStringList sharedStrings = readSharedStrings(archive);
    const auto [sheetName, sheet] = pickMostPopulatedSheet(archive);
    XmlReader xml(sheetName, xmlText(sheetName, sheet));

    QList<ClientImportRow> rows;
    qint64 cells = 0;
    while (xml.next()) {
        if (!xml.isStart(QLatin1StringView("row"))) {
            continue;
        }
        const SparseRow sparse = readRow(xml, sharedStrings);
        // Blank rows are dropped before counting, so they use none of the cell limit. Passing this
        // test also means that the map is not empty, which lastKey below requires.
        if (!hasText(sparse)) {
            continue;
        }
        const int length = sparse.lastKey() + 1;
        // Gaps count too, since the row is stored at full width: cells in A and E alone count as
        // 5. The limit is tested before the row is allocated, because a single cell in XFD makes
        // it 16384 wide.
        cells += length;
        if (cells > kMaxImportCells) {
            readFailed(QStringLiteral("%1: more than %2 cells").arg(sheetName).arg(kMaxImportCells));
        }
        ClientImportRow row(length);
        for (auto cell = sparse.cbegin(); cell != sparse.cend(); ++cell) {
            row[cell.key()] = cell.value();
        }
        rows.append(std::move(row));
    }
    return rows;
}

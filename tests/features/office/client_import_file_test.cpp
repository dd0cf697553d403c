// The client import's file reader: CSV (delimiter detection, quotes, line
// ends, byte-order mark, blank rows), the choice by extension, and
// workbooks built here (sheet choice, cell placement, shared and inline
// strings, a missing sheet, and hostile archives and XML refused quickly).
#include "features/office/data/import/client_import_csv.h"
#include "features/office/data/import/client_import_file.h"
#include "features/office/data/import/client_import_xlsx.h"

#include "support/await_task.h"
#include "xlsx_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using Rows = QList<ClientImportRow>;

// std::nullopt stands for a cell that is absent and "" for one that is present but empty. The two
// do not compare equal, so the expected rows have to state which one is meant.
ClientImportRow row(std::initializer_list<std::optional<const char *>> cells)
{
    ClientImportRow result;
    for (const auto &cell : cells) {
        result.append(cell ? std::optional(QString::fromUtf8(*cell)) : std::nullopt);
    }
    return result;
}

// Headers are plain strings with no absent state. The literals are decoded as UTF-8, since
// accented letters are written as escaped bytes.
QStringList texts(std::initializer_list<const char *> cells)
{
    QStringList result;
    for (const char *cell : cells) {
        result.append(QString::fromUtf8(cell));
    }
    return result;
}

ClientImportTable read(const QByteArray &bytes, const char *name)
{
    return readImportFile(bytes, QString::fromUtf8(name));
}

// The failure readImportFile throws, or none.
std::optional<std::pair<ClientImportParseFailure, QString>> parseFailure(const QByteArray &bytes,
                                                                         const QString &name)
{
    // A ClientImportParseException becomes a value that can be compared. ClientImportReadError is
    // the other error of the reader and is tested with EXPECT_THROW instead.
    try {
        readImportFile(bytes, name);
    } catch (const ClientImportParseException &e) {
        return std::pair(e.failure(), e.detail());
    }
    return std::nullopt;
}

// A list and not a map, because the order of the entries in the archive decides between equal
// sheets.
QByteArray workbook(const QList<std::pair<QString, QByteArray>> &entries)
{
    ZipFixture zip;
    for (const auto &[name, content] : entries) {
        zip.add(name, content);
    }
    return zip.bytes();
}

TEST(ClientImportCsvTest, ReadsRowsAsSpreadsheetsSaveThem)
{
    // In the blank rows case the comma is the delimiter. The header " Nome " is trimmed to "Nome",
    // but the field " A " keeps its spaces. The line "," has two empty cells and is dropped, while
    // ";" is one cell with text and stays. Rows are neither padded nor cut to the header: "Alfa"
    // stays one cell and "Beta,1,2,3" keeps four under three headers.
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList headers;
        Rows rows;
    } cases[] = {
        {"semicolons",
         "Nome;Citt\xC3\xA0\nAlfa;Milano\n",
         texts({"Nome", "Citt\xC3\xA0"}),
         {row({"Alfa", "Milano"})}},
        {"a sep line is not a header",
         "sep=;\r\nNome;Via\r\nAlfa;Via Roma, 1\r\n",
         texts({"Nome", "Via"}),
         {row({"Alfa", "Via Roma, 1"})}},
        {"doubled quotes and delimiters inside quotes",
         "Nome,Note\n\"Bar \"\"Sport\"\", Centro\",\"riga 1\nriga 2\"\n",
         texts({"Nome", "Note"}),
         {row({"Bar \"Sport\", Centro", "riga 1\nriga 2"})}},
        {"a byte-order mark",
         "\xEF\xBB\xBFNome,Via\nAlfa,Roma\n",
         texts({"Nome", "Via"}),
         {row({"Alfa", "Roma"})}},
        {"CR, LF and CR LF",
         "Nome,Via\rA,1\nB,2\r\nC,3",
         texts({"Nome", "Via"}),
         {row({"A", "1"}), row({"B", "2"}), row({"C", "3"})}},
        {"blank rows dropped, fields kept as they are",
         "\n Nome , Via \n\n,\n A ,\"\"\n;\nB,2\n\n",
         texts({"Nome", "Via"}),
         {row({" A ", ""}), row({";"}), row({"B", "2"})}},
        {"tabs", "Nome\tVia\nAlfa\tRoma\n", texts({"Nome", "Via"}), {row({"Alfa", "Roma"})}},
        {"rows of different lengths",
         "Nome,Via,Citt\xC3\xA0\nAlfa\nBeta,1,2,3\n",
         texts({"Nome", "Via", "Citt\xC3\xA0"}),
         {row({"Alfa"}), row({"Beta", "1", "2", "3"})}},
        {"an empty file", "", {}, {}},
        {"only blank lines", "\r\n\n,,\n", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty CSV gives an empty table without an exception, whereas an empty .xlsx is
        // reported as corrupt.
        const ClientImportTable table = read(c.bytes, "clienti.csv");
        EXPECT_EQ(table.headers, c.headers);
        EXPECT_EQ(table.rows, c.rows);
    }
}

TEST(ClientImportCsvTest, DetectsTheDelimiterByScore)
{
    // In the second case the commas count 1, 1, 1, which scores 3 + 2 + 2 = 7. The pipes count 0,
    // 1, 1, which scores 2 + 2 = 4, so the comma wins although the pipe also repeats. A sep line
    // settles the choice without scoring, and spaces around its character are ignored. In the last
    // case the semicolons start on line eleven, too late to count.
    const struct {
        const char *text;
        const char *delimiter;
    } cases[] = {
        // Occurrences plus 2 for each line repeating the previous count.
        {"a;b;c\n1;2;3\n4,5;6\n", ";"},
        {"nome,via\nAlfa|Roma,1\nBeta|Milano,2\n", ","},
        {"a|b|c\n1|2|3\n", "|"},
        // Equal scores: the earlier candidate.
        {"a,b;c\n", ","},
        {"nessun separatore\n", ","},
        {"sep=|\na|b\n", "|"},
        {"sep= ; \na;b\n", ";"},
        // Only the first ten lines count.
        {"x,y\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk;l;m;n\nk;l;m;n\n", ","},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(detectCsvDelimiter(QString::fromUtf8(c.text)).delimiter, QString::fromUtf8(c.delimiter))
            << c.text;
    }
    // "sep=;" and its line feed are six characters, so reading starts at index 6, the N of Nome.
    EXPECT_EQ(detectCsvDelimiter(QStringLiteral("sep=;\nNome;Via")).dataStart, 6);
}

// The content is a valid CSV in every case below, so acceptance or refusal depends on the name
// alone.
TEST(ClientImportFileTest, ChoosesTheReaderByExtension)
{
    const QByteArray csv = "Nome\nAlfa\n";
    // The extension is what follows the last dot, compared without regard to case:
    // archivio.2024.csv is a CSV.
    EXPECT_EQ(read(csv, "CLIENTI.CSV").rows, Rows({row({"Alfa"})}));
    EXPECT_EQ(read(csv, "archivio.2024.csv").headers, texts({"Nome"}));

    // The detail is the extension in lower case. A name without a dot is reported whole, so
    // "Clienti" gives "clienti", and a name ending in a dot gives an empty detail.
    const struct {
        const char *name;
        const char *detail;
    } refused[] = {{"clienti.xls", "xls"}, {"Clienti", "clienti"}, {"clienti.PDF", "pdf"}, {"clienti.", ""}};
    for (const auto &c : refused) {
        EXPECT_EQ(parseFailure(csv, QString::fromUtf8(c.name)),
                  std::pair(ClientImportParseFailure::unsupportedFormat, QString::fromUtf8(c.detail)))
            << c.name;
    }
    EXPECT_STREQ(
        ClientImportParseException(ClientImportParseFailure::unsupportedFormat, QStringLiteral("pdf")).what(),
        "ClientImportParseException(unsupportedFormat: pdf)");

    // Above 20 MB nothing is read.
    const QByteArray large(kMaxImportFileBytes + 1, 'a');
    // One byte over the limit. The xlsx case shows that size is checked before content: these
    // bytes are no zip archive, and would otherwise be reported as corruptXlsx.
    EXPECT_THROW(read(large, "clienti.csv"), ClientImportReadError);
    EXPECT_THROW(read(large, "clienti.xlsx"), ClientImportReadError);
}

TEST(ClientImportFileTest, ParsesOnAWorkerAndKeepsTheFailure)
{
    // parseImportFile gives a task, so its result and its exceptions both have to travel from the
    // worker to the caller that awaits it.
    const ClientImportTable table =
        awaitTask(parseImportFile(QByteArrayLiteral("Nome;Via\nAlfa;Roma\n"), QStringLiteral("c.csv")));
    EXPECT_EQ(table.rows, Rows({row({"Alfa", "Roma"})}));
    // Caught by hand because the failure and the detail are checked after the exception has
    // crossed threads. If nothing is thrown, ADD_FAILURE is reached and fails the test.
    try {
        awaitTask(parseImportFile(QByteArrayLiteral("x"), QStringLiteral("c.xlsx")));
        ADD_FAILURE() << "a damaged workbook was read";
    } catch (const ClientImportParseException &e) {
        EXPECT_EQ(e.failure(), ClientImportParseFailure::corruptXlsx);
        EXPECT_FALSE(e.detail().isEmpty());
    }
}

TEST(ClientImportXlsxTest, ReadsTheMostPopulatedSheetWithCellsInPlace)
{
    // Cells refer to these strings by position from 0: Ragione sociale is 0, Note is 1 and the
    // rich text is 2.
    const QByteArray strings = sharedStringsXml({
        QStringLiteral("<t>Ragione sociale</t>"),
        QStringLiteral("<t>Note</t>"),
        // Rich text: the runs joined.
        QStringLiteral(
            "<r><rPr><b/></rPr><t>Bar </t></r><r><t xml:space=\"preserve\">Sport &amp; Co</t></r>"),
    });
    // The first sheet has a single row, so it must lose to the second although it comes earlier in
    // the archive.
    const QByteArray first = sheetXml({inlineCell(QStringLiteral("A1"), QStringLiteral("Solo"))});
    // Row 1 fills A and D and leaves a gap of two columns. In row 4 the index 7 is beyond the
    // three shared strings, so D4 has no value but still keeps its column. In row 5 the cell
    // without a reference follows C5 and lands in D, and the second E5 replaces x with y.
    const QByteArray second = sheetXml({
        QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"s\"><v>1</v></c>"),
        // Blank rows disappear.
        QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t>  </t></is></c>"),
        QString(),
        QStringLiteral("<c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"D4\" t=\"s\"><v>7</v></c>"),
        // A number and a boolean as stored, a cell without value, a cell
        // without reference after the previous one, a later cell replacing
        // an earlier one of the same column.
        QStringLiteral("<c r=\"A5\"><v>45.4642</v></c><c r=\"B5\" t=\"b\"><v>1</v></c><c r=\"C5\"/>"
                       "<c t=\"inlineStr\"><is><t>dopo C</t></is></c>"
                       "<c r=\"E5\"><v>x</v></c><c r=\"E5\"><v>y</v></c>"),
        inlineCell(QStringLiteral("B6"), QStringLiteral("Inline")),
    });
    const QByteArray bytes = workbook({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                       {QStringLiteral("xl/worksheets/sheet1.xml"), first},
                                       {QStringLiteral("xl/sharedStrings.xml"), strings},
                                       {QStringLiteral("xl/worksheets/sheet2.xml"), second}});
    const ClientImportTable table = read(bytes, "Clienti.XLSX");
    // A gap in the header row becomes an empty string, while a gap in a data row stays
    // std::nullopt.
    EXPECT_EQ(table.headers, texts({"Ragione sociale", "", "", "Note"}));
    // Rows 2 and 3 are gone. Row 6 has a value only in B, so its A is present in the list as an
    // absent cell and "Inline" keeps its column.
    EXPECT_EQ(table.rows,
              Rows({row({"Bar Sport & Co", std::nullopt, std::nullopt, std::nullopt}),
                    row({"45.4642", "1", std::nullopt, "dopo C", "y"}), row({std::nullopt, "Inline"})}));
}

TEST(ClientImportXlsxTest, EqualSheetsAndAWorkbookWithoutStrings)
{
    const QByteArray a = sheetXml({inlineCell(QStringLiteral("A1"), QStringLiteral("Primo"))});
    const QByteArray b = sheetXml({inlineCell(QStringLiteral("A1"), QStringLiteral("Secondo"))});
    // Both sheets have one row. b.xml stands first in the archive and wins, so a tie goes by
    // archive order and not by name.
    const ClientImportTable table = read(
        workbook({{QStringLiteral("xl/worksheets/b.xml"), b}, {QStringLiteral("xl/worksheets/a.xml"), a}}),
        "c.xlsx");
    EXPECT_EQ(table.headers, texts({"Secondo"}));
    // Without shared strings, an index gives no value.
    const QByteArray indexed =
        sheetXml({QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>B</t></is></c>")});
    EXPECT_EQ(read(workbook({{QStringLiteral("xl/worksheets/s.xml"), indexed}}), "c.xlsx").headers,
              texts({"", "B"}));
}

TEST(ClientImportXlsxTest, RefusesWhatIsNotAReadableWorkbook)
{
    // The first case begins with the zip signature but has no archive behind it. In the last case
    // the .rels entry lies below xl/worksheets/ and still must not be taken for a sheet.
    const struct {
        const char *what;
        QByteArray bytes;
        ClientImportParseFailure failure;
    } cases[] = {
        {"not a zip", "PK\x03\x04 not really", ClientImportParseFailure::corruptXlsx},
        {"an empty file", "", ClientImportParseFailure::corruptXlsx},
        {"no worksheet",
         workbook({{QStringLiteral("xl/workbook.xml"), "<workbook/>"},
                   {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), "<Relationships/>"}}),
         ClientImportParseFailure::noSheet},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto failure = parseFailure(c.bytes, QStringLiteral("c.xlsx"));
        // Has to stop the test here, because the lines below dereference the optional.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->first, c.failure);
        // A corrupt archive comes with a detail text, and a missing sheet comes without one.
        EXPECT_EQ(failure->second.isEmpty(), c.failure == ClientImportParseFailure::noSheet);
    }

    // A damaged deflate stream.
    QByteArray damaged =
        workbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml({QStringLiteral("<c/>")})}});
    // After the local header (30 bytes) and the name (24 bytes).
    damaged[60] = char(damaged[60] ^ 0x5a);
    // The compressed data starts at 30 + 24 = 54, so bytes 60 and 61 lie inside it and the header
    // and name stay intact. XOR with a value other than zero is certain to change a byte.
    damaged[61] = char(damaged[61] ^ 0x5a);
    // If nothing is thrown, value_or supplies noSheet, so the comparison fails cleanly instead of
    // reading an empty optional.
    EXPECT_EQ(parseFailure(damaged, QStringLiteral("c.xlsx"))
                  .value_or(std::pair(ClientImportParseFailure::noSheet, QString()))
                  .first,
              ClientImportParseFailure::corruptXlsx);
}

TEST(ClientImportXlsxTest, HostileWorkbooksEndQuicklyWithinBounds)
{
    // Started before the first archive, so the limit at the end covers the whole test, including
    // the building of the fixtures.
    QElapsedTimer clock;
    clock.start();
    // A run of equal bytes deflates to almost nothing, which keeps the archives small while their
    // inflated size is large.
    const QByteArray megabyte(1024 * 1024, ' ');

    // One entry that inflates past its cap, and several that pass the total.
    ZipFixture bomb;
    // 40 MB of spaces in a single entry. Inflating has to stop at the cap instead of finishing and
    // then measuring.
    bomb.addRepeated(QStringLiteral("xl/worksheets/sheet1.xml"), megabyte, 40);
    EXPECT_EQ(parseFailure(bomb.bytes(), QStringLiteral("c.xlsx"))->first,
              ClientImportParseFailure::corruptXlsx);
    ZipFixture wide;
    // Four entries of 30 MB make 120 MB. Each is smaller than the entry above, so a cap per entry
    // would not be enough without one on the sum.
    for (int i = 1; i <= 4; ++i) {
        wide.addRepeated(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), megabyte, 30);
    }
    EXPECT_EQ(parseFailure(wide.bytes(), QStringLiteral("c.xlsx"))->first,
              ClientImportParseFailure::corruptXlsx);

    // References beyond the largest sheet are ignored; the rest of the row stays.
    const QByteArray far = sheetXml({inlineCell(QStringLiteral("ZZZZZZZ1"), QStringLiteral("lontano")) +
                                     inlineCell(QStringLiteral("A1048577"), QStringLiteral("sotto")) +
                                     inlineCell(QStringLiteral("XFE1"), QStringLiteral("oltre")) +
                                     inlineCell(QStringLiteral("a1"), QStringLiteral("minuscolo")) +
                                     inlineCell(QStringLiteral("B1"), QStringLiteral("Nome"))});
    // Row 1048577 and column XFE are each one past the end of a sheet, and a lower-case reference
    // is not accepted. B1 is the one cell left, and it keeps its column with an empty header
    // before it.
    EXPECT_EQ(read(workbook({{QStringLiteral("xl/worksheets/sheet1.xml"), far}}), "c.xlsx").headers,
              texts({"", "Nome"}));
    // Letters are digits in base 26 with A as 1: X, F, D give 24 * 676 + 6 * 26 + 4 = 16384, and
    // counting from 0 makes that 16383. AA is 27 and so 26. The seven letters of ZZZZZZZ would
    // pass eight billion, so the sum has to be bounded before it overflows an int.
    EXPECT_EQ(xlsxColumnOfReference(QStringLiteral("XFD1048576")), 16383);
    EXPECT_EQ(xlsxColumnOfReference(QStringLiteral("AA7")), 26);
    EXPECT_EQ(xlsxColumnOfReference(QStringLiteral("XFE1")), std::nullopt);

    // Entities: a declaration is refused before anything expands; an
    // undeclared one is an XML error.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet ["
        "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&d;&d;&d;</t></is></c></row>"
        "</sheetData></worksheet>";
    // XML predefines five entities (lt, gt, amp, apos and quot), and x is not among them. No
    // document type is declared here, so this input gets past the check that refuses the nested
    // declarations above.
    const QByteArray undeclared =
        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&x;</t></is></c></row>"
        "</sheetData></worksheet>";
    // FF and FE never occur in valid UTF-8, which is the encoding of XML that declares no other.
    const QByteArray notUtf8 =
        "<worksheet><sheetData><row><c><v>\xff\xfe</v></c></row></sheetData></worksheet>";
    const QByteArray malformed = "<worksheet><sheetData><row><c><v>1</c></row>";
    // The archives themselves are sound, so these XML errors arrive as ClientImportReadError and
    // not as the corruptXlsx failure used for a damaged zip.
    for (const QByteArray &sheet : {laughs, undeclared, notUtf8, malformed}) {
        EXPECT_THROW(read(workbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}), "c.xlsx"),
                     ClientImportReadError)
            << sheet.left(60).constData();
    }
    // The same refusal in the shared strings.
    EXPECT_THROW(read(workbook({{QStringLiteral("xl/sharedStrings.xml"), laughs},
                                {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml({})}}),
                      "c.xlsx"),
                 ClientImportReadError);

    // Rows that would each grow to the widest sheet are capped in total.
    QStringList wideRows;
    // Each row has one cell in the last column, so placing it needs 16,384 cells. 300 such rows
    // would need 4,915,200 cells from a few kilobytes of XML, which a limit per row would not
    // catch.
    for (int i = 0; i < 300; ++i) {
        wideRows.append(inlineCell(QStringLiteral("XFD%1").arg(i + 1), QStringLiteral("x")));
    }
    EXPECT_THROW(read(workbook({{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(wideRows)}}), "c.xlsx"),
                 ClientImportReadError);
    // A generous limit of 20 seconds, meant to tell an early refusal from work that grows with the
    // inflated or expanded size, not to measure speed.
    EXPECT_LT(clock.elapsed(), 20000);
}

} // namespace

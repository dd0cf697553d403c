// Names and paths of shared document files, and the sanitising of the local
// cached copy's path built from pulled text.
#include "core/utils/document_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

TEST(DocumentFilesTest, UploadNamesAndPathsOfAPickedFile)
{
    struct Case {
        const char *fileName;
        const char *fileType;
        const char *remotePath;
        const char *localName;
    };
    const qint64 ms = 1700000000123;
    const Case cases[] = {
        // Spaces and brackets become "_", the upper-case extension stays in the
        // base name, and the gzip copy gets ".gz"; the cached copy keeps one
        // extension, the file type in lower case.
        {"Offerta (2024) finale.PDF", "pdf",
         "DEMO/client-documents/42/1700000000123_Offerta__2024__finale.PDF.gz",
         "1700000000123_Offerta__2024__finale.pdf"},
        // A photo is uploaded as JPEG but cached under the type it was picked with.
        {"foto.png", "png", "DEMO/client-documents/42/1700000000123_foto.png.jpg", "1700000000123_foto.png"},
        {"scan.HEIC", "heic", "DEMO/client-documents/42/1700000000123_scan.HEIC.jpg",
         "1700000000123_scan.heic"},
        // One "_" per UTF-16 code unit outside the plain set.
        {"città\xF0\x9F\x90\x80.docx", "docx", "DEMO/client-documents/42/1700000000123_citt___.docx.gz",
         "1700000000123_citt___.docx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString base = documentBaseName(ms, QString::fromUtf8(c.fileName));
        const QString remote = clientDocumentRemotePath("DEMO", 42, documentUploadName(base, c.fileType));
        EXPECT_EQ(remote, QString::fromUtf8(c.remotePath));
        EXPECT_EQ(documentLocalCachePath("/docs", kClientDocumentsCacheFolder, c.fileType, remote),
                  QString("/docs/client_documents_cache/") + c.localName);
    }
    EXPECT_EQ(materialSafetySheetRemotePath("ACME", "1_scheda.pdf.gz"),
              "ACME/material-safety-sheets/1_scheda.pdf.gz");
}

TEST(DocumentFilesTest, LocalCachePathStaysInsideTheCacheFolderWhateverThePulledTextHolds)
{
    struct Case {
        const char *fileType;
        const char *remotePath;
        const char *expectedName; // nullptr: the hashed fallback name
    };
    const Case cases[] = {
        {"PDF", "DEMO/client-documents/1/doc.pdf.gz", "doc.pdf"},
        {"pdf", "../../../etc/passwd", "passwd.pdf"},
        {"pdf", "DEMO/client-documents/1/..\\..\\..\\evil.exe.gz", "evil.exe.pdf"},
        {"pdf", "DEMO/client-documents/1/..", "_.pdf"},
        {"pdf", "DEMO/client-documents/1/.", "_.pdf"},
        {"pdf", "DEMO/client-documents/1/....gz", "_.pdf"},
        {"pdf", "DEMO/client-documents/1/..hidden.gz", "_hidden.pdf"},
        {"pdf", "DEMO/client-documents/1/a..b.gz", "a_b.pdf"},
        {"pdf", "DEMO/client-documents/1/a..gz", "a_.pdf"},
        {"pdf", "DEMO/client-documents/1/C:evil.txt:stream.gz", "C_evil.txt_stream.pdf"},
        {"pdf", "DEMO/client-documents/1/x\x01y\ny\t.gz", "x_y_y_.pdf"},
        {"pdf", "DEMO/client-documents/1/NUL.gz", "_NUL.pdf"},
        {"pdf", "DEMO/client-documents/1/con.txt.gz", "_con.txt.pdf"},
        // The type already ending the stem is not doubled, also when that
        // leaves a device name; a stem that is only the type keeps it.
        {"pdf", "DEMO/client-documents/1/con.pdf.gz", "_con.pdf"},
        {"pdf", "DEMO/client-documents/1/.pdf.gz", "_pdf.pdf"},
        {"pdf", "DEMO/client-documents/1/lpt9", "_lpt9.pdf"},
        // The type is limited to 1..10 of [a-z0-9].
        {"../../x", "DEMO/a/doc.gz", "doc.bin"},
        {"", "DEMO/a/doc.gz", "doc.bin"},
        {"p/f", "DEMO/a/doc.gz", "doc.bin"},
        {"tar.gz", "DEMO/a/doc.gz", "doc.bin"},
        {"abcdefghijk", "DEMO/a/doc.gz", "doc.bin"},
        {" Docx ", "DEMO/a/doc.gz", "doc.docx"},
        // Nothing left of the stem: a name of its own per remote path.
        {"pdf", "", nullptr},
        {"pdf", "DEMO/client-documents/1/", nullptr},
    };
    const QString folder = "/docs/client_documents_cache";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remotePath);
        const QString path =
            documentLocalCachePath("/docs", kClientDocumentsCacheFolder, c.fileType, c.remotePath);
        const QFileInfo info(path);
        EXPECT_EQ(QDir::cleanPath(path), path);
        EXPECT_EQ(info.path(), folder);
        EXPECT_FALSE(info.fileName().contains("..")) << info.fileName().toStdString();
        EXPECT_FALSE(info.fileName().contains('\\'));
        if (c.expectedName) {
            EXPECT_EQ(info.fileName(), QString::fromUtf8(c.expectedName));
        } else {
            EXPECT_TRUE(info.fileName().startsWith("document_")) << info.fileName().toStdString();
        }
    }
    EXPECT_NE(documentLocalCachePath("/docs", kClientDocumentsCacheFolder, "pdf", "A/b/"),
              documentLocalCachePath("/docs", kClientDocumentsCacheFolder, "pdf", "A/c/"));
}

TEST(DocumentFilesTest, CachedCopiesLieInTheApplicationDocumentsDirectory)
{
    // The application's own documents folder, not the user's documents.
    const QString documents =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("documents");
    EXPECT_EQ(applicationDocumentsDir(), documents);
    EXPECT_EQ(documentLocalCachePath(kMaterialSafetySheetsCacheFolder, "PDF",
                                     "ACME/material-safety-sheets/1_scheda.pdf.gz"),
              documents + "/material_safety_sheets_cache/1_scheda.pdf");
}

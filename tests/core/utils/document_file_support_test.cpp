// The file side of documents: the object folder check that guards downloads,
// deletions and opening against rows from the backend, the icons and
// openable types, the upload copy's local name, and the document picker.
#include "core/utils/document_file_support.h"

#include "support/await_task.h"
#include "support/fake_file_picker.h"

#include <gtest/gtest.h>

// Checks how texts from document rows turn into object paths, icons and local file names, and then
// drives the document picker through a fake. The first three tests only compare the results of
// direct calls. The last one waits for picker tasks and depends on their order, because the fake's
// prepared answers are used up one call at a time.
TEST(DocumentFileSupportTest, AnObjectPathMustLieDirectlyInItsRowsFolder)
{
    // The folder ends in a slash, so the folder of client 7 is no prefix of a path under client
    // 70.
    const QString client = clientDocumentFolder("ACME", 7);
    const QString sheets = materialSafetySheetFolder("ACME");
    EXPECT_EQ(client, "ACME/client-documents/7/");
    EXPECT_EQ(sheets, "ACME/material-safety-sheets/");
    struct Case {
        QString folder;
        QString path;
        bool inside;
    };
    // After the folder exactly one plain name may follow: nothing empty, no "." or "..", no
    // further slash, no backslash and no line break. An empty company is refused even where the
    // path begins with the matching "/client-documents/7/".
    const Case cases[] = {
        {client, "ACME/client-documents/7/1700_a.pdf.gz", true},
        {sheets, "ACME/material-safety-sheets/1700_a.png.jpg", true},
        {client, "ACME/client-documents/8/1700_a.pdf.gz", false},
        {client, "OTHER/client-documents/7/1700_a.pdf.gz", false},
        {client, "ACME/client-documents/7/../8/1700_a.pdf.gz", false},
        {client, "ACME/client-documents/7/sub/1700_a.pdf.gz", false},
        {client, "ACME/client-documents/7/", false},
        {client, "ACME/client-documents/7/..", false},
        {client, "ACME/client-documents/7/.", false},
        {client, "ACME/client-documents/7/a\\b.gz", false},
        {client, "ACME/client-documents/7/a\nb.gz", false},
        {sheets, "ACME/client-documents/7/1700_a.pdf.gz", false},
        {clientDocumentFolder("", 7), "/client-documents/7/1700_a.pdf.gz", false},
        {client, "", false},
    };
    for (const Case &c : cases) {
        // The path comes first and the folder second, the reverse of the struct's order. Both are
        // QString, so the compiler would not notice a swap.
        EXPECT_EQ(isRemotePathInFolder(c.path, c.folder), c.inside) << c.path.toStdString();
    }
}

TEST(DocumentFileSupportTest, IconsAndTheTypesTheProgramOpens)
{
    struct Case {
        const char *type;
        const char *icon;
        bool openable;
    };
    // Types match in any letter case. Whatever is neither a PDF nor a listed image, the empty type
    // included, gets the plain icon and is not opened.
    const Case cases[] = {
        {"pdf", "picture_as_pdf", true}, {"PDF", "picture_as_pdf", true}, {"png", "image", true},
        {"JPEG", "image", true},         {"heic", "image", true},         {"webp", "image", true},
        {"gif", "image", true},          {"docx", "description", false},  {"exe", "description", false},
        {"sh", "description", false},    {"", "description", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(iconForDocumentFileType(c.type), c.icon);
        EXPECT_EQ(isOpenableDocumentType(c.type), c.openable);
    }
}

TEST(DocumentFileSupportTest, TheUploadCopyIsNamedAfterTheObjectInsideTheScratchFolder)
{
    // The object's last segment is kept whole, ".pdf.gz" included, so the copy has the same name
    // as the object it is uploaded to.
    EXPECT_EQ(documentUploadCopyPath("/docs", kClientDocumentsScratchFolder,
                                     "ACME/client-documents/7/1700_Contratto.pdf.gz"),
              "/docs/client_documents_upload_scratch/1700_Contratto.pdf.gz");
    EXPECT_EQ(documentUploadCopyPath("/docs", kMaterialSafetySheetsScratchFolder,
                                     "ACME/material-safety-sheets/1700_foto.png.jpg"),
              "/docs/material_safety_sheets_upload_scratch/1700_foto.png.jpg");
    // A hostile name stays a plain file of the folder.
    EXPECT_EQ(documentUploadCopyPath("/docs", kClientDocumentsScratchFolder, "ACME/x/..\\..\\evil.gz"),
              "/docs/client_documents_upload_scratch/evil.gz");
}

TEST(DocumentFileSupportTest, ThePickerOffersTheFiveTypesAndGivesBytesNameAndLowerCaseExtension)
{
    FakeFilePicker picker;
    // One answer for each call below, in this order: a file with an upper-case extension, a
    // cancelled dialog, a file without an extension.
    picker.answers = {PickedFile{"/home/u/Contratto 2024.PDF", "%PDF"}, FakeFilePicker::Cancel{},
                      PickedFile{"/home/u/contratto", "%PDF"}};
    const std::optional<PickedDocumentFile> picked = awaitTask(pickDocumentFile());
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->bytes, "%PDF");
    // The name keeps its space and capitals; only the separate extension is put in lower case.
    EXPECT_EQ(picked->name, "Contratto 2024.PDF");
    EXPECT_EQ(picked->extension, "pdf");
    // The count is checked first so that reading the first request cannot run past the list.
    ASSERT_EQ(picker.requests.size(), 1);
    EXPECT_EQ(picker.requests[0].extensions, (QStringList{"pdf", "jpg", "jpeg", "png", "webp"}));

    // A cancelled dialog gives an empty optional, not an error.
    EXPECT_FALSE(awaitTask(pickDocumentFile()));
    // A file without an extension counts as a PDF.
    EXPECT_EQ(awaitTask(pickDocumentFile())->extension, "pdf");
}

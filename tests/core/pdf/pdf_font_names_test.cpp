// The subset-tag repair of the writer's output: tags go onto BaseFont and the
// cross-reference table still points at every object; other shapes pass
// unchanged.
#include "core/pdf/pdf_font_names.h"

#include "pdf_tools.h"

#include <gtest/gtest.h>

namespace {

// A small document in the writer's shape: objects, a table, the trailer.
QByteArray document(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Recorded before the object is appended, so it is the byte position of its "<n> 0 obj"
        // line. The header takes 9 bytes, so object 1 starts at offset 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        // Every entry must be exactly 20 bytes long, so the offset is padded to ten digits: 9
        // becomes "0000000009".
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(PdfFontNames, BaseFontsTakeTheDescriptorsTagAndTheTableFollows)
{
    // The tag "QCBAAA+" adds 7 bytes to objects 2 and 3. Object 3 therefore moves by 7 bytes, and
    // objects 4 and 5 and the table itself by 14. Helvetica has no tagged descriptor and must keep
    // its name.
    const QByteArray pdf = document({
        "<< /Type /FontDescriptor /FontName /QCBAAA+NotoSans-Regular >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /NotoSans-Regular >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NotoSans-Regular\n/FontDescriptor 1 0 R >>",
        "<< /Type /Font /BaseFont /Helvetica >>",
        "<< /Length 3 >>",
    });
    // Checks the hand-made input first, so a later failure points at the repair and not at the
    // helper.
    ASSERT_TRUE(pdftools::crossReferencesHold(pdf));
    const QByteArray fixed = tagSubsetFontNames(pdf);
    EXPECT_EQ(fixed.count("/BaseFont /QCBAAA+NotoSans-Regular"), 2);
    EXPECT_EQ(fixed.count("/BaseFont /Helvetica"), 1);
    EXPECT_TRUE(pdftools::crossReferencesHold(fixed));
    EXPECT_TRUE(fixed.endsWith("%%EOF\n"));
}

TEST(PdfFontNames, OtherShapesPassUnchanged)
{
    const QByteArray untagged = document({"<< /Type /Font /BaseFont /NotoSans-Regular >>"});
    QByteArray noTable = document({"<< /FontName /ABCDEF+Face >>", "<< /BaseFont /Face >>"});
    // This document does hold a tag and a matching font, so only the unfindable table keeps it
    // from being changed.
    noTable.replace("startxref", "startxrex");
    for (const QByteArray &pdf : {untagged, noTable, QByteArray("not a pdf")}) {
        EXPECT_EQ(tagSubsetFontNames(pdf), pdf);
    }
}

} // namespace

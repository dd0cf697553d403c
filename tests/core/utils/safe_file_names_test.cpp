// Local names built from codes and extensions that came from users or the
// backend: one plain segment each, and a path that stays in its folder.
#include "core/utils/safe_file_names.h"

#include <gtest/gtest.h>

// Checks how free text is turned into parts of file names and joined into a path below a given
// folder. The first test covers codes, name segments and extensions one at a time. The second
// covers the check that a path lies inside a folder, then safeLocalPath(), where all the pieces
// meet.
TEST(SafeFileNames, CodesAndSegments)
{
    const struct {
        const char *text;
        // Each character that is not allowed becomes one underscore, so "../../etc" gives six of
        // them before etc. Counting is by UTF-16 unit: è is one and the emoji two, which makes
        // three.
        const char *code;
        // Like the code, but never empty, and names that Windows reserves for devices get a
        // leading underscore in any letter case.
        const char *segment;
    } cases[] = {
        {"A/1 b", "A_1_b", "A_1_b"},
        {"ART-01_x", "ART-01_x", "ART-01_x"},
        {"../../etc", "______etc", "______etc"},
        {"..", "__", "__"},
        {"", "", "_"},
        {"CON", "CON", "_CON"},
        {"lpt1", "lpt1", "_lpt1"},
        {"C:\\x", "C__x", "C__x"},
        {"è😀", "___", "___"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sanitisedCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(safeFileNameSegment(QString::fromUtf8(c.text)), QString::fromUtf8(c.segment)) << c.text;
    }
    // Long names are cut to 120 characters.
    EXPECT_EQ(safeFileNameSegment(QString(500, QLatin1Char('a'))).size(), 120);

    const struct {
        const char *text;
        // Disallowed characters are dropped here, not replaced: "../x" leaves x. If nothing is
        // left the result is bin, and at most 10 characters are kept.
        const char *extension;
    } extensions[] = {{"jpg", "jpg"}, {"PNG", "PNG"}, {"", "bin"},
                      {"../x", "x"},  {"/", "bin"},   {"abcdefghijklm", "abcdefghij"}};
    for (const auto &c : extensions) {
        EXPECT_EQ(safeFileExtension(QString::fromUtf8(c.text)), QString::fromUtf8(c.extension)) << c.text;
    }
}

TEST(SafeFileNames, PathsStayInsideTheirFolder)
{
    const QString folder = QStringLiteral("/data/documents");
    const struct {
        const char *path;
        // Relative paths are taken from the folder, and .. is resolved before comparing: a/../../x
        // ends up beside the folder. The folder itself is not inside. A bare prefix test would
        // wrongly accept /data/documents-other.
        bool inside;
    } cases[] = {
        {"/data/documents/signatures/1_client.png", true},
        {"signatures/1_client.png", true},
        {"/data/documents/../secrets", false},
        {"/data/documents", false},
        {"/data/documents/", false},
        {"/data/documents-other/x", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"a/../../x", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isPathInsideFolder(QString::fromUtf8(c.path), folder), c.inside) << c.path;
    }
    // Each subfolder is cleaned as a single segment, so the slash in "../ACME" cannot add a level.
    EXPECT_EQ(safeLocalPath(folder, {"article_photos", "../ACME"}, "A/1", "jpg"),
              "/data/documents/article_photos/___ACME/A_1.jpg");
    EXPECT_EQ(safeLocalPath(folder, {}, "..", "../.."), "/data/documents/__.bin");
}

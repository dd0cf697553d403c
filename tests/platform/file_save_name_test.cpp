// The name proposed to the save dialog is reduced to a plain name for every
// caller, whatever text a backend row held: no folder part, no separator, no
// control character.
#include "platform/file_picker.h"

#include "support/fake_file_picker.h"
#include "support/task_driver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileSaveName, AProposedNameIsReducedToAPlainName)
{
    // The part after the last slash or backslash is kept, then control characters, the direction
    // override U+202E and outer spaces go. A leading dot stays, as in .bashrc, but a name that is
    // only dots, or nothing after the last slash, becomes empty.
    const struct {
        QString proposed;
        QString plain;
    } cases[] = {
        {QStringLiteral("IT01234567897_00001.xml"), QStringLiteral("IT01234567897_00001.xml")},
        {QStringLiteral("../../.bashrc"), QStringLiteral(".bashrc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Windows\\evil.xml"), QStringLiteral("evil.xml")},
        {QStringLiteral("a\u0000b\nc\td\u202E.xml"), QStringLiteral("abcd.xml")},
        {QStringLiteral("  fattura 7.xml "), QStringLiteral("fattura 7.xml")},
        {QStringLiteral("folder/.."), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("dir/"), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FilePicker::plainFileName(c.proposed), c.plain) << c.proposed.toStdString();
    }
}

TEST(FileSaveName, EveryPickerReceivesThePlainNameAndWritesInsideTheChosenFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The chosen folder lies one level down, so a name that kept its "../" would land in the
    // temporary folder, where the last check looks for it.
    const QString inner = folder.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(inner));
    // The request below goes through FilePicker::instance() and still has to arrive in this
    // object's saveRequests, so the fake must exist before the call.
    FakeFilePicker picker;
    picker.saveAnswers = {inner};
    FileSaveRequest request;
    request.fileName = QStringLiteral("../escaped.xml");
    request.bytes = QByteArrayLiteral("<x/>");
    const std::optional<QString> path = task_driver::runToEnd(FilePicker::instance().saveFile(request));
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(picker.saveRequests.size(), 1);
    // The fake must see the name already reduced, which shows that the reduction happens before
    // any particular picker gets the request.
    EXPECT_EQ(picker.saveRequests.first().fileName, "escaped.xml");
    EXPECT_EQ(*path, inner + "/escaped.xml");
    EXPECT_TRUE(QFile::exists(inner + "/escaped.xml"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("escaped.xml"))));
}

} // namespace

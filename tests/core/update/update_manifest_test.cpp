// The update manifest and its file objects over good and hostile input.
#include "core/update/update_manifest.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <variant>

namespace {

// Feeds manifest texts to UpdateManifest::parse and compares the result with manifests built by
// hand, then tries UpdateFile::fromJson and notesFor on their own. A parse can end as a manifest,
// as no manifest or as an UpdateManifestError, and the variant lets one table hold rows for all
// three endings. The expected manifests start from a small base and change a field at a time, so a
// failed comparison points at that field. The tests share no state beyond the helpers of this
// namespace.
struct NoManifest {};
// Kept apart from NoManifest because callers meet the two differently: one is an empty optional,
// the other an exception.
struct Throws {};
using Outcome = std::variant<UpdateManifest, NoManifest, Throws>;

// Folds the endings of UpdateManifest::parse into a value whose index tells them apart: 0 a
// manifest, 1 an empty optional, 2 an UpdateManifestError. An exception of another type is not
// caught here and fails the calling test.
Outcome parse(const QByteArray &text)
{
    try {
        const std::optional<UpdateManifest> manifest = UpdateManifest::parse(text);
        // Both branches are spelled as Outcome because the conditional operator needs one common
        // type.
        return manifest ? Outcome(*manifest) : Outcome(NoManifest{});
    } catch (const UpdateManifestError &) {
        return Throws{};
    }
}

UpdateFile windowsFile(const QString &file = "setup.exe", std::optional<qint64> size = std::nullopt)
{
    return UpdateFile{file, "ab12", size};
}

} // namespace

TEST(UpdateManifestTest, ParsesGoodAndHostileManifests)
{
    const QString sha = "ab12";
    struct Case {
        const char *name;
        QByteArray json;
        Outcome expected;
    };
    UpdateManifest full;
    full.version = "1.2.0";
    full.build = 9;
    // Only two of the row's four notes survive: " Neu " is trimmed, the blank "fr" and the number
    // under "nl" are dropped.
    full.notes = {{"de", "Neu"}, {"it", "Novità"}};
    // The row gives the size as 1234.9; the fraction is cut off, leaving 1234.
    full.windows = windowsFile("Vantoro-Setup.exe", 1234);
    full.android = UpdateFile{"app.apk", "cd34", std::nullopt};

    UpdateManifest bare;
    bare.version = "1.2.0";
    bare.build = 9;

    UpdateManifest textNotes = bare;
    textNotes.notes = {{"it", "Correzioni varie"}};

    UpdateManifest withWindows = bare;
    withWindows.windows = windowsFile();

    UpdateManifest truncated = withWindows;
    truncated.build = 9;
    // 1000.7 is cut to 1000, not rounded to 1001. The arrow is valid only because the copy came
    // from withWindows, where the optional is filled.
    truncated.windows->size = 1000;

    UpdateManifest traversal = bare;
    // The row's raw string holds two backslashes, which JSON reads as one, the same single
    // backslash this literal gives.
    traversal.version = "../../Windows/System32\\evil:$1";

    UpdateManifest negative = bare;
    // The sign is kept for a build, while a negative file size throws.
    negative.build = -3;

    // A broken optional part, such as notes or a windows object of the wrong type, costs only that
    // part; a missing or mistyped version or build costs the whole manifest. Numbers out of range
    // throw: 2147483648 is one more than the largest 32-bit int.
    const QList<Case> cases = {
        {"everything",
         R"({"version":"1.2.0","build":9,"date":"2026-01-01","notes":{"de":" Neu ","it":"Novità","fr":"  ","nl":5},
             "windows":{"file":"Vantoro-Setup.exe","sha256":"ab12","size":1234.9},
             "android":{"file":"app.apk","sha256":"cd34"}})",
         full},
        {"notes as one text are Italian", R"({"version":"1.2.0","build":9,"notes":"  Correzioni varie "})",
         textNotes},
        {"blank notes text", R"({"version":"1.2.0","build":9,"notes":"   "})", bare},
        {"notes of another type", R"({"version":"1.2.0","build":9,"notes":[1,2]})", bare},
        {"build and size truncated",
         R"({"version":"1.2.0","build":9.99,"windows":{"file":"setup.exe","sha256":"ab12","size":1000.7}})",
         truncated},
        {"a negative build is read (and never offered)", R"({"version":"1.2.0","build":-3})", negative},
        {"a date of another type is ignored", R"({"version":"1.2.0","build":9,"date":17})", bare},
        {"version with separators is kept as text",
         R"({"version":"../../Windows/System32\\evil:$1","build":9})", traversal},
        {"windows file without a name",
         R"({"version":"1.2.0","build":9,"windows":{"file":"","sha256":"ab12"}})", bare},
        {"windows file name of another type",
         R"({"version":"1.2.0","build":9,"windows":{"file":7,"sha256":"ab12"}})", bare},
        {"windows file without digest", R"({"version":"1.2.0","build":9,"windows":{"file":"setup.exe"}})",
         bare},
        {"windows as text", R"({"version":"1.2.0","build":9,"windows":"setup.exe"})", bare},
        {"null size is no size",
         R"({"version":"1.2.0","build":9,"windows":{"file":"setup.exe","sha256":"ab12","size":null}})",
         withWindows},
        // Unusable values of a field of the right kind reach the caller.
        {"size as text",
         R"({"version":"1.2.0","build":9,"windows":{"file":"setup.exe","sha256":"ab12","size":"12"}})",
         Throws{}},
        {"negative size",
         R"({"version":"1.2.0","build":9,"windows":{"file":"setup.exe","sha256":"ab12","size":-1}})",
         Throws{}},
        {"huge size",
         R"({"version":"1.2.0","build":9,"windows":{"file":"setup.exe","sha256":"ab12","size":1e300}})",
         Throws{}},
        {"huge build", R"({"version":"1.2.0","build":1e300})", Throws{}},
        {"build past an int", R"({"version":"1.2.0","build":2147483648})", Throws{}},
        {"build with more digits than a double holds",
         R"({"version":"1.2.0","build":123456789012345678901234567890})", Throws{}},
        // No manifest at all.
        {"malformed JSON", R"({"version":"1.2.0","build":9)", NoManifest{}},
        {"an array", R"([{"version":"1.2.0","build":9}])", NoManifest{}},
        {"no version", R"({"build":9})", NoManifest{}},
        {"version as number", R"({"version":1.2,"build":9})", NoManifest{}},
        {"build as text", R"({"version":"1.2.0","build":"9"})", NoManifest{}},
        {"no build", R"({"version":"1.2.0"})", NoManifest{}},
        {"empty", "", NoManifest{}},
        {"invalid UTF-8", "{\"version\":\"1.\xff\",\"build\":9}", NoManifest{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = parse(c.json);
        // Has to be fatal: with differing indexes the std::get below would throw instead of
        // reporting a mismatch.
        ASSERT_EQ(outcome.index(), c.expected.index());
        // The other two outcomes carry no data, so for them the equal index is the whole check.
        if (const auto *manifest = std::get_if<UpdateManifest>(&outcome)) {
            EXPECT_EQ(*manifest, std::get<UpdateManifest>(c.expected));
        }
    }
}

TEST(UpdateManifestTest, FileFromJson)
{
    struct Case {
        const char *json;
        std::optional<UpdateFile> expected;
    };
    // The digest is passed on as written, upper case or even empty, and a size of 0 stays distinct
    // from no size. 9007199254740992 is 2^53, the largest size accepted here.
    const QList<Case> cases = {
        {R"({"file":"a.exe","sha256":"ABCD"})", UpdateFile{"a.exe", "ABCD", std::nullopt}},
        {R"({"file":"a.exe","sha256":"","size":0})", UpdateFile{"a.exe", "", 0}},
        {R"({"file":"a.exe","sha256":"ab","size":9007199254740992})",
         UpdateFile{"a.exe", "ab", 9007199254740992}},
        {R"({"file":"a.exe","sha256":null})", std::nullopt},
        {R"({"file":null,"sha256":"ab"})", std::nullopt},
        {R"({"sha256":"ab"})", std::nullopt},
        {R"(["a.exe","ab"])", std::nullopt},
        {R"(42)", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // A JSON document needs an array or object at the top, so each value is wrapped in
        // brackets and taken out again; that lets a bare 42 be a row.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0);
        EXPECT_EQ(UpdateFile::fromJson(value), c.expected);
    }
    const QJsonValue tooBig =
        QJsonDocument::fromJson(R"([{"file":"a.exe","sha256":"ab","size":9007199254740994}])").array().at(0);
    // 2^53 + 2 is the next value a double can hold above the limit. 2^53 + 1 would not do as a
    // test value, since as a double it rounds back to 2^53.
    EXPECT_THROW(UpdateFile::fromJson(tooBig), UpdateManifestError);
}

TEST(UpdateManifestTest, NotesFallBackToEnglishThenItalian)
{
    UpdateManifest manifest;
    struct Case {
        QMap<QString, QString> notes;
        const char *language;
        const char *expected;
    };
    // The same notes give "Neu" for "de" and "New" for "fr"; without English "fr" gets "Nuovo".
    // German alone is never shown to a French reader, who gets an empty text.
    const QList<Case> cases = {
        {{{"de", "Neu"}, {"en", "New"}, {"it", "Nuovo"}}, "de", "Neu"},
        {{{"de", "Neu"}, {"en", "New"}, {"it", "Nuovo"}}, "fr", "New"},
        {{{"de", "Neu"}, {"it", "Nuovo"}}, "fr", "Nuovo"},
        {{{"de", "Neu"}}, "fr", ""},
        {{}, "it", ""},
    };
    for (const Case &c : cases) {
        manifest.notes = c.notes;
        EXPECT_EQ(manifest.notesFor(c.language), QString::fromUtf8(c.expected)) << c.language;
    }
    // A single text is stored under "it", so every language shows it.
    const UpdateManifest single =
        *UpdateManifest::parse(R"({"version":"2","build":9,"notes":"Tutto nuovo"})");
    // "it" finds the text directly; the other languages reach it only after their own entry and
    // the English one are found missing.
    for (const char *language : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"}) {
        EXPECT_EQ(single.notesFor(language), "Tutto nuovo") << language;
    }
}

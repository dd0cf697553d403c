// Request parsing and validation of the backend stand-in, without a server:
// the query syntax of filters, object path checks, account e-mails, the
// stored password form, and numbers and characters from requests and the
// command line.
#include "ascii.h"
#include "auth_service.h"
#include "core/utils/password_hash.h"
#include "file_store.h"
#include "http_reply.h"
#include "rate_limiter.h"
#include "rest_query.h"
#include "server_clock.h"
#include "settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

using namespace devbackend;

namespace {

// Commas inside parentheses or double quotes do not split, and a quote after a backslash does not
// end the quoted part. Empty text gives one empty part, not an empty list.
TEST(RestSyntax, SplitsOnlyAtTopLevelCommas)
{
    const struct {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a.eq.1,b.eq.2", {"a.eq.1", "b.eq.2"}},
        {"a.in.(1,2),and(b.eq.1,c.eq.2)", {"a.in.(1,2)", "and(b.eq.1,c.eq.2)"}},
        {"a.eq.\"x,(y)\",b.eq.\"q\\\",\"", {"a.eq.\"x,(y)\"", "b.eq.\"q\\\",\""}},
        {"", {""}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rest_syntax::splitTopLevel(c.text), c.parts) << c.text;
    }
    // These are a parenthesis never closed, a quote never closed and a closing parenthesis that
    // was never opened. Each must throw rather than return a partial split.
    for (const char *unbalanced : {"a.in.(1,2", "a.eq.\"open", "a)"}) {
        EXPECT_THROW(rest_syntax::splitTopLevel(unbalanced), RestError) << unbalanced;
    }
}

TEST(RestSyntax, ParsesFiltersAndGroups)
{
    // Without the C++ escapes the list reads ("a,b",c,"d\"e"). Parsing strips the outer quotes,
    // keeps the comma inside them and turns \" into a plain quote, which leaves three entries.
    const Condition in = rest_syntax::parseFilter("name", "not.in.(\"a,b\",c,\"d\\\"e\")", false);
    EXPECT_TRUE(in.negated);
    EXPECT_EQ(in.op, "in");
    EXPECT_EQ(in.list, (std::vector<std::string>{"a,b", "c", "d\"e"}));

    // Outside a group a value is taken as written, dots and quotes included.
    EXPECT_EQ(rest_syntax::parseFilter("v", "eq.1.5.\"x\"", false).value, "1.5.\"x\"");
    // The keyword after "is." is matched in any case and stored in lower case, so code that uses
    // the condition can compare against one form.
    EXPECT_EQ(rest_syntax::parseFilter("v", "is.NULL", false).value, "null");

    // Inside a group the column comes first, so the negation of a plain filter sits between column
    // and operator, as in d.not.eq, while a nested group carries it in front, as in not.and(...).
    // Quotes are removed from values here, unlike in the filter parsed alone above.
    const Condition group = rest_syntax::parseGroup(Condition::Kind::Any, false,
                                                    "(a.eq.1,not.and(b.gt.2,c.is.true),d.not.eq.\"x,y\")");
    // ASSERT ends the test on a wrong count, because the lines below index children 1 and 2 and
    // would otherwise read past the end.
    ASSERT_EQ(group.children.size(), 3u);
    EXPECT_EQ(group.children[1].kind, Condition::Kind::All);
    EXPECT_TRUE(group.children[1].negated);
    EXPECT_EQ(group.children[1].children.size(), 2u);
    EXPECT_TRUE(group.children[2].negated);
    EXPECT_EQ(group.children[2].value, "x,y");

    // In order: no value after the operator, an operator that is not accepted, an unknown keyword
    // for is, a list without parentheses and a list that is never closed.
    for (const char *bad : {"eq", "like.x", "is.maybe", "in.1,2", "in.(1,2"}) {
        EXPECT_THROW(rest_syntax::parseFilter("c", bad, false), RestError) << bad;
    }
    EXPECT_THROW(rest_syntax::parseGroup(Condition::Kind::Any, false, "a.eq.1"), RestError);
}

TEST(RestSyntax, QueryStringsAreReadFromTheTargetOnly)
{
    // Both %20 and + are read as a blank. The escapes in "or" decode to quotes and a comma, so the
    // group parser gets the quoted value "c,d" whole. A name without "=" has an empty value.
    const QueryParams params =
        queryParams("/rest/v1/t?name=eq.a%20b&or=(x.eq.1,y.eq.%22c%2Cd%22)&flag&plus=a+b");
    EXPECT_EQ(queryValue(params, "name"), "eq.a b");
    EXPECT_EQ(queryValue(params, "or"), "(x.eq.1,y.eq.\"c,d\")");
    EXPECT_EQ(queryValue(params, "flag"), "");
    EXPECT_EQ(queryValue(params, "plus"), "a b");
    EXPECT_TRUE(queryParams("/rest/v1/t").empty());
}

// The largest accepted value is 9223372036854775807; one more gives nullopt instead of wrapping to
// a negative number. Leading zeros are allowed, but signs, blanks and exponents are not, even
// where a standard conversion function would accept them.
TEST(Numbers, DigitStringsAreParsedStrictlyAndNeverWrapped)
{
    const struct {
        std::string text;
        std::optional<long long> value;
    } cases[] = {
        {"0", 0},
        {"0042", 42},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e3", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE: bytes above 0x7f
        {"1\xff", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ascii::parseDigits(c.text), c.value) << c.text;
    }
}

TEST(Numbers, CaseMappingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(ascii::lower("AbC-Z_09@\xc3\x89\xff"), "abc-z_09@\xc3\x89\xff");
    EXPECT_EQ(ascii::upper("abc-z_09@\xc3\xa9\x80"), "ABC-Z_09@\xc3\xa9\x80");
    // The loop covers all 256 byte values, including those that are negative where char is signed.
    // The expected hex digits are looked up in a std::string, whose find does not match the zero
    // byte, whereas strchr would match the terminator.
    for (int c = -128; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(ascii::isDigit(ch), c >= '0' && c <= '9') << c;
        EXPECT_EQ(ascii::isHexDigit(ch), std::string("0123456789abcdefABCDEF").find(ch) != std::string::npos)
            << c;
    }
    // Filter keywords and paging with bytes above 0x7f are refused, not misread.
    EXPECT_EQ(rest_syntax::parseFilter("v", "is.NuLl", false).value, "null");
    EXPECT_THROW(rest_syntax::parseFilter("v", "is.\xc3\x89", false), RestError);
    const TableInfo table{"t", {{"id", "bigint"}}, {"id"}};
    // Besides malformed and overflowing text there is an upper bound: 1000000000000 parses as a
    // number but is refused. The limit check after the loop shows that 999999999999, one less,
    // still passes.
    for (const char *count :
         {"99999999999999999999", "9223372036854775808", "\xd9\xa1", "-1", "1000000000000"}) {
        EXPECT_THROW(RestQuery(table, QueryParams{{"limit", count}}, RequestRole::Api), RestError) << count;
        EXPECT_THROW(RestQuery(table, QueryParams{{"offset", count}}, RequestRole::Api), RestError) << count;
    }
    EXPECT_EQ(RestQuery(table, QueryParams{{"limit", "999999999999"}}, RequestRole::Api).limit(),
              999999999999LL);
}

TEST(Numbers, JsonNumbersMustBeWholeAndFit)
{
    const struct {
        const char *json;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"-7", -7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"1e3", 1000},
        {"1.5", std::nullopt},
        {"1e300", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"\"12\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto &c : cases) {
        // The value is wrapped in an array so that a bare number can be parsed as a JSON document,
        // then taken out again. In the table 1e3 counts as whole, 1e300 is whole but does not fit,
        // and the string "12" is not converted.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0);
        EXPECT_EQ(wholeNumber(value), c.value) << c.json;
    }
}

TEST(Numbers, ServerClockStaysWithinItsRange)
{
    ServerClock clock;
    const std::int64_t start = clock.nowSeconds();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(clock.advance(max));
    // This is the smallest 64-bit value, written as -max - 1 because its positive counterpart
    // cannot be represented. A range check that negated it would overflow.
    EXPECT_FALSE(clock.advance(-max - 1));
    EXPECT_FALSE(clock.advance(ServerClock::kMaxOffsetSeconds + 1));
    // The three refused steps must leave the clock where it was. The 5 seconds allow for real time
    // passing during the test.
    EXPECT_LE(clock.nowSeconds() - start, 5);
    EXPECT_TRUE(clock.advance(ServerClock::kMaxOffsetSeconds));
    EXPECT_FALSE(clock.advance(1));
    // The clock stands at the upper bound, so a step of minus twice the bound lands exactly on the
    // lower one. That is accepted, and one more second back is refused.
    EXPECT_TRUE(clock.advance(-2 * ServerClock::kMaxOffsetSeconds));
    EXPECT_FALSE(clock.advance(-1));
    // Without the reset the clock would still be at its lower bound, and the 3600 seconds would
    // not bring it past start.
    clock.reset();
    EXPECT_TRUE(clock.advance(3600));
    EXPECT_GE(clock.nowSeconds() - start, 3600);
}

TEST(Numbers, CommandLineNumbersMustFitTheirSetting)
{
    const auto parse = [](std::vector<std::string> arguments) {
        // The fixed arguments go in front, program name first, so a case lists just the option
        // under test. This must come before the pointers are taken, since inserting can move the
        // strings and leave argv dangling.
        arguments.insert(arguments.begin(),
                         {"vantoro-devbackend", "--db", "dbname=x", "--data-dir", "/tmp/x"});
        std::vector<char *> argv;
        for (std::string &argument : arguments) {
            argv.push_back(argument.data());
        }
        return Settings::fromCommandLine(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_EQ(parse({"--port", "65535"}).port, 65535);
    EXPECT_EQ(parse({"--max-rows", "2147483647"}).maxRows, std::numeric_limits<int>::max());
    EXPECT_EQ(parse({"--max-upload-bytes", "9223372036854775807"}).maxUploadBytes,
              std::numeric_limits<std::int64_t>::max());
    // Most values sit just past a type's range: 65536 for a 16-bit port, 2147483648 for int,
    // 9223372036854775808 for a signed 64-bit number and 18446744073709551616 for an unsigned one.
    // A lifetime of 0 is refused although it fits.
    const std::vector<std::vector<std::string>> refused = {
        {"--port", "65536"},
        {"--port", "4294967297"}, // 1 once narrowed to int
        {"--port", "-1"},
        {"--port", " 80"},
        {"--max-rows", "2147483648"},
        {"--access-token-ttl", "0"},
        {"--signed-url-ttl", "18446744073709551616"},
        {"--max-upload-bytes", "9223372036854775808"},
    };
    for (const auto &arguments : refused) {
        EXPECT_THROW(parse(arguments), std::invalid_argument) << arguments[0] << " " << arguments[1];
    }
}

TEST(ObjectPaths, AcceptOnlyCleanSegmentsOfTheBucket)
{
    // A valid path is a company, the bucket and at least one further segment; "77/Relazione è.pdf"
    // shows that deeper levels, blanks and UTF-8 letters pass. Refused are empty or dot segments,
    // backslashes, control characters, bytes that are not UTF-8, another bucket's name and a
    // 256-byte segment. The case with a zero byte gives its length, 16 + 3 = 19, because the
    // string would otherwise end at that byte.
    const struct {
        std::string path;
        std::string bucket;
        bool valid;
    } cases[] = {
        {"ACME/signatures/12_client.png", "signatures", true},
        {"ACME/client-documents/77/Relazione è.pdf", "client-documents", true},
        {"PLATFORM/app-releases/setup 1.1.4.exe", "app-releases", true},
        {"ACME/signatures", "signatures", false},
        {"ACME/signatures/", "signatures", false},
        {"ACME//signatures/x", "signatures", false},
        {"/ACME/signatures/x", "signatures", false},
        {"ACME/signatures/../x", "signatures", false},
        {"../signatures/x", "signatures", false},
        {"ACME/signatures/.", "signatures", false},
        {"ACME/signatures/a\\b", "signatures", false},
        {"ACME/signatures/a\tb", "signatures", false},
        {std::string("ACME/signatures/a\0b", 19), "signatures", false},
        {"ACME/signatures/\xff\xfe", "signatures", false},
        {"ACME/company-logos/logo.png", "signatures", false},
        {"ACME/signatures/" + std::string(256, 'x'), "signatures", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileStore::checkObjectPath(c.path, c.bucket).has_value(), c.valid) << c.path;
    }
}

TEST(Accounts, AccountEmailsOfDifferentCompaniesNeverCollide)
{
    EXPECT_EQ(AuthService::accountEmail("ACME", "mario@x.it"), "acme.mario@x.it");
    EXPECT_EQ(AuthService::accountEmail("SUPERADMIN", "op@x.it"), "superadmin.op@x.it");
    // A dot or lower-case letter in a code is escaped, so the first dot always
    // ends the company part.
    EXPECT_NE(AuthService::accountEmail("A.B", "c@x.it"), AuthService::accountEmail("A", "b.c@x.it"));
    EXPECT_NE(AuthService::accountEmail("ab", "c@x.it"), AuthService::accountEmail("AB", "c@x.it"));
}

TEST(Accounts, StoredPasswordFormIsVerifiedStrictly)
{
    // The stand-in verifies with the program's own hashing.
    const QString stored = PasswordHash::hash(QStringLiteral("segreto"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreto"), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("Segreto"), stored));
    // The search starts at 7, just past "pbkdf2$", so it finds the "$" that ends the iteration
    // count. The tail keeps the real salt and key, which lets the cases below spoil the count or
    // the prefix alone.
    const QString parts = stored.mid(stored.indexOf(QLatin1Char('$'), 7)); // "$salt$key"
    // The counts tried are zero, negative, not a number and too large for 32 bits. The others
    // change the prefix's case, use a salt and key of "!!", add a fourth field, or store the bare
    // password, which must not match itself.
    for (const QString &bad :
         {QStringLiteral("pbkdf2$0") + parts, QStringLiteral("pbkdf2$-1") + parts,
          QStringLiteral("pbkdf2$x") + parts, QStringLiteral("pbkdf2$99999999999") + parts,
          QStringLiteral("PBKDF2$1000") + parts, QStringLiteral("pbkdf2$1000$!!$!!"), stored + "$extra",
          QStringLiteral("segreto")}) {
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("segreto"), bad)) << bad.toStdString();
    }
}

TEST(Accounts, RateLimitCountsFailuresWithinTheWindow)
{
    // Two failures within 60 seconds limit a key, and keys are counted apart. Times are passed in,
    // so nothing has to wait. At 1060 the failure from 1000 is exactly 60 seconds old and no
    // longer counts, which leaves the one from 1030.
    RateLimiter limiter(2, 60);
    limiter.recordFailure("a", 1000);
    EXPECT_FALSE(limiter.isLimited("a", 1001));
    limiter.recordFailure("a", 1030);
    EXPECT_TRUE(limiter.isLimited("a", 1031));
    EXPECT_FALSE(limiter.isLimited("b", 1031));
    EXPECT_FALSE(limiter.isLimited("a", 1060)); // the first failure aged out
}

} // namespace

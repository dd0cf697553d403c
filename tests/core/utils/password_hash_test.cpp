// Password hashes: published vectors, the stored format, malformed stored
// texts and the off-thread variants.
#include "core/utils/password_hash.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace {

// Checks hashing and verifying of passwords against a stored text of four parts: scheme, round
// count, salt and key, joined by $ signs. This helper builds such texts by hand, with the count as
// text so that malformed counts can be written too. Known vectors pin verify() to the algorithm,
// and hash() is then checked through verify(). The remaining tests cover damaged texts, other
// round counts, the prefix test and the coroutine versions, which must give the same answers.
QString stored(const QString &count, const QByteArray &salt, const QByteArray &key)
{
    // The arg() overload with several values fills all places in one pass, so a percent sign
    // inside a value is not taken for a place marker.
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(count, QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

// Published PBKDF2-HMAC-SHA-256 vectors (the 80,000-round one is from RFC 7914
// section 11); the first 32 bytes of each derived key.
struct Vector {
    const char *password;
    const char *salt;
    // Goes into the stored text as its count, so verify() has to run this many rounds to reach the
    // key.
    int iterations;
    const char *keyHex;
};
// Other tests use entries 0 and 1 by index as the one-round and two-round keys of the same
// password and salt, so those two must keep their places.
const Vector kVectors[] = {
    {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
    {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
    {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
    {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
};

TEST(PasswordHashTest, AgreesWithPublishedVectors)
{
    for (const auto &v : kVectors) {
        const QString text = stored(QString::number(v.iterations), v.salt, QByteArray::fromHex(v.keyHex));
        EXPECT_TRUE(PasswordHash::verify(QString::fromUtf8(v.password), text))
            << v.password << " " << v.iterations;
        // One character more must fail, so a verify() that accepts everything does not pass.
        EXPECT_FALSE(PasswordHash::verify(QString::fromUtf8(v.password) + "x", text));
    }
}

TEST(PasswordHashTest, HashIsSaltedAndVerifiesItself)
{
    // Includes the empty password, which is hashed like any other, and one with outer blanks and a
    // non-ASCII letter.
    for (const QString &password : {QStringLiteral("segreto"), QString(), QStringLiteral(" città ")}) {
        const QString a = PasswordHash::hash(password);
        const QString b = PasswordHash::hash(password);
        // The same password twice gives different texts because each call draws its own salt.
        // Stored hashes therefore cannot be compared directly; verify() has to read the salt from
        // the text.
        EXPECT_NE(a, b);
        // 14 characters for "pbkdf2$100000$", 24 for the salt in base64, 1 for the separator and
        // 44 for the 32-byte key add up to 83. A change of salt length, key length or round count
        // can alter this, which matters wherever the text is stored in a field of fixed width.
        EXPECT_EQ(a.size(), 83);
        EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2$100000$")));
        EXPECT_TRUE(PasswordHash::verify(password, a));
        EXPECT_TRUE(PasswordHash::verify(password, b));
        EXPECT_FALSE(PasswordHash::verify(password + "!", a));
        EXPECT_TRUE(PasswordHash::looksHashed(a));
    }
    // No trimming: the blanks are part of the password.
    EXPECT_FALSE(
        PasswordHash::verify(QStringLiteral("città"), PasswordHash::hash(QStringLiteral(" città "))));
}

// Every text is tried with the right password, so a refusal must come from the text itself.
// Damaged input has to give false and not an exception, which would fail the test as well.
TEST(PasswordHashTest, MalformedStoredTextsAreNoMatch)
{
    const QByteArray salt = "salt";
    const QByteArray key = QByteArray::fromHex(kVectors[0].keyHex); // "password", 1 round
    const QString good = stored("1", salt, key);
    // Shows first that the undamaged text matches. Without this, the cases below could all be
    // refused for some shared reason, such as a wrong salt.
    ASSERT_TRUE(PasswordHash::verify("password", good));

    const QString b64Salt = QString::fromLatin1(salt.toBase64());
    const QString b64Key = QString::fromLatin1(key.toBase64());
    // Most entries change one part of the good text and keep the rest. A key must be exactly 32
    // bytes: 31 and 33 are both refused, and so is an empty one, which a comparison over the
    // stored length alone would accept.
    const QString cases[] = {
        QString(),
        QStringLiteral("password"),                                          // legacy plain text
        QStringLiteral("pbkdf2$1$") + b64Salt,                               // three parts
        good + QStringLiteral("$extra"),                                     // five parts
        QStringLiteral("PBKDF2$1$") + b64Salt + "$" + b64Key,                // scheme is case-sensitive
        QStringLiteral("bcrypt$1$") + b64Salt + "$" + b64Key,                // another scheme
        stored("0", salt, key),                                              // zero rounds
        stored("-1", salt, key),                                             // negative
        stored("abc", salt, key),                                            // not a number
        stored("", salt, key),                                               // empty count
        stored("10000001", salt, key),                                       // above the cap
        stored("99999999999999999999999", salt, key),                        // overflows
        QStringLiteral("pbkdf2$1$@@@@$") + b64Key,                           // salt not base64
        QStringLiteral("pbkdf2$1$") + b64Salt + "$" + b64Key.left(10) + "*", // key not base64
        stored("1", salt, key.left(31)),                                     // short key
        stored("1", salt, key + "x"),                                        // long key
        stored("1", salt, QByteArray()),                                     // no key
    };
    for (const QString &text : cases) {
        EXPECT_FALSE(PasswordHash::verify("password", text)) << text.toStdString();
    }
}

// The round count is taken from the stored text and not from the current default, so hashes made
// with another count stay usable when the default changes.
TEST(PasswordHashTest, OtherIterationCountsVerifyWithTheirOwnCount)
{
    const QString text = stored("2", "salt", QByteArray::fromHex(kVectors[1].keyHex));
    EXPECT_TRUE(PasswordHash::verify("password", text));
    // The same key presented as a one-round hash does not match.
    EXPECT_FALSE(
        PasswordHash::verify("password", stored("1", "salt", QByteArray::fromHex(kVectors[1].keyHex))));
}

// Only the prefix with its $ sign counts: "pbkdf2$" alone is enough, "pbkdf2" is not. A true
// result therefore does not mean that verify() can use the text.
TEST(PasswordHashTest, LooksHashedTestsThePrefixCaseSensitively)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("pbkdf2$"), true},
        {QStringLiteral("pbkdf2$100000$abc$def"), true},
        {QStringLiteral("PBKDF2$100000$abc$def"), false},
        {QStringLiteral("pbkdf2"), false},
        {QString(), false},
        {QStringLiteral("segreto"), false},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(PasswordHash::looksHashed(text), expected) << text.toStdString();
    }
}

TEST(PasswordHashTest, AsyncVariantsGiveTheSameResults)
{
    // The salt is random, so the result cannot be compared with that of hash(); it is checked by
    // verifying it instead.
    const QString text = awaitTask(PasswordHash::hashAsync(QStringLiteral("segreto")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreto"), text));
    EXPECT_TRUE(awaitTask(PasswordHash::verifyAsync(QStringLiteral("segreto"), text)));
    EXPECT_FALSE(awaitTask(PasswordHash::verifyAsync(QStringLiteral("sbagliato"), text)));
    // A malformed text, with zero rounds and empty salt and key, comes back as false through the
    // task too, not as an exception.
    EXPECT_FALSE(
        awaitTask(PasswordHash::verifyAsync(QStringLiteral("segreto"), QStringLiteral("pbkdf2$0$$"))));
}

} // namespace

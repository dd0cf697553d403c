// Addresses of the update site, which sites are accepted, the installer's
// local file name from an untrusted version, and the streamed digest.
#include "core/update/installer_download.h"
#include "core/update/sha256_stream.h"
#include "core/update/update_channel.h"

#include "support/fake_clock.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(UpdateChannelTest, ManifestAndFileAddresses)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1767225600000 + 59999));
    const UpdateChannel channel(QStringLiteral("https://updates.example.com/vantoro/"));
    EXPECT_EQ(channel.manifestUri().toString(),
              QStringLiteral("https://updates.example.com/vantoro/latest.json?t=29453760"));
    clock.advanceMs(1);
    EXPECT_EQ(channel.manifestUri().toString(),
              QStringLiteral("https://updates.example.com/vantoro/latest.json?t=29453761"));

    struct Case {
        const char *file;
        const char *expected;
    };
    const QList<Case> cases = {
        {"Vantoro-Setup-1.2.0.exe", "https://updates.example.com/vantoro/Vantoro-Setup-1.2.0.exe?v=9"},
        {"win/setup 1.exe", "https://updates.example.com/vantoro/win/setup%201.exe?v=9"},
        // A query or fragment in the name stays part of the path.
        {"setup.exe?v=1#x", "https://updates.example.com/vantoro/setup.exe%3Fv=1%23x?v=9"},
        // Whatever the name, the host stays the site's.
        {"//evil.example/x.exe", "https://updates.example.com/vantoro///evil.example/x.exe?v=9"},
        {"@evil.example/x.exe", "https://updates.example.com/vantoro/@evil.example/x.exe?v=9"},
    };
    for (const Case &c : cases) {
        const QUrl url = channel.fileUri(QString::fromUtf8(c.file), 9);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.file;
        EXPECT_EQ(url.host(), QStringLiteral("updates.example.com")) << c.file;
    }
}

TEST(UpdateChannelTest, OnlyHttpsOrLoopbackSitesAreAllowed)
{
    struct Case {
        const char *base;
        bool allowed;
    };
    const QList<Case> cases = {
        {"https://updates.example.com", true},
        {"https://updates.example.com/vantoro/", true},
        {"HTTPS://Updates.Example.com", true},
        {"http://127.0.0.1:8080/updates", true},
        {"http://127.1.2.3/updates", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://updates.example.com", false},
        {"http://10.0.0.1/updates", false},
        {"http://127.0.0.1.evil.example/updates", false},
        {"ftp://127.0.0.1/updates", false},
        {"file:///tmp/updates", false},
        {"https://user:secret@updates.example.com", false},
        {"https://updates.example.com/?x=1", false},
        {"updates.example.com", false},
        {"https://", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpdateChannel(QString::fromUtf8(c.base)).isAllowed(), c.allowed) << c.base;
    }
}

TEST(UpdateChannelTest, InstallerFileNameFromAnUntrustedVersion)
{
    struct Case {
        const char *version;
        const char *expected;
    };
    const QList<Case> cases = {
        {"1.2.0", "Vantoro-Setup-1.2.0.exe"},
        {"1.2.0-beta.1", "Vantoro-Setup-1.2.0-beta.1.exe"},
        {"../../evil", "Vantoro-Setup-evil.exe"},
        {"..\\..\\Windows\\System32\\evil", "Vantoro-Setup-Windows-System32-evil.exe"},
        {"C:/x y:z", "Vantoro-Setup-C-x-y-z.exe"},
        {"1.2 «neu» ünd ß", "Vantoro-Setup-1.2-neu-nd.exe"},
        {"1.2\n\r\t\x01", "Vantoro-Setup-1.2.exe"},
        {"...", "Vantoro-Setup-9.exe"},
        {"", "Vantoro-Setup-9.exe"},
        {"/", "Vantoro-Setup-9.exe"},
        {"1234567890123456789012345678901234567890123456789",
         "Vantoro-Setup-1234567890123456789012345678901234567890.exe"},
        {"123456789012345678901234567890123456789-----",
         "Vantoro-Setup-123456789012345678901234567890123456789.exe"},
    };
    for (const Case &c : cases) {
        const QString name = installerFileName(QString::fromUtf8(c.version), 9);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.version;
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                     name.contains(QStringLiteral("..")))
            << c.version;
    }
}

TEST(UpdateChannelTest, StreamedDigestMatchesTheWholeOne)
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i) {
        data.append(char(i * 7));
    }
    Sha256Stream stream;
    for (qsizetype offset = 0; offset < data.size(); offset += 65536) {
        stream.add(QByteArrayView(data).sliced(offset, std::min<qsizetype>(65536, data.size() - offset)));
    }
    EXPECT_EQ(stream.finishHex(),
              QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
    EXPECT_THROW(stream.finishHex(), std::runtime_error);

    Sha256Stream empty;
    EXPECT_EQ(empty.finishHex(),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

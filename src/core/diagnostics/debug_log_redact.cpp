// The redactions every log line passes before it is stored. They run in a
// fixed order, each over the whole text: later rules see the placeholders of
// earlier ones.
#include "core/diagnostics/debug_log.h"

#include "build_settings.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement; // may refer to captured groups as \1, \2
};

const std::vector<Rule> &rules()
{
    using RE = QRegularExpression;
    static const std::vector<Rule> list = {
        // Password hashes of the program's own stored form.
        {RE(QStringLiteral(R"(pbkdf2\$[0-9]+\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+)")),
         QStringLiteral("[hash nascosto]")},
        // JSON Web Tokens: the first segment encodes '{"'.
        {RE(QStringLiteral(R"(eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)")),
         QStringLiteral("[token nascosto]")},
        // Authorisation credentials after the scheme word.
        {RE(QStringLiteral(R"(\b(Bearer|Basic)\s+[^\s"',;]+)"), RE::CaseInsensitiveOption),
         QStringLiteral(R"(\1 [nascosto])")},
        // Parameters of signed transfer URLs.
        {RE(QStringLiteral(R"((X-Amz-Signature|X-Amz-Credential|X-Amz-Security-Token)=[^&\s"']+)"),
            RE::CaseInsensitiveOption),
         QStringLiteral(R"(\1=[nascosto])")},
        // Backend secret and publishable keys, mail-service keys and backend
        // personal access tokens.
        {RE(QStringLiteral(
             R"(\b(?:sb_secret_|sb_publishable_)[A-Za-z0-9_-]+|\bre_[A-Za-z0-9]{16,}|\bsbp_[A-Za-z0-9]{16,})")),
         QStringLiteral("[chiave nascosta]")},
        // Secret-looking fields: the name and separator stay, the value goes.
        {RE(QStringLiteral(
                R"((password|passwd|pwd|secret|token|apikey|api_key|authorization|bearer|pbkdf2)((?:["']?\s*[:=]\s*["']?)|\s+)([^\s"',;}]+))"),
            RE::CaseInsensitiveOption),
         QStringLiteral(R"(\1\2[nascosto])")},
        // E-mail addresses: first character of the local part, then ***.
        {RE(QStringLiteral(R"(([A-Za-z0-9._%+-])[A-Za-z0-9._%+-]*@([A-Za-z0-9.-]+\.[A-Za-z]{2,}))")),
         QStringLiteral(R"(\1***@\2)")},
    };
    return list;
}

// Secret values known by their exact text: the build's map-tile token from
// the start, and whatever addSecretValue adds (a token set at run time).
struct SecretValues {
    QMutex mutex;
    QStringList values;
};

constexpr qsizetype kShortestSecret = 8;

SecretValues &secretValues()
{
    static SecretValues *secrets = [] {
        auto *created = new SecretValues;
        const QString buildToken = BuildSettings::mapboxAccessToken();
        if (buildToken.size() >= kShortestSecret) {
            created->values.append(buildToken);
        }
        return created;
    }();
    return *secrets;
}

} // namespace

void DebugLog::addSecretValue(const QString &value)
{
    if (value.size() < kShortestSecret) {
        return;
    }
    SecretValues &secrets = secretValues();
    const QMutexLocker lock(&secrets.mutex);
    if (!secrets.values.contains(value)) {
        secrets.values.append(value);
    }
}

QString DebugLog::redact(const QString &text)
{
    QString result = text;
    QStringList secrets;
    {
        SecretValues &known = secretValues();
        const QMutexLocker lock(&known.mutex);
        secrets = known.values;
    }
    for (const QString &secret : std::as_const(secrets)) {
        result.replace(secret, QStringLiteral("[token nascosto]"));
    }
    for (const Rule &rule : rules()) {
        result.replace(rule.pattern, rule.replacement);
    }
    return result;
}

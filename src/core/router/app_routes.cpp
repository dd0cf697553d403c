// Route patterns and matching.
#include "core/router/app_routes.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Matches locations to routes by comparing segments. match strips query and fragment with pathOf,
// splits the path and each pattern with segmentsOf, and takes the first pattern of equal length
// whose segments all fit. An id that is not a number does not prevent a match; it leaves the
// page's id empty for the redirect to judge. The role homes and the way back are fixed tables
// beside this.
QStringList segmentsOf(const QString &path)
{
    // "/" has no segments; "/a/b" has two. An empty segment (a doubled or
    // trailing slash) is kept, so such a path matches no pattern.
    if (path == QStringLiteral("/")) {
        return {};
    }
    QStringList segments = path.split(QLatin1Char('/'));
    // The leading slash makes split() return an empty first entry: "/a/b" gives "", "a", "b".
    // match has made sure that the slash is there.
    segments.removeFirst();
    return segments;
}

} // namespace

QString AppRoutes::pattern(AppRouteId route)
{
    switch (route) {
    case AppRouteId::login:
        return QStringLiteral("/");
    case AppRouteId::signup:
        return QStringLiteral("/signup");
    case AppRouteId::superAdmin:
        return QStringLiteral("/superadmin");
    case AppRouteId::technicianHome:
        return QStringLiteral("/technician");
    case AppRouteId::intervention:
        return QStringLiteral("/technician/:id");
    case AppRouteId::adulticideTracker:
        return QStringLiteral("/technician/adulticide/:id");
    case AppRouteId::larvicideCampaign:
        return QStringLiteral("/technician/larvicide/:id");
    case AppRouteId::office:
        return QStringLiteral("/office");
    case AppRouteId::clientPortal:
        return QStringLiteral("/client/:id");
    }
    return QString();
}

QList<AppRouteId> AppRoutes::all()
{
    // match tries only the routes listed here, so a new AppRouteId must be added. No path fits two
    // of the present patterns, but a fixed path such as "/technician/x" would have to stand before
    // intervention, whose ":id" takes any text.
    return {AppRouteId::login,
            AppRouteId::signup,
            AppRouteId::superAdmin,
            AppRouteId::technicianHome,
            AppRouteId::intervention,
            AppRouteId::adulticideTracker,
            AppRouteId::larvicideCampaign,
            AppRouteId::office,
            AppRouteId::clientPortal};
}

QString AppRoutes::pathOf(const QString &location)
{
    // Cuts at whichever sign comes first: in "/client/4?a=1#b" that is index 9, which leaves
    // "/client/4".
    const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? location : location.left(end);
}

std::optional<RoutePage> AppRoutes::match(const QString &location)
{
    const QString path = pathOf(location);
    if (!path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QStringList segments = segmentsOf(path);
    for (AppRouteId route : all()) {
        const QStringList expected = segmentsOf(pattern(route));
        if (expected.size() != segments.size()) {
            continue;
        }
        RoutePage page{route, location, path, QString(), std::nullopt};
        bool matches = true;
        for (qsizetype i = 0; i < expected.size() && matches; ++i) {
            if (expected[i] == QStringLiteral(":id")) {
                // "/technician/" has the two segments this pattern needs, but the second is empty,
                // so it is refused here.
                matches = !segments[i].isEmpty();
                page.idText = segments[i];
            } else {
                matches = expected[i] == segments[i];
            }
        }
        if (matches) {
            // "/technician/abc" still matches, with idText "abc" and no id. Routes without ":id"
            // have an empty idText, which also gives none.
            page.id = parseWholeNumber(page.idText);
            return page;
        }
    }
    return std::nullopt;
}

std::optional<qint64> AppRoutes::parseWholeNumber(const QString &text)
{
    // The form is tested first because toLongLong alone would also accept a leading plus sign.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone do not guarantee a fit: 9223372036854775807 is the largest value accepted, and
    // one more clears ok and gives none.
    return ok ? std::optional(value) : std::nullopt;
}

QString AppRoutes::_homeFor(const AppSession &session)
{
    switch (session.role) {
    case AppRole::superAdmin:
        return QStringLiteral("/superadmin");
    case AppRole::office:
        return QStringLiteral("/office");
    case AppRole::technician:
        return QStringLiteral("/technician");
    case AppRole::client:
        return QStringLiteral("/client/") + QString::number(session.clientId.value_or(0));
    }
    return QStringLiteral("/");
}

std::optional<QString> AppRoutes::homeAbove(AppRouteId route)
{
    switch (route) {
    case AppRouteId::intervention:
    case AppRouteId::adulticideTracker:
    case AppRouteId::larvicideCampaign:
        return pattern(AppRouteId::technicianHome);
    case AppRouteId::login:
    case AppRouteId::signup:
    case AppRouteId::superAdmin:
    case AppRouteId::technicianHome:
    case AppRouteId::office:
    case AppRouteId::clientPortal:
        // Without a home above, canGoBack is false for such a page when it stands alone on the
        // stack.
        break;
    }
    return std::nullopt;
}

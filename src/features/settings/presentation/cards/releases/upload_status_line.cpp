/*
 * Picks the icon, colour, text and progress bar for the state of a file transfer, then flattens
 * them into a map for a list row. States whose initialiser stops at the text leave the bar members
 * at their defaults.
 */
#include "upload_status_line.h"

#include "core/theme/app_colors.h"
#include "l10n/generated/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kRed = QColor::fromRgb(AppColors::scheme::error);
const QColor kOrange = QColor::fromRgb(AppColors::accentOrange);
const QColor kGreen = QColor::fromRgb(0xFF2FBF71);

} // namespace

UploadStatusLine UploadStatusLine::of(const AppLocalizations &texts, const UploadState &state)
{
    using Kind = UploadState::Kind;
    switch (state.kind) {
    case Kind::gaveUp:
        return {QStringLiteral("error"), kRed, texts.releasesStatusFailed()};
    case Kind::retrying:
        return {QStringLiteral("sync_problem"), kOrange, texts.releasesStatusRetrying()};
    case Kind::inProgress:
        // A known fraction gives a measured bar; without one the bar below is indeterminate.
        if (state.fraction) {
            // The whole percent sent, rounded down; the tolerance keeps 0.29
            // (28.999... in binary) at 29.
            const double fraction = std::clamp(*state.fraction, 0.0, 1.0);
            // The text gets the whole percent and the bar the exact share: 0.4567 reads 45 while
            // the bar stands at 0.4567, and 1.2 is clamped to 1 and reads 100.
            return {QStringLiteral("cloud_upload"),
                    kOrange,
                    texts.releasesStatusUploading(static_cast<qint64>(std::floor(fraction * 100 + 1e-9))),
                    true,
                    false,
                    fraction};
        }
        return {QStringLiteral("cloud_upload"), kOrange, texts.releasesStatusUploadingStart(), true, true};
    case Kind::waiting:
        return {QStringLiteral("schedule"), kOrange, texts.releasesStatusWaiting(), true, true};
    case Kind::elsewhere:
        return {QStringLiteral("devices_other"), kOrange, texts.releasesStatusElsewhere()};
    case Kind::done:
        return {QStringLiteral("cloud_done"), kGreen, texts.releasesStatusUploaded()};
    }
    // Reached only by a value outside the listed kinds.
    return {};
}

QVariantMap UploadStatusLine::toVariant() const
{
    // These keys are role names of the release rows' model, so a rename must be made in both
    // places.
    return {{QStringLiteral("statusIcon"), icon},
            {QStringLiteral("statusColor"), color},
            {QStringLiteral("statusText"), text},
            {QStringLiteral("barShown"), barShown},
            {QStringLiteral("barIndeterminate"), barIndeterminate},
            {QStringLiteral("barValue"), barValue}};
}

/*
 * Thin glue that ties the campaign screens to the localizer, the location code and the
 * process-wide route recorder. View, localizer and messenger are held through QPointer, so a
 * callback that arrives after one of them is destroyed finds null instead of a dangling address.
 */
#include "features/campaigns/presentation/screens/campaign_screen_support.h"

#include "core/i18n/describe_error.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

// The screens' maps.
Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)

namespace campaign_screens {

ProviderProperty::ErrorText errorWithDetail(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

ViewContext viewContextOf(QObject *view, Localizer &localizer, std::function<void(const QString &)> show)
{
    return ViewContext{QPointer<QObject>(view), QPointer<Localizer>(&localizer), std::move(show)};
}

void showRouteSavedSnackBars(ProviderContainer &container, Localizer &localizer, ScaffoldMessenger *messenger,
                             QObject *owner)
{
    const std::shared_ptr<AdulticideRouteRecorder> recorder = container.read(adulticideRouteRecorderProvider);
    // `owner` is the connection's context, so Qt drops the connection when it is destroyed; a
    // second call with the same owner would show the snack bar twice. The catalogue is read when
    // the signal arrives, so the text follows a later language change.
    QObject::connect(recorder.get(), &AdulticideRouteRecorder::routeSaved, owner,
                     [texts = QPointer<Localizer>(&localizer), target = QPointer<ScaffoldMessenger>(messenger)] {
                         if (texts && target) {
                             target->showSnackBar(texts->catalogue().campaignRouteSavedSnack());
                         }
                     });
}

} // namespace campaign_screens

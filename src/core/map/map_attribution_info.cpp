// Attribution sources as QML values.
#include "core/map/map_attribution_info.h"

#include "core/map/tile_layer.h"

// Turns each attribution source into a map under the keys QML reads, keeping the order of the
// sources; the list is built anew on each call.
QVariantList MapAttributionInfo::sources() const
{
    QVariantList list;
    for (const AttributionSource &source : buildMapboxAttribution().sources) {
        list.append(QVariantMap{{QStringLiteral("text"), source.text},
                                {QStringLiteral("underlined"), source.underlined},
                                {QStringLiteral("copyrightSign"), source.copyrightSign}});
    }
    return list;
}

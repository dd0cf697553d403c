/*
 * Formats the message once, in the constructor, so that the pointer returned by what() stays valid
 * as long as the exception object; id 42 reads "campagna #42".
 */
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"

#include <QString>

CloudSyncFailedException::CloudSyncFailedException(qint64 campaignId)
    : m_campaignId(campaignId),
      m_what(
          QStringLiteral("CloudSyncFailedException: la campagna #%1 è stata salvata in locale ma non è stato "
                         "possibile sincronizzarla con Supabase (verrà ritentato alla prossima modifica).")
              .arg(campaignId)
              .toStdString())
{
}

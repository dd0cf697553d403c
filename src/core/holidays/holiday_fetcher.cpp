#include "core/holidays/holiday_fetcher.h"

#include "build_settings.h"
#include "core/cloud/http_client.h"
#include "platform/clock.h"

HolidayFetcher::HolidayFetcher()
    : HolidayFetcher(BuildSettings::openHolidaysBaseUrl(), BuildSettings::nagerBaseUrl())
{
}

HolidayFetcher::HolidayFetcher(QString openHolidaysBaseUrl, QString nagerBaseUrl,
                               std::shared_ptr<HttpClient> http, Clock *clock)
    : m_openHolidaysBaseUrl(std::move(openHolidaysBaseUrl)), m_nagerBaseUrl(std::move(nagerBaseUrl)),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_clock(clock ? clock : &Clock::instance())
{
}

HolidayFetcher::~HolidayFetcher() = default;

QCoro::Task<HolidayFetchResult> HolidayFetcher::fetch(QString, std::optional<QString>, int)
{
    co_return HolidayFetchResult{};
}

QCoro::Task<QList<HolidaySubdivision>> HolidayFetcher::subdivisions(QString)
{
    co_return QList<HolidaySubdivision>{};
}

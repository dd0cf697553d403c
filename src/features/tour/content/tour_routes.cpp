/*
 * Builds the four role tours as constant step lists, from which the tour controller takes the
 * section to open and the anchors to spotlight. Small helpers fix the shape of each kind of step,
 * and a lambda in each route binds its role, padding and radius. Each route is a function-local
 * static, so texts are stored as functions of the catalogue rather than as strings, which would
 * freeze the language of the first call. Step ids are saved as resume points: renaming one makes a
 * tour saved at it start again from the first step.
 */
#include "features/tour/content/tour_routes.h"

#include "core/i18n/label_enums.h"
#include "core/router/shell_navigation.h"
#include "features/client/domain/client_tabs.h"

// The title and body of a step: the catalogue's tour<Role><Name>Title and
// tour<Role><Name>Body.
#define TOUR_TEXTS(key)                                                                                      \
    [](const AppLocalizations &t) { return t.key##Title(); },                                                \
        [](const AppLocalizations &t) { return t.key##Body(); }

namespace {

// The invalid variant makes hasSection() false, so the controller shows this step without waiting
// for a navigator or switching section. With both anchors empty, anchors() returns an empty list
// and there is nothing to spotlight.
TourStep welcome(QString id, TourText title, TourText body)
{
    return TourStep{
        std::move(id), std::move(title), std::move(body), QVariant(), std::nullopt, std::nullopt, 6, 14};
}

// Builds the last step of a tour. It opens the settings section and tries the restart card first,
// then the settings' navigation entry when the card is not on screen. The template parameter is
// the role's own section enum, so one helper serves all four shells.
template <typename Section>
TourStep closing(AppRole role, QString id, TourText title, TourText body, Section settings)
{
    // QVariant::fromValue keeps the enum's own type inside the variant, so a section of one shell
    // does not compare equal to a section of another, even when their numbers match.
    return TourStep{std::move(id),
                    std::move(title),
                    std::move(body),
                    QVariant::fromValue(settings),
                    tourRestartAnchorFor(role),
                    TourAnchorId::navItem(role, settings),
                    10,
                    18};
}

// A section step spotlighting the section's navigation entry.
template <typename Section>
TourStep section(AppRole role, QString id, TourText title, TourText body, Section value, qreal padding,
                 qreal radius)
{
    // There is no fallback here, because the navigation entry is itself the first choice. Padding
    // and radius are left to the caller, since they differ between the roles' shells: a padding of
    // 6 turns an entry of 100 by 40 into a spotlight of 112 by 52, and one of 16 makes it 132 by
    // 72.
    return TourStep{std::move(id),
                    std::move(title),
                    std::move(body),
                    QVariant::fromValue(value),
                    TourAnchorId::navItem(role, value),
                    std::nullopt,
                    padding,
                    radius};
}

// A section step spotlighting an element of the section, falling back to the
// section's navigation entry.
template <typename Section>
TourStep element(AppRole role, QString id, TourText title, TourText body, Section value, TourAnchorId anchor)
{
    // Anchor order matters: anchors() lists the element before the navigation entry, so swapping
    // the two would make the entry win whenever both are on screen.
    return TourStep{std::move(id),
                    std::move(title),
                    std::move(body),
                    QVariant::fromValue(value),
                    std::move(anchor),
                    TourAnchorId::navItem(role, value),
                    10,
                    18};
}

} // namespace

// Role and name together form the anchor's id. The dashboard cards step of the office tour uses
// it, with the dashboard's navigation entry as its fallback.
TourAnchorId tourOfficeDashboardCardsAnchor()
{
    return TourAnchorId::element(AppRole::office, QStringLiteral("dashboard_cards"));
}

// This card may be missing, for example when the list is empty; the step that uses it then falls
// back to the navigation entry of its section.
TourAnchorId tourTechnicianTodayFirstCardAnchor()
{
    return TourAnchorId::element(AppRole::technician, QStringLiteral("today_first_card"));
}

// The client's tour has ten steps: the welcome at index 0, eight tabs at 1 to 8 and the closing
// step at 9. The last tab and the closing step share the settings section but differ in id and
// anchor, so each can be resumed on its own.
const TourRoute &clientTour()
{
    // Built once, on the first call, and kept until the process ends. The controller's state
    // stores the address of the route, so the function has to return this one object and not a
    // fresh copy.
    static const TourRoute route = [] {
        const AppRole r = AppRole::client;
        // Binds the role and the client shell's spotlight size, so the entries below state only
        // id, texts and tab. TOUR_TEXTS expands to two arguments, title and body, which is why
        // three written arguments fill four parameters.
        auto tab = [r](QString id, TourText title, TourText body, ClientTabId value) {
            return section(r, std::move(id), std::move(title), std::move(body), value, 16, 12);
        };
        // The area label is a function too, and is looked up in the catalogue given to
        // areaLabel().
        return TourRoute(
            r, [](const AppLocalizations &t) { return t.areaClient(); },
            {
                welcome(QStringLiteral("client.benvenuto"), TOUR_TEXTS(tourClientBenvenuto)),
                tab(QStringLiteral("client.anagrafica"), TOUR_TEXTS(tourClientAnagrafica),
                    ClientTabId::anagrafica),
                tab(QStringLiteral("client.storico"), TOUR_TEXTS(tourClientStorico), ClientTabId::storico),
                tab(QStringLiteral("client.supporto"), TOUR_TEXTS(tourClientSupporto), ClientTabId::supporto),
                tab(QStringLiteral("client.campagne"), TOUR_TEXTS(tourClientCampagne), ClientTabId::campagne),
                tab(QStringLiteral("client.documentale"), TOUR_TEXTS(tourClientDocumentale),
                    ClientTabId::documentale),
                tab(QStringLiteral("client.sicurezza"), TOUR_TEXTS(tourClientSicurezza),
                    ClientTabId::sicurezza),
                tab(QStringLiteral("client.compliance"), TOUR_TEXTS(tourClientCompliance),
                    ClientTabId::compliance),
                tab(QStringLiteral("client.impostazioni"), TOUR_TEXTS(tourClientImpostazioni),
                    ClientTabId::impostazioni),
                closing(r, QStringLiteral("client.visita_guidata"), TOUR_TEXTS(tourClientVisitaGuidata),
                        ClientTabId::impostazioni),
            });
    }();
    return route;
}

// The office's tour has seventeen steps, at index 0 to 16. The dashboard takes two of them in a
// row, first its navigation entry and then its cards, so the second opens the section that is
// already showing. Progress saved at "office.calendario" resumes at index 3, after the welcome and
// these two.
const TourRoute &officeTour()
{
    static const TourRoute route = [] {
        const AppRole r = AppRole::office;
        using S = OfficeScreenId;
        // Office entries get a smaller margin than the client's tabs, 6 instead of 16, with a
        // radius of 14.
        auto sec = [r](QString id, TourText title, TourText body, S value) {
            return section(r, std::move(id), std::move(title), std::move(body), value, 6, 14);
        };
        return TourRoute(
            r, [](const AppLocalizations &t) { return t.areaOffice(); },
            {
                welcome(QStringLiteral("office.benvenuto"), TOUR_TEXTS(tourOfficeBenvenuto)),
                sec(QStringLiteral("office.dashboard"), TOUR_TEXTS(tourOfficeDashboard), S::dashboard),
                element(r, QStringLiteral("office.dashboard.riquadri"),
                        TOUR_TEXTS(tourOfficeDashboardRiquadri), S::dashboard,
                        tourOfficeDashboardCardsAnchor()),
                sec(QStringLiteral("office.calendario"), TOUR_TEXTS(tourOfficeCalendario), S::calendario),
                sec(QStringLiteral("office.approvazioni"), TOUR_TEXTS(tourOfficeApprovazioni),
                    S::approvazioni),
                sec(QStringLiteral("office.rapporti"), TOUR_TEXTS(tourOfficeRapporti), S::rapportiIntervento),
                sec(QStringLiteral("office.articoli"), TOUR_TEXTS(tourOfficeArticoli), S::articoli),
                sec(QStringLiteral("office.tecnici"), TOUR_TEXTS(tourOfficeTecnici), S::tecnici),
                sec(QStringLiteral("office.clienti"), TOUR_TEXTS(tourOfficeClienti), S::clienti),
                sec(QStringLiteral("office.ticket"), TOUR_TEXTS(tourOfficeTicket), S::ticket),
                sec(QStringLiteral("office.presenze"), TOUR_TEXTS(tourOfficePresenze), S::presenze),
                sec(QStringLiteral("office.campagne"), TOUR_TEXTS(tourOfficeCampagne), S::campagne),
                sec(QStringLiteral("office.schede_sicurezza"), TOUR_TEXTS(tourOfficeSchedeSicurezza),
                    S::schedeSicurezza),
                sec(QStringLiteral("office.mezzi"), TOUR_TEXTS(tourOfficeMezzi), S::mezziAziendali),
                sec(QStringLiteral("office.compliance"), TOUR_TEXTS(tourOfficeCompliance), S::compliance),
                sec(QStringLiteral("office.impostazioni"), TOUR_TEXTS(tourOfficeImpostazioni),
                    S::impostazioni),
                closing(r, QStringLiteral("office.visita_guidata"), TOUR_TEXTS(tourOfficeVisitaGuidata),
                        S::impostazioni),
            });
    }();
    return route;
}

// The shortest tour, with six steps: the welcome, four sections and the closing step at index 5. A
// new section belongs before the closing step, since the controller completes the tour after
// whatever step is last in the list.
const TourRoute &superAdminTour()
{
    static const TourRoute route = [] {
        const AppRole r = AppRole::superAdmin;
        using S = SuperAdminScreenId;
        // Same spotlight size as in the office, but bound to this shell's own section enum, so
        // passing a section of another role does not compile.
        auto sec = [r](QString id, TourText title, TourText body, S value) {
            return section(r, std::move(id), std::move(title), std::move(body), value, 6, 14);
        };
        return TourRoute(
            r, [](const AppLocalizations &t) { return t.areaSuperAdmin(); },
            {
                welcome(QStringLiteral("superadmin.benvenuto"), TOUR_TEXTS(tourSuperadminBenvenuto)),
                sec(QStringLiteral("superadmin.licenze"), TOUR_TEXTS(tourSuperadminLicenze), S::licenzeDitte),
                sec(QStringLiteral("superadmin.segnalazioni"), TOUR_TEXTS(tourSuperadminSegnalazioni),
                    S::segnalazioni),
                sec(QStringLiteral("superadmin.compliance"), TOUR_TEXTS(tourSuperadminCompliance),
                    S::sicurezzaCompliance),
                sec(QStringLiteral("superadmin.impostazioni"), TOUR_TEXTS(tourSuperadminImpostazioni),
                    S::impostazioni),
                closing(r, QStringLiteral("superadmin.visita_guidata"),
                        TOUR_TEXTS(tourSuperadminVisitaGuidata), S::impostazioni),
            });
    }();
    return route;
}

// The technician's tour has ten steps. Its first section has no separate step for the navigation
// entry: the single step at index 1 spotlights the first card and uses the entry only as fallback.
const TourRoute &technicianTour()
{
    static const TourRoute route = [] {
        const AppRole r = AppRole::technician;
        using S = TechnicianScreenId;
        // Padding 10 and radius 18 match what element() and closing() set, so all the spotlights
        // of this tour have the same margin and corners.
        auto sec = [r](QString id, TourText title, TourText body, S value) {
            return section(r, std::move(id), std::move(title), std::move(body), value, 10, 18);
        };
        return TourRoute(
            r, [](const AppLocalizations &t) { return t.areaTechnician(); },
            {
                welcome(QStringLiteral("technician.benvenuto"), TOUR_TEXTS(tourTechnicianBenvenuto)),
                element(r, QStringLiteral("technician.oggi"), TOUR_TEXTS(tourTechnicianOggi), S::oggi,
                        tourTechnicianTodayFirstCardAnchor()),
                sec(QStringLiteral("technician.calendario"), TOUR_TEXTS(tourTechnicianCalendario),
                    S::calendario),
                sec(QStringLiteral("technician.rapporti"), TOUR_TEXTS(tourTechnicianRapporti), S::rapporti),
                sec(QStringLiteral("technician.campagne"), TOUR_TEXTS(tourTechnicianCampagne), S::campagne),
                sec(QStringLiteral("technician.sicurezza"), TOUR_TEXTS(tourTechnicianSicurezza),
                    S::sicurezza),
                sec(QStringLiteral("technician.compliance"), TOUR_TEXTS(tourTechnicianCompliance),
                    S::compliance),
                sec(QStringLiteral("technician.presenze"), TOUR_TEXTS(tourTechnicianPresenze), S::presenze),
                sec(QStringLiteral("technician.impostazioni"), TOUR_TEXTS(tourTechnicianImpostazioni),
                    S::impostazioni),
                closing(r, QStringLiteral("technician.visita_guidata"),
                        TOUR_TEXTS(tourTechnicianVisitaGuidata), S::impostazioni),
            });
    }();
    return route;
}

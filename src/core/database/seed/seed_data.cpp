// The constant rows of the built-in catalogue and the sample company.
#include "core/database/seed/seed_data.h"

namespace {

// Holds the built-in articles and derives from them the lists and lookups that the seed steps and
// other callers use. The ten default articles are the base: the full list, the map of default
// codes and the first ten target types are all computed from them, so a changed code carries
// through. The additional articles are kept apart, and their target types are listed by hand. The
// shared tables are built on first use and then returned by reference, whereas the full list is
// assembled anew.
ArticleSeedEntry entry(const char *code, const char *name, const char *registrationNumber,
                       const char *activeIngredient, double standardDose, const char *unit,
                       const char *category)
{
    return ArticleSeedEntry{QString::fromUtf8(code),
                            QString::fromUtf8(name),
                            QString::fromUtf8(registrationNumber),
                            QString::fromUtf8(activeIngredient),
                            standardDose,
                            QString::fromUtf8(unit),
                            QString::fromUtf8(category),
                            QString::fromUtf8(seed::kNoPhotoAsset)};
}

// Shared by the five trap articles so that their category text is identical; categories are plain
// strings, and a difference in spelling would make a second category.
const char *const kTraps = "Piastre Trappole a Cattura Multipla";

} // namespace

const std::vector<std::pair<TechnicianActivityType, ArticleSeedEntry>> &articleSeedByActivity()
{
    using T = TechnicianActivityType;
    // A vector of pairs, not a map, because the order counts: allArticleSeedEntries and
    // articleTargetActivityTypes pass it on. Each type must appear once, since the map of default
    // codes can hold only one article per type. The static lives until the program ends, so
    // callers may keep the reference.
    static const std::vector<std::pair<TechnicianActivityType, ArticleSeedEntry>> entries{
        {T::derattizzazione, entry("ART-RAT-01", "Esca rodenticida in blocchi", "PMC 12345",
                                   "Brodifacoum 0,0025%", 50.0, "g", "Altro")},
        {T::adulticida, entry("ART-ADU-01", "Piretroide concentrato adulticida", "PMC 22110",
                              "Deltametrina 2,5%", 30.0, "ml", "Insetticidi")},
        {T::striscianti, entry("ART-STR-01", "Gel insetticida per striscianti", "PMC 33021", "Fipronil 0,05%",
                               5.0, "g", "Insetticidi")},
        {T::antilarvale, entry("ART-LAR-01", "Regolatore di crescita antilarvale", "PMC 44532",
                               "Diflubenzuron 4%", 20.0, "g", "Larvicidi")},
        {T::disinfezione, entry("ART-DIS-01", "Disinfettante di superficie", "PMC 55210",
                                "Cloruro di didecildimetilammonio 5%", 100.0, "ml", "Altro")},
        {T::monitoraggio, entry("ART-MON-01", "Scheda collante di monitoraggio", "N/A",
                                "Non biocida (collante)", 1.0, "pz", kTraps)},
        {T::monitoraggioStriscianti, entry("ART-MON-02", "Trappola collante striscianti", "N/A",
                                           "Non biocida (collante)", 1.0, "pz", kTraps)},
        {T::monitoraggioVolanti, entry("ART-MON-03", "Trappola a feromoni per volanti", "N/A",
                                       "Feromone di aggregazione", 1.0, "pz", kTraps)},
        {T::allontanamentoVolatili, entry("ART-VOL-01", "Gel dissuasore per volatili", "N/A",
                                          "Non tossico (repellente meccanico)", 15.0, "ml", "Altro")},
        {T::altro, entry("ART-VAR-01", "Materiale di consumo vario", "N/A", "-", 1.0, "pz", "Altro")},
    };
    return entries;
}

const std::vector<ArticleSeedEntry> &additionalArticleSeedEntries()
{
    // An article added here reaches the catalogue and stock steps by itself, but gets a target
    // activity type only if its code is also entered in articleTargetActivityTypes. Codes must not
    // repeat one of the default articles, or the seed steps would treat the second as already
    // present.
    static const std::vector<ArticleSeedEntry> entries{
        entry("INS-CYM-10", "CYMINA 10", "PMC 15320", "Cipermetrina 10%", 20.0, "ml", "Insetticidi"),
        entry("INS-KOT-25", "K-OTHRINE 25 SC", "PMC 16044", "Deltametrina 2,5%", 15.0, "ml", "Insetticidi"),
        entry("UV-NEON-15", "NEON 15W", "N/A", "Lampada UV di ricambio", 1.0, "pz", "Lampade UV"),
        entry("UV-NEON-20", "NEON 20W", "N/A", "Lampada UV di ricambio", 1.0, "pz", "Lampade UV"),
        entry("LAR-AQUA-01", "AQUATAIN", "PMC 18820", "Film monomolecolare (polidimetilsilossano)", 10.0,
              "ml", "Larvicidi"),
        entry("LAR-VECT-01", "VECTOBAC 12AS", "PMC 17552", "Bacillus thuringiensis israelensis", 25.0, "ml",
              "Larvicidi"),
        entry("TRP-TIN-01", "PIASTRE TINCAT", "N/A", "Collante entomologico (non biocida)", 1.0, "pz",
              kTraps),
        entry("TRP-TIN-02", "PIASTRE TINCAT MAXI", "N/A", "Collante entomologico (non biocida)", 1.0, "pz",
              kTraps),
        entry("SCH-FOAM-01", "FOAM K INSETTICIDA SCHIUMOGENO", "PMC 19210",
              "Cipermetrina 5% (formulazione schiuma)", 50.0, "ml", "Schiumogeni"),
        entry("SCH-FOAM-02", "BLATTAFOAM PLUS", "PMC 19877", "Imidacloprid 2% (formulazione schiuma)", 40.0,
              "ml", "Schiumogeni"),
    };
    return entries;
}

// Returns copies, so a caller may change or keep the result without touching the shared tables.
// With ten defaults and ten additional entries, index 0 is ART-RAT-01 and index 10 is INS-CYM-10.
std::vector<ArticleSeedEntry> allArticleSeedEntries()
{
    std::vector<ArticleSeedEntry> all;
    for (const auto &[type, article] : articleSeedByActivity())
        all.push_back(article);
    const auto &more = additionalArticleSeedEntries();
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

const std::map<TechnicianActivityType, QString> &defaultArticleCodeForActivity()
{
    // The lambda runs once, on the first call, and lets the map be const after it is filled.
    // emplace keeps the first code if a type were listed twice.
    static const std::map<TechnicianActivityType, QString> codes = [] {
        std::map<TechnicianActivityType, QString> m;
        for (const auto &[type, article] : articleSeedByActivity())
            m.emplace(type, article.code);
        return m;
    }();
    return codes;
}

// Uses find because a missing type is a normal answer here, returned as nullopt. For adulticida
// the result is ART-ADU-01, as a copy independent of the map.
std::optional<QString> defaultArticleCodeOf(TechnicianActivityType type)
{
    const auto &defaults = defaultArticleCodeForActivity();
    const auto found = defaults.find(type);
    return found == defaults.end() ? std::nullopt : std::optional(found->second);
}

const std::vector<std::pair<QString, TechnicianActivityType>> &articleTargetActivityTypes()
{
    using T = TechnicianActivityType;
    static const std::vector<std::pair<QString, TechnicianActivityType>> targets = [] {
        std::vector<std::pair<QString, TechnicianActivityType>> list;
        // Each default article targets the activity it is the default for, so these ten pairs are
        // the base list with its sides swapped.
        for (const auto &[type, article] : articleSeedByActivity())
            list.emplace_back(article.code, type);
        // These codes have to match additionalArticleSeedEntries exactly. A mistyped one would go
        // unnoticed, because the update that uses it would simply match no row. Several articles
        // may share a type, as the two for antilarvale do; together with the defaults the list has
        // 18 pairs.
        const std::pair<const char *, T> further[] = {
            {"INS-CYM-10", T::striscianti},  {"INS-KOT-25", T::adulticida},
            {"LAR-AQUA-01", T::antilarvale}, {"LAR-VECT-01", T::antilarvale},
            {"TRP-TIN-01", T::monitoraggio}, {"TRP-TIN-02", T::monitoraggioStriscianti},
            {"SCH-FOAM-01", T::striscianti}, {"SCH-FOAM-02", T::striscianti},
        };
        for (const auto &[code, type] : further)
            list.emplace_back(QString::fromUtf8(code), type);
        return list;
    }();
    return targets;
}

namespace seed {

// The zero is fixed text, not padding: 5 gives "T05". The two-digit form holds for numbers 1 to 9,
// which covers the stations seeded here.
QString demoStationCode(int number)
{
    return QStringLiteral("T0") + QString::number(number);
}

// Repeats the "T0" prefix of demoStationCode, so a change to the code format has to be made in
// both for label and code to agree.
QString demoStationLabel(int number)
{
    return QStringLiteral("Postazione T0") + QString::number(number);
}

} // namespace seed

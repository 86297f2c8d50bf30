/*
 * Turns role ids and stored permission lists into what the users page shows, and turns ticks back
 * into a list of codes. A role's label comes from the assignable roles passed in, with fixed Dutch
 * names as fallback, and the dropdown uses that same lookup for a current role that is not
 * offered. On the permission side a stored JSON text becomes a code list, which is laid over the
 * fixed catalogue to give the checklist; each tick then yields a new code list. Nothing is stored
 * here: apart from the catalogue, built once, results depend on the arguments alone.
 */
#include "services/backoffice/venquil_role_labels.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace venquil {

// The passed roles are searched before the fixed names, so a stored role "manager" named "Chef"
// shows as "Chef"; "Manager" appears only when the list has no such id.
QString rolWeergavenaam(const QString& roleId, const std::vector<VenquilAssignableRole>& roles) {
    for (const VenquilAssignableRole& role : roles)
        if (role.id == roleId)
            return role.name;
    if (roleId == QLatin1String("manager"))
        return QStringLiteral("Manager");
    if (roleId == QLatin1String("cashier"))
        return QStringLiteral("Kassier");
    if (roleId == QLatin1String("admin"))
        return QStringLiteral("Beheerder");
    return QStringLiteral("Onbekende rol");
}

std::vector<VenquilRoleChoice> buildRoleDropdownItems(const std::vector<VenquilAssignableRole>& roles,
                                                      const QString& currentRoleId) {
    std::vector<VenquilRoleChoice> choices;
    for (const VenquilAssignableRole& role : roles)
        choices.push_back({role.id, role.name});
    // Keeps the dropdown usable when no role was passed. These two values are role ids, the same
    // ones the fixed names above know.
    if (choices.empty())
        choices = {{QStringLiteral("cashier"), QStringLiteral("Kassier")},
                   {QStringLiteral("manager"), QStringLiteral("Manager")}};
    const bool offered = std::any_of(choices.begin(), choices.end(),
                                     [&](const VenquilRoleChoice& c) { return c.value == currentRoleId; });
    // Without this entry the user's present role would be missing from the list. With no roles
    // passed and current role "admin", the result is Beheerder, Kassier, Manager; an id that is
    // neither passed nor fixed gets the label "Onbekende rol" but keeps its own value.
    if (!offered)
        choices.insert(choices.begin(), {currentRoleId, rolWeergavenaam(currentRoleId, roles)});
    return choices;
}

const std::vector<VenquilPermGroup>& venquilPermissionGroups() {
    using S = QString;
    // The labels hold non-ASCII letters such as the "ë" in "Printcategorieën", hence the UTF-8
    // decoding. An item written without a description gets none, not an empty text.
    const auto item = [](const char* code, const char* label, const char* description = nullptr) {
        return VenquilPermItem{S::fromUtf8(code), S::fromUtf8(label),
                               description ? std::optional<S>(S::fromUtf8(description)) : std::nullopt};
    };
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The codes are compared exactly with those stored in roles; changing one here unticks
    // it for roles that hold the old text.
    static const std::vector<VenquilPermGroup> groups{
        {S("Verkoop"),
         {item("sales.all", "Verkopen (volledig)", "Alle verkoophandelingen inclusief annuleren"),
          item("sales.basic", "Verkopen (basis)", "Alleen toevoegen en afrekenen"),
          item("refunds.all", "Retour", "Geld teruggeven: los retour of retour op een bestaande bon"),
          item("discount.apply", "Korting toepassen"),
          item("sales.breakage", "Breuk", "Gebroken of verloren artikelen registreren"),
          item("sales.representation", "Representatie", "Gratis artikelen voor representatiedoeleinden"),
          item("sales.own_use", "Eigen gebruik", "Artikelen voor eigen verbruik registreren"),
          item("cash_drawer.open", "Lade open", "Kassalade openen zonder verkoop"),
          item("sales.switch_price_list", "Prijslijst wisselen",
               "Actieve prijslijst aanpassen via het actiemenu")}},
        {S("Tafels"),
         {item("sales.correct_receipt", "Tafel terughalen",
               "Een afgerekende tafel terugdraaien (geld terug) en opnieuw openen met dezelfde artikelen")}},
        {S("Voorraad"),
         {item("stock.report", "Voorraad melden",
               "Een artikel op uitverkocht of bijna op zetten, en weer terugzetten")}},
        {S("Rapportage"),
         {item("reports.view", "Dashboard bekijken", "Datum-gedreven rapportage-overzicht"),
          item("reports.x_report", "X-rapport uitvoeren", "Tussenstand open periode (Kassa-afsluiting)"),
          item("reports.z_report", "Z-rapport uitvoeren", "Periode afsluiten (Kassa-afsluiting)")}},
        {S("Beheer"),
         {item("products.manage", "Artikelbeheer (volledig)", "Toegang tot alle artikel-sub-secties"),
          item("users.manage", "Gebruikersbeheer"), item("settings.manage", "Instellingen"),
          item("devices.manage", "Printers & apparaten"), item("cash_drawer.manage", "Kas & lade")}},
        {S("Artikel beheer (sub-opties)"),
         {item("products.manage_articles", "Artikelen", "Producten bekijken en bewerken"),
          item("products.manage_groups", "Groepen", "Productgroepen beheren"),
          item("products.manage_condiments", "Condimenten", "Condimenten en toevoegingen beheren"),
          item("products.manage_popup", "Pop-up", "Pop-up keuze-artikelen instellen"),
          item("products.manage_print_categories", "Printcategorie", "Printcategorieën voor bonnen beheren"),
          item("products.manage_screen_layout", "Schermindeling", "Indeling van het kassascherm aanpassen"),
          item("products.manage_vat", "BTW", "BTW-tarieven instellen"),
          item("products.manage_price_levels", "Prijsniveaus", "Prijsniveaus en tarifering beheren")}},
        {S("Geavanceerd"),
         {item("reset.functions", "Reset / testdata functies",
               "Alleen voor beheerders; met voorzichtigheid gebruiken"),
          item("support.access", "Supportfuncties")}},
    };
    return groups;
}

bool venquilPermissionShown(const QString& code, bool tablesEnabled) {
    return code != QLatin1String("sales.correct_receipt") || tablesEnabled;
}

std::vector<VenquilPermChecklistGroup> buildPermissionChecklist(const QStringList& codes,
                                                                bool tablesEnabled) {
    std::vector<VenquilPermChecklistGroup> shown;
    for (const VenquilPermGroup& group : venquilPermissionGroups()) {
        VenquilPermChecklistGroup entry{group.title, {}};
        for (const VenquilPermItem& item : group.items)
            if (venquilPermissionShown(item.code, tablesEnabled))
                entry.items.push_back({item, codes.contains(item.code)});
        // With tables off, "Tafels" loses its only item, and this check keeps its bare title out
        // of the checklist.
        if (!entry.items.empty())
            shown.push_back(std::move(entry));
    }
    return shown;
}

// Malformed text and valid JSON of another kind, such as an object, both give an empty list.
// Entries that are no text are skipped and repeats dropped: ["a", 3, "b", "a"] gives a, b.
QStringList parsePerms(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    QStringList codes;
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return codes;
    for (const QJsonValue& value : document.array())
        if (value.isString() && !codes.contains(value.toString()))
            codes << value.toString();
    return codes;
}

// Works on its own copy of the list, so the caller must take the result. Codes outside the
// catalogue pass through untouched, though the checklist never shows them. Ticking a code already
// present changes nothing; unticking removes every copy of it.
QStringList togglePermission(QStringList codes, const QString& code, bool checked) {
    if (checked) {
        if (!codes.contains(code))
            codes << code;
    } else {
        codes.removeAll(code);
    }
    return codes;
}

} // namespace venquil

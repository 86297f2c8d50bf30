#pragma once

// The state of the stations and routing rules dialog: which stations and rules it lists and how, and its
// flows (add a station, change its colour, delete it; add, edit and delete a rule). The dialog holds no
// edits of its own: every choice is written at once through the kitchen repository, after which the
// service reloads its routing configuration and the dialog redraws from it. The choice dialogs, the colour
// picker and the text input are functions, so the flows run without screens in tests.

#include "app/kds/kds_colour_picker.h"
#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class KdsService;
struct KitchenOrder;

inline constexpr int kKdsProductChips = 12;

// One option of a choice dialog: a large option with an icon (the scope picker), a row, or a chip.
struct KdsKeuzeOptie {
    enum class Vorm { groot, rij, chip };
    Vorm vorm = Vorm::rij;
    QString label;
    // A glyph before the label; "" for none.
    QString icon;
    // A colour dot before the label (empty ring without a colour).
    bool dot = false;
    KdsKleur colour;

    bool operator==(const KdsKeuzeOptie&) const = default;
};

struct KdsKeuzeVraag {
    QString title;
    std::vector<KdsKeuzeOptie> options;
};

// What the choice dialog draws: {title, options: [{label, icon, dot, colour, vorm}]}.
QVariantMap kdsKeuzeVraagMap(const KdsKeuzeVraag& vraag);

// The answer of the station picker: the chosen station, none for "no station (colour only)".
struct KdsStationKeuze {
    std::optional<QString> stationId;
    bool operator==(const KdsStationKeuze&) const = default;
};

// The dialog's labels: they depend on the texts and, through TouchPoint mode, on the settings view.
class KdsWerkplekkenLabels {
public:
    KdsWerkplekkenLabels(KdsStrings strings, std::optional<KdsSettingsView> settings)
        : _strings(std::move(strings)), _settings(std::move(settings)) {}

    // The settings view has arrived and its till system is "icrtouch".
    bool icr() const;
    QString scopeLabel(const QString& scope) const;
    QString valueLabel(const KdsRoutingRuleView& rule) const;
    QString courseLabel(int number, const std::optional<QString>& eigenNaam = std::nullopt) const;

    const KdsStrings& strings() const { return _strings; }
    const std::optional<KdsSettingsView>& settings() const { return _settings; }

private:
    KdsStrings _strings;
    std::optional<KdsSettingsView> _settings;
};

// The rules the dialog lists: every product rule, and every other rule with a station or a colour.
std::vector<KdsRoutingRuleView> kdsWerkplekkenRegels(const KdsRoutingConfig& config);
// The highest sort order of all rules plus 1; 0 without rules.
qint64 kdsVolgendePlek(const KdsRoutingConfig& config);

struct KdsWerkplekRij {
    QString id;
    QString name;
    KdsKleur colour;
    bool operator==(const KdsWerkplekRij&) const = default;
};
struct KdsRegelRij {
    QString id;
    // The rule's colour; else the colour of its station when that is loaded; else none.
    KdsKleur colour;
    QString title;
    QString subtitle;
    bool operator==(const KdsRegelRij&) const = default;
};
std::vector<KdsWerkplekRij> kdsWerkplekRijen(const KdsRoutingConfig& config);
std::vector<KdsRegelRij> kdsRegelRijen(const KdsRoutingConfig& config, const KdsWerkplekkenLabels& labels);

// The scope picker: "course", "category", "product" in this order.
const std::vector<QString>& kdsRegelScopes();
KdsKeuzeVraag kdsScopeVraag(const KdsWerkplekkenLabels& labels);
// The station picker: "no station" first, then every loaded station, the current one ticked.
KdsKeuzeVraag kdsStationVraag(const KdsRoutingConfig& config, const std::optional<QString>& current,
                              const KdsStrings& strings);
// The course numbers offered: in TouchPoint mode the fetched KP categories' numbers (1 to 10 when none
// were fetched), otherwise 0 to 4.
std::vector<int> kdsGangNummers(const KdsWerkplekkenLabels& labels);
KdsKeuzeVraag kdsGangVraag(const KdsWerkplekkenLabels& labels, const std::vector<int>& numbers);
// The suggestions of the category or product picker: the stored ones, then the trimmed, non-empty
// category or product names of the lines of `orders`; each text once, sorted by its lower-case form.
QStringList kdsWaardeSuggesties(const QString& scope, const QStringList& stored,
                                const std::vector<KitchenOrder>& orders);
// The category or product picker: chips (every category; the first 12 products), then "enter manually".
// The option after the chips is that last one.
KdsKeuzeVraag kdsSuggestieVraag(const QString& scope, const QStringList& suggestions,
                                const KdsStrings& strings);
// The chips the picker shows of the suggestions.
QStringList kdsSuggestieChips(const QString& scope, const QStringList& suggestions);

class KdsWerkplekkenDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The stations dialog is opened by showKdsWerkplekkenDialog")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList stations READ stations NOTIFY changed)
    Q_PROPERTY(QVariantList rules READ rules NOTIFY changed)

public:
    // Answers the index of the chosen option, or nothing when the dialog was dismissed.
    using KeuzeDialoog = std::function<QCoro::Task<std::optional<int>>(KdsKeuzeVraag)>;
    // Answers the choice of the colour picker, or nothing when it was dismissed.
    using KleurDialoog = std::function<QCoro::Task<std::optional<KdsKleurKeuze>>(KdsKleur current)>;
    // Answers the trimmed text, or nothing when cancelled or left blank.
    using TekstInvoer = std::function<QCoro::Task<std::optional<QString>>(QString hint)>;

    KdsWerkplekkenDialogModel(KdsService& service, AppDatabase& database, KdsStrings strings,
                              QObject* parent = nullptr);

    // The screens; showKdsWerkplekkenDialog sets the real ones. Without one a flow that needs it ends.
    KeuzeDialoog kiesOptie;
    KleurDialoog kiesKleur;
    TekstInvoer vraagTekst;
    // Whether the portal manages the kitchen configuration (the dialog is then read-only); the service's
    // answer unless set.
    std::function<bool()> portalBeheer;

    // Loads the settings view once (TouchPoint mode and the KP categories come from it) and redraws.
    QCoro::Task<void> laadInstellingen();
    // The dialog has closed: every flow that is still waiting ends quietly.
    void close();
    bool isOpen() const { return _open; }

    QVariantMap texts() const;
    bool readOnly() const;
    QString notice() const;
    QString error() const { return _error; }
    QVariantList stations() const;
    QVariantList rules() const;
    const std::vector<KdsWerkplekRij>& stationRows() const { return _stationRows; }
    const std::vector<KdsRegelRij>& ruleRows() const { return _ruleRows; }

    // The taps of the dialog; each starts its flow (nothing while read-only).
    Q_INVOKABLE void addStation();
    Q_INVOKABLE void changeStationColour(const QString& stationId);
    Q_INVOKABLE void deleteStation(const QString& stationId);
    Q_INVOKABLE void addRule();
    Q_INVOKABLE void editRule(const QString& ruleId);
    Q_INVOKABLE void deleteRule(const QString& ruleId);

    // ---- the flows and values of the dialog (the taps above start them; tests await them) ----
    std::vector<KdsRoutingRuleView> _regels() const;
    qint64 _volgendePlek() const;
    bool _icr() const { return labels().icr(); }
    QString _scopeLabel(const QString& scope) const { return labels().scopeLabel(scope); }
    QString _valueLabel(const KdsRoutingRuleView& rule) const { return labels().valueLabel(rule); }
    QString _courseLabel(int number, const std::optional<QString>& eigenNaam = std::nullopt) const {
        return labels().courseLabel(number, eigenNaam);
    }

    QCoro::Task<void> _addStation();
    QCoro::Task<void> _changeStationColour(QString stationIdArgument);
    QCoro::Task<void> _deleteStation(QString stationIdArgument);
    QCoro::Task<void> _addRule();
    QCoro::Task<void> _editRule(KdsRoutingRuleView ruleArgument);
    QCoro::Task<void> _configureRule(KdsRoutingRuleView ruleArgument);
    QCoro::Task<void> _deleteRule(QString ruleIdArgument);
    QCoro::Task<void> _refresh();
    QCoro::Task<std::optional<KdsKleurKeuze>> _pickColor(KdsKleur currentArgument);
    QCoro::Task<std::optional<KdsStationKeuze>> _pickStation(std::optional<QString> currentArgument);
    QCoro::Task<std::optional<QString>> _pickScope();
    QCoro::Task<std::optional<QString>> _pickValue(QString scopeArgument);
    static KdsKeuzeOptie _bigOption(const QString& icon, const QString& text);

Q_SIGNALS:
    void changed();

private:
    KdsWerkplekkenLabels labels() const { return KdsWerkplekkenLabels(_strings, _settings); }
    const KdsRoutingConfig& config() const;
    void redraw();
    void clearError();
    // Writes one change, then refreshes; a failed write shows the error and reloads the stored configuration.
    QCoro::Task<void> writeAndRefresh(std::function<void(AppDatabase&)> jobArgument);

    QPointer<KdsService> _service;
    AppDatabase& _database;
    KdsStrings _strings;
    std::optional<KdsSettingsView> _settings;
    bool _open = true;
    QString _error;
    std::vector<KdsWerkplekRij> _stationRows;
    std::vector<KdsRegelRij> _ruleRows;
};

} // namespace venquil

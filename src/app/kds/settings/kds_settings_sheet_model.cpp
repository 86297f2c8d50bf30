/*
 * Keeps a working copy of a screen's settings while the sheet is open and flattens it, with its
 * labels, into one map for the view. show() fills the copy and the text fields, the setters change
 * the copy and emit changed(), and sheet() builds the map anew from the current state. Saving,
 * fetching and the photo are only requested by signal; the page does the work and reports back
 * through setSaving, beginFetch, finishFetch and setFetchStatus. Each show() counts as a new
 * opening, so an answer that belongs to an earlier one can be told apart.
 */
#include "app/kds/settings/kds_settings_sheet_model.h"

#include "app/controls/input/pos_input_dialogs.h"
#include "services/kds/kds_service.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace kds_settings_sheet_model_detail {

// Keeps the order of the choices, so an index from selectedIndex fits the resulting list.
QVariantList choiceList(const std::vector<KdsSheetChoice>& choices) {
    QVariantList list;
    for (const KdsSheetChoice& c : choices)
        list.append(QVariantMap{{QStringLiteral("value"), c.value},
                                {QStringLiteral("label"), c.label},
                                {QStringLiteral("selected"), c.selected}});
    return list;
}

// The first selected choice counts; -1 means that none is selected.
int selectedIndex(const std::vector<KdsSheetChoice>& choices) {
    const auto it =
        std::find_if(choices.begin(), choices.end(), [](const KdsSheetChoice& c) { return c.selected; });
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

// sheet() holds the configuration by reference, so without a service it needs an empty one that
// outlives the call. A temporary would not do.
const KdsRoutingConfig& noStations() {
    static const KdsRoutingConfig config;
    return config;
}

} // namespace kds_settings_sheet_model_detail

using namespace kds_settings_sheet_model_detail;

KdsSettingsSheetModel::KdsSettingsSheetModel(StringsLookup strings, ServiceLookup service, QObject* parent)
    : QObject(parent), _strings(std::move(strings)), _service(std::move(service)) {
    // One handler serves all six fields: an edit in any of them copies all six. The copy is
    // brought up to date before changed() goes out, so a listener that calls sheet() at once reads
    // the new text.
    for (PosTextController* field :
         {&_screenName, &_hostAddress, &_hostPort, &_listenPort, &_icrHost, &_icrPort})
        connect(field, &PosTextController::textChanged, this, [this] {
            copyFromFields();
            Q_EMIT changed();
        });
}

void KdsSettingsSheetModel::show(const KdsSettingsView& view) {
    // The setters leave this view alone. It remains the state the sheet was opened with, which the
    // intake statement and the idle photo need beside the working copy.
    _opened = view;
    _copy = kdsSettingsWorkingCopy(view, _strings());
    _saving = false;
    _diagnosticsOpen = false;
    // Marks dialogs still open from an earlier show() as outdated; editIcrCode compares this
    // number before it accepts an answer.
    ++_opening;
    fieldsFromCopy();
    KdsService* service = _service();
    // show() runs for every opening, so the log is connected again only when the service is a
    // different one. Otherwise the connections would pile up and each log line would emit
    // changed() several times.
    if (service != _watched) {
        disconnect(_logConnection);
        _watched = service;
        if (service)
            _logConnection = connect(service, &KdsService::logAdded, this, [this] {
                // The connection survives close(), so log lines keep arriving while the sheet is
                // closed; they then need no redraw.
                if (_open)
                    Q_EMIT changed();
            });
    }
    _open = true;
    // The fields emit changed() only when their text changes. This one also reports an opening
    // that differs in other settings alone.
    Q_EMIT changed();
}

void KdsSettingsSheetModel::fieldsFromCopy() {
    // The local copy is essential. Each setText can trigger copyFromFields, which overwrites all
    // six texts in `_copy` with what the fields hold at that moment. Filling the screen name would
    // put the old host address into `_copy`, and the next line would then read that back instead
    // of the new one.
    const KdsSettingsWorkingCopy copy = _copy;
    _screenName.setText(copy.screenName);
    _hostAddress.setText(copy.hostAddress);
    _hostPort.setText(copy.hostPort);
    _listenPort.setText(copy.listenPort);
    _icrHost.setText(copy.icrHost);
    _icrPort.setText(copy.icrSocketPort);
    // Undoes what the handlers wrote into `_copy` while the fields were only partly filled.
    _copy = copy;
}

void KdsSettingsSheetModel::copyFromFields() {
    _copy.screenName = _screenName.text();
    _copy.hostAddress = _hostAddress.text();
    _copy.hostPort = _hostPort.text();
    _copy.listenPort = _listenPort.text();
    _copy.icrHost = _icrHost.text();
    _copy.icrSocketPort = _icrPort.text();
}

void KdsSettingsSheetModel::touch() {
    Q_EMIT changed();
}

// Judged on the working copy, so sections appear and vanish as choices are made, before anything
// is saved. Without a service the screen counts as no extra screen and as having no stations.
KdsSheetSections KdsSettingsSheetModel::sections() const {
    const KdsService* service = _service();
    const bool extraScreen = service && service->screenClient();
    const bool hasStations = service && !service->routingConfig().stations().empty();
    return kdsSheetSections(_copy, extraScreen, hasStations);
}

// Builds the whole map on every call and looks up texts and service afresh, so nothing in it can
// go stale between two changed() signals. The keys are the contract with the view: a key renamed
// here has to be renamed there too.
QVariantMap KdsSettingsSheetModel::sheet() const {
    const KdsStrings t = _strings();
    const KdsService* service = _service();
    const KdsRoutingConfig& config = service ? service->routingConfig() : noStations();
    const KdsSettingsWorkingCopy& c = _copy;
    const KdsSheetSections s = sections();
    QVariantMap m;
    m.insert(QStringLiteral("title"), t.settingsTitle());

    m.insert(QStringLiteral("nameLabel"), t.settingScreenName());
    m.insert(QStringLiteral("nameChips"), choiceList(kdsScreenNameChips(c.screenName, config, t)));
    m.insert(QStringLiteral("nameHint"), t.settingScreenNameHint());

    m.insert(QStringLiteral("roleHeading"), t.settingScreenRole());
    m.insert(QStringLiteral("roleChoices"), choiceList(kdsRoleChoices(c.screenRole, t)));
    m.insert(QStringLiteral("roleHint"), kdsRoleHint(c.screenRole, t));

    m.insert(QStringLiteral("showHostFields"), s.hostFields);
    m.insert(QStringLiteral("hostLabel"), t.settingHostAddress());
    m.insert(QStringLiteral("hostPortLabel"), t.settingHostPort());
    m.insert(QStringLiteral("showListenPort"), s.listenPort);
    m.insert(QStringLiteral("listenPortLabel"), t.settingPort());

    // Kept in variables because the list and the index have to come from the same entries; the
    // same goes for the screen places and stations below.
    const std::vector<KdsSheetChoice> warn = kdsMinutesEntries(kdsWarnMinuteChoices(), c.warnMinutes);
    const std::vector<KdsSheetChoice> late = kdsMinutesEntries(kdsLateMinuteChoices(), c.lateMinutes);
    m.insert(QStringLiteral("warnLabel"), t.settingWarnAfter());
    m.insert(QStringLiteral("warnEntries"), choiceList(warn));
    m.insert(QStringLiteral("warnIndex"), selectedIndex(warn));
    m.insert(QStringLiteral("lateLabel"), t.settingLateAfter());
    m.insert(QStringLiteral("lateEntries"), choiceList(late));
    m.insert(QStringLiteral("lateIndex"), selectedIndex(late));

    m.insert(QStringLiteral("soundLabel"), t.settingSound());
    m.insert(QStringLiteral("soundHint"), t.settingSoundHint());
    m.insert(QStringLiteral("soundEnabled"), c.soundEnabled);
    m.insert(QStringLiteral("volumeLabel"), t.settingSoundVolume());
    m.insert(QStringLiteral("volume"), c.soundVolume);
    m.insert(QStringLiteral("volumeText"), QString::number(c.soundVolume) + QLatin1Char('%'));
    m.insert(QStringLiteral("testLabel"), t.settingSoundTest());

    m.insert(QStringLiteral("workModeHeading"), t.settingWorkMode());
    m.insert(QStringLiteral("workModes"), choiceList(kdsWorkModeChoices(c.bumpMode, t)));
    m.insert(QStringLiteral("workModeHint"), kdsWorkModeHint(c.bumpMode, t));

    m.insert(QStringLiteral("cardSizeHeading"), t.settingCardSize());
    m.insert(QStringLiteral("cardSizes"), choiceList(kdsCardSizeChoices(c.cardScalePct, t)));
    m.insert(QStringLiteral("columnsHeading"), t.settingColumns());
    m.insert(QStringLiteral("columnChoices"), choiceList(kdsColumnChoices(c.columns, t)));
    m.insert(QStringLiteral("columnsHint"), kdsColumnsHint(c.columns, t));

    m.insert(QStringLiteral("groupingHeading"), t.settingGrouping());
    m.insert(QStringLiteral("groupingChoices"),
             choiceList(kdsGroupingChoices(c.lineGrouping, c.posSystem, t)));
    m.insert(QStringLiteral("groupingHint"), kdsGroupingHint(c.lineGrouping, c.posSystem, t));

    m.insert(QStringLiteral("showOrderColours"), s.orderColours);
    m.insert(QStringLiteral("orderColoursLabel"), kdsOrderColoursLabel(c.posSystem, c.lineGrouping, t));

    m.insert(QStringLiteral("showPosSystem"), s.posSystem);
    m.insert(QStringLiteral("posSystemHeading"), t.settingPosSystem());
    m.insert(QStringLiteral("posSystemChoices"), choiceList(kdsPosSystemChoices(c.posSystem)));
    m.insert(QStringLiteral("posSystemHint"), kdsPosSystemHint(c.posSystem, t));

    m.insert(QStringLiteral("showTouchPoint"), s.touchPoint);
    m.insert(QStringLiteral("icrTitle"), t.icrTitle());
    m.insert(QStringLiteral("icrHint"), t.icrHint());
    m.insert(QStringLiteral("icrHostLabel"), t.icrHost());
    m.insert(QStringLiteral("icrPortLabel"), t.icrPort());
    m.insert(QStringLiteral("icrCodeLabel"), t.icrCode());
    // The map gets one bullet per character in place of the code itself: a code of six characters
    // shows as six bullets.
    m.insert(QStringLiteral("icrCodeMasked"), QString(c.icrSocketCode.size(), QChar(0x2022)));
    m.insert(QStringLiteral("fetchLabel"), c.fetching ? t.icrFetching() : t.icrFetch());
    m.insert(QStringLiteral("fetching"), c.fetching);
    m.insert(QStringLiteral("fetchStatus"), c.fetchStatus.value_or(QString()));
    m.insert(QStringLiteral("fetchStatusError"), c.fetchStatusIsError);

    const std::vector<KdsSheetChoice> places = kdsScreenPlaceEntries(c.screenPlace, t);
    m.insert(QStringLiteral("showScreenPlace"), s.screenPlace);
    m.insert(QStringLiteral("screenPlaceHeading"), t.settingScreenPlace());
    m.insert(QStringLiteral("screenPlaceHint"), t.settingScreenPlaceHint());
    m.insert(QStringLiteral("screenPlaceEntries"), choiceList(places));
    m.insert(QStringLiteral("screenPlaceIndex"), selectedIndex(places));

    const std::vector<KdsSheetChoice> stations = kdsStationFilterEntries(c.stationFilter, config, t);
    m.insert(QStringLiteral("showStationFilter"), s.stationFilter);
    m.insert(QStringLiteral("stationHeading"), t.settingScreenShows());
    m.insert(QStringLiteral("stationEntries"), choiceList(stations));
    m.insert(QStringLiteral("stationIndex"), selectedIndex(stations));

    // Gets the working copy as well as the opened view, so the statement can tell what is being
    // chosen from what applied at opening. Without a service the list of senders is empty.
    const KdsIntakeStatement intake = kdsIntakeStatement(
        c, _opened, service ? service->sendersLastDay() : std::vector<KitchenSenderCount>(), t);
    m.insert(QStringLiteral("intakeTakes"), intake.takes);
    m.insert(QStringLiteral("intakeDrops"), intake.drops);
    m.insert(QStringLiteral("intakeKept"), intake.kept);
    m.insert(QStringLiteral("intakeCutOff"), intake.cutOff);
    m.insert(QStringLiteral("intakeCutsOff"), intake.cutsOff);

    m.insert(QStringLiteral("saveLabel"), t.save());
    m.insert(QStringLiteral("saving"), _saving);

    m.insert(QStringLiteral("showStationsTile"), s.stationsTile);
    m.insert(QStringLiteral("stationsTitle"), t.manageStations());
    m.insert(QStringLiteral("stationsHint"), t.manageStationsHint());

    // Comes from the opened view, not the working copy: a photo picked or removed through the page
    // shows here once show() has received a view that contains the change.
    const QString photo = _opened.idleBackgroundPath.value_or(QString());
    m.insert(QStringLiteral("photoTitle"), t.idleBackground());
    m.insert(QStringLiteral("photoSubtitle"),
             photo.isEmpty() ? t.idleBackgroundHint() : kdsIdlePhotoName(photo));
    m.insert(QStringLiteral("photoRemovable"), !photo.isEmpty());
    m.insert(QStringLiteral("photoRemoveTooltip"), t.idleBackgroundRemove());

    m.insert(QStringLiteral("backTitle"), t.backToPos());
    m.insert(QStringLiteral("backHint"), t.backToPosHint());

    m.insert(QStringLiteral("diagnosticsTitle"), t.diagnostics());
    m.insert(QStringLiteral("diagnosticsOpen"), _diagnosticsOpen);
    m.insert(QStringLiteral("logText"),
             service ? kdsSheetLogLines(service->logLines()).join(QLatin1Char('\n')) : QString());
    return m;
}

// ---- choices ----

void KdsSettingsSheetModel::setScreenName(const QString& name) {
    // Goes through the text field so that the field shows the name as well; its handler then
    // updates the copy and emits changed(). A name written to `_copy` alone would be lost at the
    // next edit of any field.
    _screenName.setText(name);
}

void KdsSettingsSheetModel::setRole(const QString& role) {
    // Only "client" is taken over; every other string, an empty one included, becomes
    // "standalone".
    _copy.screenRole = role == QLatin1String("client") ? role : QStringLiteral("standalone");
    touch();
}

void KdsSettingsSheetModel::setWarnMinutes(const QString& minutes) {
    bool ok = false;
    const int value = minutes.toInt(&ok);
    // Text that is not a whole number leaves the copy as it was and emits nothing. The late
    // minutes, card size and columns follow the same rule.
    if (!ok)
        return;
    _copy.warnMinutes = value;
    touch();
}

void KdsSettingsSheetModel::setLateMinutes(const QString& minutes) {
    bool ok = false;
    const int value = minutes.toInt(&ok);
    if (!ok)
        return;
    _copy.lateMinutes = value;
    touch();
}

void KdsSettingsSheetModel::setSoundEnabled(bool on) {
    _copy.soundEnabled = on;
    touch();
}

void KdsSettingsSheetModel::setVolume(double volume) {
    // Rounding NaN or infinity to an integer has no defined result, so such values are dropped
    // before lround.
    if (!std::isfinite(volume))
        return;
    // The volume stays within 10 to 100: 47.6 becomes 48 and 0 becomes 10. Silence is therefore
    // not a volume but `soundEnabled` switched off.
    _copy.soundVolume = std::clamp(static_cast<int>(std::lround(volume)), 10, 100);
    touch();
}

void KdsSettingsSheetModel::setBumpMode(const QString& mode) {
    _copy.bumpMode = mode;
    touch();
}

void KdsSettingsSheetModel::setCardSize(const QString& percent) {
    bool ok = false;
    const int value = percent.toInt(&ok);
    if (!ok)
        return;
    _copy.cardScalePct = value;
    touch();
}

void KdsSettingsSheetModel::setColumns(const QString& columns) {
    bool ok = false;
    const int value = columns.toInt(&ok);
    if (!ok)
        return;
    // A number out of range is pulled to the nearest bound, not refused: 9 becomes 6 and -1
    // becomes 0.
    _copy.columns = std::clamp(value, 0, 6);
    touch();
}

void KdsSettingsSheetModel::setGrouping(const QString& grouping) {
    _copy.lineGrouping = grouping;
    touch();
}

void KdsSettingsSheetModel::setPosSystem(const QString& posSystem) {
    // Anything but "icrtouch" becomes "venquil". The choice also reaches the grouping choices and
    // the order colours label, which sheet() derives from it.
    _copy.posSystem = posSystem == QLatin1String("icrtouch") ? posSystem : QStringLiteral("venquil");
    touch();
}

void KdsSettingsSheetModel::setScreenPlace(const QString& place) {
    _copy.screenPlace = place;
    touch();
}

void KdsSettingsSheetModel::setStationFilter(const QString& stationId) {
    // The empty string stands for no filter and is stored as no value, so that no station with an
    // empty id is looked for later.
    _copy.stationFilter = stationId.isEmpty() ? std::nullopt : std::optional(stationId);
    touch();
}

void KdsSettingsSheetModel::setIcrCode(const QString& code) {
    _copy.icrSocketCode = code;
    touch();
}

void KdsSettingsSheetModel::editIcrCode(QObject* contextObject) {
    auto* context = qobject_cast<QQuickItem*>(contextObject);
    // The dialog answers later, when this sheet may have been closed and shown again with other
    // settings. The number taken here ties the answer to the present opening.
    const int opening = _opening;
    // The model may be destroyed while the dialog is still open; the guarded pointer is then null
    // and the answer is dropped.
    QPointer<KdsSettingsSheetModel> self(this);
    PosInputDialogs::show(PosInputDialogs::Kind::text, context,
                          {{QStringLiteral("title"), _strings().icrCode()},
                           {QStringLiteral("initialValue"), _copy.icrSocketCode},
                           {QStringLiteral("obscure"), true}},
                          [self, opening](const QVariant& value) {
                              // `self` must be tested first, since isOpening is called on it. An
                              // invalid value leaves the code unchanged, whereas an empty string
                              // is a valid answer and clears it.
                              if (self && self->isOpening(opening) && value.isValid())
                                  self->setIcrCode(value.toString());
                          });
}

// ---- actions ----

void KdsSettingsSheetModel::playBell() {
    // Rings at the volume in the working copy, so a new volume can be heard before it is saved.
    Q_EMIT bellRequested(_copy.soundVolume);
}

// Only asks for the save. `_saving` is set by the page through setSaving, and from then on further
// taps are ignored.
void KdsSettingsSheetModel::save() {
    if (!_open || _saving)
        return;
    Q_EMIT saveRequested();
}

void KdsSettingsSheetModel::fetchIcr() {
    // `fetching` turns true in beginFetch, so a second request is held back from the moment the
    // page has reported the start.
    if (!_open || _copy.fetching)
        return;
    Q_EMIT fetchRequested();
}

void KdsSettingsSheetModel::openOrderColours() {
    // Checks the section again at the tap, since a choice made in the meantime may have removed
    // the button's reason to exist; openStations does the same.
    if (_open && sections().orderColours)
        Q_EMIT orderColoursRequested();
}

void KdsSettingsSheetModel::openStations() {
    if (_open && sections().stationsTile)
        Q_EMIT stationsRequested();
}

void KdsSettingsSheetModel::pickIdlePhoto() {
    if (_open)
        Q_EMIT pickPhotoRequested();
}

void KdsSettingsSheetModel::removeIdlePhoto() {
    if (_open && _opened.idleBackgroundPath)
        Q_EMIT removePhotoRequested();
}

void KdsSettingsSheetModel::backToPos() {
    if (_open)
        Q_EMIT backToPosRequested();
}

void KdsSettingsSheetModel::toggleDiagnostics() {
    _diagnosticsOpen = !_diagnosticsOpen;
    touch();
}

// A second call does nothing and emits nothing. The flags for saving and fetching are dropped with
// the sheet, but work already under way is not stopped here.
void KdsSettingsSheetModel::close() {
    if (!_open)
        return;
    _open = false;
    _saving = false;
    _copy.fetching = false;
    Q_EMIT changed();
}

// ---- reports of the page ----

void KdsSettingsSheetModel::setSaving(bool saving) {
    // An unchanged value emits no signal, so the page may report the same state repeatedly without
    // causing redraws.
    if (saving == _saving)
        return;
    _saving = saving;
    touch();
}

void KdsSettingsSheetModel::beginFetch() {
    _copy.fetching = true;
    // Clears the previous outcome, so that an old error does not stand beside a fetch that is
    // still running.
    _copy.fetchStatus.reset();
    _copy.fetchStatusIsError = false;
    touch();
}

void KdsSettingsSheetModel::finishFetch(const std::optional<QString>& status, bool isError) {
    _copy.fetching = false;
    _copy.fetchStatus = status;
    // An error needs a text to go with it: finishing without a status leaves the error flag false,
    // even when `isError` is true.
    _copy.fetchStatusIsError = status.has_value() && isError;
    touch();
}

// Leaves `fetching` as it is, so a message can be shown without starting or ending a fetch.
void KdsSettingsSheetModel::setFetchStatus(const QString& status, bool isError) {
    _copy.fetchStatus = status;
    _copy.fetchStatusIsError = isError;
    touch();
}

} // namespace venquil

#pragma once

// Every text of the kitchen screens, in Dutch and English. English only when the device's kitchen language
// is exactly "en"; each text is looked up on each call, so a change of language shows at the next redraw.

#include <QAbstractSocket>
#include <QString>
#include <QStringList>

namespace venquil {

class KdsStrings {
public:
    explicit KdsStrings(QString language = QStringLiteral("nl"));

    bool isEnglish() const { return _english; }
    // The English text when English is active, else the Dutch one.
    QString t(const QString& dutch, const QString& english) const { return _english ? english : dutch; }

    // Page header, connection pills and page states
    QString kitchenTitle() const;
    QString openCount(int count) const;
    QString avgLabel(const QString& duration) const;
    QString tooltipTotals() const;
    QString tooltipArchive() const;
    QString tooltipLanguage() const;
    QString tooltipDarkTheme() const;
    QString tooltipLightTheme() const;
    QString tooltipSettings() const;
    // The header's button for the switches that do not fit on a narrow screen.
    QString tooltipMore() const;
    QString notConnected() const;
    QString portBlocked(int port) const;
    QString clientWaitingForHost() const;
    QString clientPill(const QString& address) const;
    QString clientBannerDisconnected() const;
    QString hubConnected() const;
    QString hubReconnecting() const;
    QString hubDisconnected() const;
    QString hubTooltipOk() const;
    QString hubTooltipWeg() const;
    QString waitingForOrders() const;
    QString connectTitle() const;
    QString connectVenquil() const;
    QString connectPrinter() const;
    QString portLabel() const;
    QString portError(int port, const QString& detail) const;
    // The detail under portError: why the port could not be bound, in words for staff (the system's own
    // text goes to the log).
    QString listenErrorDetail(QAbstractSocket::SocketError error) const;
    QString startError(const QString& detail) const;

    // Ticket grid: line states, line actions, dialogs and the totals panel
    QString statusPending() const;
    QString statusInProgress() const;
    QString statusOnHold() const;
    QString statusReady() const;
    QString statusStaged() const;
    QString statusServed() const;
    QString statusCancelled() const;
    QString actionPartialReady() const;
    QString actionHold() const;
    QString actionResume() const;
    QString actionStepBack() const;
    QString partialTitle(const QString& productName) const;
    QString fullOrderTitle() const;
    QString save() const;
    QString cancel() const;
    QString totalsTitle() const;
    QString totalsAll() const;
    QString totalsTodo() const;
    QString totalsBusy() const;
    QString totalsReady() const;
    QString totalsEmpty() const;
    QString totalsTakeStart() const;

    // Archive sheet
    QString archiveServe() const;
    QString archiveRecall() const;
    QString archiveBackToPrep() const;
    QString readySince(const QString& time) const;
    QString servedAtTime(const QString& time) const;

    // Ticket card
    QString pax() const;
    QString badgeEatIn() const;
    QString badgeTakeAway() const;
    QString badgeDelivery() const;
    QString badgeOnline() const;
    QString geannuleerdBanner() const;
    QString retourBanner() const;
    QString groupOther() const;
    QString onHoldReason(const QString& reason) const;
    QString elsewhereLines(int count) const;
    QString allDone() const;
    QString waitingForOtherStations() const;
    QString serve() const;
    QString serveOut() const;
    QString stageAll() const;
    QString waitingForKitchen() const;
    QString waitingForStaging() const;

    // Column strip
    // "1 bon" for one, else the count and "bonnen".
    QString bonnenAantal(int count) const;

    // Settings sheet
    QString settingsTitle() const;
    QString settingScreenName() const;
    QString settingScreenNameHint() const;
    // Six names a screen is often given.
    QStringList screenNameSuggestions() const;
    QString settingScreenRole() const;
    QString roleStandalone() const;
    QString roleStandaloneHint() const;
    QString roleClient() const;
    QString roleClientHint() const;
    QString settingHostAddress() const;
    QString settingHostPort() const;
    QString roleNeedsHost() const;
    QString settingPort() const;
    QString settingPosSystem() const;
    QString posSystemVenquilHint() const;
    QString posSystemIcrHint() const;
    // What the chosen ticket source takes and drops once saved, and the tills of the last day it keeps or
    // cuts off ("67 van 192.168.1.30, 3 van 192.168.1.31").
    QString intakeTakesVenquil() const;
    QString intakeDropsPrinter() const;
    QString intakeTakesPrinter() const;
    QString intakeDropsVenquil() const;
    QString intakeExtraScreen() const;
    QString intakeCutOffSenders(const QString& senders) const;
    QString intakeKeptSenders(const QString& senders) const;
    // "<count> van <address>" in a list of senders.
    QString intakeSenderCount(int count, const QString& address) const;
    // On the display: a ticket the listener dropped because its source is off.
    QString droppedPrinterTicket(const QString& address) const;
    QString droppedVenquilTicket(const QString& address) const;
    QString icrTitle() const;
    QString icrHint() const;
    QString icrHost() const;
    QString icrPort() const;
    QString icrCode() const;
    QString icrFetch() const;
    QString icrFetching() const;
    QString icrNeedsHost() const;
    QString icrErrConnect(const QString& address) const;
    QString icrErrCode() const;
    QString icrErrNoAnswer() const;
    QString icrErrUnreadable() const;
    QString icrFetched(int groups, int kpCategories, const QString& time) const;
    QString icrGroupsLabel() const;
    QString icrKpCategoriesLabel() const;
    QString settingScreenPlace() const;
    QString settingScreenPlaceHint() const;
    QString screenPlaceAll() const;
    QString screenPlaceLabel(int number) const;
    QString settingScreenShows() const;
    QString allStations() const;
    QString manageStations() const;
    QString manageStationsHint() const;
    QString settingWarnAfter() const;
    QString settingLateAfter() const;
    QString settingSound() const;
    QString settingSoundHint() const;
    QString settingSoundVolume() const;
    QString settingSoundTest() const;
    QString settingWorkMode() const;
    QString workModePrep() const;
    QString workModePrepHint() const;
    QString workModePrepServe() const;
    QString workModeServeHint() const;
    QString workModePass() const;
    QString workModePassHint() const;
    QString workModeExpedite() const;
    QString workModeExpediteHint() const;
    QString workModeRunner() const;
    QString workModeRunnerHint() const;
    QString settingCardSize() const;
    QString sizeSmall() const;
    QString sizeNormal() const;
    QString sizeLarge() const;
    QString sizeXLarge() const;
    QString settingColumns() const;
    QString columnsAuto() const;
    QString columnsAutoHint() const;
    QString columnsFixedHint(int columns) const;
    QString settingGrouping() const;
    QString groupingAuto() const;
    QString groupingAutoHint() const;
    QString groupingCourse() const;
    QString groupingCourseHint() const;
    QString groupingCategory() const;
    QString groupingCategoryHint() const;
    QString groupingKpCategory() const;
    QString groupingKpCategoryHint() const;
    QString orderColoursGroups() const;
    QString orderColoursKp() const;
    QString idleBackground() const;
    QString idleBackgroundHint() const;
    QString idleBackgroundRemove() const;
    QString diagnostics() const;
    QString backToPos() const;
    QString backToPosHint() const;
    QString backToPosConfirmTitle() const;
    QString backToPosConfirmBody() const;
    QString backToPosConfirmYes() const;

    // Order and colour dialog
    QString orderColours() const;
    QString orderColoursHint() const;
    QString orderColoursPortal() const;
    QString orderColoursSourceVenquil() const;
    QString orderColoursSourceIcr(const QString& time) const;
    QString orderColoursEmptyVenquil() const;
    QString orderColoursEmptyIcr() const;
    QString dragToMove() const;
    QString orderColoursEditName() const;
    QString orderColoursClearName() const;
    QString orderColoursNameTitle() const;
    QString orderColoursNameHint() const;

    // Stations and routing rules dialog and the colour picker
    QString stationsHeader() const;
    QString stationsEmpty() const;
    QString addStation() const;
    QString stationNameHint() const;
    QString tapToChangeColour() const;
    QString deleteStation() const;
    QString rulesHeader() const;
    QString rulesEmpty() const;
    QString addRule() const;
    QString colourOnly() const;
    QString deleteRule() const;
    QString rulePickScope() const;
    QString rulePickScopeProduct() const;
    QString rulePickScopeCategory() const;
    QString rulePickScopeCourse() const;
    QString rulePickScopeKpCategory() const;
    QString scopeProduct() const;
    QString scopeCategory() const;
    QString scopeCourse() const;
    QString scopeKpCategory() const;
    QString rulePickProduct() const;
    QString rulePickCategory() const;
    QString rulePickCourse() const;
    QString rulePickKpCategory() const;
    QString productValueHint() const;
    QString categoryValueHint() const;
    QString enterManually() const;
    QString courseDirectNone() const;
    // 0 to 3 have their own names; any other course is "Gang <n>".
    QString courseName(int course) const;
    // 0 means no KP category.
    QString kpCategory(int number) const;
    QString rulePickStation() const;
    QString noStationColourOnly() const;
    QString colourTitle() const;
    QString noColour() const;

private:
    bool _english = false;
};

} // namespace venquil

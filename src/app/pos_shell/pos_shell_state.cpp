/*
 * Produces the next state of the sales screen from the current one and a partial update, and
 * builds the table label from such a state. In an update, an unset value means "leave as it is",
 * and fields that can become empty mostly have a separate clear flag, which wins when a value is
 * given too. Nothing is derived or checked here: totals, visible products and checkout amounts are
 * copied as supplied, so whoever builds the update has to keep related fields in step. The order
 * of the steps matters only where a flag and a value meet on one field.
 */
#include "app/pos_shell/pos_shell_state.h"

namespace venquil {

// Works on a copy and leaves the current state untouched, so the old and new states can be
// compared. A new field needs a step here as well, or an update that sets it has no effect.
PosShellState PosShellState::copyWith(const PosShellStateUpdate& update) const {
    PosShellState next = *this;
    // The test is whether a value is present, not whether it is true: an update holding false
    // switches loading off, while an unset one keeps it.
    if (update.isLoading)
        next._isLoading = *update.isLoading;
    if (update.isBusy)
        next._isBusy = *update.isBusy;
    if (update.suppressCommandLoadingIndicator)
        next._suppressCommandLoadingIndicator = *update.suppressCommandLoadingIndicator;
    // An unset `activeOrderId` already means "no change", so emptying the field needs its own
    // flag. With order A active, an update with the flag and id B ends with no active order, not
    // with B.
    if (update.clearActiveOrderId)
        next._activeOrderId.reset();
    else if (update.activeOrderId)
        next._activeOrderId = update.activeOrderId;
    if (update.clearActiveOrderCustomerName)
        next._activeOrderCustomerName.reset();
    else if (update.activeOrderCustomerName)
        next._activeOrderCustomerName = update.activeOrderCustomerName;
    if (update.clearActiveOrderCustomerId)
        next._activeOrderCustomerId.reset();
    else if (update.activeOrderCustomerId)
        next._activeOrderCustomerId = update.activeOrderCustomerId;
    // The account permission, open balance and invoice count do not follow the customer flags
    // above. Clearing the customer keeps their last values unless the same update sets them too.
    if (update.activeOrderCustomerAllowsAccount)
        next._activeOrderCustomerAllowsAccount = *update.activeOrderCustomerAllowsAccount;
    if (update.activeOrderCustomerOpenBalanceCents)
        next._activeOrderCustomerOpenBalanceCents = *update.activeOrderCustomerOpenBalanceCents;
    if (update.activeOrderCustomerOpenInvoiceCount)
        next._activeOrderCustomerOpenInvoiceCount = *update.activeOrderCustomerOpenInvoiceCount;
    // An empty list is a value as well and replaces the old products; only an unset one keeps
    // them. `visibleProducts` is not filtered again from this list, so a change of products that
    // affects the visible ones must bring both.
    if (update.products)
        next._products = *update.products;
    if (update.visibleProducts)
        next._visibleProducts = *update.visibleProducts;
    if (update.productCategories)
        next._productCategories = *update.productCategories;
    // Changing the category does not select products: the matching `visibleProducts` has to come
    // with the update.
    if (update.clearSelectedProductCategoryId)
        next._selectedProductCategoryId.reset();
    else if (update.selectedProductCategoryId)
        next._selectedProductCategoryId = update.selectedProductCategoryId;
    if (update.useManualProductGrid)
        next._useManualProductGrid = *update.useManualProductGrid;
    if (update.clearManualProductGridColumns)
        next._manualProductGridColumns.reset();
    else if (update.manualProductGridColumns)
        next._manualProductGridColumns = update.manualProductGridColumns;
    if (update.productGridCells)
        next._productGridCells = *update.productGridCells;
    // Stores the query text only. Results and the open flag are separate, so an emptied query
    // leaves old results in place unless they are replaced too.
    if (update.searchQuery)
        next._searchQuery = *update.searchQuery;
    if (update.searchResults)
        next._searchResults = *update.searchResults;
    if (update.isSearchOpen)
        next._isSearchOpen = *update.isSearchOpen;
    // Lines, receipt lines and total are three independent copies. An update with new lines alone
    // keeps the old total, so a change to the order should carry all that it affects.
    if (update.lines)
        next._lines = *update.lines;
    if (update.receiptLines)
        next._receiptLines = *update.receiptLines;
    // Replacing the lines does not reset the selection. If the selected line is no longer among
    // them, its id stays until this flag or a new id comes in.
    if (update.clearSelectedLine)
        next._selectedLineId.reset();
    else if (update.selectedLineId)
        next._selectedLineId = update.selectedLineId;
    if (update.totalCents)
        next._totalCents = *update.totalCents;
    if (update.parkedOrders)
        next._parkedOrders = *update.parkedOrders;
    if (update.tables)
        next._tables = *update.tables;
    if (update.tableSections)
        next._tableSections = *update.tableSections;
    // Order type, table id, name, order index and order count each have a flag of their own.
    // Leaving a table takes all five: clearing just the type leaves a state for which
    // `posTafelLabel` still gives the old table.
    if (update.clearActiveOrderType)
        next._activeOrderType.reset();
    else if (update.activeOrderType)
        next._activeOrderType = update.activeOrderType;
    if (update.clearActiveTableId)
        next._activeTableId.reset();
    else if (update.activeTableId)
        next._activeTableId = update.activeTableId;
    if (update.clearActiveTableName)
        next._activeTableName.reset();
    else if (update.activeTableName)
        next._activeTableName = update.activeTableName;
    if (update.clearActiveTableOrderIndex)
        next._activeTableOrderIndex.reset();
    else if (update.activeTableOrderIndex)
        next._activeTableOrderIndex = update.activeTableOrderIndex;
    if (update.clearActiveTableOrderCount)
        next._activeTableOrderCount.reset();
    else if (update.activeTableOrderCount)
        next._activeTableOrderCount = update.activeTableOrderCount;
    if (update.clearError)
        next._errorMessage.reset();
    else if (update.errorMessage)
        next._errorMessage = update.errorMessage;
    // One flag empties both the message and its kind, here and in the next step, so no kind is
    // left behind without a message.
    if (update.clearFeedback)
        next._feedbackMessage.reset();
    else if (update.feedbackMessage)
        next._feedbackMessage = update.feedbackMessage;
    if (update.clearFeedback)
        next._feedbackKind.reset();
    else if (update.feedbackKind)
        next._feedbackKind = update.feedbackKind;
    // Outside the reach of `clearFeedback` and not counted up here. An update with the flag and
    // version 8 gives no message and version 8; without a version the old number stays.
    if (update.feedbackVersion)
        next._feedbackVersion = *update.feedbackVersion;
    if (update.printTargets)
        next._printTargets = *update.printTargets;
    if (update.printJournalEntries)
        next._printJournalEntries = *update.printJournalEntries;
    if (update.windowsPrinters)
        next._windowsPrinters = *update.windowsPrinters;
    // Not inferred from the printer list: setting `windowsPrinters` alone leaves this flag as it
    // was.
    if (update.windowsPrintersAnswered)
        next._windowsPrintersAnswered = *update.windowsPrintersAnswered;
    if (update.printRoutingSettings)
        next._printRoutingSettings = *update.printRoutingSettings;
    if (update.isCheckoutOpen)
        next._isCheckoutOpen = *update.isCheckoutOpen;
    if (update.checkoutSettlementIntent)
        next._checkoutSettlementIntent = *update.checkoutSettlementIntent;
    if (update.checkoutSelectedMethod)
        next._checkoutSelectedMethod = *update.checkoutSelectedMethod;
    if (update.checkoutSelectedPaymentMethodId)
        next._checkoutSelectedPaymentMethodId = *update.checkoutSelectedPaymentMethodId;
    if (update.checkoutSelectedProvider)
        next._checkoutSelectedProvider = *update.checkoutSelectedProvider;
    if (update.checkoutAmountInput)
        next._checkoutAmountInput = *update.checkoutAmountInput;
    if (update.checkoutAttempts)
        next._checkoutAttempts = *update.checkoutAttempts;
    // This flag covers phase, amount, message, status text and QR address, so nothing of an ended
    // payment lingers. It also drops new values for them in the same update: a new payment cannot
    // be started in the update that clears the old one.
    if (update.clearElectronicPayment)
        next._electronicPaymentPhase.reset();
    else if (update.electronicPaymentPhase)
        next._electronicPaymentPhase = update.electronicPaymentPhase;
    if (update.clearElectronicPayment)
        next._electronicPaymentAmountCents.reset();
    else if (update.electronicPaymentAmountCents)
        next._electronicPaymentAmountCents = update.electronicPaymentAmountCents;
    if (update.clearElectronicPayment)
        next._electronicPaymentMessage.reset();
    else if (update.electronicPaymentMessage)
        next._electronicPaymentMessage = update.electronicPaymentMessage;
    if (update.clearElectronicPayment)
        next._electronicPaymentStatusText.reset();
    else if (update.electronicPaymentStatusText)
        next._electronicPaymentStatusText = update.electronicPaymentStatusText;
    if (update.clearElectronicPayment)
        next._electronicPaymentQrUrl.reset();
    else if (update.electronicPaymentQrUrl)
        next._electronicPaymentQrUrl = update.electronicPaymentQrUrl;
    // Paid, remaining and the permission to finalize are taken as given. If 500 of 2000 cents is
    // paid, the update must itself bring 500 and 1500; setting only the paid amount leaves the old
    // remainder.
    if (update.checkoutPaidCents)
        next._checkoutPaidCents = *update.checkoutPaidCents;
    if (update.checkoutRemainingCents)
        next._checkoutRemainingCents = *update.checkoutRemainingCents;
    if (update.checkoutCanFinalize)
        next._checkoutCanFinalize = *update.checkoutCanFinalize;
    if (update.checkoutQuickCashEnabled)
        next._checkoutQuickCashEnabled = *update.checkoutQuickCashEnabled;
    // Cash and electronic overpayment keep separate resolutions with separate flags, so clearing
    // one does not touch the other.
    if (update.clearCheckoutCashOverpaymentResolution)
        next._checkoutCashOverpaymentResolution.reset();
    else if (update.checkoutCashOverpaymentResolution)
        next._checkoutCashOverpaymentResolution = update.checkoutCashOverpaymentResolution;
    if (update.clearCheckoutElectronicOverpaymentResolution)
        next._checkoutElectronicOverpaymentResolution.reset();
    else if (update.checkoutElectronicOverpaymentResolution)
        next._checkoutElectronicOverpaymentResolution = update.checkoutElectronicOverpaymentResolution;
    if (update.checkoutCompletedCashExcessCents)
        next._checkoutCompletedCashExcessCents = *update.checkoutCompletedCashExcessCents;
    if (update.checkoutCompletedElectronicExcessCents)
        next._checkoutCompletedElectronicExcessCents = *update.checkoutCompletedElectronicExcessCents;
    // Hiding the result does not reset its total, change and tip; they stay until an update
    // overwrites them.
    if (update.checkoutResultVisible)
        next._checkoutResultVisible = *update.checkoutResultVisible;
    if (update.checkoutResultTotalCents)
        next._checkoutResultTotalCents = *update.checkoutResultTotalCents;
    if (update.checkoutResultChangeCents)
        next._checkoutResultChangeCents = *update.checkoutResultChangeCents;
    if (update.checkoutResultTipCents)
        next._checkoutResultTipCents = *update.checkoutResultTipCents;
    if (update.pendingQuantity)
        next._pendingQuantity = *update.pendingQuantity;
    if (update.isMultiplyMode)
        next._isMultiplyMode = *update.isMultiplyMode;
    if (update.layoutMode)
        next._layoutMode = *update.layoutMode;
    if (update.activePosPriceTypeKey)
        next._activePosPriceTypeKey = *update.activePosPriceTypeKey;
    if (update.activePosPriceLabel)
        next._activePosPriceLabel = *update.activePosPriceLabel;
    if (update.pendingReturnSale)
        next._pendingReturnSale = *update.pendingReturnSale;
    if (update.syncOutboxPendingCount)
        next._syncOutboxPendingCount = *update.syncOutboxPendingCount;
    // The optional is assigned whole, and there is no clear flag for this field, the last success
    // time or the last sale id. An update without a value keeps the last one known.
    if (update.syncOutboxLastErrorSummary)
        next._syncOutboxLastErrorSummary = update.syncOutboxLastErrorSummary;
    if (update.syncOutboxLastSuccessAt)
        next._syncOutboxLastSuccessAt = update.syncOutboxLastSuccessAt;
    if (update.lastReceiptSaleId)
        next._lastReceiptSaleId = update.lastReceiptSaleId;
    if (update.lastReceiptPrintDocumentId)
        next._lastReceiptPrintDocumentId = update.lastReceiptPrintDocumentId;
    // Value and flag are separate steps here, and the flag comes last so that it still wins. An
    // update with sale id B and this flag gives sale B without a print document, so the document
    // of an earlier sale is not left beside it.
    if (update.clearLastReceiptPrintDocumentId)
        next._lastReceiptPrintDocumentId.reset();
    if (update.clearPendingBuzzerNumber)
        next._pendingBuzzerNumber.reset();
    else if (update.pendingBuzzerNumber)
        next._pendingBuzzerNumber = update.pendingBuzzerNumber;
    return next;
}

// Prefers the table name, falls back to the id, and shows "-" when the state has neither.
QString posTafelLabel(const PosShellState& state) {
    QString name = QStringLiteral("-");
    if (state.activeTableName())
        name = *state.activeTableName();
    else if (state.activeTableId())
        name = *state.activeTableId();
    // A missing count is treated as one order, which needs no suffix. Table "T4" with 3 orders and
    // index 2 reads "Tafel: T4-2"; with one order, or without an index, it reads "Tafel: T4".
    const qint64 count = state.activeTableOrderCount().value_or(1);
    if (count > 1 && state.activeTableOrderIndex())
        return QStringLiteral("Tafel: %1-%2").arg(name).arg(*state.activeTableOrderIndex());
    return QStringLiteral("Tafel: ") + name;
}

} // namespace venquil

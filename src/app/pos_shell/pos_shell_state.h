#pragma once

// The one immutable state of the sales screen. The controller holds exactly one current value; every
// operation makes the next one with copyWith and assigns it, and the screens redraw from it. Lists are
// implicitly shared Qt lists: a copy costs no more than a reference count, and a list is always replaced
// whole, never changed in place.

#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/foundation_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// The arguments of PosShellState::copyWith. A field left empty (or given as absent) keeps the current value,
// so an optional field of the state cannot be emptied through its own argument: that is what the clear
// flags are for. A set clear flag wins over a value given for the same field. Fields are in the state's
// declaration order, so designated initialisers work: state.copyWith({.isBusy = true, .clearError = true}).
struct PosShellStateUpdate {
    std::optional<bool> isLoading;
    std::optional<bool> isBusy;
    std::optional<bool> suppressCommandLoadingIndicator;
    std::optional<QString> activeOrderId;
    std::optional<QString> activeOrderCustomerName;
    std::optional<QString> activeOrderCustomerId;
    std::optional<bool> activeOrderCustomerAllowsAccount;
    std::optional<qint64> activeOrderCustomerOpenBalanceCents;
    std::optional<qint64> activeOrderCustomerOpenInvoiceCount;
    std::optional<QList<PosProductView>> products;
    std::optional<QList<PosProductView>> visibleProducts;
    std::optional<QList<PosProductCategoryView>> productCategories;
    std::optional<QString> selectedProductCategoryId;
    std::optional<bool> useManualProductGrid;
    std::optional<qint64> manualProductGridColumns;
    std::optional<QList<PosProductGridCellView>> productGridCells;
    std::optional<QString> searchQuery;
    std::optional<QList<PosProductView>> searchResults;
    std::optional<bool> isSearchOpen;
    std::optional<QList<PosOrderLineView>> lines;
    std::optional<QList<PosReceiptLineView>> receiptLines;
    std::optional<QString> selectedLineId;
    std::optional<qint64> totalCents;
    std::optional<QList<PosParkedOrderView>> parkedOrders;
    std::optional<QList<PosTableView>> tables;
    std::optional<QList<PosTableSectionView>> tableSections;
    std::optional<QString> activeOrderType;
    std::optional<QString> activeTableId;
    std::optional<QString> activeTableName;
    std::optional<qint64> activeTableOrderIndex;
    std::optional<qint64> activeTableOrderCount;
    std::optional<QString> errorMessage;
    std::optional<QString> feedbackMessage;
    std::optional<QString> feedbackKind;
    std::optional<qint64> feedbackVersion;
    std::optional<QList<PosPrintTargetView>> printTargets;
    std::optional<QList<PosPrintJournalView>> printJournalEntries;
    std::optional<QStringList> windowsPrinters;
    std::optional<bool> windowsPrintersAnswered;
    std::optional<PosPrintRoutingSettingsView> printRoutingSettings;
    std::optional<bool> isCheckoutOpen;
    std::optional<QString> checkoutSettlementIntent;
    std::optional<QString> checkoutSelectedMethod;
    std::optional<QString> checkoutSelectedPaymentMethodId;
    std::optional<QString> checkoutSelectedProvider;
    std::optional<QString> checkoutAmountInput;
    std::optional<QList<PosPaymentAttemptView>> checkoutAttempts;
    std::optional<ElectronicPaymentPhase> electronicPaymentPhase;
    std::optional<qint64> electronicPaymentAmountCents;
    std::optional<QString> electronicPaymentMessage;
    std::optional<QString> electronicPaymentStatusText;
    std::optional<QString> electronicPaymentQrUrl;
    std::optional<qint64> checkoutPaidCents;
    std::optional<qint64> checkoutRemainingCents;
    std::optional<bool> checkoutCanFinalize;
    std::optional<bool> checkoutQuickCashEnabled;
    std::optional<QString> checkoutCashOverpaymentResolution;
    std::optional<QString> checkoutElectronicOverpaymentResolution;
    std::optional<qint64> checkoutCompletedCashExcessCents;
    std::optional<qint64> checkoutCompletedElectronicExcessCents;
    std::optional<bool> checkoutResultVisible;
    std::optional<qint64> checkoutResultTotalCents;
    std::optional<qint64> checkoutResultChangeCents;
    std::optional<qint64> checkoutResultTipCents;
    std::optional<QString> pendingQuantity;
    std::optional<bool> isMultiplyMode;
    std::optional<PosLayoutMode> layoutMode;
    std::optional<QString> activePosPriceTypeKey;
    std::optional<QString> activePosPriceLabel;
    std::optional<bool> pendingReturnSale;
    std::optional<qint64> syncOutboxPendingCount;
    std::optional<QString> syncOutboxLastErrorSummary;
    std::optional<QDateTime> syncOutboxLastSuccessAt;
    std::optional<QString> lastReceiptSaleId;
    std::optional<QString> lastReceiptPrintDocumentId;
    std::optional<QString> pendingBuzzerNumber;

    bool clearActiveOrderId = false;
    bool clearActiveOrderCustomerId = false;
    bool clearActiveOrderCustomerName = false;
    bool clearActiveOrderType = false;
    bool clearActiveTableId = false;
    bool clearActiveTableName = false;
    bool clearActiveTableOrderIndex = false;
    bool clearActiveTableOrderCount = false;
    bool clearCheckoutCashOverpaymentResolution = false;
    bool clearCheckoutElectronicOverpaymentResolution = false;
    // Empties the five electronicPayment… fields at once.
    bool clearElectronicPayment = false;
    bool clearError = false;
    // Empties feedbackMessage and feedbackKind; feedbackVersion stays.
    bool clearFeedback = false;
    bool clearLastReceiptPrintDocumentId = false;
    bool clearManualProductGridColumns = false;
    bool clearPendingBuzzerNumber = false;
    // Empties selectedLineId.
    bool clearSelectedLine = false;
    bool clearSelectedProductCategoryId = false;
};

class PosShellState {
public:
    // The state the controller starts with: still loading, nothing active, checkout on cash, price list
    // "default" ("Normaal"), standard layout.
    PosShellState() = default;

    // A new state: this one with the update applied.
    PosShellState copyWith(const PosShellStateUpdate& update) const;

    // Start-up data still loading
    bool isLoading() const { return _isLoading; }
    // An operation of the controller is running
    bool isBusy() const { return _isBusy; }
    // The running operation hides the loading indicator
    bool suppressCommandLoadingIndicator() const { return _suppressCommandLoadingIndicator; }
    // Order shown on the bill
    const std::optional<QString>& activeOrderId() const { return _activeOrderId; }
    const std::optional<QString>& activeOrderCustomerName() const { return _activeOrderCustomerName; }
    const std::optional<QString>& activeOrderCustomerId() const { return _activeOrderCustomerId; }
    bool activeOrderCustomerAllowsAccount() const { return _activeOrderCustomerAllowsAccount; }
    qint64 activeOrderCustomerOpenBalanceCents() const { return _activeOrderCustomerOpenBalanceCents; }
    qint64 activeOrderCustomerOpenInvoiceCount() const { return _activeOrderCustomerOpenInvoiceCount; }
    // Every product the grid can offer
    const QList<PosProductView>& products() const { return _products; }
    // Products shown for the current tab or grid
    const QList<PosProductView>& visibleProducts() const { return _visibleProducts; }
    // The category tabs
    const QList<PosProductCategoryView>& productCategories() const { return _productCategories; }
    const std::optional<QString>& selectedProductCategoryId() const { return _selectedProductCategoryId; }
    bool useManualProductGrid() const { return _useManualProductGrid; }
    const std::optional<qint64>& manualProductGridColumns() const { return _manualProductGridColumns; }
    const QList<PosProductGridCellView>& productGridCells() const { return _productGridCells; }
    const QString& searchQuery() const { return _searchQuery; }
    const QList<PosProductView>& searchResults() const { return _searchResults; }
    bool isSearchOpen() const { return _isSearchOpen; }
    // Lines of the active order, or of every order of the active table bill
    const QList<PosOrderLineView>& lines() const { return _lines; }
    // The same lines consolidated for display
    const QList<PosReceiptLineView>& receiptLines() const { return _receiptLines; }
    const std::optional<QString>& selectedLineId() const { return _selectedLineId; }
    // Gross amount payable for lines
    qint64 totalCents() const { return _totalCents; }
    const QList<PosParkedOrderView>& parkedOrders() const { return _parkedOrders; }
    const QList<PosTableView>& tables() const { return _tables; }
    const QList<PosTableSectionView>& tableSections() const { return _tableSections; }
    // "direct_sale", "table", ...
    const std::optional<QString>& activeOrderType() const { return _activeOrderType; }
    const std::optional<QString>& activeTableId() const { return _activeTableId; }
    const std::optional<QString>& activeTableName() const { return _activeTableName; }
    // Bill number of the active order on its table
    const std::optional<qint64>& activeTableOrderIndex() const { return _activeTableOrderIndex; }
    // Number of distinct bills on that table
    const std::optional<qint64>& activeTableOrderCount() const { return _activeTableOrderCount; }
    // Operator text of the last failed operation
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    // Short notice to show once
    const std::optional<QString>& feedbackMessage() const { return _feedbackMessage; }
    // "error" or "success"
    const std::optional<QString>& feedbackKind() const { return _feedbackKind; }
    // Raised with every notice
    qint64 feedbackVersion() const { return _feedbackVersion; }
    const QList<PosPrintTargetView>& printTargets() const { return _printTargets; }
    const QList<PosPrintJournalView>& printJournalEntries() const { return _printJournalEntries; }
    // Printers the operating system offers
    const QStringList& windowsPrinters() const { return _windowsPrinters; }
    // False while the spooler gives no answer; the printers above are then the last ones it named.
    bool windowsPrintersAnswered() const { return _windowsPrintersAnswered; }
    const PosPrintRoutingSettingsView& printRoutingSettings() const { return _printRoutingSettings; }
    bool isCheckoutOpen() const { return _isCheckoutOpen; }
    const QString& checkoutSettlementIntent() const { return _checkoutSettlementIntent; }
    const QString& checkoutSelectedMethod() const { return _checkoutSelectedMethod; }
    const QString& checkoutSelectedPaymentMethodId() const { return _checkoutSelectedPaymentMethodId; }
    const QString& checkoutSelectedProvider() const { return _checkoutSelectedProvider; }
    const QString& checkoutAmountInput() const { return _checkoutAmountInput; }
    const QList<PosPaymentAttemptView>& checkoutAttempts() const { return _checkoutAttempts; }
    const std::optional<ElectronicPaymentPhase>& electronicPaymentPhase() const {
        return _electronicPaymentPhase;
    }
    const std::optional<qint64>& electronicPaymentAmountCents() const {
        return _electronicPaymentAmountCents;
    }
    const std::optional<QString>& electronicPaymentMessage() const { return _electronicPaymentMessage; }
    const std::optional<QString>& electronicPaymentStatusText() const { return _electronicPaymentStatusText; }
    const std::optional<QString>& electronicPaymentQrUrl() const { return _electronicPaymentQrUrl; }
    qint64 checkoutPaidCents() const { return _checkoutPaidCents; }
    qint64 checkoutRemainingCents() const { return _checkoutRemainingCents; }
    bool checkoutCanFinalize() const { return _checkoutCanFinalize; }
    bool checkoutQuickCashEnabled() const { return _checkoutQuickCashEnabled; }
    // "change" or "tip"
    const std::optional<QString>& checkoutCashOverpaymentResolution() const {
        return _checkoutCashOverpaymentResolution;
    }
    // "tip" or "cashback"
    const std::optional<QString>& checkoutElectronicOverpaymentResolution() const {
        return _checkoutElectronicOverpaymentResolution;
    }
    qint64 checkoutCompletedCashExcessCents() const { return _checkoutCompletedCashExcessCents; }
    qint64 checkoutCompletedElectronicExcessCents() const { return _checkoutCompletedElectronicExcessCents; }
    bool checkoutResultVisible() const { return _checkoutResultVisible; }
    qint64 checkoutResultTotalCents() const { return _checkoutResultTotalCents; }
    qint64 checkoutResultChangeCents() const { return _checkoutResultChangeCents; }
    qint64 checkoutResultTipCents() const { return _checkoutResultTipCents; }
    // Digits typed on the multiplier keypad
    const QString& pendingQuantity() const { return _pendingQuantity; }
    bool isMultiplyMode() const { return _isMultiplyMode; }
    PosLayoutMode layoutMode() const { return _layoutMode; }
    const QString& activePosPriceTypeKey() const { return _activePosPriceTypeKey; }
    const QString& activePosPriceLabel() const { return _activePosPriceLabel; }
    // The next product tap adds a return line
    bool pendingReturnSale() const { return _pendingReturnSale; }
    qint64 syncOutboxPendingCount() const { return _syncOutboxPendingCount; }
    // No clear flag
    const std::optional<QString>& syncOutboxLastErrorSummary() const { return _syncOutboxLastErrorSummary; }
    // No clear flag
    const std::optional<QDateTime>& syncOutboxLastSuccessAt() const { return _syncOutboxLastSuccessAt; }
    const std::optional<QString>& lastReceiptSaleId() const { return _lastReceiptSaleId; }
    const std::optional<QString>& lastReceiptPrintDocumentId() const { return _lastReceiptPrintDocumentId; }
    const std::optional<QString>& pendingBuzzerNumber() const { return _pendingBuzzerNumber; }

    bool operator==(const PosShellState&) const = default;

private:
    bool _isLoading = true;
    bool _isBusy = false;
    bool _suppressCommandLoadingIndicator = false;
    std::optional<QString> _activeOrderId;
    std::optional<QString> _activeOrderCustomerName;
    std::optional<QString> _activeOrderCustomerId;
    bool _activeOrderCustomerAllowsAccount = false;
    qint64 _activeOrderCustomerOpenBalanceCents = 0;
    qint64 _activeOrderCustomerOpenInvoiceCount = 0;
    QList<PosProductView> _products;
    QList<PosProductView> _visibleProducts;
    QList<PosProductCategoryView> _productCategories;
    std::optional<QString> _selectedProductCategoryId;
    bool _useManualProductGrid = false;
    std::optional<qint64> _manualProductGridColumns;
    QList<PosProductGridCellView> _productGridCells;
    QString _searchQuery;
    QList<PosProductView> _searchResults;
    bool _isSearchOpen = false;
    QList<PosOrderLineView> _lines;
    QList<PosReceiptLineView> _receiptLines;
    std::optional<QString> _selectedLineId;
    qint64 _totalCents = 0;
    QList<PosParkedOrderView> _parkedOrders;
    QList<PosTableView> _tables;
    QList<PosTableSectionView> _tableSections;
    std::optional<QString> _activeOrderType;
    std::optional<QString> _activeTableId;
    std::optional<QString> _activeTableName;
    std::optional<qint64> _activeTableOrderIndex;
    std::optional<qint64> _activeTableOrderCount;
    std::optional<QString> _errorMessage;
    std::optional<QString> _feedbackMessage;
    std::optional<QString> _feedbackKind;
    qint64 _feedbackVersion = 0;
    QList<PosPrintTargetView> _printTargets;
    QList<PosPrintJournalView> _printJournalEntries;
    QStringList _windowsPrinters;
    bool _windowsPrintersAnswered = true;
    PosPrintRoutingSettingsView _printRoutingSettings;
    bool _isCheckoutOpen = false;
    QString _checkoutSettlementIntent = QStringLiteral("immediate");
    QString _checkoutSelectedMethod = QStringLiteral("cash");
    QString _checkoutSelectedPaymentMethodId = QStringLiteral("cash");
    QString _checkoutSelectedProvider = QStringLiteral("manual");
    QString _checkoutAmountInput;
    QList<PosPaymentAttemptView> _checkoutAttempts;
    std::optional<ElectronicPaymentPhase> _electronicPaymentPhase;
    std::optional<qint64> _electronicPaymentAmountCents;
    std::optional<QString> _electronicPaymentMessage;
    std::optional<QString> _electronicPaymentStatusText;
    std::optional<QString> _electronicPaymentQrUrl;
    qint64 _checkoutPaidCents = 0;
    qint64 _checkoutRemainingCents = 0;
    bool _checkoutCanFinalize = false;
    bool _checkoutQuickCashEnabled = true;
    std::optional<QString> _checkoutCashOverpaymentResolution;
    std::optional<QString> _checkoutElectronicOverpaymentResolution;
    qint64 _checkoutCompletedCashExcessCents = 0;
    qint64 _checkoutCompletedElectronicExcessCents = 0;
    bool _checkoutResultVisible = false;
    qint64 _checkoutResultTotalCents = 0;
    qint64 _checkoutResultChangeCents = 0;
    qint64 _checkoutResultTipCents = 0;
    QString _pendingQuantity;
    bool _isMultiplyMode = false;
    PosLayoutMode _layoutMode = PosLayoutMode::standard;
    QString _activePosPriceTypeKey = QStringLiteral("default");
    QString _activePosPriceLabel = QStringLiteral("Normaal");
    bool _pendingReturnSale = false;
    qint64 _syncOutboxPendingCount = 0;
    std::optional<QString> _syncOutboxLastErrorSummary;
    std::optional<QDateTime> _syncOutboxLastSuccessAt;
    std::optional<QString> _lastReceiptSaleId;
    std::optional<QString> _lastReceiptPrintDocumentId;
    std::optional<QString> _pendingBuzzerNumber;
};

// The table label of the order panel: "Tafel: " + the table name (else its id, else "-"), followed by "-"
// and the bill number when the table has more than one bill (count absent counts as 1) and the bill number
// is known.
QString posTafelLabel(const PosShellState& state);

} // namespace venquil

#pragma once

// The stores that master-data apply handlers write a received change into, in the order the handlers
// take them. The pointers are borrowed from their owner (the dependency holder) and outlive this record.
// Synchronous stores: use them inside a database job.

namespace venquil {

class CustomerRepository;
class LocalPosRoleRepository;
class LocalUserRepository;
class PaymentMethodRepository;
class PrintCategoryRepository;
class PrintRoutingSettingsRepository;
class PrintTargetRepository;
class ProductBarcodeRepository;
class ProductModifierLinkRepository;
class ProductPriceRepository;
class ProductPromptGroupRepository;
class ProductPromptLinkRepository;
class ProductPromptOptionRepository;
class ProductRepository;
class ProductScreenCategoryLinkRepository;
class ReceiptConfigRepository;
class RevenueGroupRepository;
class ScreenCategoryRepository;
class ScreenLayoutApplyRepository;
class TableRepository;
class TableSectionRepository;
class TaxRateRepository;

struct MasterdataApplyTargets {
    ProductRepository* products = nullptr;
    ProductPriceRepository* productPrices = nullptr;
    ProductBarcodeRepository* productBarcodes = nullptr;
    RevenueGroupRepository* revenueGroups = nullptr;
    TaxRateRepository* taxRates = nullptr;
    PaymentMethodRepository* paymentMethods = nullptr;
    ScreenCategoryRepository* screenCategories = nullptr;
    ScreenLayoutApplyRepository* screenLayoutApply = nullptr;
    ProductScreenCategoryLinkRepository* productScreenCategoryLinks = nullptr;
    ProductModifierLinkRepository* modifierLinks = nullptr;
    ProductPromptGroupRepository* promptGroups = nullptr;
    ProductPromptOptionRepository* promptOptions = nullptr;
    ProductPromptLinkRepository* promptLinks = nullptr;
    LocalUserRepository* localUsers = nullptr;
    LocalPosRoleRepository* localRoles = nullptr;
    ReceiptConfigRepository* receiptConfig = nullptr;
    TableRepository* tables = nullptr;
    TableSectionRepository* tableSections = nullptr;
    PrintCategoryRepository* printCategories = nullptr;
    PrintTargetRepository* printTargets = nullptr;
    PrintRoutingSettingsRepository* printRoutingSettings = nullptr;
    CustomerRepository* customers = nullptr;
};

} // namespace venquil

/*
 * Lists the menu's tables for the schema, each as a number with a pointer to its descriptor.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"

namespace venquil::schema {

// The pointers stay valid because each function returns a static object. The numbers rise with
// gaps, and a table stands after the listed tables it refers to: 24 before 25 and 26, 49 before
// 50.
std::vector<RegisteredTable> menuSchemaTables() {
    return {
        {4, &taxRatesTable()},
        {5, &revenueGroupsTable()},
        {6, &paymentMethodsTable()},
        {23, &productModifierLinksTable()},
        {24, &productPromptGroupsTable()},
        {25, &productPromptOptionsTable()},
        {26, &productPromptLinksTable()},
        {45, &screenCategoriesTable()},
        {46, &productScreenCategoryLinksTable()},
        {47, &kioskScreenCategoriesTable()},
        {48, &kioskScreenProductsTable()},
        {49, &posProductGridLayoutsTable()},
        {50, &posProductGridSlotsTable()},
        {65, &printCategoriesTable()},
        {66, &productPrintRoutingTable()},
    };
}

} // namespace venquil::schema

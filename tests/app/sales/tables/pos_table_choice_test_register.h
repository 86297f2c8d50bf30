#pragma once

// The example shop for the tests of table retrieval, the table choosers and the split sheet: signed in,
// loaded, with a plain product to ring up; the page's input dialogs are answered with `typed` (none: the
// operator cancels) and recorded. `start` runs a page operation without waiting and keeps its answer;
// `loadLayer` shows the area's layer over the page.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/tables/pos_table_choice_dialogs.h"
#include "support/qml_screen_harness.h"

#include <memory>

namespace venquil::pos_table_choice_test_register {

template <typename T> struct Started {
    std::shared_ptr<std::optional<T>> answer = std::make_shared<std::optional<T>>();
    bool done() const { return answer->has_value(); }
    const T& value() const { return **answer; }
};

template <typename T>
QCoro::Task<void> keepAnswer(QCoro::Task<T> taskArgument, std::shared_ptr<std::optional<T>> out) {
    QCoro::Task<T> task = std::move(taskArgument);
    const std::shared_ptr<std::optional<T>> into = out;
    T value = co_await task;
    *into = std::move(value);
}

template <typename T> Started<T> start(QCoro::Task<T> task) {
    Started<T> started;
    [[maybe_unused]] auto running = keepAnswer<T>(std::move(task), started.answer);
    return started;
}

struct TableChoiceRegister {
    TableChoiceRegister() : page(*reg.session, false) {
        reg.signIn();
        reg.initialize();
        for (const PosProductView& candidate : state().products())
            if (!candidate.isWeightBased && !candidate.allowOpenPrice && candidate.priceCents > 0)
                products << candidate;
        if (!products.isEmpty())
            product = products.first();
        page.setBillInputAsker(
            [this](QString kind, QVariantMap options, QPointer<QObject>) -> QCoro::Task<QVariant> {
                asked << kind + QLatin1Char(':') + options.value(QStringLiteral("title")).toString();
                lastOptions = options;
                co_return typed ? QVariant(*typed) : QVariant();
            });
    }

    const PosShellState& state() const { return reg.session->controller().state(); }
    PosTableChoiceDialogs& dialogs() { return page.tableChoiceDialogs(); }
    void add() { QCoro::waitFor(reg.controller().addProduct(product)); }
    bool waitForDialog(const char* kind) {
        return reg.waitUntil([&] { return dialogs().dialog() == QLatin1String(kind); });
    }
    bool loadLayer(venquil::testing::QmlScreenHarness& screen) {
        return screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosTableChoiceLayer { page: thePage; anchors.fill: parent } })",
                                 {{"thePage", QVariant::fromValue(&page)}});
    }

    venquil::sales_page_fixture::SalesRegister reg;
    PosShellPageState page;
    QList<PosProductView> products;
    PosProductView product;
    std::optional<QString> typed;
    QStringList asked;
    QVariantMap lastOptions;
};

} // namespace venquil::pos_table_choice_test_register

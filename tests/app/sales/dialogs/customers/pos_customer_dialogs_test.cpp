// The customer picker's and editor's rules and models, driven with given steps: what the search matches,
// the row texts, linking, unlinking and editing from the picker, and the editor's save with a cleared field,
// a refusal and a cancel.

#include "app/controls/input/pos_form_text_controller.h"
#include "app/sales/dialogs/customers/pos_customer_dialog_rules.h"
#include "app/sales/dialogs/customers/pos_customer_editor_model.h"
#include "app/sales/dialogs/customers/pos_customer_picker_model.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pos_customer_dialogs_test {

using namespace venquil;

// Runs the picker and editor models without a screen or database, by handing them request objects
// whose steps are small coroutines that record their calls. The fixtures build such a request and
// then the model, and the tests act on the model and look at the recorded calls, the row maps and
// the closed signal. The steps finish without suspending, so results can be checked right after
// each call with no event loop. The rule tests call the filter, text and edit functions directly
// on the same few customers. This helper leaves a field unset for a null argument and fills in the
// name last, because the display name is derived from the other fields.
CustomerEntry customer(const char* id, qint64 recordNr, const char* first, const char* last,
                       const char* company = nullptr, const char* city = nullptr) {
    CustomerEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.recordNr = recordNr;
    if (first)
        entry.firstName = QString::fromUtf8(first);
    if (last)
        entry.lastName = QString::fromUtf8(last);
    if (company)
        entry.companyName = QString::fromUtf8(company);
    if (city)
        entry.city = QString::fromUtf8(city);
    entry.name = entry.displayName();
    return entry;
}

// Four customers that each cover a case: a person with a city, a company without a person's name,
// a customer with record number 0 and a single name, and a person who also has a company. The
// tests rely on their order and on c-anna being first.
std::vector<CustomerEntry> shop() {
    return {customer("c-anna", 112, "Anna", "de Vries", nullptr, "Utrecht"),
            customer("c-bakker", 120, nullptr, nullptr, "Bakkerij Brood", "Zeist"),
            customer("c-piet", 0, "Piet", nullptr),
            customer("c-jan", 7, "Jan", "Jansen", "Jansen BV", nullptr)};
}

// Reduces a result to its ids in order, so a comparison checks both which customers matched and
// that the list order was kept.
QStringList ids(const std::vector<CustomerEntry>& customers) {
    QStringList list;
    for (const CustomerEntry& c : customers)
        list << c.id;
    return list;
}

TEST(CustomerPickerRules, TheSearchLooksInNameCompanyCityAndRecordNumber) {
    // A blank query returns everyone, and case is ignored. "12" is found inside both 112 and 120,
    // and "0" inside 120 and the plain 0. "#12" finds nothing, because the "#" belongs to the row
    // text and is not searched.
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", {"c-anna", "c-bakker", "c-piet", "c-jan"}},
        {"  ", {"c-anna", "c-bakker", "c-piet", "c-jan"}},
        {"ANNA", {"c-anna"}},
        {"zeist", {"c-bakker"}},
        {"jansen bv", {"c-jan"}},
        // The record number is part of the text, also when it is 0; a number matches longer ones.
        {"0", {"c-bakker", "c-piet"}},
        {"12", {"c-anna", "c-bakker"}},
        {"#12", {}},
        {"onbekend", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(posCustomerFilter(shop(), QString::fromLatin1(c.query))), c.expected);
    }
}

TEST(CustomerPickerRules, RowTextsAndTheEditorsTitle) {
    const std::vector<CustomerEntry> customers = shop();
    EXPECT_EQ(posCustomerRowSubtitle(customers[0]), "#112 · Utrecht");
    // The subtitle joins record number, company and city and skips what is missing. The company
    // appears here even though it is also this row's title.
    EXPECT_EQ(posCustomerRowSubtitle(customers[1]), "#120 · Bakkerij Brood · Zeist");
    EXPECT_EQ(posCustomerRowSubtitle(customers[2]), ""); // no record number: no "#" part
    EXPECT_EQ(posCustomerRowSubtitle(customers[3]), "#7 · Jansen BV");
    // Only a company name: the company is the title.
    EXPECT_EQ(customers[1].displayName(), "Bakkerij Brood");
    EXPECT_EQ(posCustomerEditorTitle(customers[1]), "Klant wijzigen — Bakkerij Brood");
    // The flag tells whether the customer file itself is empty; with false there are customers but
    // the search matched none.
    EXPECT_EQ(posCustomerPickerEmptyText(true), "Nog geen klanten. Maak ze aan onder Beheer → Klanten.");
    EXPECT_EQ(posCustomerPickerEmptyText(false), "Geen klant gevonden voor deze zoekterm.");
}

// In the resulting edit nullopt means "leave as stored" and an empty string means "clear". A blank
// input turns into one or the other depending on whether the stored field had a value, which is
// why the stored customer is needed too.
TEST(CustomerEditorRules, AnEmptiedFieldIsClearedAndAFieldLeftEmptyIsKept) {
    CustomerEntry stored = customer("c-anna", 112, "Anna", "de Vries", nullptr, "Utrecht");
    stored.phone = QStringLiteral("0612345678");
    PosCustomerEdit typed;
    typed.firstName = QStringLiteral("  Anna ");
    typed.lastName = QStringLiteral("de Vries");
    typed.companyName = QString();       // was empty, still empty: kept
    typed.phone = QStringLiteral("   "); // emptied: cleared
    typed.email = QStringLiteral("anna@voorbeeld.nl");
    typed.city = QString(); // emptied: cleared
    const PosCustomerEdit edit = posCustomerEditFrom(stored, typed);
    // A filled field is passed on trimmed, even when it equals the stored value.
    EXPECT_EQ(edit.firstName, std::optional<QString>("Anna"));
    EXPECT_EQ(edit.lastName, std::optional<QString>("de Vries"));
    EXPECT_EQ(edit.companyName, std::nullopt);
    // QString treats null and empty as equal, so this checks that a clearing value is present, not
    // which of the two it is.
    EXPECT_EQ(edit.phone, std::optional<QString>(QString()));
    EXPECT_EQ(edit.email, std::optional<QString>("anna@voorbeeld.nl"));
    EXPECT_EQ(edit.city, std::optional<QString>(QString()));
    EXPECT_EQ(edit.street, std::nullopt);
    EXPECT_EQ(edit.note, std::nullopt);
    EXPECT_EQ(posCustomerTrimOrNull(QStringLiteral(" x ")), std::optional<QString>("x"));
    EXPECT_EQ(posCustomerTrimOrNull(QStringLiteral("  ")), std::nullopt);
}

TEST(CustomerEditorRules, RefusalsReadInDutch) {
    // Most codes get a fixed Dutch text in place of the message. The permission refusal is already
    // Dutch and comes through as it is, while the text of an unexpected exception, "boom", must
    // not reach the user.
    const struct {
        const char* code;
        const char* message;
        const char* expected;
    } cases[] = {
        {"validation.related_record_not_found", "Customer not found.", "Deze klant bestaat niet meer."},
        {"validation.invalid_version", "Version must increase.",
         "Deze klant is intussen elders gewijzigd. Sluit en open de klant opnieuw."},
        {"validation.required", "Customer name is required.",
         "Vul een voornaam, achternaam of bedrijfsnaam in."},
        {"validation.invalid_format", "Invalid email format.",
         "Ongeldig e-mailadres. Vul één e-mailadres in, bijv. naam@voorbeeld.nl."},
        {"customer.permission_denied", "Je hebt geen recht om klanten en facturen te beheren.",
         "Je hebt geen recht om klanten en facturen te beheren."},
        {"runtime.unhandled_exception", "boom", "Klant kon niet worden opgeslagen. Probeer opnieuw."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(posCustomerSaveRefusalText(QString::fromLatin1(c.code), QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.expected));
    }
}

// The picker over steps that record their calls; the customers arrive at once.
struct PickerFixture {
    // The customers are put in place before the model is made, because the model loads them during
    // construction. The steps hold a pointer to this fixture, so it must stay where it was
    // created.
    explicit PickerFixture(std::optional<QString> active = std::nullopt,
                           std::vector<CustomerEntry> list = shop()) {
        customers = std::move(list);
        PosCustomerPickerRequest request;
        request.activeCustomerId = std::move(active);
        request.loadCustomers = [this]() -> QCoro::Task<std::vector<CustomerEntry>> {
            ++loads;
            // The model gets a copy, so a later change to the list becomes visible only after
            // another load.
            std::vector<CustomerEntry> copy = customers;
            co_return copy;
        };
        request.assignCustomer = [this](QString idArgument) -> QCoro::Task<void> {
            const QString id = idArgument;
            calls << QStringLiteral("assign:") + id;
            co_return;
        };
        request.clearCustomer = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("clear");
            co_return;
        };
        request.editCustomer = [this](CustomerEntry customerArgument) -> QCoro::Task<void> {
            const CustomerEntry c = customerArgument;
            calls << QStringLiteral("edit:") + c.id;
            // Changes the first customer whichever one is edited, so a reload can be recognised by
            // the new city. It needs a list that is not empty.
            customers.front().city = QStringLiteral("Amersfoort");
            co_return;
        };
        picker = std::make_unique<PosCustomerPickerModel>(request);
    }
    // Reads one field from every row as text; booleans therefore come out as "true" and "false".
    QStringList rowField(const char* field) const {
        QStringList list;
        for (const QVariant& row : picker->rows())
            list << row.toMap().value(QString::fromLatin1(field)).toString();
        return list;
    }

    std::vector<CustomerEntry> customers;
    int loads = 0;
    QStringList calls;
    // Declared last so that it is destroyed first, while the fields its steps write to still
    // exist.
    std::unique_ptr<PosCustomerPickerModel> picker;
};

TEST(CustomerPicker, ListsFiltersAndMarksTheLinkedCustomer) {
    PickerFixture f(QStringLiteral("c-piet"));
    EXPECT_FALSE(f.picker->loading());
    EXPECT_EQ(f.rowField("key"),
              (QStringList{"klant-c-anna", "klant-c-bakker", "klant-c-piet", "klant-c-jan"}));
    EXPECT_EQ(f.rowField("title"), (QStringList{"Anna de Vries", "Bakkerij Brood", "Piet", "Jan Jansen"}));
    EXPECT_EQ(f.rowField("active"), (QStringList{"false", "false", "true", "false"}));
    EXPECT_TRUE(f.picker->showClear());
    // The spy is attached after the first load, so it counts only what the search causes. How
    // often the model signals is left open; at least once is enough for the view to refresh.
    QSignalSpy changed(f.picker.get(), &PosCustomerPickerModel::changed);
    f.picker->searchInput().setText(QStringLiteral("zeist"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(f.rowField("id"), QStringList{"c-bakker"});
    f.picker->searchInput().setText(QStringLiteral("xyz"));
    EXPECT_TRUE(f.picker->rows().isEmpty());
    EXPECT_EQ(f.picker->emptyText(), "Geen klant gevonden voor deze zoekterm.");

    // Without a linked customer: no check mark and no "Ontkoppelen".
    PickerFixture none;
    EXPECT_FALSE(none.picker->showClear());
    EXPECT_FALSE(none.rowField("active").contains("true"));
    // With no customer linked, clearing does nothing: the step is not called.
    none.picker->clearCustomer();
    EXPECT_TRUE(none.calls.isEmpty());

    // An empty customer file points to the back office.
    PickerFixture empty(std::nullopt, {});
    EXPECT_EQ(empty.picker->emptyText(), "Nog geen klanten. Maak ze aan onder Beheer → Klanten.");
}

TEST(CustomerPicker, LinkingOrUnlinkingClosesEditingReloads) {
    PickerFixture f(QStringLiteral("c-piet"));
    QSignalSpy closed(f.picker.get(), &PosCustomerPickerModel::closed);
    f.picker->edit(QStringLiteral("c-anna"));
    EXPECT_EQ(f.calls, QStringList{"edit:c-anna"});
    // One load came from the construction and one from the edit. The new city in the subtitle
    // proves that the rows were rebuilt from the second.
    EXPECT_EQ(f.loads, 2);
    EXPECT_EQ(f.picker->rows().first().toMap().value("subtitle").toString(), "#112 · Amersfoort");
    EXPECT_EQ(closed.count(), 0);
    f.picker->select(QStringLiteral("c-jan"));
    EXPECT_EQ(f.calls.last(), "assign:c-jan");
    EXPECT_EQ(closed.count(), 1);
    f.picker->select(QStringLiteral("c-anna")); // closed: nothing more
    // The two calls are the edit and the first link. The second select is ignored, as otherwise
    // one picker could link two customers.
    EXPECT_EQ(f.calls.size(), 2);

    // Unlinking needs a new picker, since the first one is already closed.
    PickerFixture g(QStringLiteral("c-piet"));
    QSignalSpy gClosed(g.picker.get(), &PosCustomerPickerModel::closed);
    g.picker->clearCustomer();
    EXPECT_EQ(g.calls, QStringList{"clear"});
    EXPECT_EQ(gClosed.count(), 1);
}

TEST(CustomerPicker, AFailingLoadKeepsTheLoadingViewAndStillCloses) {
    PosCustomerPickerRequest request;
    request.loadCustomers = []() -> QCoro::Task<std::vector<CustomerEntry>> {
        // The co_return after the throw is not reached but makes the lambda a coroutine. The
        // exception then ends up in the task, where the model meets it on awaiting, and is not
        // thrown by the call itself.
        throw std::runtime_error("database weg");
        co_return std::vector<CustomerEntry>{};
    };
    PosCustomerPickerModel failing(request);
    EXPECT_TRUE(failing.loading());
    // The text stays empty so that a failed load is not mistaken for an empty customer file.
    EXPECT_EQ(failing.emptyText(), "");
    QSignalSpy failingClosed(&failing, &PosCustomerPickerModel::closed);
    failing.close();
    EXPECT_EQ(failingClosed.count(), 1);
}

// The editor over a save that answers with `answer`, or throws.
struct EditorFixture {
    EditorFixture() {
        CustomerEntry stored = customer("c-anna", 112, "Anna", "de Vries", nullptr, "Utrecht");
        stored.phone = QStringLiteral("0612345678");
        PosCustomerEditorRequest request;
        request.customer = stored;
        // The edit is recorded before the throw, so a failed attempt counts as well. The answer
        // and the throw flag are read at each save, which lets a test change them between
        // attempts.
        request.save = [this](PosCustomerEdit editArgument) -> QCoro::Task<PosCustomerSaveResult> {
            const PosCustomerEdit edit = editArgument;
            saved.push_back(edit);
            if (throws)
                throw std::runtime_error("kapot");
            PosCustomerSaveResult result = answer;
            co_return result;
        };
        editor = std::make_unique<PosCustomerEditorModel>(request);
    }
    // The editor hands out its inputs as QObject; the object passed in must be a
    // PosTextController.
    PosTextController& input(QObject* object) { return *qobject_cast<PosTextController*>(object); }

    PosCustomerSaveResult answer{true, std::nullopt};
    bool throws = false;
    std::vector<PosCustomerEdit> saved;
    std::unique_ptr<PosCustomerEditorModel> editor;
};

TEST(CustomerEditor, SavesTheFieldsAndClosesOnlyWhenSaved) {
    EditorFixture f;
    EXPECT_EQ(f.editor->title(), "Klant wijzigen — Anna de Vries");
    EXPECT_EQ(f.input(f.editor->firstNameInput()).text(), "Anna");
    EXPECT_EQ(f.input(f.editor->phoneInput()).text(), "0612345678");
    EXPECT_EQ(f.input(f.editor->companyInput()).text(), "");
    QSignalSpy closed(f.editor.get(), &PosCustomerEditorModel::closed);

    // Refused: stays open with the entered values and the refusal's text.
    f.input(f.editor->emailInput()).setText(QStringLiteral("anna@"));
    f.input(f.editor->phoneInput()).setText(QString());
    f.answer = PosCustomerSaveResult{false, QStringLiteral("Ongeldig e-mailadres.")};
    f.editor->save();
    // Stops the test when no save was recorded, as the lines below index into the list.
    ASSERT_EQ(f.saved.size(), 1u);
    EXPECT_EQ(f.saved[0].email, std::optional<QString>("anna@"));
    // The phone number was stored and then emptied, so it is sent as cleared; the company was
    // empty from the start and is left out.
    EXPECT_EQ(f.saved[0].phone, std::optional<QString>(QString()));
    EXPECT_EQ(f.saved[0].companyName, std::nullopt);
    EXPECT_EQ(f.editor->errorText(), "Ongeldig e-mailadres.");
    // The saving state must end after a refusal too, or the user could not correct the address and
    // try again.
    EXPECT_FALSE(f.editor->saving());
    EXPECT_EQ(f.input(f.editor->emailInput()).text(), "anna@");
    EXPECT_EQ(closed.count(), 0);

    // A save that throws: its own text, still open.
    f.throws = true;
    f.editor->save();
    EXPECT_EQ(f.editor->errorText(), "Klant kon niet worden opgeslagen. Probeer opnieuw.");
    EXPECT_EQ(closed.count(), 0);

    f.throws = false;
    f.answer = PosCustomerSaveResult{true, std::nullopt};
    // The same editor saves a third time, which shows that neither a refusal nor an exception
    // blocks it. Success also removes the earlier error text.
    f.editor->save();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(f.editor->wasSaved());
    EXPECT_EQ(f.editor->errorText(), "");

    EditorFixture g;
    QSignalSpy gClosed(g.editor.get(), &PosCustomerEditorModel::closed);
    // Cancelling closes through the same signal as a successful save, so wasSaved is what tells
    // the two apart.
    g.editor->cancel();
    EXPECT_EQ(gClosed.count(), 1);
    EXPECT_TRUE(g.saved.empty());
    EXPECT_FALSE(g.editor->wasSaved());
}

} // namespace pos_customer_dialogs_test

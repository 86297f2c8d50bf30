#include "app/boot/boot_fakes.h"
#include "app/pos_shell/session/eerste_start_na_koppelen.h"
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/pin_hash.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace eerste_start_na_koppelen_test {

using namespace venquil::boot_testing;
using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("tenant-1");

// An empty pin means the user has none yet. All users share one creation time, so that cannot
// decide who is asked first.
schema::LocalUser user(const QString& id, const QString& name, const QString& role, const QString& pin = {}) {
    schema::LocalUser u;
    u.id = id;
    u.tenantId = kTenant;
    u.displayName = name;
    u.loginCode = id;
    u.pinCode = pin;
    u.role = role;
    u.permissionsJson = QStringLiteral("[]");
    u.isActive = true;
    u.createdAt = u.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    return u;
}

// Enters the given PINs one after another, as an operator would after each refusal.
class ScriptedPinDialog final : public EerstePincodeDialoog {
public:
    explicit ScriptedPinDialog(QStringList pins) : _pins(std::move(pins)) {}
    // A result without a value from opslaan means the PIN was saved and ends the dialog with true;
    // a text is the refusal, and the next PIN is tried.
    QCoro::Task<bool> toon(QString displayName, Opslaan opslaan) override {
        shownFor.append(displayName);
        for (const QString& pin : _pins) {
            auto saving = opslaan(pin);
            const std::optional<QString> error = co_await saving;
            if (!error)
                co_return true;
            errors.append(*error);
        }
        // Reached when every PIN was refused, or at once with an empty list.
        co_return false;
    }
    // Grows once per dialog, not per PIN: two PINs for one manager still give one name.
    QStringList shownFor;
    QStringList errors;

private:
    QStringList _pins;
};

// Reports a printer as present, so a missing printer cannot be why the skip cases decide nothing.
class BuiltInPrinter final : public SunmiInternalPrinterService {
public:
    bool isAvailable() const override { return true; }
    QCoro::Task<void> sendRawBytes(QByteArray) override { co_return; }
};

class EersteStartTest : public ::testing::Test {
protected:
    // The tests count exact log lines; one left by an earlier test in the same process would spoil
    // the count.
    void SetUp() override { PilotDiag::clearForTests(); }
    // Leaves pushUsersToPortal unset, which is the case without portal sync. The database pointer
    // is borrowed from the fixture.
    EersteStartOmgeving omgeving(QString deviceType = QStringLiteral("pos")) {
        EersteStartOmgeving o;
        o.database = &db.database();
        o.tenantId = kTenant;
        o.deviceId = QStringLiteral("device-1");
        o.deviceType = std::move(deviceType);
        return o;
    }
    void seedUsers(const std::vector<schema::LocalUser>& users) {
        db.run([users](AppDatabase& d) {
            for (const auto& u : users)
                LocalUserRepository(d).insert(u);
        });
    }
    // Changes only the role of the loaded settings. The device id must equal the one in
    // omgeving(), and nothing turns the role back during the test.
    void makeSatellite() {
        db.run([](AppDatabase& d) {
            NetworkSettingsRepository repository(d);
            auto settings = repository.loadForDevice(QStringLiteral("device-1"));
            settings.role = VenquilDeviceRole::satellite;
            repository.save(settings);
        });
    }
    // The user must have been seeded: the lookup result is dereferenced unchecked.
    QString pinOf(const QString& id) {
        return db.run([id](AppDatabase& d) { return LocalUserRepository(d).findById(id)->pinCode; });
    }

    TempAppDatabase db;
};

} // namespace

TEST_F(EersteStartTest, ManagerWithoutPinIsAskedUntilAPinIsSaved) {
    seedUsers({user("user-anna", "Anna", "manager"), user("user-manager", "Manager", "manager"),
               user("user-cashier", "Kassier", "cashier")});
    // "12" is too short and gives the one error; "1234" has four digits and is saved.
    ScriptedPinDialog dialog({"12", "1234"});
    EersteStartOmgeving o = omgeving();
    int pushes = 0;
    // The coroutine reaches its capture through the lambda object, so o has to live until the wait
    // below returns.
    o.pushUsersToPortal = [&pushes]() -> QCoro::Task<bool> {
        ++pushes;
        co_return true;
    };
    QCoro::waitFor(vraagEerstePincodeNaKoppelen(o, dialog, false));

    // "user-manager" is asked for, although "Anna" sorts first.
    EXPECT_EQ(dialog.shownFor, QStringList{"Manager"});
    EXPECT_EQ(dialog.errors, QStringList{"Kies een pincode van 4 tot 8 cijfers."});
    // Kept only as its hash.
    EXPECT_TRUE(PinHash::looksEncoded(pinOf("user-manager")));
    EXPECT_TRUE(storedPinMatches(pinOf("user-manager"), QStringLiteral("1234")));
    // Two PINs were entered but only the saved one led to a push.
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(
        loggedLines(QStringLiteral("[gebruikers] eerste pincode Manager gezet, naar portal: true")).size(),
        1);

    // Now only Anna lacks a PIN; without portal sync the log says false.
    ScriptedPinDialog second({"5678"});
    QCoro::waitFor(vraagEerstePincodeNaKoppelen(omgeving(), second, false));
    EXPECT_EQ(second.shownFor, QStringList{"Anna"});
    EXPECT_EQ(loggedLines(QStringLiteral("naar portal: false")).size(), 1);

    // Every manager has a PIN: no dialog.
    ScriptedPinDialog third({"9999"});
    // The cashier still has no PIN here, so an empty list also shows that this role is not asked.
    QCoro::waitFor(vraagEerstePincodeNaKoppelen(omgeving(), third, false));
    EXPECT_TRUE(third.shownFor.isEmpty());
}

TEST_F(EersteStartTest, NothingHappensWhenSkippedOnAKitchenScreenOrASatellite) {
    seedUsers({user("user-manager", "Manager", "manager")});
    BuiltInPrinter printer;
    const auto decided = [&] {
        return db.run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString(IngebouwdeBonprinterEersteStart::kBeoordeeldKey);
        });
    };

    struct Case {
        const char* name;
        bool skip;
        QString deviceType;
        bool satellite;
    };
    // Each case has a single reason to do nothing. The satellite comes last because its role stays
    // in the shared database and would otherwise hide the reason of a later case.
    for (const Case& c : {Case{"skip", true, "pos", false}, Case{"kds", false, "kds", false},
                          Case{"satellite", false, "pos", true}}) {
        if (c.satellite)
            makeSatellite();
        ScriptedPinDialog dialog({"1234"});
        QCoro::waitFor(vraagEerstePincodeNaKoppelen(omgeving(c.deviceType), dialog, c.skip));
        EXPECT_TRUE(dialog.shownFor.isEmpty()) << c.name;
        // No value means the step did not judge at all, unlike geenIngebouwdePrinter, which is a
        // judgement and gets remembered.
        EXPECT_EQ(
            QCoro::waitFor(stelIngebouwdeBonprinterInNaKoppelen(omgeving(c.deviceType), printer, c.skip)),
            std::nullopt)
            << c.name;
        EXPECT_EQ(decided(), std::nullopt) << c.name;
    }
    EXPECT_TRUE(pinOf("user-manager").isEmpty());
}

TEST_F(EersteStartTest, BuiltInPrinterIsDecidedOnceAndLogged) {
    DesktopSunmiInternalPrinterService desktop;
    EXPECT_EQ(QCoro::waitFor(stelIngebouwdeBonprinterInNaKoppelen(omgeving(), desktop, false)),
              IngebouwdeBonprinterUitkomst::geenIngebouwdePrinter);
    // Finding no printer counts as a decision too, so the same call now gives a different outcome.
    EXPECT_EQ(QCoro::waitFor(stelIngebouwdeBonprinterInNaKoppelen(omgeving(), desktop, false)),
              IngebouwdeBonprinterUitkomst::alEerderBeoordeeld);
    EXPECT_EQ(loggedLines(QStringLiteral("[print] ingebouwde bonprinter na koppelen: geenIngebouwdePrinter"))
                  .size(),
              1);
}

TEST(EersteSyncMisluktTest, SupportDetailAndChoice) {
    // The flag tells whether the portal answered; the list names the sections that were not
    // fetched and matters once it did.
    EXPECT_EQ((VolledigeDownloadUitkomst{false, {}}).supportDetail(),
              QStringLiteral("Portal niet bereikbaar (pending-exports gaf geen antwoord)."));
    EXPECT_EQ((VolledigeDownloadUitkomst{true, {"products", "users"}}).supportDetail(),
              QStringLiteral("Niet opgehaald: products, users"));
    EXPECT_EQ((VolledigeDownloadUitkomst{true, {}}).supportDetail(),
              QStringLiteral("Alle secties opgehaald."));

    // One model serves all three cases, so a "later" kept from an earlier round would fail the
    // last one.
    EersteSyncMisluktDialoogModel dialog;
    struct Case {
        std::function<void()> act;
        EersteSyncMisluktKeuze expected;
    };
    for (const Case& c :
         {Case{[&] { dialog.sluitZonderKeuze(); }, EersteSyncMisluktKeuze::later},
          Case{[&] { dialog.kiesLater(); }, EersteSyncMisluktKeuze::later},
          Case{[&] { dialog.kiesOpnieuwProberen(); }, EersteSyncMisluktKeuze::opnieuwProberen}}) {
        // Queued before the dialog opens, because the wait below blocks and runs the event loop in
        // which this fires. Without it nobody would choose and the wait would not end. The
        // references stay valid since the wait ends within the same iteration.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(dialog.isOpen());
            EXPECT_EQ(dialog.supportDetail(), QStringLiteral("Alle secties opgehaald."));
            c.act();
        });
        // A default outcome reads as answered with nothing missing, hence the detail text expected
        // above.
        EXPECT_EQ(QCoro::waitFor(toonEersteSyncMisluktDialoog(dialog, VolledigeDownloadUitkomst{})),
                  c.expected);
        EXPECT_FALSE(dialog.isOpen());
    }
    EXPECT_EQ(EersteSyncMisluktDialoogModel::titel(), QStringLiteral("Nog niet alles opgehaald"));
    EXPECT_EQ(EersteSyncMisluktDialoogModel::opnieuwTekst(), QStringLiteral("Opnieuw proberen"));
}

} // namespace eerste_start_na_koppelen_test

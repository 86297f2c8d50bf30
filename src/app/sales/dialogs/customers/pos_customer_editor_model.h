#pragma once

// The customer editor of the sales page ("Klant wijzigen — …"): ten tap-to-edit fields with the customer's
// contact and address data; "Opslaan" hands them to the save it was given and closes when it was saved, a
// refused save keeps the entered values and shows the refusal's Dutch text; "Annuleren" closes without
// saving. A field the operator empties is cleared; a field left empty keeps what is stored.

#include "app/sales/page/pos_side_dialog_hooks.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosTextController;

class PosCustomerEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QObject* firstNameInput READ firstNameInput CONSTANT)
    Q_PROPERTY(QObject* lastNameInput READ lastNameInput CONSTANT)
    Q_PROPERTY(QObject* companyInput READ companyInput CONSTANT)
    Q_PROPERTY(QObject* phoneInput READ phoneInput CONSTANT)
    Q_PROPERTY(QObject* emailInput READ emailInput CONSTANT)
    Q_PROPERTY(QObject* streetInput READ streetInput CONSTANT)
    Q_PROPERTY(QObject* houseNumberInput READ houseNumberInput CONSTANT)
    Q_PROPERTY(QObject* postalCodeInput READ postalCodeInput CONSTANT)
    Q_PROPERTY(QObject* cityInput READ cityInput CONSTANT)
    Q_PROPERTY(QObject* noteInput READ noteInput CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The refusal of the last save; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    PosCustomerEditorModel(PosCustomerEditorRequest request, QObject* parent = nullptr);
    // Emits closed when it was still open.
    ~PosCustomerEditorModel() override;

    QString title() const;
    QObject* firstNameInput() const;
    QObject* lastNameInput() const;
    QObject* companyInput() const;
    QObject* phoneInput() const;
    QObject* emailInput() const;
    QObject* streetInput() const;
    QObject* houseNumberInput() const;
    QObject* postalCodeInput() const;
    QObject* cityInput() const;
    QObject* noteInput() const;
    bool saving() const { return _saving; }
    const QString& errorText() const { return _errorText; }
    bool isClosed() const { return _closed; }
    bool wasSaved() const { return _saved; }
    // The ten texts as shown.
    PosCustomerEdit typed() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

    QCoro::Task<void> _save();

Q_SIGNALS:
    void changed();
    void closed();

private:
    PosTextController* field(const std::optional<QString>& value);
    void close();

    PosCustomerEditorRequest _request;
    PosTextController* _firstName = nullptr;
    PosTextController* _lastName = nullptr;
    PosTextController* _company = nullptr;
    PosTextController* _phone = nullptr;
    PosTextController* _email = nullptr;
    PosTextController* _street = nullptr;
    PosTextController* _houseNumber = nullptr;
    PosTextController* _postalCode = nullptr;
    PosTextController* _city = nullptr;
    PosTextController* _note = nullptr;
    bool _saving = false;
    bool _saved = false;
    bool _closed = false;
    QString _errorText;
};

} // namespace venquil

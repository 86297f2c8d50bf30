#pragma once

// A stand-in for the machine's printer spooler: lists the names it was given and keeps what is sent. Tests
// that start a sales session use it so no real spooler is asked (one may browse the network for printers).

#include "platform/raw_printer_spooler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace venquil::testing {

class FakePrinterSpooler : public platform::RawPrinterSpooler {
public:
    explicit FakePrinterSpooler(QStringList printers = {}) : _printers(std::move(printers)) {}

    platform::RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        sent.emplace_back(printerName, bytes);
        return {};
    }
    QStringList listPrinters() override { return _printers; }

    std::vector<std::pair<QString, QByteArray>> sent;

private:
    QStringList _printers;
};

} // namespace venquil::testing

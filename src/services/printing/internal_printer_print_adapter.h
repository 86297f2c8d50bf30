#pragma once

// The built-in printer of a handheld register, and the USB printer class: on a desktop neither exists.

#include "core/runtime/owner_guard.h"
#include "services/printing/print_adapter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace venquil {

// The built-in receipt printer, reached through the device's native side ("write" with the bytes).
class SunmiInternalPrinterService {
public:
    virtual ~SunmiInternalPrinterService() = default;
    virtual bool isAvailable() const = 0;
    // Completes when the native side answers; its errors propagate.
    virtual QCoro::Task<void> sendRawBytes(QByteArray bytes) = 0;
};

// A desktop has no built-in printer: not available, and every job fails.
class DesktopSunmiInternalPrinterService : public SunmiInternalPrinterService {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<void> sendRawBytes(QByteArray bytes) override;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class SunmiInternalEscPosPrintAdapter : public PrintAdapter {
public:
    explicit SunmiInternalEscPosPrintAdapter(std::shared_ptr<SunmiInternalPrinterService> service)
        : _service(std::move(service)) {}

    bool canSendType(const QString& documentType) const override;
    // Transport `sunmiInternal`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

private:
    std::shared_ptr<SunmiInternalPrinterService> _service;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

struct UsbPrinterDevice {
    int vendorId = 0;
    int productId = 0;
    QString name;

    bool operator==(const UsbPrinterDevice&) const = default;
};

class UsbPrinterService {
public:
    virtual ~UsbPrinterService() = default;
    virtual std::vector<UsbPrinterDevice> listDevices() = 0;
    virtual QCoro::Task<void> sendRawBytes(int vendorId, int productId, QByteArray bytes) = 0;
};

// Finds no devices and refuses every job.
class NoopUsbPrinterService : public UsbPrinterService {
public:
    std::vector<UsbPrinterDevice> listDevices() override { return {}; }
    QCoro::Task<void> sendRawBytes(int vendorId, int productId, QByteArray bytes) override;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class UsbEscPosPrintAdapter : public PrintAdapter {
public:
    explicit UsbEscPosPrintAdapter(std::shared_ptr<UsbPrinterService> service)
        : _service(std::move(service)) {}

    bool canSendType(const QString& documentType) const override;
    // Transport `usb`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The host must be "usb:" with a decimal vendor and product id joined by ":".
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

private:
    std::shared_ptr<UsbPrinterService> _service;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil

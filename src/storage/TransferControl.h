#pragma once

#include "link/runner/ExchangeCancel.h"

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

// One file transfer as its starter sees it: a cancel that ends the exchange
// under way (the temporary file goes, nothing is put in place), and the
// bytes received so far. Shared between the starter's thread and the link
// thread.
class TransferControl {
public:
    // Called on the link thread as the body arrives, each time at least
    // kReportStep more bytes are in, and once the body is complete;
    // `total` is the announced size, or -1.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    static constexpr qint64 kReportStep = qint64(1) << 20;

    explicit TransferControl(Progress progress = {});

    // Any thread; what is still on its way is dropped.
    void cancel() { m_cancel->cancel(); }
    bool isCancelled() const { return m_cancel->isCancelled(); }
    const std::shared_ptr<ExchangeCancel>& exchangeCancel() const { return m_cancel; }

    // Link thread: the sink's view of the body.
    void begin(qint64 total);
    void received(qint64 bytes);
    void complete();

private:
    Progress m_progress;
    std::shared_ptr<ExchangeCancel> m_cancel = std::make_shared<ExchangeCancel>();
    qint64 m_total = -1;
    qint64 m_received = 0;
    qint64 m_reported = 0;
};

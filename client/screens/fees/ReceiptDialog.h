#pragma once

#include "FeeRecords.h"

#include "kit/Modal.h"

class QLabel;
class QPushButton;

namespace korvex {

class ReceiptView;

// "Receipt": the receipt of one payment. It opens at once on the row's own data with a spinner and
// "Print" disabled; the service's receipt then replaces it, or, when that cannot be had, the row's data
// stays with a notice that it is the saved copy.
class ReceiptDialog : public Modal {
    Q_OBJECT
public:
    static inline const QString kSavedCopyNotice =
        QStringLiteral("Showing the saved copy of this payment. Some details appear only when online.");

    explicit ReceiptDialog(QWidget *owner);

    void showLoading(const FeeReceipt &fallback);
    void showReceipt(const FeeReceipt &receipt);
    void showSavedCopy(const FeeReceipt &fallback);
    void setLogo(const QImage &logo);

    bool isLoading() const { return m_loading; }
    QString notice() const;
    ReceiptView *view() const { return m_view; }
    QPushButton *printButton() const { return m_print; }

Q_SIGNALS:
    void printRequested();

private:
    void setLoading(bool loading);

    ReceiptView *m_view;
    QLabel *m_notice;
    QLabel *m_spinner;
    QPushButton *m_print;
    bool m_loading = false;
};

} // namespace korvex

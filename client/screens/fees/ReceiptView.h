#pragma once

#include "FeeRecords.h"

#include <QFrame>
#include <QImage>

class QGridLayout;
class QLabel;

namespace korvex {

// One school-fee receipt drawn as a document: the school's header (logo, name, motto, contacts), the
// labelled rows that have a value, the amount paid, the status and the footer. The same widget is shown
// in the receipt dialog and, at print width, handed to the print host.
class ReceiptView : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPrintWidth = 720;

    explicit ReceiptView(QWidget *parent = nullptr);

    void setReceipt(const FeeReceipt &receipt);
    void setLogo(const QImage &logo); // a null image hides the logo
    const FeeReceipt &receipt() const { return m_receipt; }
    bool hasLogo() const;

    // The labelled rows shown, in order, as (label, value): what tests and the printout read.
    QList<QPair<QString, QString>> rows() const { return m_rows; }
    QString amountText() const;
    QString statusText() const;

    // A copy at print width for the print host, which takes ownership.
    ReceiptView *printCopy() const;

    // "Date" of the receipt: the time stamp as a local date and time.
    static QString localDateTime(const QString &iso);

private:
    void rebuildRows();

    FeeReceipt m_receipt;
    QImage m_logoImage;
    QLabel *m_logo;
    QLabel *m_school;
    QLabel *m_motto;
    QLabel *m_contacts;
    QGridLayout *m_grid;
    QLabel *m_amount;
    QLabel *m_status;
    QList<QPair<QString, QString>> m_rows;
};

} // namespace korvex

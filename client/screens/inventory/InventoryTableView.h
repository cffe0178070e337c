#pragma once

#include <QColor>
#include <QTableView>

namespace korvex {

class ColumnFitter;

class InventoryTableModel;

// The register's table. Status badges and the row actions (Restock, Issue, edit, delete) are drawn by
// its delegate, so 500 rows cost no widgets. With a row selected, R restocks, I issues, Enter edits and
// Delete deletes. The badge colours are properties the style sheet may set.
class InventoryTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor goodColor MEMBER m_good)
    Q_PROPERTY(QColor warningColor MEMBER m_warning)
    Q_PROPERTY(QColor dangerColor MEMBER m_danger)
    Q_PROPERTY(QColor mutedColor MEMBER m_muted)
    Q_PROPERTY(QColor actionColor MEMBER m_action)
public:
    enum class Action { Restock, Issue, Edit, Delete };
    static constexpr int kRowHeight = 48;

    explicit InventoryTableView(QWidget *parent = nullptr);
    void setInventoryModel(InventoryTableModel *model);

    QColor toneColor(const QString &tone) const;
    QColor actionColor() const { return m_action; }

    // What the delegate reports and what keys trigger. Every action of an item that is not at the
    // service yet is reported, for the screen to say why it cannot be done.
    void trigger(int row, Action action);

Q_SIGNALS:
    void actionRequested(int row, InventoryTableView::Action action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns(int width);

    QColor m_good{0x16, 0xA3, 0x4A};
    QColor m_warning{0xD9, 0x77, 0x06};
    QColor m_danger{0xDC, 0x26, 0x26};
    QColor m_muted{0x6B, 0x70, 0x94};
    QColor m_action{0x00, 0x12, 0xBF};
    ColumnFitter *m_fitter = nullptr;
};

} // namespace korvex

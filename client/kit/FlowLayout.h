#pragma once

#include <QLayout>
#include <QList>

namespace korvex {

// Lays its items out in a row at their preferred widths and starts a further row when the next one does
// not fit, so a row of buttons grows taller instead of making its page wider than the window. Rows are
// aligned to the right (or to the left when asked), items within a row are centred on it, and the rows
// on the height given.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // Rows start at the left edge (a title and the badge beside it) instead of ending at the right.
    void setRowsFromLeft(bool fromLeft);

private:
    // Places the items in rect when apply is set; returns the height the rows take.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    bool m_fromLeft = false;
};

} // namespace korvex

#pragma once

#include <QWidget>

class QGridLayout;

namespace korvex {

// Cards in rows of equally wide columns; a list's page redraws it from scratch. The grid shows at
// most the number of columns it was given, and fewer where its width does not hold that many cards
// at their smallest: it never needs more width than its widest card, so a page of cards never
// scrolls sideways.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int columns, QWidget *parent = nullptr);

    // Removes and destroys every card.
    void clear();
    // Places a card after the last one, starting a new row when the current one is full.
    void addCard(QWidget *card);
    // Lays the same cards out again, in the same order, in at most this many columns.
    void setColumns(int columns);
    // The columns asked for.
    int columns() const { return m_maxColumns; }
    // The columns shown now (fewer than asked for in a narrow grid).
    int shownColumns() const { return m_columns; }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int widestCard() const;
    int columnsThatFit(int width) const;
    void layOut(int columns);

    int m_maxColumns;
    int m_columns;
    QGridLayout *m_layout;
};

} // namespace korvex

#pragma once

#include <QWidget>

class QGridLayout;

namespace korvex {

// Cards in rows of a fixed number of equally wide columns; a list's page redraws it from scratch.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int columns, QWidget *parent = nullptr);

    // Removes and destroys every card.
    void clear();
    // Places a card after the last one, starting a new row when the current one is full.
    void addCard(QWidget *card);
    // Lays the same cards out again, in the same order, in this many columns.
    void setColumns(int columns);
    int columns() const { return m_columns; }

private:
    int m_columns;
    QGridLayout *m_layout;
};

} // namespace korvex

#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QGridLayout;

namespace korvex {

// Cards in rows of equally wide columns; a list's page redraws it from scratch. The grid shows at
// most the number of columns it was given, and fewer where its width does not hold that many cards
// at their smallest: it never needs more width than its widest card, so a page of cards never
// scrolls sideways.
//
// A list read again in the background redraws its grid under the user's hands: when the keyboard
// focus was on a control of a card, clear() remembers which, and the card of the same record put
// back by the following addCard() calls gets it again (the same control in it), so that a key
// pressed next still reaches it. A record that went away leaves the focus on the card now in its
// place; with no cards left the focus stays on the grid, never jumping to another control.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int columns, QWidget *parent = nullptr);

    // Names the record a card shows (its id): a rebuild gives the focus back to the card of the same
    // name. Cards without one are matched by their place.
    static void setCardKey(QWidget *card, const QString &key);
    static QString cardKey(const QWidget *card);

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
    void place(QWidget *card);
    void rememberFocus();
    void giveFocusBack(QWidget *card, int index);

    // Where the focus was when the cards were cleared: the card's name and place, and the control
    // in it (its object name and class, and which of the card's controls of that name it was).
    struct Refocus {
        QString key;
        int index = 0;
        QString control;
        QByteArray className;
        int ordinal = 0;
        QPointer<QWidget> tentative; // the nearest card's control, focused until the same card comes
    };
    std::optional<Refocus> m_refocus;

    int m_maxColumns;
    int m_columns;
    QGridLayout *m_layout;
};

} // namespace korvex

#pragma once

#include <QFrame>

class QVBoxLayout;

namespace korvex {

// A white rounded card with a light border. Extra styling goes through the `variant` property
// (style sheet rules select QFrame[card="true"][variant="..."]).
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    void addWidget(QWidget *widget, int stretch = 0);
    void setVariant(const QString &variant);

private:
    QVBoxLayout *m_layout;
};

} // namespace korvex

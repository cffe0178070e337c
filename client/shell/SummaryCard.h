#pragma once

#include <QFrame>

class QLabel;

namespace korvex {

// One of the dashboard's four figures: title, figure, optional badge and a foot line; a click opens
// the card's tab.
class SummaryCard : public QFrame {
    Q_OBJECT
public:
    SummaryCard(const QString &title, const QString &icon, const QString &foot, QWidget *parent = nullptr);

    void setFigure(const QString &figure);
    void setBadge(const QString &badge); // hidden when empty
    QString figure() const;
    QString badge() const;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_figure;
    QLabel *m_badge;
};

} // namespace korvex

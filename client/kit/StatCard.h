#pragma once

#include <QFrame>

class QLabel;

namespace korvex {

// A counter card: a title, a large figure and a line under it.
class StatCard : public QFrame {
    Q_OBJECT
public:
    StatCard(const QString &title, const QString &iconName, QWidget *parent = nullptr);
    void setFigure(const QString &figure);
    void setFoot(const QString &foot); // hidden when empty
    QString figure() const;
    QString foot() const;

private:
    QLabel *m_figure;
    QLabel *m_foot;
};

} // namespace korvex

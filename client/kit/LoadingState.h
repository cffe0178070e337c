#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace korvex {

// A spinner above a label, shown while a screen's data loads. The spinner turns only while shown.
class LoadingState : public QWidget {
    Q_OBJECT
public:
    explicit LoadingState(const QString &label = QStringLiteral("Loading…"), QWidget *parent = nullptr);
    explicit LoadingState(QWidget *parent);

    void setLabel(const QString &label);
    QString label() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();

    QLabel *m_spinner;
    QLabel *m_label;
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace korvex

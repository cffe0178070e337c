#pragma once

#include <QLabel>

namespace korvex {

// The words a card shows while a write of this computer waits for its record ("Waiting to sync",
// "Refused: <reason>"), as an amber or red badge. The service's reason can be long: the badge
// gives way to its card and ends in "…", with the whole sentence in its tooltip and accessible
// name. Hidden while nothing waits.
class WaitingMark : public QLabel {
    Q_OBJECT
public:
    explicit WaitingMark(QWidget *parent = nullptr);

    void setMark(const QString &mark);
    // The whole sentence, however narrow the badge is drawn.
    const QString &mark() const { return m_mark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    int padding() const;

    QString m_mark;
};

} // namespace korvex

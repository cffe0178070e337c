#pragma once

#include <QLabel>

namespace korvex {

// A one-line label that draws its text shortened with "…" to the width it is given, in whatever font
// the style sheet gives it, and offers the whole text as its tooltip while shortened. The text is
// plain: names and titles from the service never turn into markup here. text() stays the whole text;
// the shortening happens only where it is drawn, so layouts never chase their own tail.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    // What is drawn now.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;
    void refreshToolTip();
};

} // namespace korvex

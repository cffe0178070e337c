#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// Small blocks the inventory, staff and branch screens share.
namespace korvex::adminui {

// The green notice of the last write that went through; it stays until the next one replaces it,
// or until it is dismissed.
class NoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *parent = nullptr);
    void setNotice(const QString &text); // empty hides it
    QString notice() const;
    QToolButton *dismissButton() const { return m_dismiss; }

private:
    QLabel *m_text;
    QToolButton *m_dismiss;
};

// A one-line plain-text label that shrinks with its column and elides what does not fit (an e-mail
// address cannot wrap); the full text is its tooltip.
class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// Lets a wrapping label give way to its column instead of widening it.
void shrinkable(QLabel *label);

// A total in a white card: a caption, the value, an optional line under it.
class StatCard : public QFrame {
    Q_OBJECT
public:
    StatCard(const QString &iconName, const QString &caption, QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setNote(const QString &note); // hidden when empty
    QString value() const;
    QString note() const;

private:
    QLabel *m_value;
    QLabel *m_note;
};

} // namespace korvex::adminui

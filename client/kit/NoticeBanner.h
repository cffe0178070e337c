#pragma once

#include <QFrame>

class QLabel;

namespace korvex {

// A screen's notice under its header (a save that went through or waits on this computer, marks
// kept from before): hidden while it has nothing to say. The text is shown as written, never as
// markup: a refusal carries the service's own words.
class NoticeBanner : public QFrame {
    Q_OBJECT
public:
    // `tone`: the style sheet's kind of banner ("good", "waiting").
    explicit NoticeBanner(const QString &tone, QWidget *parent = nullptr);

    void setNotice(const QString &text); // empty hides it
    // The notice in another kind: a refusal is no good news ("good", "waiting", "bad").
    void setNotice(const QString &text, const QString &tone);
    QString tone() const;
    QString notice() const;              // empty while hidden
    QLabel *label() const { return m_text; }

private:
    QLabel *m_text;
};

} // namespace korvex

#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace korvex {

// A password box with an eye button beside it that shows or hides what was typed. The button is in
// the tab order, so the text can be shown from the keyboard too.
class PasswordField : public QWidget {
    Q_OBJECT
public:
    PasswordField(const QString &placeholder, const QString &name, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *eyeButton() const { return m_eye; }
    QString text() const;
    void clear();
    bool isTextShown() const;
    void setTextShown(bool shown);

private:
    QLineEdit *m_edit;
    QToolButton *m_eye;
};

} // namespace korvex

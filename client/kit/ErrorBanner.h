#pragma once

#include <QFrame>

class QLabel;

namespace korvex {

// A red box with a warning triangle and a message; hidden while the message is empty.
class ErrorBanner : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBanner(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    void clear() { setMessage({}); }

private:
    QLabel *m_text;
};

} // namespace korvex

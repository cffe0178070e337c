#pragma once

#include <QWidget>

class QLabel;

namespace korvex {

// What a list shows when it has nothing: an icon, a bold title and a description in a narrow column.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(const QString &title, const QString &description = {},
                        const QString &iconName = QStringLiteral("inbox"), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setDescription(const QString &description); // hidden when empty
    QString description() const;
    void setIcon(const QString &iconName);

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
};

} // namespace korvex

#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QTableView>

namespace korvex {

class StudentTableModel;

// The directory's table. Each row carries its status badge and its action buttons; the colours of
// the drawn cells are properties set from the style sheet (qproperty-...), not from code.
class StudentTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor avatarBackground MEMBER m_avatarBackground)
    Q_PROPERTY(QColor avatarText MEMBER m_avatarText)
    Q_PROPERTY(QColor primaryText MEMBER m_primaryText)
    Q_PROPERTY(QColor secondaryText MEMBER m_secondaryText)
public:
    static constexpr int kRowHeight = 58;

    explicit StudentTableView(QWidget *parent = nullptr);

    void setStudentModel(StudentTableModel *model);

    QColor avatarBackground() const { return m_avatarBackground; }
    QColor avatarText() const { return m_avatarText; }
    QColor primaryText() const { return m_primaryText; }
    QColor secondaryText() const { return m_secondaryText; }

    // The action buttons of a row (tests and keyboard users reach them here).
    QWidget *actionsOf(int row) const;

Q_SIGNALS:
    void profileRequested(const QJsonObject &student);
    void editRequested(const QJsonObject &student);
    void resetPasswordRequested(const QJsonObject &student);
    void statusToggleRequested(const QJsonObject &student);

private:
    void rebuildRowWidgets();
    void addRowWidgets(int first, int last);
    void refreshRows(int first, int last);
    void refreshRow(int row);
    QWidget *statusBadge(int row);
    QWidget *actionButtons(int row);
    QIcon cachedIcon(const QString &name);

    StudentTableModel *m_model = nullptr;
    QHash<QString, QIcon> m_icons;
    QColor m_avatarBackground{0xE8, 0xEA, 0xFF};
    QColor m_avatarText{0x00, 0x12, 0xBF};
    QColor m_primaryText{0x30, 0x39, 0x72};
    QColor m_secondaryText{0x6B, 0x70, 0x94};
};

} // namespace korvex

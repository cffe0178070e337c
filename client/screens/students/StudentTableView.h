#pragma once

#include "StudentTableModel.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QTableView>

#include <utility>

namespace korvex {

// The directory's table. Every cell is drawn by the view's delegate, the status badge and the row's
// action icons included, so a row costs no widgets. The pointer and the keyboard reach the actions
// through the geometry the delegate draws them in; the colours of the drawn cells are properties set
// from the style sheet (qproperty-...), not from code.
//
// Keyboard: Up and Down move between rows; Right and Left move from the row to its actions and back;
// Enter or Space runs the action that has the keyboard, or opens the profile when the row itself has it.
class StudentTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor avatarBackground MEMBER m_avatarBackground)
    Q_PROPERTY(QColor avatarText MEMBER m_avatarText)
    Q_PROPERTY(QColor primaryText MEMBER m_primaryText)
    Q_PROPERTY(QColor secondaryText MEMBER m_secondaryText)
    Q_PROPERTY(QColor focusRing MEMBER m_focusRing)
    Q_PROPERTY(QColor actionHover MEMBER m_actionHover)
    Q_PROPERTY(QColor dangerHover MEMBER m_dangerHover)
    Q_PROPERTY(QColor goodHover MEMBER m_goodHover)
    Q_PROPERTY(QColor activeBadge MEMBER m_activeBadge)
    Q_PROPERTY(QColor activeBadgeText MEMBER m_activeBadgeText)
    Q_PROPERTY(QColor graduatedBadge MEMBER m_graduatedBadge)
    Q_PROPERTY(QColor graduatedBadgeText MEMBER m_graduatedBadgeText)
    Q_PROPERTY(QColor otherBadge MEMBER m_otherBadge)
    Q_PROPERTY(QColor otherBadgeText MEMBER m_otherBadgeText)
public:
    static constexpr int kRowHeight = 58;
    // The least the student column gets: the avatar and a full name.
    static constexpr int kStudentColumnMinimum = 230;
    static constexpr int kStudentColumnNarrowest = 200; // once the gender and guardian gave way
    static constexpr int kGenderWidth = 76;
    static constexpr int kGuardianWidth = 170;

    // A row's actions, in the order they stand: ViewProfile, EditStudent, ResetPassword, ToggleStatus.
    using enum StudentTableModel::RowAction;
    // No action: the keyboard is on the row itself, or the pointer on none.
    static constexpr int kNoAction = -1;

    explicit StudentTableView(QWidget *parent = nullptr);

    void setStudentModel(StudentTableModel *model);

    QColor avatarBackground() const { return m_avatarBackground; }
    QColor avatarText() const { return m_avatarText; }
    QColor primaryText() const { return m_primaryText; }
    QColor secondaryText() const { return m_secondaryText; }
    QColor focusRing() const { return m_focusRing; }
    // The badge of a status: green for active, indigo for graduated, red for anything else
    // (background, then text).
    std::pair<QColor, QColor> badgeColors(const QString &status) const;
    // The highlight under an action the pointer is on: plain, or the status switch's red or green.
    QColor actionHoverColor(int row, int action) const;

    // The text of a row's action: its tooltip and accessible name.
    QString actionTextAt(int row, int action) const;
    // An action's icon, drawn once per name and screen density and then reused by every row.
    QPixmap actionPixmap(int row, int action, qreal devicePixelRatio) const;
    // How many of a row's actions are offered to the signed-in role, counted from the first.
    int offeredActionCount() const { return m_model ? m_model->offeredActionCount() : int(RowActionCount); }
    // How many of this row's actions are offered (a student still waiting to be added offers fewer).
    int offeredActionCount(int row) const { return m_model ? m_model->offeredActionCount(row) : int(RowActionCount); }
    // Where an action of a row is drawn, in viewport coordinates (empty for no such row or action).
    QRect actionRect(int row, int action) const;
    // The action drawn at a point of the viewport, or kNoAction.
    int actionAt(const QPoint &pos) const;
    // Where a row's status badge is drawn, in viewport coordinates.
    QRect badgeRect(int row) const;

    // The height that shows this many rows whole, with the sideways scroll bar when the columns
    // are wider than the table.
    int heightFor(int rows) const;

    int hoveredRow() const { return m_hoverRow; }
    int hoveredAction() const { return m_hoverAction; }
    // The action of the current row that has the keyboard, or kNoAction for the row itself.
    int focusedAction() const { return m_focusAction; }

Q_SIGNALS:
    void profileRequested(const QJsonObject &student);
    void editRequested(const QJsonObject &student);
    void resetPasswordRequested(const QJsonObject &student);
    void statusToggleRequested(const QJsonObject &student);
    // heightFor() changed: the sideways scroll bar came or went.
    void heightNeedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void fitStudentColumn();
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void trigger(int row, int action);
    void setHover(int row, int action);
    void setFocusedAction(int action);
    void updateRow(int row);
    void fitStatusColumn(int first, int last);
    void announceFocus();
    QPixmap cachedPixmap(const QString &name, qreal devicePixelRatio) const;

    StudentTableModel *m_model = nullptr;
    mutable QHash<QString, QPixmap> m_pixmaps;
    QHash<QString, int> m_statusWidths; // the status column's width each status needs
    int m_hoverRow = -1;
    int m_hoverAction = kNoAction;
    int m_pressRow = -1;
    int m_pressAction = kNoAction;
    int m_focusAction = kNoAction;
    bool m_overflows = false; // the columns are wider than the table
    bool m_fitting = false;   // the columns are being fitted: their resizes do not start it again
    QColor m_avatarBackground{0xE8, 0xEA, 0xFF};
    QColor m_avatarText{0x00, 0x12, 0xBF};
    QColor m_primaryText{0x30, 0x39, 0x72};
    QColor m_secondaryText{0x6B, 0x70, 0x94};
    QColor m_focusRing{0x00, 0x12, 0xBF};
    QColor m_actionHover{0xE8, 0xEA, 0xFF};
    QColor m_dangerHover{0xFE, 0xE2, 0xE2};
    QColor m_goodHover{0xDC, 0xFC, 0xE7};
    QColor m_activeBadge{0xDC, 0xFC, 0xE7};
    QColor m_activeBadgeText{0x15, 0x80, 0x3D};
    QColor m_graduatedBadge{0xE0, 0xE7, 0xFF};
    QColor m_graduatedBadgeText{0x43, 0x38, 0xCA};
    QColor m_otherBadge{0xFE, 0xE2, 0xE2};
    QColor m_otherBadgeText{0xB9, 0x1C, 0x1C};
};

} // namespace korvex

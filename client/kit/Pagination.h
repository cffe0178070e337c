#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace korvex {

// The pure rules of the pagination control, kept apart so they can be checked as tables.
namespace paging {
// The larger of 1 and ceil(totalItems / pageSize).
int totalPages(int totalItems, int pageSize);
// "Showing <first> to <last> of <total> entries".
QString rangeText(int currentPage, int totalItems, int pageSize);
// The page numbers to show; kGap marks a non-clickable "...".
constexpr int kGap = 0;
QList<int> pageNumbers(int currentPage, int totalPages);
} // namespace paging

// Range text, optional page-size choice and navigation buttons under a paged list.
// The control applies a page the user picks and emits pageChanged(); choosing a page size emits
// pageSizeChanged(size) and then pageChanged(1). It does not correct a current page beyond the last
// one: screens go back to page 1 whenever their filtered list changes. Where one line does not hold
// the range text and the buttons, the buttons go onto a second line under the text.

class Pagination : public QWidget {
    Q_OBJECT
public:
    explicit Pagination(QWidget *parent = nullptr);

    void setState(int currentPage, int totalItems, int pageSize);
    void setCurrentPage(int page);
    void setTotalItems(int totalItems);
    void setPageSize(int pageSize);
    int currentPage() const { return m_currentPage; }
    int totalItems() const { return m_totalItems; }
    int pageSize() const { return m_pageSize; }
    int totalPages() const { return paging::totalPages(m_totalItems, m_pageSize); }

    // Shows "Rows:" and the page-size choice (off by default, as when no size handler is given).
    void setPageSizeChoiceVisible(bool visible);
    void setPageSizeOptions(const QList<int> &options); // default 10, 25, 50, 100
    QList<int> pageSizeOptions() const { return m_options; }

    QString rangeText() const;
    // Whether the buttons stand on a line of their own under the range text.
    bool isStacked() const;

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pageChanged(int page);
    void pageSizeChanged(int pageSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void arrange(int width);
    void goTo(int page);
    void choosePageSize(int index);

    int m_currentPage = 1;
    int m_totalItems = 0;
    int m_pageSize = 10;
    QList<int> m_options{10, 25, 50, 100};
    QBoxLayout *m_layout;
    QHBoxLayout *m_controls;
    QLabel *m_range;
    QLabel *m_rowsLabel;
    QComboBox *m_sizeChoice;
    QPushButton *m_first;
    QPushButton *m_previous;
    QHBoxLayout *m_numbers;
    QPushButton *m_next;
    QPushButton *m_last;
};

} // namespace korvex

#pragma once

#include <QColor>
#include <QTableView>

namespace korvex {

class ImportPreviewModel;

// The preview table; the colour of unmatched classes comes from the style sheet
// (qproperty-unmatchedColor), so the widget sets no colour of its own.
class ImportPreviewView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor unmatchedColor READ unmatchedColor WRITE setUnmatchedColor)
public:
    explicit ImportPreviewView(ImportPreviewModel *model, QWidget *parent = nullptr);

    QColor unmatchedColor() const { return m_unmatched; }
    void setUnmatchedColor(const QColor &color);

private:
    ImportPreviewModel *m_model;
    QColor m_unmatched{0xDC, 0x26, 0x26};
};

} // namespace korvex

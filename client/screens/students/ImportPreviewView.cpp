/*
 * Sets up a read-only, unselectable table over the preview model and passes the colour for
 * unmatched classes on to it, at construction and on later changes.
 */
#include "ImportPreviewView.h"

#include "ImportPreviewModel.h"

#include <QHeaderView>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ImportPreviewView::ImportPreviewView(ImportPreviewModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setObjectName(u"bulkAdmissionPreview"_s);
    setModel(model);
    // Gives the model the default red at once, so it has a colour even when no style sheet sets
    // the property.
    model->setUnmatchedColor(m_unmatched);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(34);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    setMinimumHeight(220);
}

void ImportPreviewView::setUnmatchedColor(const QColor &color)
{
    m_unmatched = color;
    m_model->setUnmatchedColor(color);
}

} // namespace korvex

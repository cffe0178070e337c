/*
 * Shared layout pieces for student dialogs, plus a lookup of a class arm by id.
 */
#include "StudentDialogLayout.h"
#include <QLayout>
#include <QWidget>

#include <QGridLayout>
#include <QVBoxLayout>

namespace korvex::studentdialog {

using namespace Qt::Literals::StringLiterals;

QVBoxLayout *bodyColumn(QWidget *body, int spacing)
{
    // The layout installs itself on the body, which must not have one already.
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(spacing);
    return column;
}

void padBody(QWidget *body)
{
    // Keep these margins equal to those in bodyColumn().
    if (body && body->layout())
        body->layout()->setContentsMargins(24, 16, 24, 16);
}

QGridLayout *fieldGrid()
{
    // Created without a parent: the caller must add it to a widget or layout, which then owns it.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    return grid;
}

QJsonObject armById(const QJsonArray &arms, const QString &id)
{
    for (const QJsonValue &v : arms) {
        if (v.toObject().value(u"_id"_s).toString() == id)
            return v.toObject();
    }
    return {};
}

} // namespace korvex::studentdialog

#pragma once

#include <QJsonArray>
#include <QJsonObject>

class QGridLayout;
class QVBoxLayout;
class QWidget;

namespace korvex::studentdialog {

// The column a student dialog's body is laid out in, at the dialogs' common margins.
QVBoxLayout *bodyColumn(QWidget *body, int spacing);
// A grid of labelled fields, spaced alike in every student form.
// Gives a dialog body built elsewhere the same inner margins (the fields never touch the panel's edge).
void padBody(QWidget *body);
QGridLayout *fieldGrid();
// The arm whose `_id` is `id`; empty when none is.
QJsonObject armById(const QJsonArray &arms, const QString &id);

} // namespace korvex::studentdialog

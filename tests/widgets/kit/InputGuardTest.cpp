#include "kit/InputGuard.h"
#include "kit/DateField.h"
#include "kit/PageFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace korvex;

// The wheel over a field of a page: without the focus it scrolls the page and leaves the field as it
// was; with the focus it changes the field, as the user asked for. A number typed beyond a field's
// range is refused with the field's message rather than silently left shorter.
class InputGuardTest : public QObject {
    Q_OBJECT
private:
    enum Kind { Spin, Choice, EditableChoice, Date };

    static QWidget *make(Kind kind, QWidget *parent)
    {
        switch (kind) {
        case Spin: {
            auto *s = new QSpinBox(parent);
            s->setRange(0, 100);
            s->setValue(50);
            return s;
        }
        case Choice:
        case EditableChoice: {
            auto *c = new QComboBox(parent);
            c->setEditable(kind == EditableChoice);
            c->addItems({"JSS1 A", "JSS1 B", "JSS1 C"});
            c->setCurrentIndex(1);
            return c;
        }
        case Date: {
            auto *d = new DateField(parent);
            d->setValue(QDate(2027, 1, 4));
            return d;
        }
        }
        return nullptr;
    }

    static QString valueOf(QWidget *w)
    {
        if (auto *s = qobject_cast<QSpinBox *>(w))
            return QString::number(s->value());
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return static_cast<DateField *>(w)->value().toString(Qt::ISODate);
    }

    // One notch of the wheel, away from the user, over the middle of `target`.
    static void turn(QWidget *target, int notches = -1)
    {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

private Q_SLOTS:
    void wheelNeedsTheFocus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("overTheTextPart"); // the turn lands on the field's own text box
        QTest::newRow("number field") << int(Spin) << false;
        QTest::newRow("number field, over its text") << int(Spin) << true;
        QTest::newRow("choice box") << int(Choice) << false;
        QTest::newRow("editable choice box, over its text") << int(EditableChoice) << true;
        QTest::newRow("date field") << int(Date) << false;
        QTest::newRow("date field, over its text") << int(Date) << true;
    }

    void wheelNeedsTheFocus()
    {
        QFETCH(int, kind);
        QFETCH(bool, overTheTextPart);
        QWidget window;
        window.resize(480, 320);
        auto *layout = new QVBoxLayout(&window);
        auto *page = new PageFrame(&window);
        layout->addWidget(page);
        auto *other = new QLineEdit(page->column());
        page->addWidget(other);
        QWidget *field = make(Kind(kind), page->column());
        page->addWidget(field);
        auto *tall = new QWidget(page->column());
        tall->setMinimumHeight(2000);
        page->addWidget(tall);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field->focusPolicy(), Qt::StrongFocus); // the wheel does not hand it the focus either

        QWidget *target = field;
        if (overTheTextPart) {
            target = field->findChild<QLineEdit *>();
            QVERIFY(target);
        }
        other->setFocus();
        QVERIFY(other->hasFocus());
        const QString before = valueOf(field);
        QScrollBar *bar = page->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        turn(target);
        turn(target);
        QCOMPARE(valueOf(field), before);
        QVERIFY2(bar->value() > 0, "the page did not scroll");
        QVERIFY(!field->hasFocus());

        // With the focus, a turn changes the field and leaves the page where it is. (Over the field
        // itself: an event sent by hand to its text box would not travel on to the field as a real one does.)
        const int scrolled = bar->value();
        field->setFocus();
        turn(field, 1);
        QVERIFY(valueOf(field) != before);
        QCOMPARE(bar->value(), scrolled);
    }

    void typedOutOfRangeIsRefusedWithTheFieldsMessage_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("1500 in 1 to 999") << false << "1500"
                                          << "150"
                                          << "Enter a number from 1 to 999.";
        QTest::newRow("999 in 1 to 999") << false << "999"
                                         << "999"
                                         << "";
        QTest::newRow("150.5 in 0 to 100") << true << "150.5"
                                           << "15.5"
                                           << "Enter a number from 0 to 100.";
        QTest::newRow("99.5 in 0 to 100") << true << "99.5"
                                          << "99.5"
                                          << "";
    }
    void typedOutOfRangeIsRefusedWithTheFieldsMessage()
    {
        QFETCH(bool, decimal);
        QFETCH(QString, typed);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractSpinBox *field = nullptr;
        if (decimal) {
            auto *d = new QDoubleSpinBox(&window);
            d->setRange(0, 100);
            d->setDecimals(1);
            field = d;
        } else {
            auto *s = new QSpinBox(&window);
            s->setRange(1, 999);
            field = s;
        }
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        InputGuard::ensureInstalled();
        QToolTip::hideText();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTEST(field->text(), "kept");
        QTEST(QToolTip::isVisible() ? QToolTip::text() : QString(), "message");
        QToolTip::hideText();
    }
};

QTEST_MAIN(InputGuardTest)
#include "InputGuardTest.moc"

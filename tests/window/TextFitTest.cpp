#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>
#include <array>
#include <memory>

#include "window/MainWindow.h"

using tintwick::qt::MainWindow;

// Every caption, and the widest text each box can hold, shows whole in
// every layout, whatever the default font: the font gives way, the
// layouts' sizes do not.
class TextFitTest : public QObject {
    Q_OBJECT

  private:
    // The part of `control` that no control in front of it covers, in its
    // own coordinates.
    static QRect Uncovered(QWidget* control) {
        QRect visible = control->rect();
        const QObjectList& siblings = control->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i) {
            auto* front = qobject_cast<QWidget*>(siblings[i]);
            if (front == nullptr || !front->isVisible() ||
                !front->geometry().intersects(control->geometry()) || front->x() <= control->x()) {
                continue;
            }
            visible.setRight(std::min(visible.right(), front->x() - control->x() - 1));
        }
        return visible;
    }

    static QString Widest(const QFontMetricsF& metrics, const QString& alphabet, int count) {
        QChar widest = alphabet[0];
        for (QChar c : alphabet) {
            if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) {
                widest = c;
            }
        }
        return QString(count, widest);
    }

    // A box shows its whole text when neither end lies outside it: a text
    // too wide for the box is scrolled to the caret and loses a digit.
    static void verifyBoxShowsWhole(QLineEdit* box, const QString& text) {
        const QString before = box->text();
        const QSignalBlocker quiet(box);
        box->setText(text);
        (void)box->grab();  // the toolkit works out its scrolling when it paints
        box->setCursorPosition(0);
        // The caret's rectangle is centred on the caret.
        const int first = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int last = first + box->fontMetrics().horizontalAdvance(text);
        box->setText(before);
        QVERIFY2(first >= 1 && last <= box->width() - 1,
                 qPrintable(QStringLiteral("%1 shows \"%2\" from %3 to %4 of %5 px")
                                .arg(box->objectName(), text)
                                .arg(first)
                                .arg(last)
                                .arg(box->width())));
    }

    void verifyEveryLayout() {
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (const std::int16_t layout : std::array<std::int16_t, 4>{1, 2, 3, 1}) {
            form.ApplyLayout(layout);
            for (QWidget* control : form.findChildren<QWidget*>()) {
                const QFontMetrics metrics(control->font());
                const QString where =
                    QStringLiteral("layout %1, %2").arg(layout).arg(control->objectName());
                if (auto* box = qobject_cast<QLineEdit*>(control)) {
                    const bool hex = box->objectName() == QLatin1String("hexBox");
                    const QFontMetricsF precise(control->font());
                    verifyBoxShowsWhole(
                        box, hex ? Widest(precise, QStringLiteral("0123456789ABCDEFabcdef"), 6)
                                 : Widest(precise, QStringLiteral("0123456789"), 3));
                    continue;
                }
                QString text;
                QRect room;
                if (auto* label = qobject_cast<QLabel*>(control)) {
                    text = label->text();
                    room = Uncovered(label).intersected(label->contentsRect());
                } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                    text = button->text();
                    QStyleOptionButton option;
                    option.initFrom(button);
                    const QStyle::SubElement contents = qobject_cast<QRadioButton*>(button)
                                                            ? QStyle::SE_RadioButtonContents
                                                            : QStyle::SE_PushButtonContents;
                    room = button->style()
                               ->subElementRect(contents, &option, button)
                               .intersected(Uncovered(button));
                }
                if (text.isEmpty()) {
                    continue;
                }
                QVERIFY2(metrics.horizontalAdvance(text) <= room.width(),
                         qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                                        .arg(where, text)
                                        .arg(metrics.horizontalAdvance(text))
                                        .arg(room.width())));
            }
        }
    }

  private slots:
    void everyTextFits_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("toolkit default") << 0;
        QTest::newRow("9 pt") << 9;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("16 pt") << 16;
    }
    void everyTextFits() {
        QFETCH(int, pointSize);
        const QFont original = QApplication::font();
        if (pointSize > 0) {
            QFont font = original;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        verifyEveryLayout();
        QApplication::setFont(original);
    }

    void aFontThatFitsIsKept() {
        QFont small = QApplication::font();
        small.setPixelSize(6);
        const QFont original = QApplication::font();
        QApplication::setFont(small);
        MainWindow form;
        QCOMPARE(form.font().pixelSize(), 6);
        QCOMPARE(form.font().family(), small.family());
        QApplication::setFont(original);
    }
};

QTEST_MAIN(TextFitTest)
#include "TextFitTest.moc"

/*
 * Checks that a shape's name cannot disturb the direction of the text that follows it in a row.
 * Each data row gives a raw name, the text expected from EmbeddedText, and whether the raw name
 * alone turns the tail around. The test compares the text, then lays it out with a fixed tail and
 * measures cursor positions.
 */
#include <QTextLayout>
#include <QtTest>

#include "drawhost/ShapeText.h"

using namespace tintwick;

namespace {

constexpr char16_t kFsi = 0x2068;
constexpr char16_t kPdi = 0x2069;

// `closing` counts the final marks: one for the outer isolate, plus one for each isolate `inner`
// leaves open.
QString Isolated(const QString& inner, int closing = 1) {
    return QChar(kFsi) + inner + QString(closing, QChar(kPdi));
}

// Whether the text after `shown` is laid out left to right, as the panel
// lays out a row: each character further right than the one before.
bool TailReadsLeftToRight(const QString& shown) {
    const QString text = shown + QStringLiteral(" (rectangle) Fill: RGB 1, 2, 3");
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on one line, since x positions compare only within a
    // line.
    line.setLineWidth(100000);
    layout.endLayout();
    // Starts after the tail's leading space, clear of the boundary with the name.
    qreal previous = line.cursorToX(int(shown.size()) + 1);
    for (int i = int(shown.size()) + 2; i <= text.size(); ++i) {
        const qreal x = line.cursorToX(i);
        if (x <= previous)
            return false;
        previous = x;
    }
    return true;
}

}  // namespace

class ShapeTextTest : public QObject {
    Q_OBJECT

  private slots:
    void namesStayInsideTheirOwnText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("rawReordersTheTail");
        QTest::newRow("left to right, as it was") << "Sky"
                                                  << "Sky" << false;
        QTest::newRow("Hebrew") << u"שמש"_qs << Isolated(u"שמש"_qs) << false;
        QTest::newRow("Arabic-Indic digits") << u"١٢"_qs << Isolated(u"١٢"_qs) << false;
        QTest::newRow("Adlam, beyond the first plane")
            << u"𞤀𞤁"_qs << Isolated(u"𞤀𞤁"_qs) << false;
        // An override with no end mark runs on to the end of the paragraph, so it would reverse
        // the tail too.
        QTest::newRow("override left open")
            << u"ab\u202Ecd"_qs << Isolated(u"ab\u202Ecd"_qs) << true;
        // Kept, the leading U+2069 would end the outer isolate at once and leave the override
        // outside it.
        QTest::newRow("an early closing isolate is dropped")
            << u"\u2069\u202Eevil"_qs << Isolated(u"\u202Eevil"_qs) << true;
        QTest::newRow("an isolate left open is closed")
            << u"x\u2067\u202Ey"_qs << Isolated(u"x\u2067\u202Ey"_qs, 2) << true;
        QTest::newRow("line breaks and tabs become spaces")
            << u"a\nb\tc\u2029d"_qs << "a b c d" << false;
    }
    void namesStayInsideTheirOwnText() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, rawReordersTheTail);
        QCOMPARE(EmbeddedText(name), shown);
        QVERIFY(TailReadsLeftToRight(EmbeddedText(name)));
        QCOMPARE(!TailReadsLeftToRight(name), rawReordersTheTail);  // the fault shows without

        Shape shape;
        shape.name = name.toStdU16String();
        QVERIFY(ShapeSummary(shape).startsWith(shown + QStringLiteral(", rectangle.")));
    }
};

QTEST_MAIN(ShapeTextTest)
#include "ShapeTextTest.moc"

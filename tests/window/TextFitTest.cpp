/*
 * Checks that the window's font leaves room for its texts, and that the cache file holding a
 * fitted font is used just when it applies. Building a MainWindow picks the font, so each new
 * window stands for a program start, and the tests compare the fonts of successive windows. Cache
 * and font configuration are redirected to a temporary folder by environment variables that must
 * be set before the first window. The cache file, those variables and the application font are
 * shared by all tests, so init() deletes the cache and the tests put back what they change.
 */
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <memory>

#include "window/FittedFontCache.h"
#include "window/MainWindow.h"
#include "window/PreferredFoundry.h"

using tintwick::FittedFontCache;
using tintwick::PreferredFoundryFamily;
using tintwick::qt::MainWindow;

// Every caption, and the widest text each box can hold, shows whole in
// every layout, whatever the default font: the font gives way, the
// layouts' sizes do not. The font fitted at one start is remembered for the
// next; what is remembered never makes a text fit less.
class TextFitTest : public QObject {
    Q_OBJECT

  private:
    // Holds the cache and config folders used in place of the user's own, and is deleted with the
    // test object.
    QTemporaryDir home_;

    // The font a window takes now, at these conditions.
    static QFont WindowFont() { return MainWindow().font(); }

    // A complete file splits into five parts: header, key, pixel size, family and the empty piece
    // after the last newline. A file that cannot be opened gives an empty list.
    static QList<QByteArray> CacheLines() {
        QFile file(FittedFontCache::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    }

    // The folder may not exist yet, so it is made first. Truncating keeps the tail of a longer old
    // file from surviving behind the new content.
    static void WriteCache(const QByteArray& content) {
        const QString path = FittedFontCache::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    // The remembered font made 7 px, which no fitting gives: a window that
    // takes it took it from the cache.
    static void PlantSevenPixels() {
        // Needs a window to have been built already, because that window's cache supplies the
        // valid header and key. Just the size line changes, so the entry still matches the current
        // conditions.
        QList<QByteArray> lines = CacheLines();
        QCOMPARE(lines.size(), 5);
        lines[2] = "7";
        WriteCache(lines.join('\n'));
    }

    // The part of `control` that no control in front of it covers, in its
    // own coordinates.
    static QRect Uncovered(QWidget* control) {
        // Qt keeps children in stacking order, so siblings later in the list are drawn in front.
        // One that starts further right cuts off everything from its left edge on, even if it
        // overlaps just part of the height. With this control at x 10 and 100 wide, a front one at
        // x 80 moves the right edge from 99 to 69, leaving 70 px.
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

    // Measures the characters, since digits and letters need not be equally wide in a proportional
    // font. The alphabet must not be empty; on a tie the earlier character stays.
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
        // Without signals the window does not react to the trial text by rewriting its other boxes
        // or the swatch.
        const QSignalBlocker quiet(box);
        box->setText(text);
        (void)box->grab();  // the toolkit works out its scrolling when it paints
        // setText left the caret at the end, and the grab scrolled the box for it there. Moving
        // the caret without painting again keeps that scrolling, so the caret now marks where the
        // text begins, left of the box if it was scrolled.
        box->setCursorPosition(0);
        // The caret's rectangle is centred on the caret.
        const int first = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int last = first + box->fontMetrics().horizontalAdvance(text);
        // Restored before the check, so a failure does not leave the trial text in the box.
        box->setText(before);
        // One pixel is kept free at each side. In a box 30 px wide, text starting at 4 and 25 px
        // long ends at 29 and passes; at 26 px it ends at 30 and fails.
        QVERIFY2(first >= 1 && last <= box->width() - 1,
                 qPrintable(QStringLiteral("%1 shows \"%2\" from %3 to %4 of %5 px")
                                .arg(box->objectName(), text)
                                .arg(first)
                                .arg(last)
                                .arg(box->width())));
    }

    void verifyEveryLayout() {
        MainWindow form;
        verifyEveryLayout(form);
    }

    void verifyEveryLayout(MainWindow& form) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Layout 1 comes again at the end to cover the way back from another layout as well as the
        // first use.
        for (const std::int16_t layout : std::array<std::int16_t, 4>{1, 2, 3, 1}) {
            form.ApplyLayout(layout);
            for (QWidget* control : form.findChildren<QWidget*>()) {
                const QFontMetrics metrics(control->font());
                const QString where =
                    QStringLiteral("layout %1, %2").arg(layout).arg(control->objectName());
                if (auto* box = qobject_cast<QLineEdit*>(control)) {
                    const bool hex = box->objectName() == QLatin1String("hexBox");
                    const QFontMetricsF precise(control->font());
                    // Three decimal digits fill a component box and six hex digits the hex box.
                    // Lower case is included because a typed letter may be wider than any capital.
                    verifyBoxShowsWhole(
                        box, hex ? Widest(precise, QStringLiteral("0123456789ABCDEFabcdef"), 6)
                                 : Widest(precise, QStringLiteral("0123456789"), 3));
                    continue;
                }
                QString text;
                QRect room;
                if (auto* label = qobject_cast<QLabel*>(control)) {
                    text = label->text();
                    // A label's text can be cut off by its own frame and margins or by a control
                    // in front, so the room is what both leave.
                    room = Uncovered(label).intersected(label->contentsRect());
                } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                    text = button->text();
                    // The style knows how much of a button goes to its frame or to the radio
                    // indicator, and it needs the button's size and state for that.
                    QStyleOptionButton option;
                    option.initFrom(button);
                    const QStyle::SubElement contents = qobject_cast<QRadioButton*>(button)
                                                            ? QStyle::SE_RadioButtonContents
                                                            : QStyle::SE_PushButtonContents;
                    room = button->style()
                               ->subElementRect(contents, &option, button)
                               .intersected(Uncovered(button));
                }
                // Also skips widgets that are neither box, label nor button, for which no text was
                // read.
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
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Both folders lie in the temporary one, so the user's real cache and fontconfig files
        // neither sway the results nor get changed.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    }

    // Runs before each data row too, so the first window of a row has to fit its font afresh.
    void init() { QFile::remove(FittedFontCache::filePath()); }

    void everyTextFits_data() {
        QTest::addColumn<int>("pointSize");
        // Zero stands for leaving the application font as it is.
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
        // Fitted, then taken from the cache by a second start.
        MainWindow fitted;
        // Layouts are checked on the window that did the fitting and again on the one that read
        // the cache, as a remembered font could differ in a property that the comparison of fonts
        // overlooks.
        verifyEveryLayout(fitted);
        MainWindow remembered;
        QCOMPARE(remembered.font(), fitted.font());
        verifyEveryLayout(remembered);
        QApplication::setFont(original);
    }

    void aRememberedFontIsTakenUnderTheSameConditionsOnly_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("none") << 0;
        QTest::newRow("another default font") << 1;
        QTest::newRow("a user's fontconfig file added") << 2;
        QTest::newRow("the user's fontconfig file changed") << 3;
    }
    void aRememberedFontIsTakenUnderTheSameConditionsOnly() {
        QFETCH(int, change);
        const QString fontconfig = home_.filePath(QStringLiteral("config/fontconfig/fonts.conf"));
        // The row that adds a file must begin without one, whatever ran before.
        QFile::remove(fontconfig);
        const QFont original = QApplication::font();
        // Here the file exists before the first window, so its mere presence cannot tell the two
        // starts apart; its content and time must.
        if (change == 3) {
            QVERIFY(QDir().mkpath(QFileInfo(fontconfig).path()));
            QFile file(fontconfig);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<fontconfig/>\n");
        }
        const QFont fitted = WindowFont();
        // From here on a size of 7 px means that the second window accepted the cache.
        PlantSevenPixels();
        if (change == 1) {
            QFont font = original;
            font.setPointSize(original.pointSize() + 3);
            QApplication::setFont(font);
        } else if (change == 2 || change == 3) {
            QVERIFY(QDir().mkpath(QFileInfo(fontconfig).path()));
            QFile file(fontconfig);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<fontconfig>\n</fontconfig>\n");
            // Closing writes the buffered text out first. A write after the time was set would
            // replace that time with the present.
            file.close();
            // A time the file cannot have had before.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                     QFileDevice::FileModificationTime));
        }
        const QFont now = WindowFont();
        // The font and the file are put back before the checks, because a failed check returns
        // from the test at once.
        QApplication::setFont(original);
        QFile::remove(fontconfig);
        if (change == 0) {
            QCOMPARE(now.pixelSize(), 7);
            QCOMPARE(now.family(), fitted.family());
        } else {
            // The exact size depends on the installed fonts, so it is enough that the planted one
            // was refused.
            QVERIFY2(now.pixelSize() != 7, qPrintable(now.toString()));
        }
    }

    // Whatever is in the cache file, or in its place, the window fits its
    // texts as without one, and a file that could be written afterwards
    // holds what the fitting found.
    void aBrokenCacheIsIgnored_data() {
        // "KEY" in a row is replaced by the key of a real cache file, so that such a row fails on
        // its one defect and not on the key.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folderInstead");
        QTest::addColumn<bool>("cacheFolderUnwritable");
        QTest::newRow("empty") << QByteArray() << false << false;
        // The length is given because the content starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\n\x01", 5) << false << false;
        QTest::newRow("other magic")
            << QByteArray("tintwick fitted font 0\nKEY\n9\nA\n") << false << false;
        QTest::newRow("other key")
            << QByteArray("tintwick fitted font 1\nabc\n7\n\n") << false << false;
        // The size is readable, but its newline and the family line are missing.
        QTest::newRow("key, then cut short")
            << QByteArray("tintwick fitted font 1\nKEY\n7") << false << false;
        QTest::newRow("negative size")
            << QByteArray("tintwick fitted font 1\nKEY\n-7\n\n") << false << false;
        // The number does not fit a 32-bit int, so a careless conversion could wrap or be cut to
        // some other size.
        QTest::newRow("huge size")
            << QByteArray("tintwick fitted font 1\nKEY\n99999999999\n\n") << false << false;
        QTest::newRow("not a number")
            << QByteArray("tintwick fitted font 1\nKEY\nseven\n\n") << false << false;
        QTest::newRow("a family without a size")
            << QByteArray("tintwick fitted font 1\nKEY\n0\nNimbus Sans\n") << false << false;
        QTest::newRow("extra lines")
            << QByteArray("tintwick fitted font 1\nKEY\n7\n\nmore\n") << false << false;
        // A valid start is followed by a family line of 1 MiB, or 1048576 characters.
        QTest::newRow("far too long")
            << QByteArray("tintwick fitted font 1\nKEY\n7\n") + QByteArray(1 << 20, 'x') + '\n'
            << false << false;
        QTest::newRow("a folder in its place") << QByteArray() << true << false;
        // The word is a marker for the test, which puts a named pipe there instead of writing it
        // as content.
        QTest::newRow("a pipe in its place") << QByteArray("fifo") << false << false;
        QTest::newRow("no cache folder can be made") << QByteArray() << false << true;
    }
    void aBrokenCacheIsIgnored() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folderInstead);
        QFETCH(bool, cacheFolderUnwritable);
        // This window finds no cache, so it gives the font to expect and also writes the file that
        // supplies the key.
        const QFont expected = WindowFont();
        // The real key, where a row needs one that matches.
        const QList<QByteArray> written = CacheLines();
        QCOMPARE(written.size(), 5);
        content.replace("KEY", written[1]);

        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        const QString blocker = home_.filePath(QStringLiteral("a-file"));
        // Must come before XDG_CACHE_HOME changes, while the path still leads to the file just
        // written.
        QFile::remove(FittedFontCache::filePath());
        if (cacheFolderUnwritable) {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A regular file stands where a parent folder would be needed, so making the cache
            // folder fails even for a user whom permissions do not stop.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker + QStringLiteral("/cache")));
        } else if (folderInstead) {
            // mkpath takes the whole path, file name included, and so makes a folder of that name.
            QVERIFY(QDir().mkpath(FittedFontCache::filePath()));
        } else if (content == "fifo") {
            // Nobody writes to it: reading it would wait for ever.
            QCOMPARE(::mkfifo(QFile::encodeName(FittedFontCache::filePath()).constData(), 0600), 0);
        } else {
            WriteCache(content);
        }

        MainWindow form;
        QCOMPARE(form.font(), expected);
        verifyEveryLayout(form);

        // The variable goes back before the file is looked at, so that the path leads to the usual
        // place again.
        qputenv("XDG_CACHE_HOME", cacheHome);
        QFile::remove(blocker);
        if (folderInstead) {
            // init() removes plain files but not a folder, which would otherwise block the cache
            // in later tests.
            QVERIFY(QDir(FittedFontCache::filePath()).removeRecursively());
        } else if (!cacheFolderUnwritable) {
            // The defective file, or the pipe, must have been replaced by the same five parts that
            // the first fitting wrote.
            QCOMPARE(CacheLines(), written);
        }
    }

    // A family is named by a foundry only where the toolkit knows it by
    // that name, and the font asked for is of that family.
    void aFallbackFamilyIsAskedForByAFoundryItKnows_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("qualified");
        QTest::newRow("several foundries") << QStringLiteral("Nimbus Sans") << true;
        QTest::newRow("one foundry") << QStringLiteral("DejaVu Sans") << false;
        QTest::newRow("not installed") << QStringLiteral("No Such Family 5") << false;
        QTest::newRow("a name with brackets") << QStringLiteral("Nimbus Sans [urw") << false;
    }
    void aFallbackFamilyIsAskedForByAFoundryItKnows() {
        QFETCH(QString, family);
        QFETCH(bool, qualified);
        // Just the row that expects a qualified name depends on the installed family. The others
        // expect the name back unchanged, installed or not.
        if (!QFontDatabase::hasFamily(family) && qualified) {
            QSKIP("the family is not installed");
        }
        const QString asked = PreferredFoundryFamily(family);
        // A result that differs from the name given means that a foundry was added, so this covers
        // both kinds of row.
        QCOMPARE(asked != family, qualified);
        if (qualified) {
            QVERIFY2(QFontDatabase::families().contains(asked), qPrintable(asked));
            QFont font;
            font.setFamily(asked);
            // QFontInfo reports the font really found, so a silent substitute for an unknown name
            // would show here.
            QCOMPARE(QFontInfo(font).family(), asked);
        }
    }

    void aFontThatFitsIsKept() {
        QFont small = QApplication::font();
        // Small enough that the captions need no shrinking, so the window has to take the default
        // font's size and family as they are.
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

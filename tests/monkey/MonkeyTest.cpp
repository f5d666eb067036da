#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>
#include <random>

#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"
#include "text/DecimalText.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using namespace tintwick;
using tintwick::qt::MainWindow;

// Set TINTWICK_MONKEY_SEED to replay one seed, TINTWICK_MONKEY_EVENTS to
// change the length of each run.
class MonkeyTest : public QObject {
    Q_OBJECT

  private:
    // Editing one box may set off the change handlers of others. A depth of 6 still passes, 7
    // fails the run.
    static constexpr int kNestingBound = 6;

    // Every choice draws from this one generator, so adding, removing or moving a single pick()
    // changes all events after it, and a seed noted earlier then replays something else.
    std::mt19937 random;
    std::unique_ptr<MainWindow> form;
    std::shared_ptr<DrawingHost> host;
    std::unique_ptr<StandInClassFactory> factory;
    int messages = 0;
    // Tells holds() whether the hex box has to match the component boxes. It keeps its value over
    // events that change no text.
    bool lastEditFromComponents = true;
    // Set by oneEvent() when a Get or Set button changed the texts. oneEventJudged() clears it
    // before each event.
    bool exchanged = false;
    QString trail;  // the last few events, for the failure report

    // Gives 0 to n - 1, so n must be at least 1. The standard fixes the generator's numbers but
    // not how the distribution uses them, so a seed may run differently with another standard
    // library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    template <class T>
    T* child(const QString& name) {
        // findChild gives null for a name that no widget of type T has, and the callers use the
        // result unchecked. Renaming a widget in the window therefore means changing its name here
        // as well.
        return form->findChild<T*>(name);
    }
    QLineEdit* box(int i) { return child<QLineEdit>(QStringLiteral("componentBox%1").arg(i)); }
    QLineEdit* hex() { return child<QLineEdit>(QStringLiteral("hexBox")); }
    std::u16string componentTexts() const {
        return form->componentText(0) + u"," + form->componentText(1) + u"," +
               form->componentText(2);
    }

    // Digits and hex letters are mixed with signs, blanks and letters that are neither, so that
    // typing and pasting also try what a box should turn away.
    QString randomText(int length) {
        static const QString alphabet = QStringLiteral("0123456789ABCDEFabcdefGgXz#  .-+e&h\t");
        QString text;
        text.reserve(length);
        for (int i = 0; i < length; ++i) {
            text += alphabet[pick(int(alphabet.size()))];
        }
        return text;
    }

    // Makes eight shapes, one for each colour model in the list. Shape 3 alone has a fountain
    // fill, and shapes 0, 3 and 6 have no outline, so a Get or Set can meet these cases too.
    void fillDocument() {
        DrawingDocument& document = host->newDocument(u"Monkey");
        const std::int32_t models[] = {kModelRgb, kModelCmy,     kModelHsb,          kModelGray,
                                       kModelLab, kModelPantone, kModelRegistration, kModelUserInk};
        for (int i = 0; i < 8; ++i) {
            Shape shape;
            shape.kind = i % 2 ? ShapeKind::Ellipse : ShapeKind::Rectangle;
            shape.bounds = {double(10 * i), 10, 40, 30};
            shape.fill.kind = i == 3 ? kFillFountain : kFillUniform;
            auto color = ConvertFromRgb(Rgb{pick(256), pick(256), pick(256)}, models[i]);
            // A model that RGB cannot be converted to still gets a colour, with 1 as its first
            // component, so that no model drops out of the drawing.
            shape.fill.color = color ? *color : HostColor{models[i], {1, 0, 0, 0}};
            shape.outline.kind = i % 3 == 0 ? kOutlineNone : kOutlineSolid;
            shape.outline.color = RgbColor(pick(256), pick(256), pick(256));
            document.addShape(shape);
        }
    }

    // Each shape is chosen with an even chance. The selection may come out empty, which makes the
    // buttons run with nothing selected.
    void reselect() {
        DrawingDocument* document = host->currentDocument();
        std::vector<ShapeId> chosen;
        for (const Shape& shape : document->shapes()) {
            if (pick(2) == 0)
                chosen.push_back(shape.id);
        }
        document->setSelection(chosen);
    }

    // One draw from 0 to 99 picks the event: 40 in 100 type a character, 7 press a Get or Set
    // button. The branches test rising bounds, so a draw whose condition on the focus fails drops
    // to a later one. Without a focused widget every draw below 75 becomes a Tab, which can bring
    // the focus back. A paste with the focus outside a text box becomes a Tab as well.
    void oneEvent() {
        QWidget* focus = QApplication::focusWidget();
        auto* edit = qobject_cast<QLineEdit*>(focus);
        const int kind = pick(100);
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                   Qt::ControlModifier, Qt::AltModifier};
        if (kind < 40 && focus != nullptr) {
            const QString c = randomText(1);
            trail += QStringLiteral("type '%1'; ").arg(c);
            QTest::keyClicks(focus, c);
        } else if (kind < 48 && focus != nullptr) {
            trail += QStringLiteral("backspace/delete; ");
            QTest::keyClick(focus, pick(2) ? Qt::Key_Backspace : Qt::Key_Delete);
        } else if (kind < 58 && focus != nullptr) {
            trail += QStringLiteral("arrow; ");
            QTest::keyClick(focus, pick(2) ? Qt::Key_Up : Qt::Key_Down, modifiers[pick(4)]);
        } else if (kind < 63 && edit != nullptr) {
            // One paste in ten is 40000 characters long, the others 0 to 11, so both the empty and
            // the huge paste come up.
            const int length = pick(10) == 0 ? 40000 : pick(12);
            trail += QStringLiteral("paste %1 chars; ").arg(length);
            QApplication::clipboard()->setText(randomText(length));
            if (pick(2))
                edit->selectAll();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (kind < 75) {
            trail += QStringLiteral("tab; ");
            QTest::keyClick(form.get(), pick(2) ? Qt::Key_Tab : Qt::Key_Backtab);
        } else if (kind < 85) {
            static const char* targets[] = {"componentBox0", "componentBox1", "componentBox2",
                                            "hexBox",        "rgbOption",     "hexOption"};
            const char* name = targets[pick(6)];
            trail += QStringLiteral("click %1; ").arg(QLatin1String(name));
            QWidget* target = child<QWidget>(QLatin1String(name));
            // Read before the click, which may itself move the focus.
            const bool focusMoves = !target->hasFocus();
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            // Focus that comes with the click selects the box's whole text,
            // as Tab does; a click into the focused box only moves the caret.
            auto* box = qobject_cast<QLineEdit*>(target);
            if (box != nullptr && focusMoves && box->hasFocus() && !box->text().isEmpty() &&
                (box->selectionStart() != 0 || box->selectedText() != box->text())) {
                QFAIL(qPrintable(
                    QStringLiteral("a click into %1 left the selection \"%2\" of \"%3\"; trail: %4")
                        .arg(QLatin1String(name), box->selectedText(), box->text(),
                             trail.right(400))));
            }
        } else if (kind < 89) {
            const int item = 1 + pick(3);
            trail += QStringLiteral("layout %1; ").arg(item);
            child<QAction>(QStringLiteral("layoutItem%1").arg(item))->trigger();
        } else if (kind < 91) {
            trail += QStringLiteral("always on top; ");
            child<QAction>(QStringLiteral("onTopItem"))->trigger();
        } else if (kind < 93) {
            trail += QStringLiteral("reselect; ");
            reselect();
        } else {
            static const char* buttons[] = {"getFillButton", "getOutlineButton", "setFillButton",
                                            "setOutlineButton"};
            const char* name = buttons[pick(4)];
            trail += QStringLiteral("%1; ").arg(QLatin1String(name));
            // A Get fills the boxes from the drawing, and that counts as an edit from the
            // component side. A click that leaves all four texts as they were does not count.
            const std::u16string before = form->componentText(0) + form->componentText(1) +
                                          form->componentText(2) + form->hexText();
            auto* button = child<QPushButton>(QLatin1String(name));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            const std::u16string after = form->componentText(0) + form->componentText(1) +
                                         form->componentText(2) + form->hexText();
            if (before != after)
                exchanged = true;
        }
    }

    // One event, then which side of the editor drove last. That is decided by
    // what the event changed: a key a box refuses (a full box, a cancelled
    // key) leaves the previous driver.
    void oneEventJudged() {
        // The focused box is noted before the event, since a Tab or a click moves the focus on,
        // and the edit belongs to the box that had it.
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        const std::u16string components = componentTexts();
        const std::u16string hexText = form->hexText();
        exchanged = false;
        oneEvent();
        // The exchange is asked about first: a Get started while the hex box had the focus changes
        // the hex text too, and would otherwise be credited to that box. With no text box focused
        // edit is null, which matches neither branch unless there was an exchange.
        if (exchanged || (edit != nullptr && edit != hex() && componentTexts() != components)) {
            lastEditFromComponents = true;
        } else if (edit == hex() && form->hexText() != hexText) {
            lastEditFromComponents = false;
        }
    }

    // What must hold after every event.
    bool holds(QString& why) {
        // The cheap checks on the window's state come first, then the comparison of the texts. The
        // first rule found broken is put into why.
        if (form->editor().nestingDepth() != 0) {
            why = QStringLiteral("handlers still running");
            return false;
        }
        if (form->editor().deepestNesting() > kNestingBound) {
            why = QStringLiteral("change handlers nested %1 deep")
                      .arg(form->editor().deepestNesting());
            return false;
        }
        if (QApplication::activeModalWidget() != nullptr) {
            why = QStringLiteral("a modal window is left open");
            return false;
        }
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            const QString text = box(i)->text();
            bool ok = false;
            rgb[i] = text.toInt(&ok);
            // The text must be exactly what the number is written as. "007" reads as 7 but is not
            // the text of 7, and an empty box does not read as a number at all, so neither passes.
            const bool canonical =
                ok && rgb[i] >= 0 && rgb[i] <= 255 &&
                QString::fromStdU16String(DecimalText(std::int32_t{rgb[i]})) == text;
            if (form->isRgbMode() && !canonical) {
                why = QStringLiteral("component box %1 holds '%2' in RGB mode").arg(i).arg(text);
                return false;
            }
            if (!canonical)
                return true;  // hex mode mid-edit: nothing more to compare
        }
        const QColor swatch =
            child<QLabel>(QStringLiteral("swatch"))->palette().color(QPalette::Window);
        if (swatch != QColor(rgb[0], rgb[1], rgb[2])) {
            why = QStringLiteral("swatch %1 differs from the boxes").arg(swatch.name());
            return false;
        }
        // While the hex box leads it may hold a half-typed colour, so it is left out then.
        // Otherwise each component gives two digits, padded with a zero: 10, 20, 30 must show as
        // 0A141E.
        if (lastEditFromComponents) {
            const QString expected = QStringLiteral("%1%2%3")
                                         .arg(rgb[0], 2, 16, QLatin1Char('0'))
                                         .arg(rgb[1], 2, 16, QLatin1Char('0'))
                                         .arg(rgb[2], 2, 16, QLatin1Char('0'))
                                         .toUpper();
            if (hex()->text().compare(expected, Qt::CaseInsensitive) != 0) {  // the same colour
                // The text is cut for the report, as the box may have been given a very long
                // paste.
                why = QStringLiteral("hex box '%1' differs from the boxes (%2)")
                          .arg(hex()->text().left(40), expected);
                return false;
            }
        }
        return true;
    }

  private slots:
    void init() {
        MessageBox::setHandler([this](const MessageBox::Shown&) { ++messages; });
    }
    // The handler holds a pointer to this object, so it is taken out again after each run.
    void cleanup() { MessageBox::setHandler({}); }

    void randomUseKeepsTheViewsInStep_data() {
        QTest::addColumn<unsigned>("seed");
        bool ok = false;
        const unsigned fixed = qEnvironmentVariableIntValue("TINTWICK_MONKEY_SEED", &ok);
        // A seed given from outside replaces the whole list, so a replay runs that one seed and
        // nothing else.
        if (ok) {
            QTest::newRow("replay") << fixed;
            return;
        }
        // The seeds are fixed, so that an ordinary run tries the same events each time and a
        // failure is not a matter of luck.
        for (unsigned seed : {1u, 2u, 3u, 20261222u, 4242u}) {
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
        }
    }
    void randomUseKeepsTheViewsInStep() {
        QFETCH(unsigned, seed);
        bool ok = false;
        int events = qEnvironmentVariableIntValue("TINTWICK_MONKEY_EVENTS", &ok);
        if (!ok)
            events = 3000;
        // Seeding comes before fillDocument(), which already draws the colours from the generator.
        random.seed(seed);
        host = std::make_shared<DrawingHost>();
        fillDocument();
        factory = std::make_unique<StandInClassFactory>(host);
        form = std::make_unique<MainWindow>();
        form->setClassFactory(*factory);
        form->show();
        form->activateWindow();
        // Qt reports a focused widget only in an active window. Without this wait the first events
        // would mostly turn into Tabs.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // A known starting focus is part of the replay, because the focus decides what the same
        // draw does.
        child<QWidget>(QStringLiteral("rgbOption"))->setFocus(Qt::TabFocusReason);
        lastEditFromComponents = true;
        for (int i = 0; i < events; ++i) {
            // Keeps the report short: once past 400 characters, only the last 300 stay.
            if (trail.size() > 400)
                trail = trail.right(300);
            oneEventJudged();
            QString why;
            if (!holds(why)) {
                QFAIL(qPrintable(QStringLiteral("seed %1, event %2: %3\n  last events: %4")
                                     .arg(seed)
                                     .arg(i)
                                     .arg(why, trail)));
            }
        }
        // Taken down in the reverse order of making: the window was handed a reference to the
        // factory, and the factory was made from the host.
        form.reset();
        factory.reset();
        host.reset();
    }
};

QTEST_MAIN(MonkeyTest)
#include "MonkeyTest.moc"

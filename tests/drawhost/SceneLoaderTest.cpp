/*
 * Checks the path from scene text to a Scene or an error message, then from a Scene to a document
 * in the host. Small helpers nest a fragment into a valid scene, so a test spells out only the
 * part it is about; the positions in some expected messages depend on the helpers' exact text.
 * Good scenes are compared field by field, bad ones by their whole message. Two tests read the
 * page that documents the format and hold its example against the parser and its table against
 * kColorModels, so a change to the models has to reach that page too. The last test goes through
 * readFile() with real files, a device and a named pipe.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <future>
#include <limits>

#include "automation/ColorModels.h"
#include "drawhost/BuiltInScene.h"
#include "drawhost/SceneLoader.h"

using namespace tintwick;

namespace {

// One valid shape; the bad cases below change one thing in it.
QByteArray WithShape(const char* shape, const char* rest = "") {
    // The fragment is pasted in as it stands, so it may be no object at all, or several objects
    // with commas between them.
    return QByteArray(R"({"shapes": [)") + shape + "]" + rest + "}";
}
// Changing this text moves the column numbers expected in the duplicate key rows.
constexpr const char* kBounds = R"("bounds": {"left": 10, "top": 20, "width": 30, "height": 40})";

QByteArray Rect(const char* extra) {
    // Whatever is passed in follows the bounds, so it must start with a comma.
    return WithShape(QByteArray(R"({"kind": "rectangle", )") + kBounds + extra + "}");
}
QByteArray Fill(const char* color) {
    // Kind 1 is the uniform fill, the kind that requires a color.
    return Rect(QByteArray(R"(, "fill": {"kind": 1, "color": )") + color + "}");
}

// The page that describes the scene files to their writers.
QByteArray SceneFormatDoc() {
    // The macro comes from the build and must expand to the path of the page as a string.
    QFile doc(TINTWICK_SCENE_FORMAT_DOC);
    // A page that cannot be opened gives an empty array. The tests that use it then fail where
    // they look for their heading or table.
    return doc.open(QIODevice::ReadOnly) ? doc.readAll() : QByteArray();
}

}  // namespace

class SceneLoaderTest : public QObject {
    Q_OBJECT

  private slots:
    void readsEveryField() {
        const SceneResult result = SceneLoader::parse(R"({
          "document": "Poster",
          "shapes": [
            {"kind": "rectangle", "name": "Sky",
             "bounds": {"left": 1.5, "top": 2, "width": 300, "height": 40.25},
             "fill": {"kind": 2, "color": {"model": 9, "components": [7]},
                      "gradient": [{"model": 5, "components": [1, 2, 3]},
                                   {"model": 12, "components": [1000, -1280, 1270]}]},
             "outline": {"kind": 1, "color": {"model": 2, "components": [0, 60, 100, 0]}, "width": 2.5}},
            {"kind": "ellipse", "name": "Sun", "bounds": {"left": 0, "top": 0, "width": 1, "height": 1},
             "fill": {"kind": 1, "color": {"model": 3}}},
            {"kind": "ellipse", "bounds": {"left": 0, "top": 0, "width": 1, "height": 1},
             "outline": {"kind": 1, "color": {"model": 1, "components": [3]}}}
          ],
          "selection": ["Sun", 0, 0]
        })");
        // Shows the parser's own message on failure, and returns before the empty scene would be
        // dereferenced.
        QVERIFY2(result.scene, qPrintable(result.error));
        const Scene& scene = *result.scene;
        QCOMPARE(scene.documentName, QStringLiteral("Poster"));
        QCOMPARE(scene.shapes.size(), std::size_t(3));

        const Shape& sky = scene.shapes[0];
        QCOMPARE(sky.kind, ShapeKind::Rectangle);
        QCOMPARE(sky.name, std::u16string(u"Sky"));
        QCOMPARE(sky.bounds, (ShapeBounds{1.5, 2, 300, 40.25}));
        // The first fill gives both a color and a gradient. Both are kept, though the kind is
        // fountain.
        QCOMPARE(sky.fill.kind, kFillFountain);
        // A HostColor has room for four components; the places the file does not fill are 0, so
        // [7] is read as 7, 0, 0, 0.
        QCOMPARE(sky.fill.color, (HostColor{kModelGray, {7, 0, 0, 0}}));
        QCOMPARE(sky.fill.fountainStart, RgbColor(1, 2, 3));
        QCOMPARE(sky.fill.fountainEnd, (HostColor{kModelLab, {1000, -1280, 1270, 0}}));
        QCOMPARE(sky.outline.kind, kOutlineSolid);
        QCOMPARE(sky.outline.color, (HostColor{kModelCmyk, {0, 60, 100, 0}}));
        QCOMPARE(sky.outline.width, 2.5);

        const Shape& sun = scene.shapes[1];
        QCOMPARE(sun.kind, ShapeKind::Ellipse);
        // The file says model 3 here, one of the retired codes, and the color takes no components.
        QCOMPARE(sun.fill.color, (HostColor{kModelRegistration, {}}));
        QCOMPARE(sun.outline.kind, kOutlineNone);  // nothing said: no outline

        const Shape& third = scene.shapes[2];
        // A missing name is allowed and stays empty.
        QVERIFY(third.name.empty());
        QCOMPARE(third.fill.kind, kFillNone);  // nothing said: no fill
        // This shape gives an outline without a width, so the default width applies.
        QCOMPARE(third.outline.width, kDefaultOutlineWidth);

        // "Sun" is resolved to its index 1. The order and the repeated 0 are kept as written;
        // parsing neither sorts nor removes duplicates.
        QCOMPARE(scene.selection, (std::vector<std::size_t>{1, 0, 0}));
    }

    // Files written for earlier versions name three models by codes the host
    // does not have; each is read as the host's nearest model.
    void retiredModelCodesAreReadAsTheHostsNearestModels_data() {
        QTest::addColumn<QByteArray>("color");
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("components");
        QTest::newRow("registration")
            << QByteArray(R"({"model": 3})") << int(kModelRegistration) << QList<int>{0, 0, 0, 0};
        // Each value becomes value × 100 / 255 as a whole number: 255 gives 100, 128 gives 50.2
        // and so 50, and 51 gives exactly 20.
        QTest::newRow("CMYK 255, scaled to percent")
            << QByteArray(R"({"model": 10, "components": [255, 0, 128, 51]})") << int(kModelCmyk)
            << QList<int>{100, 0, 50, 20};
        // The largest 32-bit value, which has to come through the number conversion unchanged.
        QTest::newRow("press ink") << QByteArray(R"({"model": 13, "components": [2147483647]})")
                                   << int(kModelUserInk) << QList<int>{2147483647, 0, 0, 0};
    }
    void retiredModelCodesAreReadAsTheHostsNearestModels() {
        QFETCH(QByteArray, color);
        QFETCH(int, model);
        QFETCH(QList<int>, components);
        // The retired codes are tried in a fill, and the result is read back from the only shape.
        const SceneResult result = SceneLoader::parse(Fill(color));
        QVERIFY2(result.scene, qPrintable(result.error));
        const HostColor& read = result.scene->shapes[0].fill.color;
        QCOMPARE(read.model, model);
        // All four places are compared, so leftovers in the unused ones would show.
        QCOMPARE(QList<int>(read.components.begin(), read.components.end()), components);
    }

    void appliesAsANewCurrentDocument() {
        const SceneResult result = SceneLoader::parse(
            R"({"shapes": [{"kind": "rectangle", "name": "A", )" + QByteArray(kBounds) +
            R"(}, {"kind": "ellipse", "name": "B", )" + kBounds + R"(}], "selection": [1]})");
        QVERIFY2(result.scene, qPrintable(result.error));
        DrawingHost host;
        // Another document is already current, which shows that apply() opens one of its own and
        // does not fill the current one.
        host.newDocument(u"Other");
        DrawingDocument& doc = SceneLoader::apply(*result.scene, host);
        QCOMPARE(host.currentDocument(), &doc);
        // The name for a scene without a "document" key.
        QCOMPARE(doc.name(), std::u16string(u"Untitled"));
        QCOMPARE(doc.shapes().size(), std::size_t(2));
        QCOMPARE(doc.shapes()[1].name, std::u16string(u"B"));
        // The scene selects by index and the document by id, so apply() has to translate: index 1
        // becomes the id of the second shape.
        QCOMPARE(doc.selection(), std::vector<ShapeId>{doc.shapes()[1].id});
    }

    void builtInSceneShowsTheModelsAndKinds() {
        const Scene scene = BuiltInScene();
        QVERIFY(scene.shapes.size() >= 12);
        QSet<int> models;
        bool fountain = false, noOutline = false, outline = false, ellipse = false;
        for (const Shape& s : scene.shapes) {
            // The color of any other fill kind is not what the shape shows, so it does not count
            // as a model on display.
            if (s.fill.kind == kFillUniform)
                models.insert(s.fill.color.model);
            fountain = fountain || s.fill.kind == kFillFountain;
            noOutline = noOutline || s.outline.kind == kOutlineNone;
            outline = outline || s.outline.kind == kOutlineSolid;
            ellipse = ellipse || s.kind == ShapeKind::Ellipse;
        }
        // These must each appear as a uniform fill; the number in the message names the one that
        // is gone.
        for (int model : {kModelRgb, kModelCmyk, kModelHsb, kModelLab, kModelGray, kModelSpot})
            QVERIFY2(models.contains(model), qPrintable(QString::number(model)));
        QVERIFY(fountain && noOutline && outline && ellipse);
    }

    void documentedExampleLoads() {
        const QByteArray text = SceneFormatDoc();
        const qsizetype section = text.indexOf("## Example");
        const qsizetype start = text.indexOf("```json\n", section);
        // The search starts past the opening fence, or it would find that fence again: "```json"
        // is 7 characters long.
        const qsizetype end = text.indexOf("```", start + 7);
        // A failed search gives -1. The three conditions catch that before the offsets are used to
        // cut the text.
        QVERIFY(section >= 0 && start > section && end > start);
        // With a start of 100 and an end of 400 this takes 293 characters from 107. The first one
        // is the line break after the fence, which JSON ignores.
        const SceneResult result = SceneLoader::parse(text.mid(start + 7, end - start - 7));
        QVERIFY2(result.scene, qPrintable(result.error));
        QCOMPARE(result.scene->shapes.size(), std::size_t(3));
        // Fixed to the example on the page: changing its shapes or its selection means changing
        // these numbers.
        QCOMPARE(result.scene->selection, (std::vector<std::size_t>{1, 2}));
    }

    // The documented table of models says what the model table holds: the
    // codes in order, the names, every bound of a component (a top without
    // limit excepted) and no number outside them, and the inks of each
    // colour book.
    void documentedModelTableMatchesTheModels() {
        const QString text = QString::fromUtf8(SceneFormatDoc());
        // The header must match to the letter, spaces included.
        const qsizetype table = text.indexOf(QStringLiteral("| code | model | components |"));
        QVERIFY(table >= 0);
        const QStringList lines = text.mid(table).split(QLatin1Char('\n'));
        // The minus sign belongs to the number, so a range typed as "0-100" would be read as 0 and
        // -100 and fail. The page has to put something between a bound and a hyphen.
        const QRegularExpression number(QStringLiteral("-?\\d+"));
        std::size_t row = 0;
        // Starts at 2 to pass the header and the separator line, and ends at the first line that
        // is not part of the table.
        for (qsizetype i = 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
            const QStringList cells = lines[i].split(QLatin1Char('|'));
            // A row of three cells splits into five parts, as the outer bars leave an empty one at
            // each end. A bar inside a cell would break this.
            QCOMPARE(cells.size(), qsizetype(5));
            // Guards the index below against a page with more rows than there are models.
            QVERIFY2(row < kColorModels.size(), qPrintable(lines[i]));
            const ColorModel& model = kColorModels[row++];
            QCOMPARE(cells[1].trimmed().toInt(), model.code);
            const QString name = QString::fromStdU16String(std::u16string(model.name));
            // Only the start has to agree, so the cell may go on with an explanation after the
            // name.
            QVERIFY2(cells[2].trimmed().startsWith(name, Qt::CaseInsensitive),
                     qPrintable(lines[i]));

            // The inks of a colour book by index and name; a name's own
            // numbers are no bounds.
            QString bounds = cells[3];
            const std::span<const NamedInk> palette = Palette(model.code);
            for (std::size_t ink = 0; ink < palette.size(); ++ink) {
                const QString inkName =
                    QString::fromStdU16String(std::u16string(palette[ink].name));
                const QString entry = QStringLiteral("%1 %2").arg(ink).arg(inkName);
                // Looked up in the untouched cell, so the names already cut out of the working
                // copy do not matter.
                QVERIFY2(cells[3].contains(entry), qPrintable(entry));
                // Only the name goes; the index in front of it stays and has to lie within the
                // bounds like the other numbers.
                bounds.replace(inkName, QString());
            }
            QList<qint64> numbers;
            for (const QRegularExpressionMatch& m : number.globalMatch(bounds)) {
                numbers << m.captured().toLongLong();
            }
            // Starting from the opposite extremes means that a model without components keeps an
            // impossible range, so any number in its row fails the last check.
            qint64 lowest = std::numeric_limits<qint64>::max();
            qint64 highest = std::numeric_limits<qint64>::min();
            for (const ComponentRange& range : model.components()) {
                lowest = std::min<qint64>(lowest, range.low);
                highest = std::max<qint64>(highest, range.high);
                for (const std::int32_t bound : {range.low, range.high}) {
                    // The largest 32-bit value stands for a top without limit, which the page need
                    // not print as a number.
                    QVERIFY2(bound == std::numeric_limits<std::int32_t>::max() ||
                                 numbers.contains(bound),
                             qPrintable(lines[i] + QStringLiteral(": no %1").arg(bound)));
                }
            }
            for (const qint64 n : numbers) {
                // The other direction: after the bounds missing from the page, the numbers on the
                // page that the model does not allow.
                QVERIFY2(n >= lowest && n <= highest,
                         qPrintable(lines[i] + QStringLiteral(": %1 out of range").arg(n)));
            }
        }
        // Fewer rows than models would pass the loop unnoticed; this catches them.
        QCOMPARE(row, kColorModels.size());
    }

    // Each row pairs a scene with its complete message. Errors inside a shape start with "shape"
    // and its index and name the key by its path, such as fill.color.model; errors at the top
    // level have no such start.
    void badScenesSayWhatAndWhere_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\n  \"shapes\": [,]\n}")
                                  << "not valid JSON: illegal value at line 2, column 15";
        // Lines and columns are counted from 1, even in an empty file.
        QTest::newRow("empty file")
            << QByteArray() << "not valid JSON: illegal value at line 1, column 1";
        QTest::newRow("top level list") << QByteArray("[]") << "the scene must be a JSON object";
        QTest::newRow("no shapes") << QByteArray("{}") << "\"shapes\" is missing";
        QTest::newRow("shapes not a list")
            << QByteArray(R"({"shapes": {}})") << "\"shapes\" must be a list";
        QTest::newRow("unknown top key")
            << QByteArray(R"({"shapes": [], "colour": 1})") << "unknown key \"colour\"";
        QTest::newRow("document not text") << QByteArray(R"({"shapes": [], "document": 3})")
                                           << "\"document\" must be a text in double quotes";
        QTest::newRow("shape not object") << WithShape("3") << "shape 0: must be an object";
        QTest::newRow("unknown shape key")
            << Rect(R"(, "colour": 1)") << "shape 0: unknown key \"colour\"";
        // The JSON escape is decoded to a real line break while reading. The message escapes it
        // again, so the error stays on one line.
        QTest::newRow("control character in a key stays escaped")
            << Rect(R"(, "a\nb": 1)") << "shape 0: unknown key \"a\\nb\"";
        // Printed raw, this character would turn round the text after it in the message. The
        // escape comes out in lower case, and the final b is the next letter of the key.
        QTest::newRow("direction override in a key stays escaped")
            << Rect(R"(, "a\u202Eb": 1)") << "shape 0: unknown key \"a\\u202eb\"";
        QTest::newRow("no kind") << WithShape(QByteArray("{") + kBounds + "}")
                                 << "shape 0: \"kind\" is missing";
        QTest::newRow("unknown kind")
            << WithShape(QByteArray(R"({"kind": "star", )") + kBounds + "}")
            << "shape 0: \"kind\" must be \"rectangle\" or \"ellipse\"";
        QTest::newRow("no bounds")
            << WithShape(R"({"kind": "ellipse"})") << "shape 0: \"bounds\" is missing";
        QTest::newRow("bounds key missing")
            << WithShape(R"({"kind": "ellipse", "bounds": {"left": 0, "top": 0, "width": 5}})")
            << "shape 0: \"bounds.height\" is missing";
        // Width and height exclude 0, unlike left and top, where 0 is the lowest value allowed.
        QTest::newRow("zero width")
            << WithShape(
                   R"({"kind": "ellipse", "bounds": {"left": 0, "top": 0, "width": 0, "height": 5}})")
            << "shape 0: \"bounds.width\" must be a number above 0 and at most 100000";
        QTest::newRow("negative left")
            << WithShape(
                   R"({"kind": "ellipse", "bounds": {"left": -1, "top": 0, "width": 1, "height": 5}})")
            << "shape 0: \"bounds.left\" must be a number from 0 to 100000";
        QTest::newRow("top as text")
            << WithShape(
                   R"({"kind": "ellipse", "bounds": {"left": 0, "top": "0", "width": 1, "height": 5}})")
            << "shape 0: \"bounds.top\" must be a number from 0 to 100000";
        QTest::newRow("name not text")
            << Rect(R"(, "name": 5)") << "shape 0: \"name\" must be a text in double quotes";
        // The list holds the codes of the current models. The retired 3, 10 and 13 are still read
        // but are not offered.
        QTest::newRow("model 15")
            << Fill(R"({"model": 15, "components": [1]})")
            << "shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, 5, 6, 7, "
               "8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        QTest::newRow("model 0")
            << Fill(R"({"model": 0})")
            << "shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, 5, 6, 7, "
               "8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        // 4294967301 is 2³² + 5, so a cut to 32 bits would turn it into 5 and load it as RGB.
        QTest::newRow("model beyond 32 bits")
            << Fill(R"({"model": 4294967301})")
            << "shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, 5, 6, 7, "
               "8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        // The components are right for model 5, so the test fails if 5.5 is rounded down and
        // accepted.
        QTest::newRow("model not whole")
            << Fill(R"({"model": 5.5, "components": [1, 2, 3]})")
            << "shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, 5, 6, 7, "
               "8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        QTest::newRow("model as text")
            << Fill(R"({"model": "5", "components": [1, 2, 3]})")
            << "shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, 5, 6, 7, "
               "8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        // Components may be left out only for a model that has none, as registration in the tests
        // above.
        QTest::newRow("no components")
            << Fill(R"({"model": 5})") << "shape 0: \"fill.color.components\" is missing";
        QTest::newRow("too few components")
            << Fill(R"({"model": 2, "components": [1, 2, 3]})")
            << "shape 0: \"fill.color.components\" must hold 4 numbers for CMYK";
        QTest::newRow("components for registration")
            << Fill(R"({"model": 20, "components": [0]})")
            << "shape 0: \"fill.color.components\" must be empty for Registration";
        QTest::newRow("components for mixed")
            << Fill(R"({"model": 99, "components": [0]})")
            << "shape 0: \"fill.color.components\" must be empty for Mixed";
        // The message uses the name of the model that code 3 is read as.
        QTest::newRow("components for the retired registration")
            << Fill(R"({"model": 3, "components": [0]})")
            << "shape 0: \"fill.color.components\" must be empty for Registration";
        // Checked on the scale of the file, before the conversion to percent. Model 2 in the next
        // row is in percent already and stops at 100.
        QTest::newRow("retired CMYK 255 above 255")
            << Fill(R"({"model": 10, "components": [0, 0, 256, 0]})")
            << "shape 0: \"fill.color.components[2]\" must be a whole number from 0 to 255";
        QTest::newRow("CMYK above 100")
            << Fill(R"({"model": 2, "components": [0, 101, 0, 0]})")
            << "shape 0: \"fill.color.components[1]\" must be a whole number from 0 to 100";
        QTest::newRow("RGB above 255")
            << Fill(R"({"model": 5, "components": [0, 0, 256]})")
            << "shape 0: \"fill.color.components[2]\" must be a whole number from 0 to 255";
        // Hue is an angle, and 360 would be the same as 0.
        QTest::newRow("hue 360")
            << Fill(R"({"model": 6, "components": [360, 0, 0]})")
            << "shape 0: \"fill.color.components[0]\" must be a whole number from 0 to 359";
        QTest::newRow("Lab a below range")
            << Fill(R"({"model": 12, "components": [0, -1281, 0]})")
            << "shape 0: \"fill.color.components[1]\" must be a whole number from -1280 to 1270";
        QTest::newRow("YIQ Q above range")
            << Fill(R"({"model": 11, "components": [0, 0, 134]})")
            << "shape 0: \"fill.color.components[2]\" must be a whole number from -133 to 133";
        // The component is an index into the book, so the upper bound follows from its number of
        // inks: 0 to 3 for four.
        QTest::newRow("Pantone outside its book")
            << Fill(R"({"model": 1, "components": [4]})")
            << "shape 0: \"fill.color.components[0]\" must be a whole number from 0 to 3";
        QTest::newRow("Pantone hex outside its book")
            << Fill(R"({"model": 14, "components": [6]})")
            << "shape 0: \"fill.color.components[0]\" must be a whole number from 0 to 5";
        QTest::newRow("multichannel tint above 100")
            << Fill(R"({"model": 26, "components": [0, 0, 0, 101]})")
            << "shape 0: \"fill.color.components[3]\" must be a whole number from 0 to 100";
        QTest::newRow("black and white 2")
            << Fill(R"({"model": 8, "components": [2]})")
            << "shape 0: \"fill.color.components[0]\" must be a whole number from 0 to 1";
        QTest::newRow("component not whole")
            << Fill(R"({"model": 9, "components": [1.5]})")
            << "shape 0: \"fill.color.components[0]\" must be a whole number from 0 to 255";
        QTest::newRow("unknown colour key")
            << Fill(R"({"model": 9, "components": [1], "alpha": 1})")
            << "shape 0: unknown key \"fill.color.alpha\"";
        // Kind and color depend on each other: kind 1 needs "color", while kind 2 needs
        // "gradient".
        QTest::newRow("uniform without colour")
            << Rect(R"(, "fill": {"kind": 1})")
            << "shape 0: \"fill.color\" is needed for a uniform fill (kind 1)";
        QTest::newRow("fill kind 3") << Rect(R"(, "fill": {"kind": 3})")
                                     << "shape 0: \"fill.kind\" must be a whole number from 0 to 2";
        QTest::newRow("fountain without gradient")
            << Rect(R"(, "fill": {"kind": 2})")
            << "shape 0: \"fill.gradient\" is needed for a fountain fill (kind 2)";
        QTest::newRow("gradient of one colour")
            << Rect(R"(, "fill": {"kind": 2, "gradient": [{"model": 9, "components": [1]}]})")
            << "shape 0: \"fill.gradient\" must hold 2 colors, start and end";
        // The path carries both positions, [1] for the second color and [0] for its component. The
        // first color is valid, so the error can only come from the second.
        QTest::newRow("bad gradient end")
            << Rect(
                   R"(, "fill": {"kind": 2, "gradient": [{"model": 9, "components": [1]}, {"model": 9, "components": [-1]}]})")
            << "shape 0: \"fill.gradient[1].components[0]\" must be a whole number from 0 to 255";
        QTest::newRow("outline kind 2")
            << Rect(R"(, "outline": {"kind": 2})")
            << "shape 0: \"outline.kind\" must be a whole number from 0 to 1";
        QTest::newRow("solid outline without colour")
            << Rect(R"(, "outline": {"kind": 1})")
            << "shape 0: \"outline.color\" is needed for a solid outline (kind 1)";
        // The width is checked although kind 0 draws no outline.
        QTest::newRow("outline width 0")
            << Rect(R"(, "outline": {"kind": 0, "width": 0})")
            << "shape 0: \"outline.width\" must be a number above 0 and at most 1000";
        QTest::newRow("second shape is counted from 0")
            << QByteArray(R"({"shapes": [{"kind": "rectangle", )") + kBounds +
                   R"(}, {"kind": "oval", )" + kBounds + "}]}"
            << "shape 1: \"kind\" must be \"rectangle\" or \"ellipse\"";
        // replace() changes every "]}" in the text. That works here because the list of shapes is
        // the only one, so the pair occurs just at the end.
        QTest::newRow("selection index out of range")
            << Rect(R"(, "name": "A")").replace("]}", R"(], "selection": [1]})")
            << "\"selection[0]\" must be a shape name or a shape index from 0 to 0";
        // The 0 before it is valid, so the message must count the entry as selection[1].
        QTest::newRow("selection by unknown name")
            << Rect(R"(, "name": "A")").replace("]}", R"(], "selection": [0, "B"]})")
            << "\"selection[1]\": no shape is named \"B\"";
        // With two shapes called "A" the loader does not pick one; an index is the way to tell
        // them apart.
        QTest::newRow("selection by an ambiguous name")
            << QByteArray(R"({"shapes": [{"kind": "rectangle", "name": "A", )") + kBounds +
                   R"(}, {"kind": "ellipse", "name": "A", )" + kBounds +
                   R"(}], "selection": ["A"]})"
            << "\"selection[0]\": 2 shapes are named \"A\"; select them by index";
        // An empty scene has no index range to print, hence a message of its own.
        QTest::newRow("selection in an empty scene")
            << QByteArray(R"({"shapes": [], "selection": [0]})")
            << "\"selection[0]\" cannot name a shape: the scene has none";
        // The toolkit's reader would keep the last of two values.
        QTest::newRow("top key twice") << QByteArray(R"({"shapes": [],
 "shapes": []})") << "duplicate key \"shapes\" at line 2, column 2";
        // The helpers put 12 + 22 + 60 = 94 characters before this fragment, and the second key
        // opens at its 16th: column 110.
        QTest::newRow("shape key twice") << Rect(R"(, "name": "a", "name": "b")")
                                         << "shape 0: duplicate key \"name\" at line 1, column 110";
        QTest::newRow("key twice in a colour of a gradient")
            << WithShape(
                   R"({"kind": "ellipse", "bounds": {"left": 0, "top": 0, "width": 1, "height": 1}},
  {"kind": "ellipse", "bounds": {"left": 0, "top": 0, "width": 1, "height": 1},
   "fill": {"kind": 2, "gradient": [{"model": 9, "components": [1]},
                                    {"model": 9, "model": 9, "components": [1]}]}})")
            << "shape 1: duplicate key \"fill.gradient[1].model\" at line 4, column 50";
        QTest::newRow("key twice, once escaped")
            << Rect(R"(, "name": "a", "n\u0061me": "b")")
            << "shape 0: duplicate key \"name\" at line 1, column 110";
        QTest::newRow("selection not a list")
            << QByteArray(R"({"shapes": [], "selection": 0})") << "\"selection\" must be a list";
    }
    void badScenesSayWhatAndWhere() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const SceneResult result = SceneLoader::parse(json);
        // An error leaves no scene at all, not one with the shapes read so far.
        QVERIFY(!result.scene);
        QCOMPARE(result.error, message);
    }

    void filesAreNamedInTheirErrors() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A check that fails in here returns from the lambda only; the test is marked as failed
        // but goes on.
        const auto write = [&](const QString& name, const QByteArray& data) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), data.size());
        };
        write("bad.json", Fill(R"({"model": 15})"));
        // The same message as from parse(), with the path in front.
        QCOMPARE(SceneLoader::readFile(dir.filePath("bad.json")).error,
                 dir.filePath("bad.json") +
                     ": shape 0: \"fill.color.model\" must be the code of a color model: 1, 2, 4, "
                     "5, 6, 7, 8, 9, 11, 12, 14, 20, 22, 25, 26 or 99");
        QCOMPARE(SceneLoader::readFile(dir.filePath("missing.json")).error,
                 dir.filePath("missing.json") + ": cannot open: No such file or directory");
        QCOMPARE(SceneLoader::readFile(dir.path()).error,
                 dir.path() + ": is a folder, not a scene file");
        // A device like this never ends, so its type has to be found out before anything is read.
        QCOMPARE(SceneLoader::readFile("/dev/zero").error,
                 QStringLiteral("/dev/zero: is a device, not a scene file"));

        // A named pipe with no writer: opening it to read would wait for one.
        const QByteArray pipe = QFile::encodeName(dir.filePath("pipe.json"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        // Runs on a thread of its own, so that a read that blocks can be noticed here.
        auto read = std::async(std::launch::async, [&] { return SceneLoader::readFile(pipe); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Opening the other end lets a blocked open() return. This must come before QFAIL,
            // which leaves the function: the future from std::async waits for its task when
            // destroyed, and the test would hang.
            close(open(pipe.constData(), O_WRONLY));  // lets the reader go
            QFAIL("reading a named pipe waits for a writer");
        }
        QCOMPARE(read.get().error, QString(pipe) + ": is a named pipe, not a scene file");

        // The size limit: a valid scene of exactly 1 MiB loads, one byte more does not.
        QByteArray limit = R"({"shapes": []})";
        // The scene takes 14 bytes and spaces fill the rest. JSON allows them after the object, so
        // nothing but the size sets the two files apart.
        limit += QByteArray(SceneLoader::kMaxFileSize - limit.size(), ' ');
        write("limit.json", limit);
        write("huge.json", limit + ' ');
        const SceneResult atLimit = SceneLoader::readFile(dir.filePath("limit.json"));
        QVERIFY2(atLimit.scene, qPrintable(atLimit.error));
        QCOMPARE(atLimit.scene->documentName, QStringLiteral("limit"));  // named after the file
        QCOMPARE(SceneLoader::readFile(dir.filePath("huge.json")).error,
                 dir.filePath("huge.json") + ": is larger than 1 MiB");
    }
};

// The loader needs no window system, so this main starts only a core application.
QTEST_GUILESS_MAIN(SceneLoaderTest)
#include "SceneLoaderTest.moc"

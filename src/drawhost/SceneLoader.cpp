/*
 * Turns JSON scene text into a Scene and opens a Scene as a document of the host. readFile() takes
 * the bytes of a regular file within the size limit and passes them to parse(), which runs Qt's
 * JSON parser, then scans the raw bytes for repeated keys, then walks the parsed values with
 * Reader objects. A Reader holds only the prefix for its messages; the first broken rule throws
 * Invalid, which parse() catches and returns as the error text, so a partly read Scene does not
 * get out. apply() relies on the selection positions having been checked against the shapes.
 */
#include "drawhost/SceneLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "automation/ColorModels.h"
#include "messagetext/MessageText.h"

namespace tintwick {
namespace {

// Thrown inside the loader only; parse() turns it into the result.
struct Invalid {
    QString message;
};

// Leaves the reading at whatever depth it has reached, so the readers can return plain values
// without an error path. Call it only from code that parse() runs inside its try block, as nothing
// else here catches Invalid.
[[noreturn]] void fail(QString message) {
    throw Invalid{std::move(message)};
}

// Bounds beyond this are certainly a mistake and would only make a canvas
// no one can scroll through.
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxOutlineWidth = 1000;

// A whole number's bounds, both included.
using Range = ComponentRange;

QString Key(const QString& path) {
    return QuotedText(path);
}

// Codes that scene files written for earlier versions used for models the
// host does not have. Such a colour is read as the host's nearest model.
struct RetiredModel {
    ColorModel written;  // the code, name and components as those files give them
    // Must be a code that FindColorModel() knows, since color() dereferences what it returns. That
    // model needs at least as many components as `written`, because they are matched by position.
    std::int32_t readAs = 0;
};
constexpr Range kRetiredByte{0, 255};
// Consulted only for a code that FindColorModel() does not find, so a current model wins over a
// retired one with the same code. With code 10 and components 255, 0, 0, 0, each number is checked
// against 0 to 255 first and then rescaled to the range kModelCmyk has for it.
constexpr RetiredModel kRetiredModels[] = {
    {{3, u"Registration", 0, {}, {}}, kModelRegistration},
    {{10, u"CMYK 255", 4, {kRetiredByte, kRetiredByte, kRetiredByte, kRetiredByte}, {}},
     kModelCmyk},
    {{13, u"Press ink", 1, {Range{0, std::numeric_limits<std::int32_t>::max()}}, {}},
     kModelUserInk},
};

// A component of a retired model in the range of the model it is read as.
std::int32_t Rescaled(std::int32_t value, Range from, Range to) {
    // Equal ranges return the number untouched. Otherwise `from` has to span more than one value,
    // as its width is the divisor below.
    if (from.low == to.low && from.high == to.high) {
        return value;
    }
    // Doubles keep the differences from overflowing when a bound is near the limits of int32. From
    // 0..255 to 0..100, 128 is a share of 0.50196 and rounds to 50; the two ends map exactly onto
    // the two ends.
    const double share = (double(value) - from.low) / (double(from.high) - from.low);
    return static_cast<std::int32_t>(std::lround(to.low + share * (double(to.high) - to.low)));
}

// "1, 2, 4, ... or 99": the codes a scene may give a color.
QString ModelCodes() {
    QStringList codes;
    for (const ColorModel& model : kColorModels) {
        codes << QString::number(model.code);
    }
    // The last code is taken off so that it can follow "or": 1, 2, 5 becomes "1, 2 or 5". This
    // needs at least one entry in kColorModels. Retired codes are accepted by color() but come
    // from the other table and are not offered here.
    const QString last = codes.takeLast();
    return codes.join(QLatin1String(", ")) + QStringLiteral(" or ") + last;
}

// Reads one part of the document; `where` prefixes every message ("shape 3: ").
class Reader {
  public:
    explicit Reader(QString where = {}) : where_(std::move(where)) {}

    [[noreturn]] void invalid(const QString& path, const QString& what) const {
        fail(where_ + Key(path) + QLatin1Char(' ') + what);
    }

    // Stops at the first key outside `allowed`. An empty `path` means the object is the document
    // or a shape itself, so the key is named alone; otherwise it is named with its place, as in
    // "fill.colour".
    void onlyKeys(const QJsonObject& object, const QString& path,
                  std::initializer_list<QLatin1String> allowed) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (QLatin1String key : allowed) {
                known = known || it.key() == key;
            }
            if (!known) {
                const QString full = path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key();
                fail(where_ + QStringLiteral("unknown key ") + Key(full));
            }
        }
    }

    QJsonObject object(const QJsonValue& value, const QString& path) const {
        if (!value.isObject()) {
            invalid(path, QStringLiteral("must be an object"));
        }
        return value.toObject();
    }

    QJsonArray array(const QJsonValue& value, const QString& path) const {
        if (!value.isArray()) {
            invalid(path, QStringLiteral("must be a list"));
        }
        return value.toArray();
    }

    QString text(const QJsonValue& value, const QString& path) const {
        if (!value.isString()) {
            invalid(path, QStringLiteral("must be a text in double quotes"));
        }
        return value.toString();
    }

    // Only an absent key counts as missing. A key set to null is passed on and then fails the
    // caller's type check, with a message about the type.
    QJsonValue required(const QJsonObject& object, const QString& path, QLatin1String key) const {
        QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(where_ + Key(join(path, key)) + QStringLiteral(" is missing"));
        }
        return value;
    }

    std::int32_t whole(const QJsonValue& value, const QString& path, Range range) const {
        const double v = value.toDouble();
        if (!value.isDouble() || !std::isfinite(v) || std::floor(v) != v || v < range.low ||
            v > range.high) {
            invalid(path, QStringLiteral("must be a whole number from %1 to %2")
                              .arg(range.low)
                              .arg(range.high));
        }
        return static_cast<std::int32_t>(v);
    }

    double number(const QJsonValue& value, const QString& path, double low, double high) const {
        const double v = value.toDouble();
        if (!value.isDouble() || !std::isfinite(v) || v < low || v > high) {
            invalid(path, QStringLiteral("must be a number from %1 to %2").arg(low).arg(high));
        }
        return v;
    }

    // Differs from number() in leaving out the lower limit: a width of 0 is refused, 0.001 passes.
    double positive(const QJsonValue& value, const QString& path, double high) const {
        const double v = value.toDouble();
        if (!value.isDouble() || !std::isfinite(v) || v <= 0 || v > high) {
            invalid(path, QStringLiteral("must be a number above 0 and at most %1").arg(high));
        }
        return v;
    }

    static QString join(const QString& path, QLatin1String key) {
        return path.isEmpty() ? QString(key) : path + QLatin1Char('.') + key;
    }

    // Reads the model first, because it decides how many components there must be and the range of
    // each. A retired model is checked in its own terms and only then converted, so the messages
    // speak of the numbers the file really holds.
    HostColor color(const QJsonValue& value, const QString& path) const {
        const QJsonObject object = this->object(value, path);
        onlyKeys(object, path, {QLatin1String("model"), QLatin1String("components")});
        HostColor color;
        const QString modelPath = join(path, QLatin1String("model"));
        const QJsonValue code = required(object, path, QLatin1String("model"));
        const ColorModel* model = nullptr;
        const RetiredModel* retired = nullptr;
        const double v = code.toDouble();
        // The limit of 1e9 keeps the cast within int32. A code that fails here leaves `model` null
        // and ends in the same message as an unknown one.
        if (code.isDouble() && std::floor(v) == v && std::fabs(v) <= 1e9) {
            color.model = static_cast<std::int32_t>(v);
            model = FindColorModel(color.model);
            for (const RetiredModel& old : kRetiredModels) {
                if (!model && old.written.code == color.model) {
                    retired = &old;
                    model = &old.written;
                }
            }
        }
        if (!model) {
            invalid(modelPath,
                    QStringLiteral("must be the code of a color model: ") + ModelCodes());
        }
        const std::span<const Range> ranges = model->components();
        const QString componentsPath = join(path, QLatin1String("components"));
        const QJsonValue componentsValue = object.value(QLatin1String("components"));
        // "components" may be left out only for a model that has none; an empty list is then
        // accepted too. For the others required() reports the missing key.
        if (!(componentsValue.isUndefined() && ranges.empty())) {
            const QJsonArray components =
                array(required(object, path, QLatin1String("components")), componentsPath);
            const QString name = QString::fromStdU16String(std::u16string(model->name));
            if (static_cast<std::size_t>(components.size()) != ranges.size()) {
                invalid(componentsPath,
                        ranges.empty()       ? QStringLiteral("must be empty for %1").arg(name)
                        : ranges.size() == 1 ? QStringLiteral("must hold 1 number for %1").arg(name)
                                             : QStringLiteral("must hold %1 numbers for %2")
                                                   .arg(ranges.size())
                                                   .arg(name));
            }
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                color.components[i] =
                    whole(components[static_cast<qsizetype>(i)],
                          componentsPath + QStringLiteral("[%1]").arg(i), ranges[i]);
            }
        }
        if (retired) {
            // `ranges` still describes the old model here, while `to` describes the new one. A
            // model without components, such as code 3, only has its code exchanged.
            color.model = retired->readAs;
            const std::span<const Range> to = FindColorModel(color.model)->components();
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                color.components[i] = Rescaled(color.components[i], ranges[i], to[i]);
            }
        }
        return color;
    }

    // Members that belong to another kind are allowed and still checked: a fill of kind 1 may
    // carry a gradient, which is stored although that kind does not need it. Only a member that
    // its own kind needs may not be absent.
    ShapeFill fill(const QJsonValue& value) const {
        const QString path = QStringLiteral("fill");
        const QJsonObject object = this->object(value, path);
        onlyKeys(object, path,
                 {QLatin1String("kind"), QLatin1String("color"), QLatin1String("gradient")});
        ShapeFill fill;
        fill.kind = whole(required(object, path, QLatin1String("kind")),
                          QStringLiteral("fill.kind"), {kFillNone, kFillFountain});
        const QJsonValue color = object.value(QLatin1String("color"));
        if (!color.isUndefined()) {
            fill.color = this->color(color, QStringLiteral("fill.color"));
        } else if (fill.kind == kFillUniform) {
            invalid(QStringLiteral("fill.color"),
                    QStringLiteral("is needed for a uniform fill (kind 1)"));
        }
        const QJsonValue gradient = object.value(QLatin1String("gradient"));
        if (!gradient.isUndefined()) {
            const QString gradientPath = QStringLiteral("fill.gradient");
            const QJsonArray colors = array(gradient, gradientPath);
            if (colors.size() != 2) {
                invalid(gradientPath, QStringLiteral("must hold 2 colors, start and end"));
            }
            fill.fountainStart = this->color(colors[0], gradientPath + QStringLiteral("[0]"));
            fill.fountainEnd = this->color(colors[1], gradientPath + QStringLiteral("[1]"));
        } else if (fill.kind == kFillFountain) {
            invalid(QStringLiteral("fill.gradient"),
                    QStringLiteral("is needed for a fountain fill (kind 2)"));
        }
        return fill;
    }

    // Works like fill(): the color is needed only for a solid outline but is checked whenever it
    // is given. Without "width" the value that ShapeOutline starts with is kept.
    ShapeOutline outline(const QJsonValue& value) const {
        const QString path = QStringLiteral("outline");
        const QJsonObject object = this->object(value, path);
        onlyKeys(object, path,
                 {QLatin1String("kind"), QLatin1String("color"), QLatin1String("width")});
        ShapeOutline outline;
        outline.kind = whole(required(object, path, QLatin1String("kind")),
                             QStringLiteral("outline.kind"), {kOutlineNone, kOutlineSolid});
        const QJsonValue color = object.value(QLatin1String("color"));
        if (!color.isUndefined()) {
            outline.color = this->color(color, QStringLiteral("outline.color"));
        } else if (outline.kind == kOutlineSolid) {
            invalid(QStringLiteral("outline.color"),
                    QStringLiteral("is needed for a solid outline (kind 1)"));
        }
        const QJsonValue width = object.value(QLatin1String("width"));
        if (!width.isUndefined()) {
            outline.width = positive(width, QStringLiteral("outline.width"), kMaxOutlineWidth);
        }
        return outline;
    }

    // Reads one entry of "shapes". Paths start at the shape, as where_ already names it, so a bad
    // fill color is reported as `shape 3: "fill.color.model" ...`.
    Shape shape(const QJsonValue& value) const {
        if (!value.isObject()) {
            fail(where_ + QStringLiteral("must be an object"));
        }
        const QJsonObject object = value.toObject();
        onlyKeys(object, {},
                 {QLatin1String("kind"), QLatin1String("name"), QLatin1String("bounds"),
                  QLatin1String("fill"), QLatin1String("outline")});
        Shape shape;
        const QString kind =
            text(required(object, {}, QLatin1String("kind")), QStringLiteral("kind"));
        if (kind == QLatin1String("rectangle")) {
            shape.kind = ShapeKind::Rectangle;
        } else if (kind == QLatin1String("ellipse")) {
            shape.kind = ShapeKind::Ellipse;
        } else {
            invalid(QStringLiteral("kind"), QStringLiteral("must be \"rectangle\" or \"ellipse\""));
        }
        const QJsonValue name = object.value(QLatin1String("name"));
        if (!name.isUndefined()) {
            shape.name = text(name, QStringLiteral("name")).toStdU16String();
        }
        // All four sides of the bounds are needed. Left and top may be 0, but positive() refuses a
        // size of 0, so a loaded shape has an area.
        const QJsonObject bounds =
            this->object(required(object, {}, QLatin1String("bounds")), QStringLiteral("bounds"));
        onlyKeys(bounds, QStringLiteral("bounds"),
                 {QLatin1String("left"), QLatin1String("top"), QLatin1String("width"),
                  QLatin1String("height")});
        const QString b = QStringLiteral("bounds");
        shape.bounds.left = number(required(bounds, b, QLatin1String("left")),
                                   QStringLiteral("bounds.left"), 0, kMaxCoordinate);
        shape.bounds.top = number(required(bounds, b, QLatin1String("top")),
                                  QStringLiteral("bounds.top"), 0, kMaxCoordinate);
        shape.bounds.width = positive(required(bounds, b, QLatin1String("width")),
                                      QStringLiteral("bounds.width"), kMaxCoordinate);
        shape.bounds.height = positive(required(bounds, b, QLatin1String("height")),
                                       QStringLiteral("bounds.height"), kMaxCoordinate);

        // A shape the file says nothing about has neither fill nor outline.
        shape.fill.kind = kFillNone;
        shape.outline.kind = kOutlineNone;
        // Replaces the empty fill set above only when the key is present; null is not the same as
        // absent and fails in object().
        const QJsonValue fill = object.value(QLatin1String("fill"));
        if (!fill.isUndefined()) {
            shape.fill = this->fill(fill);
        }
        const QJsonValue outline = object.value(QLatin1String("outline"));
        if (!outline.isUndefined()) {
            shape.outline = this->outline(outline);
        }
        return shape;
    }

  private:
    QString where_;
};

// Turns one entry of "selection", a name or a position, into a position in `shapes`. Names are
// compared exactly, case included. No Reader is involved, so `path` alone gives the place, such as
// "selection[2]".
std::size_t SelectionEntry(const QJsonValue& value, const QString& path,
                           const std::vector<Shape>& shapes) {
    if (value.isString()) {
        const std::u16string name = value.toString().toStdU16String();
        std::size_t found = 0;
        std::size_t index = 0;
        // Runs to the end even after a match, since a second shape of that name makes the entry
        // ambiguous.
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].name == name) {
                ++found;
                index = i;
            }
        }
        if (found == 0) {
            fail(Key(path) + QStringLiteral(": no shape is named ") + QuotedText(value.toString()));
        }
        if (found > 1) {
            fail(Key(path) + QStringLiteral(": %1 shapes are named ").arg(found) +
                 QuotedText(value.toString()) + QStringLiteral("; select them by index"));
        }
        return index;
    }
    const double v = value.toDouble();
    // The empty test comes first: with no shapes, size() - 1 would wrap round to a huge number.
    // With 3 shapes, 0, 1 and 2 pass and 3 is refused.
    if (shapes.empty() || !value.isDouble() || std::floor(v) != v || v < 0 ||
        v > static_cast<double>(shapes.size() - 1)) {
        fail(Key(path) +
             (shapes.empty() ? QStringLiteral(" cannot name a shape: the scene has none")
                             : QStringLiteral(" must be a shape name or a shape index from 0 to %1")
                                   .arg(shapes.size() - 1)));
    }
    return static_cast<std::size_t>(v);
}

// Line and column (from 1) of a byte offset, for parse errors.
std::pair<int, int> LineAndColumn(const QByteArray& text, qsizetype offset) {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return {line, column};
}

// One object or list on the way from the top of the document to the place
// being read.
struct Level {
    bool object = false;
    QSet<QString> keys;  // an object's keys so far
    QString key;         // an object's current key
    int index = 0;       // a list's current position
    // Tells a key from a text value: true at the start of an object and after each comma, false
    // once the key has been read. It has no meaning for a list.
    bool expectKey = true;
};

// The place as the messages name it: `"fill.gradient[1].model"`, prefixed
// with `shape 3: ` inside a shape.
QString PlaceOf(const std::vector<Level>& levels) {
    // With the levels "shapes", list position 3 and "fill", the path grows to "shapes", is swapped
    // for the prefix "shape 3: " and ends as "fill". The innermost level is the object with the
    // repeated key, so that key ends the path.
    QString where;
    QString path;
    for (std::size_t depth = 0; depth < levels.size(); ++depth) {
        const Level& level = levels[depth];
        if (level.object) {
            path += (path.isEmpty() ? QString() : QStringLiteral(".")) + level.key;
        } else if (depth + 1 < levels.size()) {
            if (depth == 1 && path == QLatin1String("shapes")) {
                where = QStringLiteral("shape %1: ").arg(level.index);
                path.clear();
            } else {
                path += QStringLiteral("[%1]").arg(level.index);
            }
        }
    }
    return where + QStringLiteral("duplicate key ") + QuotedText(path);
}

// The text of the JSON string that starts at `at` (the opening quote);
// `at` ends past the closing quote. The input is known to be valid JSON.
QString StringAt(const QByteArray& json, qsizetype& at) {
    QString text;
    qsizetype run = ++at;
    const auto flush = [&](qsizetype end) { text += QString::fromUtf8(json.mid(run, end - run)); };
    while (at < json.size() && json[at] != '"') {
        if (json[at] != '\\') {
            ++at;
            continue;
        }
        flush(at);
        const char escape = at + 1 < json.size() ? json[at + 1] : '\0';
        // Steps over the backslash and the letter together, so an escaped quote does not end the
        // loop.
        at += 2;
        switch (escape) {
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u':
                // `at` stands on the first of four hex digits. A character written as two
                // surrogate escapes is added half by half, and the halves join up in the UTF-16
                // text.
                text += QChar(static_cast<char16_t>(json.mid(at, 4).toUShort(nullptr, 16)));
                at += 4;
                break;
            default:  // " \ /
                text += QLatin1Char(escape);
                break;
        }
        run = at;
    }
    flush(at);
    ++at;
    return text;
}

// The first key that an object of the document holds twice, as a message.
// The toolkit's reader keeps the last value of such a key, so a second
// "fill" would silently replace the first.
std::optional<QString> DuplicateKey(const QByteArray& json) {
    std::vector<Level> levels;
    qsizetype at = 0;
    while (at < json.size()) {
        const char c = json[at];
        if (c == '{' || c == '[') {
            Level level;
            level.object = c == '{';
            levels.push_back(std::move(level));
            ++at;
        } else if (c == '}' || c == ']') {
            if (!levels.empty()) {
                levels.pop_back();
            }
            ++at;
        } else if (c == ',') {
            if (!levels.empty()) {
                Level& level = levels.back();
                // In an object the next string is a key again; in a list the position moves on.
                level.expectKey = level.object;
                level.index += level.object ? 0 : 1;
            }
            ++at;
        } else if (c == '"') {
            const qsizetype start = at;
            // Reads the whole string, even when it is a value, so that brackets and commas inside
            // it are not taken for structure.
            const QString text = StringAt(json, at);
            if (!levels.empty() && levels.back().object && levels.back().expectKey) {
                Level& level = levels.back();
                const bool again = level.keys.contains(text);
                level.keys.insert(text);
                level.key = text;
                level.expectKey = false;
                if (again) {
                    const auto [line, column] = LineAndColumn(json, start);
                    return PlaceOf(levels) +
                           QStringLiteral(" at line %1, column %2").arg(line).arg(column);
                }
            }
        } else {
            ++at;  // white space, ':', numbers, true, false, null
        }
    }
    return std::nullopt;
}

// Why a path that is not a regular file cannot be a scene file.
QString NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("is a folder, not a scene file");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("is a named pipe, not a scene file");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("is a device, not a scene file");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("is a socket, not a scene file");
    }
    return QStringLiteral("is not a regular file");
}

}  // namespace

// The order of the stages matters: DuplicateKey() needs valid JSON, and the QJsonObject that
// Reader gets no longer shows a repeated key, so repeats must be found in the raw bytes.
SceneResult SceneLoader::parse(const QByteArray& json, const QString& defaultName) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const auto [line, column] = LineAndColumn(json, error.offset);
        return {std::nullopt, QStringLiteral("not valid JSON: %1 at line %2, column %3")
                                  .arg(error.errorString())
                                  .arg(line)
                                  .arg(column)};
    }
    if (!document.isObject()) {
        return {std::nullopt, QStringLiteral("the scene must be a JSON object")};
    }
    if (const std::optional<QString> duplicate = DuplicateKey(json)) {
        return {std::nullopt, *duplicate};
    }
    // Only Invalid is turned into a result; other exceptions, such as a failed allocation, pass
    // through.
    try {
        const QJsonObject root = document.object();
        const Reader top;
        top.onlyKeys(
            root, {},
            {QLatin1String("document"), QLatin1String("shapes"), QLatin1String("selection")});
        Scene scene;
        scene.documentName = defaultName;
        const QJsonValue name = root.value(QLatin1String("document"));
        if (!name.isUndefined()) {
            scene.documentName = top.text(name, QStringLiteral("document"));
        }
        const QJsonArray shapes =
            top.array(top.required(root, {}, QLatin1String("shapes")), QStringLiteral("shapes"));
        scene.shapes.reserve(static_cast<std::size_t>(shapes.size()));
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            scene.shapes.push_back(Reader(QStringLiteral("shape %1: ").arg(i)).shape(shapes[i]));
        }
        // Comes after the shapes, because the entries are looked up among them. Their order is
        // kept, and a shape listed twice is entered twice.
        const QJsonValue selection = root.value(QLatin1String("selection"));
        if (!selection.isUndefined()) {
            const QJsonArray entries = top.array(selection, QStringLiteral("selection"));
            for (qsizetype i = 0; i < entries.size(); ++i) {
                scene.selection.push_back(SelectionEntry(
                    entries[i], QStringLiteral("selection[%1]").arg(i), scene.shapes));
            }
        }
        return {std::move(scene), {}};
    } catch (const Invalid& invalid) {
        return {std::nullopt, invalid.message};
    }
}

SceneResult SceneLoader::readFile(const QString& path) {
    const QString where = path + QStringLiteral(": ");
    const QByteArray native = QFile::encodeName(path);
    // Anything but a regular file is refused before it is opened: opening a
    // named pipe would wait for a writer, a device may never end.
    struct stat status {};
    // A stat() that fails is passed over here; open() below then gives the reason.
    if (::stat(native.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return {std::nullopt, where + NotAFile(status.st_mode)};
    }
    // Without blocking, and checked once more, should the path have changed
    // in between.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // O_NONBLOCK makes opening a named pipe return at once, O_CLOEXEC keeps the descriptor from
    // programs started later, and O_NOCTTY keeps a terminal from becoming the controlling one.
    if (descriptor < 0) {
        return {std::nullopt, where + QStringLiteral("cannot open: ") +
                                  QString::fromLocal8Bit(std::strerror(errno))};
    }
    QFile file;
    // Asks about the descriptor, so the answer holds for what was really opened, whatever happens
    // to the path. Once file.open() succeeds, `file` owns the descriptor and closes it on every
    // later return.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString problem =
            S_ISREG(status.st_mode) ? QStringLiteral("cannot open") : NotAFile(status.st_mode);
        ::close(descriptor);
        return {std::nullopt, where + problem};
    }
    // Read one byte past the limit, so that a huge file is refused without
    // reading it all.
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, where + QStringLiteral("cannot read: ") + file.errorString()};
    }
    // A file of exactly 1048576 bytes passes; a larger one fills the extra byte and is refused.
    if (data.size() > kMaxFileSize) {
        return {std::nullopt, where + QStringLiteral("is larger than 1 MiB")};
    }
    // The default name drops the folder and the last suffix: "a/b.c.json" gives "b.c".
    SceneResult result = parse(data, QFileInfo(path).completeBaseName());
    if (!result.scene) {
        result.error = where + result.error;
    }
    return result;
}

// Shapes are added in the order of the scene, and the id each one gets is kept at the same
// position, which is what the selection refers to. The selection is set last, as the ids exist
// only once the shapes are added.
DrawingDocument& SceneLoader::apply(const Scene& scene, DrawingHost& host) {
    DrawingDocument& document = host.newDocument(scene.documentName.toStdU16String());
    std::vector<ShapeId> ids;
    ids.reserve(scene.shapes.size());
    for (const Shape& shape : scene.shapes) {
        ids.push_back(document.addShape(shape));
    }
    std::vector<ShapeId> selected;
    for (std::size_t index : scene.selection) {
        // at() throws for a position without a shape; a Scene from parse() holds no such position.
        selected.push_back(ids.at(index));
    }
    document.setSelection(selected);
    return document;
}

}  // namespace tintwick

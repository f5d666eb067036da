/*
 * Builds the one-line descriptions of shapes and colours that the user reads or hears.
 * ShapeSummary joins title, kind, fill and outline, and the fill and outline texts take their
 * colours from ColorText. Model, fill and outline codes without a name here are shown as numbers,
 * so an unexpected value stays visible. Shape names pass through EmbeddedText first, because they
 * are set among other text whose order they must not change.
 */
#include "drawhost/ShapeText.h"

#include <QStringList>
#include <string>

#include "automation/ColorModels.h"

namespace tintwick {

QString ColorText(const HostColor& color) {
    QString model = QString::fromStdU16String(std::u16string(ModelName(color.model)));
    if (model.isEmpty()) {
        // Not a model this host knows (the automation can write any code):
        // show what is there rather than nothing.
        return QStringLiteral("model %1: %2, %3, %4, %5")
            .arg(color.model)
            .arg(color.components[0])
            .arg(color.components[1])
            .arg(color.components[2])
            .arg(color.components[3]);
    }
    // A model without components is complete with its name, so no trailing space or empty list is
    // added.
    const int count = ComponentCount(color.model);
    if (count == 0) {
        return model;
    }
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        parts << QString::number(color.components[static_cast<std::size_t>(i)]);
    }
    QString text = model + QLatin1Char(' ') + parts.join(QLatin1String(", "));
    // An ink of a colour book is shown by its name as well.
    const std::span<const NamedInk> palette = Palette(color.model);
    if (!palette.empty()) {
        // The first component is a zero-based index into the book: 1 picks the second ink. The
        // sign is tested before the cast, as a negative number would turn into a huge size_t. An
        // index outside the book leaves the bare number.
        const std::int32_t index = color.components[0];
        if (index >= 0 && static_cast<std::size_t>(index) < palette.size()) {
            text += QStringLiteral(" (%1)").arg(QString::fromStdU16String(
                std::u16string(palette[static_cast<std::size_t>(index)].name)));
        }
    }
    return text;
}

QString FillText(const ShapeFill& fill) {
    switch (fill.kind) {
        case kFillNone:
            return QStringLiteral("Fill: none");
        case kFillUniform:
            return QStringLiteral("Fill: ") + ColorText(fill.color);
        case kFillFountain:
            // Both colours go into one arg call, which fills the markers in a single pass. Chained
            // calls would take a "%2" inside the first colour's text for a marker.
            return QStringLiteral("Fill: fountain, %1 to %2")
                .arg(ColorText(fill.fountainStart), ColorText(fill.fountainEnd));
        default:
            return QStringLiteral("Fill: kind %1").arg(fill.kind);
    }
}

QString OutlineText(const ShapeOutline& outline) {
    if (outline.kind == kOutlineNone) {
        return QStringLiteral("Outline: none");
    }
    QString text = QStringLiteral("Outline: ") + ColorText(outline.color) +
                   QStringLiteral(", width ") + QString::number(outline.width);
    if (outline.kind != kOutlineSolid) {
        text += QStringLiteral(" (kind %1)").arg(outline.kind);
    }
    return text;
}

QString KindText(ShapeKind kind) {
    return kind == ShapeKind::Ellipse ? QStringLiteral("ellipse") : QStringLiteral("rectangle");
}

QString EmbeddedText(const QString& text) {
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopDirectionalIsolate = 0x2069;
    QString out;
    out.reserve(text.size() + 2);
    bool isolate = false;
    int openIsolates = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
        }
        const QChar::Category category = QChar::category(point);
        // Tested before the direction, since the switch below would copy a line break unchanged.
        // Each such character becomes one space, so CR LF gives two.
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            out += QLatin1Char(' ');
            continue;
        }
        switch (QChar::direction(point)) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirPDF:
                isolate = true;
                break;
            case QChar::DirLRI:
            case QChar::DirRLI:
            case QChar::DirFSI:
                isolate = true;
                ++openIsolates;
                break;
            case QChar::DirPDI:
                isolate = true;
                // A PDI without an open isolate is left out: the continue belongs to the for loop
                // and skips the append below.
                if (openIsolates == 0) {
                    continue;  // it would close the isolate around the text
                }
                --openIsolates;
                break;
            default:
                break;
        }
        out += text[i];
        // Takes the low surrogate along, so that the loop does not meet half a character next.
        if (pair) {
            out += text[++i];
        }
    }
    // Isolated text gets one PDI for each isolate still open and one for the added FSI: a text
    // with a single unclosed RLI ends in two.
    if (!isolate) {
        return out;
    }
    // The closing PDI also ends any embedding or override the text left open.
    return QChar(kFirstStrongIsolate) + out +
           QString(openIsolates + 1, QChar(kPopDirectionalIsolate));
}

QString ShapeTitle(const Shape& shape) {
    if (!shape.name.empty()) {
        return EmbeddedText(QString::fromStdU16String(shape.name));
    }
    return QStringLiteral("Unnamed ") + KindText(shape.kind);
}

// A nameless rectangle without fill and outline reads "Unnamed rectangle, rectangle. Fill: none.
// Outline: none."
QString ShapeSummary(const Shape& shape) {
    return ShapeTitle(shape) + QStringLiteral(", ") + KindText(shape.kind) + QStringLiteral(". ") +
           FillText(shape.fill) + QStringLiteral(". ") + OutlineText(shape.outline) +
           QLatin1Char('.');
}

}  // namespace tintwick

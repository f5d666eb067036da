#include "window/PreferredFoundry.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <memory>

namespace tintwick {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The foundry of fontconfig's best match for `family`; empty when the match
// is another family (the family is not installed) or has no foundry.
QString MatchedFoundry(const QString& family) {
    const QByteArray name = family.toUtf8();
    Pattern pattern(FcPatternCreate());
    if (!pattern ||
        !FcPatternAddString(pattern.get(), FC_FAMILY,
                            reinterpret_cast<const FcChar8*>(name.constData())) ||
        !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) {
        return QString();
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* matchedFamily = nullptr;
    FcChar8* foundry = nullptr;
    if (!match || result != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FAMILY, 0, &matchedFamily) != FcResultMatch ||
        QString::fromUtf8(reinterpret_cast<const char*>(matchedFamily))
                .compare(family, Qt::CaseInsensitive) != 0 ||
        FcPatternGetString(match.get(), FC_FOUNDRY, 0, &foundry) != FcResultMatch) {
        return QString();
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(foundry));
}

}  // namespace

QString PreferredFoundryFamily(const QString& family) {
    const QString foundry = MatchedFoundry(family);
    if (foundry.isEmpty()) {
        return family;
    }
    // The toolkit names a family by its foundry only where there are
    // several; a name it does not list would find no font at all.
    const QString qualified = family + QStringLiteral(" [") + foundry + QLatin1Char(']');
    const QStringList families = QFontDatabase::families();
    return families.contains(qualified, Qt::CaseInsensitive) ? qualified : family;
}

}  // namespace tintwick

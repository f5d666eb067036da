#pragma once

#include <QString>

namespace tintwick {

// `family` as the toolkit is to ask for it so that it draws with the face
// fontconfig itself prefers for that family, as other desktop programs do:
// "Family [Foundry]" where the family comes from several foundries, since
// the toolkit would otherwise take any one of them. Debian's Nimbus Sans,
// for one, comes as OpenType (preferred) and as Type 1, whose face takes
// several times as long to load. Otherwise `family` as it is.
QString PreferredFoundryFamily(const QString& family);

}  // namespace tintwick

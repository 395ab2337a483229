// The records of uploaded files that the data no longer refers to.
#include "ShopState.h"

namespace shopserver {

void ShopState::removeUpload(const QString& name)
{
    execBound(QStringLiteral("DELETE FROM uploads WHERE name = ?"), {name});
}

} // namespace shopserver

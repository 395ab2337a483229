#pragma once
#include <QString>

class QSqlError;

namespace shopserver::statefailures {

// What ShopState says of its database, shared by its opening and its
// reading: the file named, and what to do.
QString damaged(const QString& file, const QString& what);
QString openFailure(const QString& file, const QSqlError& error);

} // namespace shopserver::statefailures

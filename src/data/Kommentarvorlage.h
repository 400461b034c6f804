#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kovra {

// A comment template is read like a comma-separated list: a field ends at a
// comma or at a line end, a field in double quotes may hold commas and loses
// its quotes, blanks around an unquoted field are dropped. Every field
// becomes one line of the comment.
QStringList KommentarvorlageFelder(const QString& text);

// The comment a template file gives (each field + CR LF); nothing when the
// path is empty or names no file.
std::optional<QString> KommentarvorlageLaden(const QString& pfad);

} // namespace kovra

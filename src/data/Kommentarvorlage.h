#pragma once

#include "common/Codepage.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovra {

// A comment template is read like a comma-separated list: a field ends at a
// comma or at a line end, a field in double quotes may hold commas and loses
// its quotes, blanks around an unquoted field are dropped. Every field
// becomes one line of the comment.
QStringList KommentarvorlageFelder(const QString& text);

// The text of a template file. Templates written today are UTF-8 (a leading
// byte-order mark is dropped); a file that is not valid UTF-8 comes from the
// field and is read in the 8-bit code page, which `achtBit` says.
struct Vorlagentext {
    QString text;
    bool achtBit = false;
};
Vorlagentext KommentarvorlageText(QByteArrayView bytes, Codepage cp = AktiveCodepage());

// The comment a template file gives (each field + CR LF); nothing when the
// path is empty or names no file. A file read in the 8-bit code page is
// named to the user in a note, so a wrong character can be traced to it.
std::optional<QString> KommentarvorlageLaden(const QString& pfad);

} // namespace kovra

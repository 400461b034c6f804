#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

namespace kovra {

// Single-byte texts in files and from the bus use an 8-bit Windows code page,
// as files from the field do: Windows-1250 on Czech systems, else Windows-1252.
enum class Codepage { Windows1250, Windows1252 };

Codepage CodepageFuerSprache(QLocale::Language sprache);

// The code page of this run, chosen once at start from the system language.
Codepage AktiveCodepage();
void SetzeAktiveCodepage(Codepage cp);

QString AusAchtBit(QByteArrayView bytes, Codepage cp = AktiveCodepage());
// Characters the code page cannot hold become '?'.
QByteArray ZuAchtBit(QStringView text, Codepage cp = AktiveCodepage());

} // namespace kovra
